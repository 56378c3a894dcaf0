// The EGA driver's pixel movers, mostly against golden frames of the
// shown page: text at the edges, a masked sprite at each of the eight
// sub-byte shifts, the blinds after each pass, spans, lines, filled rows
// and recoloured rectangles, page copies; and the clipping rules, the row
// buffers at the right edge and hostile headers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

constexpr uint16_t PAGE0 = 0x0000, PAGE1 = 0x2000, PAGE2 = 0x4000;
constexpr uint16_t ARENA_HIGH_LEVEL = 0x7D80;

struct Draw : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
    static void golden(const char* name, uint16_t base) {
        std::vector<uint32_t> f = test::page_frame(base);
        EXPECT_GOLDEN(name, f.data(), EGA_W, EGA_H);
    }
    static void text(int16_t x, int16_t y, const char* s) { drv_draw_text(FRONT_PAGE, x, y, test::far_text(s)); }
};

uint32_t car_sprite() {
    return test::art_bitmap({"....CCCCCC......", "...C999999C.....", "..C99BBBB99C....", ".CCCCCCCCCCCCCC.",
                             "C44444444444444C", "C4EEE444444EEE4C", "C44444444444444C", ".CCCCCCCCCCCCCC.",
                             "..000......000..", ".08880....08880.", ".08880....08880.", "..000......000.."},
                            true);
}

// --- text ---------------------------------------------------------------------

TEST_F(Draw, TextAtTheEdgesAndCut) {
    test::video_pattern(PAGE0, 0);
    std::vector<int> left_before;
    for (int y = 40; y < 112; y++)
        for (int x = 0; x < 8; x++) left_before.push_back(test::video_pixel(PAGE0, x, y));

    text(0, 0, "Hello, Tarmaq! 0123456789");
    text(3, 10, "abcdefghijklmnopqrstuvwxyz");
    text(5, 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    text(0, 30, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`");
    // x = 312 to 319: the cells that fit before the right edge, and the
    // glyph bits that spill past the last byte go nowhere
    for (int x = 312; x < 320; x++) {
        text(int16_t(x), int16_t(40 + 9 * (x - 312)), "Wm");
        EXPECT_EQ(dg_rw(TEXT_END_X), x + 12 <= 320 ? x + 12 : 320 - x % 8) << x;
    }
    std::vector<int> left_after;
    for (int y = 40; y < 112; y++)
        for (int x = 0; x < 8; x++) left_after.push_back(test::video_pixel(PAGE0, x, y));
    EXPECT_EQ(left_after, left_before) << "text at the right edge reached the left edge";

    // longer than the screen: stops at the last whole glyph within 320
    text(2, 120, "The quick brown fox jumps over the lazy dog, then naps until noon.");
    EXPECT_EQ(dg_rw(TEXT_END_X), 2 + 53 * 6);
    // characters outside ' '..'z' draw as spaces
    text(0, 130, "a{|}~b");
    EXPECT_EQ(dg_rw(TEXT_END_X), 36);
    // three rows left at the bottom
    text(100, 197, "Bottom");
    EXPECT_EQ(dg_rw(TEXT_Y), 197);
    golden("text_edges", PAGE0);
}

TEST_F(Draw, TextIsOpaqueInTheTwoTextColours) {
    dg_wb(UI_COLOURS, 14);
    dg_wb(UI_COLOURS + 1, 4);
    text(8, 8, "I");
    // 'I' row 0 is ".###." at x 8..12: ink 9..11, cell background 8 and 12..13
    EXPECT_EQ(test::video_pixel(PAGE0, 8, 8), 4);
    EXPECT_EQ(test::video_pixel(PAGE0, 9, 8), 14);
    EXPECT_EQ(test::video_pixel(PAGE0, 11, 8), 14);
    EXPECT_EQ(test::video_pixel(PAGE0, 13, 8), 4);
    EXPECT_EQ(test::video_pixel(PAGE0, 14, 8), 0) << "past the advance";
    EXPECT_EQ(test::video_pixel(PAGE0, 7, 8), 0) << "left of x";
    EXPECT_EQ(vga.gc_mode, 0);
    EXPECT_EQ(vga.bit_mask, 0xFF);
}

// --- sprites -------------------------------------------------------------------

TEST_F(Draw, MaskedSpriteAtEachShift) {
    test::video_pattern(PAGE0, 3);
    const uint32_t car = car_sprite();
    const uint16_t level = dg_rw(ARENA_HIGH_LEVEL);
    for (int k = 0; k < 8; k++) {
        blit_rect r = {16, 12, 0, 0, int16_t(8 + 38 * k + k), 20};
        bitmap_blit_masked_shift(car, FRONT_PAGE, &r, 0);
        EXPECT_EQ(dg_rw(ARENA_HIGH_LEVEL), level) << "temporary bitmap popped, shift " << k;
        // the unmasked pixel-exact copy of the same sprite below
        blit_rect s = {16, 12, 0, 0, int16_t(8 + 38 * k + k), 50};
        drv_blit_shifted(car, FRONT_PAGE, &s);
    }
    // at the right edge: at a byte boundary, and shifted by 7 so that the
    // shifted copy runs past the screen and is cut there
    for (int k : {0, 7}) {
        blit_rect r = {16, 12, 0, 0, int16_t(k ? 311 : 304), int16_t(80 + 20 * (k != 0))};
        bitmap_blit_masked_shift(car, FRONT_PAGE, &r, 0);
        blit_rect s = {int16_t(16 - (k ? 1 : 0)), 12, 0, 0, int16_t(304 + (k ? 1 : 0)), int16_t(120 + 20 * (k != 0))};
        drv_blit_shifted(car, FRONT_PAGE, &s);
    }
    EXPECT_EQ(vga.map_mask, 0x0F);
    golden("sprite_shifts", PAGE0);
}

TEST_F(Draw, SpriteAtAByteBoundaryTakesNoArena) {
    const uint32_t car = car_sprite();
    const uint16_t level = dg_rw(ARENA_HIGH_LEVEL), top = dg_rw(0x8B02 + 2 * 60);
    blit_rect r = {16, 12, 0, 0, 64, 8};
    bitmap_blit_masked_shift(car, FRONT_PAGE, &r, 0);
    EXPECT_EQ(dg_rw(ARENA_HIGH_LEVEL), level);
    EXPECT_EQ(dg_rw(0x8B02 + 2 * 60), top);
    EXPECT_EQ(test::video_pixel(PAGE0, 64 + 4, 8), 12);
}

// --- blinds --------------------------------------------------------------------

std::vector<std::vector<uint32_t>> blinds_frames;
void capture_tick() {
    timer_isr();
    std::vector<uint32_t> f(EGA_W * EGA_H);
    if (compose(f.data())) blinds_frames.push_back(f);
}

TEST_F(Draw, BlindsAfterEachPass) {
    test::video_pattern(PAGE0, 0);
    test::video_pattern(PAGE1, 8);
    for (int y = 60; y < 140; y++)
        for (int x = 100; x < 220; x++) test::video_set_pixel(PAGE1, x, y, 15);
    ega_set_start(PAGE0);
    std::vector<uint32_t> f(EGA_W * EGA_H);
    compose(f.data());
    blinds_frames.clear();
    host_set_tick_handler(capture_tick);
    const uint32_t ticks = dg_rdw(TICK_COUNT);
    drv_blinds(FRONT_PAGE, BACK_PAGE);
    host_set_tick_handler(timer_isr);
    EXPECT_GE(dg_rdw(TICK_COUNT) - ticks, 15u) << "three ticks after each of five passes";
    ASSERT_EQ(blinds_frames.size(), 5u);
    for (size_t i = 0; i < blinds_frames.size(); i++)
        EXPECT_GOLDEN("blinds_pass" + std::to_string(i + 1), blinds_frames[i].data(), EGA_W, EGA_H);
    // the end: page 0 is page 1
    EXPECT_EQ(memcmp(ega_plane(0), ega_plane(0) + PAGE1, PAGE_BYTES), 0);
    EXPECT_EQ(memcmp(ega_plane(3), ega_plane(3) + PAGE1, PAGE_BYTES), 0);
    EXPECT_EQ(vga.gc_mode, 0);
}

// --- set/reset primitives and recolouring ----------------------------------------

TEST_F(Draw, SpansLinesRowsAndRecolour) {
    dg_ww(DRAW_SEG, 0xA000);
    dg_ww(CLIP_LEFT, 20);
    dg_ww(CLIP_TOP, 10);
    dg_ww(CLIP_RIGHT, 299);
    dg_ww(CLIP_BOTTOM, 189);
    drv_fill_rows(150, 1);  // rows 150 to 188
    ega_setreset_on();
    for (int i = 0; i < 16; i++) drv_hspan(int16_t(i * 3), int16_t(319 - i * 5), int16_t(12 + i), uint8_t(i));
    drv_hspan(-50, 25, 30, 14);   // starts at the clip's left
    drv_hspan(290, 400, 31, 14);  // ends at its right
    drv_hspan(33, 35, 32, 10);    // within one byte
    drv_hspan(0, 319, 190, 12);   // one row below the clip: nothing
    drv_hspan(0, 319, 9, 12);     // one row above: nothing
    ega_setreset_off();
    // a star of lines in every octant, and the plain cases
    const int16_t ends[][2] = {{250, 100}, {250, 60}, {200, 40}, {160, 40}, {120, 40}, {70, 60},
                               {70, 100}, {70, 140}, {120, 148}, {160, 148}, {200, 148}, {250, 140}};
    for (size_t i = 0; i < sizeof ends / sizeof ends[0]; i++)
        drv_line(160, 95, ends[i][0], ends[i][1], uint8_t(2 + i));
    drv_line(30, 50, 30, 120, 15);
    drv_line(40, 120, 40, 50, 15);
    drv_line(300, 45, 260, 45, 13);  // past the clip: lines are not clipped
    // recolour: the lines' colour 5 and 9 become 15 and 0 in a window
    drv_recolour_rect(FRONT_PAGE, 5, 15, 66, 50, 211, 150);
    drv_recolour_rect(FRONT_PAGE, 1, 6, 101, 160, 203, 170);
    drv_recolour_rect(FRONT_PAGE, 3, 3, 0, 0, 320, 200);  // the same colour: nothing changes
    EXPECT_EQ(test::video_pixel(PAGE0, 20, 30), 14);
    EXPECT_EQ(test::video_pixel(PAGE0, 19, 30), 0);
    EXPECT_EQ(test::video_pixel(PAGE0, 299, 31), 14);
    EXPECT_EQ(test::video_pixel(PAGE0, 300, 31), 0);
    EXPECT_EQ(test::video_pixel(PAGE0, 100, 190), 0);
    EXPECT_EQ(test::video_pixel(PAGE0, 100, 188), 1);
    EXPECT_EQ(test::video_pixel(PAGE0, 100, 189), 0) << "rows end before the clip bottom";
    EXPECT_EQ(vga.enable_set_reset, 0);
    golden("primitives", PAGE0);
    // a horizontal line is not clipped (the toolkit draws its boxes with
    // lines, whatever clip the road left on its view)
    drv_line(2, 195, 17, 195, 11);
    EXPECT_EQ(test::video_pixel(PAGE0, 2, 195), 11);
    EXPECT_EQ(test::video_pixel(PAGE0, 17, 195), 11);
    EXPECT_EQ(test::video_pixel(PAGE0, 18, 195), 0);
}

TEST_F(Draw, RecolourWithTheSameColourChangesNothing) {
    test::video_pattern(PAGE0, 5);
    std::vector<uint8_t> before(ega_plane(0), ega_plane(0) + 4 * VGA_PLANE_SIZE);
    drv_recolour_rect(FRONT_PAGE, 7, 7, 0, 0, 320, 200);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ega_plane(0)));
}

// --- copies ------------------------------------------------------------------------

TEST_F(Draw, PageCopies) {
    test::video_pattern(PAGE1, 2);
    test::video_pattern(PAGE2, 9);
    drv_copy_page(BACK_PAGE, FRONT_PAGE);
    EXPECT_EQ(memcmp(ega_plane(2), ega_plane(2) + PAGE1, PAGE_BYTES), 0);
    // a latch copy of a block of page 2 (the wide page's geometry is the
    // back page's after the start) into the middle of page 0
    blit_rect r = {96, 80, 40, 30, 113, 60};
    drv_blit(WIDE_PAGE, FRONT_PAGE, &r, 1);
    // rows of page 2 at column 2, 16 bytes wide
    ega_latch_copy(far_ptr(0xA000, PAGE2), far_ptr(0xA000, PAGE0), 16, 10, 2, 170, 40);
    // a memory bitmap's planes onto the screen, and a screen piece back
    const uint32_t car = car_sprite();
    blit_rect c = {16, 12, 0, 0, 260, 20};
    drv_blit(car, FRONT_PAGE, &c, 1);
    const uint32_t piece = bitmap_alloc(32, 12, 0, KIND_BITMAP, 0);
    blit_rect back = {32, 12, 256, 20, 0, 0};
    drv_blit(FRONT_PAGE, piece, &back, 1);
    blit_rect again = {32, 12, 0, 0, 256, 150};
    drv_blit(piece, FRONT_PAGE, &again, 1);
    EXPECT_EQ(vga.map_mask, 0x0F);
    EXPECT_EQ(vga.gc_mode, 0);
    golden("page_copies", PAGE0);
}

TEST_F(Draw, BlitClipsOnByteColumns) {
    const uint32_t src = test::art_bitmap({"0123456789ABCDEF0123456789ABCDEF", "FEDCBA9876543210FEDCBA9876543210"}, true);
    const uint32_t dst = bitmap_alloc(32, 2, 1, KIND_BITMAP, 0);
    auto pixel = [](uint32_t bm, int x, int y) {
        const uint32_t data = far_rdw(far_add(bm, BM_DATA));
        const unsigned bpr = far_rw(far_add(bm, BM_ROW_BYTES)), plane = bpr * far_rw(far_add(bm, BM_HEIGHT));
        int c = 0;
        for (int p = 0; p < 4; p++)
            if (far_rb(far_add(data, int32_t(p * plane + unsigned(y) * bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1) c |= 1 << p;
        return c;
    };
    auto clear = [&] {
        for (unsigned i = 0; i < 8 * 5; i++) far_wb(far_add(far_rdw(far_add(dst, BM_DATA)), int32_t(i)), 0xFF);
    };
    struct bcase {
        const char* what;
        blit_rect r;
        uint8_t flags;
        int dst_x, src_x;  // a destination pixel and the source pixel it must show (-1: untouched)
    };
    const bcase cases[] = {
        {"source x 13 reads from byte column 1", {8, 1, 13, 0, 0, 0}, 1, 3, 11},
        {"destination x -16 starts two bytes in", {32, 1, 0, 0, -16, 0}, 1, 5, 21},
        {"negative x leaves the rest untouched", {32, 1, 0, 0, -16, 0}, 1, 17, -1},
        {"width cut at the destination", {32, 1, 0, 0, 24, 0}, 1, 30, 6},
    };
    for (const auto& c : cases) {
        clear();
        drv_blit(src, dst, &c.r, c.flags);
        EXPECT_EQ(pixel(dst, c.dst_x, 0), c.src_x < 0 ? 15 : pixel(src, c.src_x, 0)) << c.what;
    }
    // flags 2 copies only the mask
    clear();
    const uint32_t dmask = far_rdw(far_add(dst, BM_MASK)), smask = far_rdw(far_add(src, BM_MASK));
    far_wb(far_add(smask, 1), 0x5A);
    blit_rect whole = {32, 2, 0, 0, 0, 0};
    drv_blit(src, dst, &whole, 2);
    EXPECT_EQ(far_rb(far_add(dmask, 1)), 0x5A);
    EXPECT_EQ(pixel(dst, 0, 0), 15) << "image planes untouched";
    drv_blit(src, dst, &whole, 3);
    EXPECT_EQ(pixel(dst, 9, 1), pixel(src, 9, 1));
}

// Values from the player's pictures steer these routines: huge, negative and
// wrapping headers end quickly and touch nothing outside the image (the
// sanitizer build checks the second half).
TEST_F(Draw, HostileHeadersStayInside) {
    const uint32_t hdr = bitmap_alloc(16, 4, 1, KIND_BITMAP, 0);
    uint8_t hdr_before[BM_HEADER_SIZE];
    mem_read(far_seg(hdr), far_off(hdr), hdr_before, sizeof hdr_before);
    const uint32_t bad = far_alloc(BM_HEADER_SIZE, true);
    const struct {
        int16_t w, h;
        uint16_t bpr;
        uint32_t data, mask;
    } heads[] = {
        {32767, 32767, 0xFFFF, far_ptr(0xFFFF, 0xFFF0), far_ptr(0xFFFF, 0xFFFF)},
        {-8, -200, 0x8000, far_ptr(0xAFFF, 0xFFFF), 0},
        {320, 200, 40, far_ptr(0xFFFF, 0xFFF8), far_ptr(0xFFFF, 0x0001)},
    };
    const blit_rect rects[] = {{32767, 32767, -32768, -32768, 32767, 32767},
                               {320, 200, 0, 0, 0, 0},
                               {-5, 10, 8, 8, -32768, 100}};
    for (const auto& h : heads) {
        far_ww(far_add(bad, BM_WIDTH), uint16_t(h.w));
        far_ww(far_add(bad, BM_HEIGHT), uint16_t(h.h));
        far_ww(far_add(bad, BM_ROW_BYTES), h.bpr);
        far_wdw(far_add(bad, BM_DATA), h.data);
        far_wdw(far_add(bad, BM_MASK), h.mask);
        far_wb(far_add(bad, BM_KIND), KIND_BITMAP);
        for (const auto& r : rects) {
            drv_blit(bad, FRONT_PAGE, &r, 3);
            drv_blit(FRONT_PAGE, bad, &r, 3);
            drv_blit_masked(bad, FRONT_PAGE, &r, 1);
            drv_blit_shifted(bad, hdr, &r);
            drv_blit_shifted(hdr, FRONT_PAGE, &r);
            mask_and_rect(bad, hdr, &r);
            drv_recolour_rect(bad, 1, 2, r.dx, r.dy, r.w, r.h);
            drv_draw_text(bad, r.dx, r.dy, test::far_text("Edge"));
        }
        int16_t l, rr;
        bitmap_opaque_extent(bad, &l, &rr);
    }
    // a font whose glyphs do not advance, and a text without an end
    dg_ww(FONT_SEG, 0x9000);
    memset(&mem[lin(0x9000, 0)], 0, 1000);
    const uint32_t endless = far_alloc(4000, true);
    for (uint16_t i = 0; i < 4000; i++) far_wb(far_add(endless, i), 'A');
    drv_draw_text(FRONT_PAGE, 0, 0, endless);
    EXPECT_EQ(dg_rw(TEXT_END_X), 0);
    EXPECT_EQ(mem_memcmp(far_seg(hdr), far_off(hdr), hdr_before, sizeof hdr_before), 0) << "a good header was overwritten";
}

}  // namespace
