// Bitmaps, sprites and the animation primitives: the rectangle helpers,
// pre-shifted sprites, compositing behind and over a background (golden
// frame), one animation path across two pages, and a sliding sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/mem.h"
#include "platform/anim_rect.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace {

// Drives the bitmap, sprite and animation routines and checks them pixel by pixel against
// hand-worked values, then as whole frames against golden images. Sprites are drawn as text art,
// and results are read back either from bitmaps in memory through bm_pixel and bm_transparent or
// from the video pages at these offsets. Most drawing tests first fill pages with a pattern, so
// that a pixel shows which page it came from. The animation test also builds linked records in the
// data segment, which must be complete before the first step runs.
constexpr uint16_t PAGE0 = 0x0000, PAGE1 = 0x2000, PAGE2 = 0x4000;

// SetUp and TearDown run around each test, TearDown even after a failed ASSERT, so no test starts
// with graphics left running by the one before.
struct Sprites : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
};

// A 16 by 12 sprite where a dot is a transparent pixel and a hex digit a colour. Later checks rely
// on its layout: column 0 of row 0 is transparent, and columns 1 to 14 of row 4 are colour 4.
uint32_t car_sprite() {
    return test::art_bitmap({"....CCCCCC......", "...C999999C.....", "..C99BBBB99C....", ".CCCCCCCCCCCCCC.",
                             "C44444444444444C", "C4EEE444444EEE4C", "C44444444444444C", ".CCCCCCCCCCCCCC.",
                             "..000......000..", ".08880....08880.", ".08880....08880.", "..000......000.."},
                            true);
}

// Gathers a colour from four bit planes that lie b.stride bytes apart; plane p gives bit p. The
// leftmost pixel of a byte is its top bit, so x = 10 is read from byte 1 of the row, bit 5.
int bm_pixel(uint32_t bm, int x, int y) {
    const bm_info b = bm_read(bm);
    int c = 0;
    for (int p = 0; p < 4; p++)
        if (far_rb(far_add(b.data, int32_t(p * b.stride + unsigned(y) * b.bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1)
            c |= 1 << p;
    return c;
}
// The mask is a single plane addressed like one colour plane, and a set bit means transparent. The
// bitmap must have been made with a mask.
bool bm_transparent(uint32_t bm, int x, int y) {
    const bm_info b = bm_read(bm);
    return far_rb(far_add(b.mask, int32_t(unsigned(y) * b.bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1;
}

TEST_F(Sprites, RectangleHelpers) {
    rect4 out;
    // The overlap runs from column 4 to 15, but the columns are widened to multiples of 8, giving
    // 0 and 16. The rows stay exact at 2 to 5.
    EXPECT_TRUE(rect_intersect({0, 0, 15, 9}, {4, 2, 30, 5}, &out));
    EXPECT_EQ(out, (rect4{0, 2, 16, 5}));
    // Right edges are inclusive, so a rectangle starting at 16 misses one ending at 15. A failed
    // call must still set the result to RECT_EMPTY.
    EXPECT_FALSE(rect_intersect({0, 0, 15, 9}, {16, 0, 30, 5}, &out));
    EXPECT_EQ(out, RECT_EMPTY);

    struct mcase {
        int16_t w, h, x, y;
        bool ok;
        rect4 want;
    };
    // The right edge is the rounded x plus the width less 1: 43 goes down to 40 and 40 + 16 - 1 =
    // 55. In the third case 308 goes down to 304, and 304 + 24 - 1 = 327 is cut to 319.
    const mcase makes[] = {
        {16, 12, 43, 50, true, {40, 50, 55, 61}},      // x rounded down
        {16, 12, -8, -4, true, {0, 0, 7, 7}},          // cut at the top left
        {24, 12, 308, 195, true, {304, 195, 319, 199}}, // cut at the bottom right, whole bytes
        {16, 12, 320, 10, false, RECT_EMPTY},
    };
    for (const auto& m : makes) {
        EXPECT_EQ(rect_clip_make(m.w, m.h, m.x, m.y, 320, 200, &out), m.ok) << m.x;
        EXPECT_EQ(out, m.want) << m.x;
    }

    // The wanted rectangle is the part of b that a leaves uncovered, as when a sprite moves from b
    // to a. The flag selects whether columns or rows are compared.
    struct scase {
        rect4 a, b;
        bool horizontal, ok;
        rect4 want;
    };
    const scase subs[] = {
        {{48, 50, 63, 61}, {40, 50, 55, 61}, true, true, {40, 50, 47, 61}},   // moved right: the left part
        {{32, 50, 47, 61}, {40, 50, 55, 61}, true, true, {48, 50, 55, 61}},   // moved left: the right part
        {{40, 52, 55, 63}, {40, 50, 55, 61}, false, true, {40, 50, 55, 51}},  // moved down: the top rows
        {{80, 50, 95, 61}, {40, 50, 55, 61}, true, true, {40, 50, 55, 61}},   // apart: all of b
        {{32, 40, 63, 70}, {40, 50, 55, 61}, true, false, RECT_EMPTY},        // covered
    };
    for (const auto& s : subs) {
        EXPECT_EQ(rect_subtract_edge(s.a, s.b, &out, s.horizontal), s.ok);
        EXPECT_EQ(out, s.want);
    }

    // The view is 160 wide from the bitmap, but its height comes from VIEW_HEIGHT and not from the
    // bitmap's 10 rows: the last row is 20 + 100 - 1 = 119.
    const uint32_t view = bitmap_alloc(160, 10, 0, KIND_BITMAP, 0);
    dg_wfar(VIEW_BITMAP, view);
    dg_ww(VIEW_LEFT, 16);
    dg_ww(VIEW_TOP, 20);
    dg_ww(VIEW_HEIGHT, 100);
    EXPECT_TRUE(rect_clip_to_view(10, 110, 30, 20, &out));
    EXPECT_EQ(out, (rect4{16, 110, 40, 119}));
    // Column 176 is 16 + 160, the first one right of the view.
    EXPECT_FALSE(rect_clip_to_view(176, 30, 10, 10, &out));
}

TEST_F(Sprites, PreShiftedCopies) {
    const uint32_t car = car_sprite();
    // shift 0: an exact copy
    const uint32_t copy = arena_bitmap(16, 12, true, 0);
    bitmap_make_shifted(car, 0, copy);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(bm_pixel(copy, x, y), bm_pixel(car, x, y));
            EXPECT_EQ(bm_transparent(copy, x, y), bm_transparent(car, x, y));
        }
    // the car's last column is opaque in some rows: shifting widens it
    const uint32_t wide = arena_bitmap(24, 12, true, 0);
    // The 16 columns moved by 3 need 19 pixels, so the copy takes three whole bytes, 24 pixels.
    bitmap_make_shifted(car, 3, wide);
    EXPECT_EQ(far_rw(far_add(wide, BM_WIDTH)), 24);
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 3; x++) EXPECT_TRUE(bm_transparent(wide, x, y)) << "transparent bits enter";
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(bm_pixel(wide, x + 3, y), bm_pixel(car, x, y));
            EXPECT_EQ(bm_transparent(wide, x + 3, y), bm_transparent(car, x, y));
        }
    }
    // three transparent columns at the right end: the width stays
    const uint32_t slim = test::art_bitmap({"1111111111111...", "2222222222222..."}, true);
    const uint32_t out = arena_bitmap(24, 2, true, 0);
    bitmap_make_shifted(slim, 3, out);
    // The last opaque column moves from 12 to 15 and still fits two bytes. The target was
    // allocated 24 wide, so the routine itself has to store the smaller width.
    EXPECT_EQ(far_rw(far_add(out, BM_WIDTH)), 16);
    EXPECT_EQ(bm_pixel(out, 15, 1), 2);
    EXPECT_EQ(bm_pixel(out, 2, 1), 0);

    int16_t left, right;
    // Both ends are inclusive: the 13 opaque columns give 0 and 12.
    bitmap_opaque_extent(slim, &left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 12);
}

TEST_F(Sprites, CompositeBehindAndOverABackground) {
    test::video_pattern(PAGE0, 0);
    test::video_pattern(PAGE1, 6);
    const uint32_t car = car_sprite();
    // a fence with gaps: the car shows through the gaps only
    const uint32_t fence = test::art_bitmap({"6666....6666....6666....6666....", "6666....6666....6666....6666....",
                                             "6666....6666....6666....6666....", "6666666666666666666666666666666F",
                                             "6666....6666....6666....6666....", "6666....6666....6666....6666....",
                                             "6666....6666....6666....6666....", "6666....6666....6666....6666....",
                                             "6666666666666666666666666666666F", "6666....6666....6666....6666....",
                                             "6666....6666....6666....6666....", "6666....6666....6666....6666...."},
                                            true);
    // The fence bitmap itself is changed: the car goes in at x = 5 wherever the fence is
    // transparent. Fence column 6 then shows car column 1, while column 9 is a post and keeps
    // colour 6.
    bitmap_composite_behind(car, fence, 5, 0);
    EXPECT_EQ(bm_pixel(fence, 6, 4), 4) << "body in a gap";
    EXPECT_EQ(bm_pixel(fence, 9, 4), 6) << "fence in front";
    EXPECT_EQ(bm_pixel(fence, 13, 4), 4) << "body in the next gap";
    bitmap_blit_at(FRONT_PAGE, fence, 16, 16, 1);
    // over page 1 as the background (the offset record moves the
    // background origin one byte right and draws 8 rows)
    blit_rect r = {16, 12, 0, 0, 96, 60};
    ega_sprite_over_bg(car, FRONT_PAGE, BACK_PAGE, 0, &r);
    const uint32_t offset = far_alloc(4, true);
    far_ww(offset, 1);
    far_ww(far_add(offset, 2), 8);
    blit_rect r2 = {16, 12, 0, 0, 160, 60};
    // One byte is 8 pixels, so x = 160 shows the background of x = 168. Rows 60 to 67 are drawn,
    // and row 68 must keep page 0's own pattern.
    ega_sprite_over_bg(car, FRONT_PAGE, BACK_PAGE, offset, &r2);
    EXPECT_EQ(test::video_pixel(PAGE0, 96, 60), test::video_pixel(PAGE1, 96, 60)) << "transparent: background";
    EXPECT_EQ(test::video_pixel(PAGE0, 101, 64), 4);
    EXPECT_EQ(test::video_pixel(PAGE0, 160, 60), test::video_pixel(PAGE1, 168, 60));
    EXPECT_EQ(test::video_pixel(PAGE0, 165, 68), (((165 + 2 * 68) / 12) & 15)) << "rows past the count untouched";
    // All four planes must be enabled for writing again, or later drawing would lose colour bits.
    EXPECT_EQ(vga.map_mask, 0x0F);
    std::vector<uint32_t> f = test::page_frame(PAGE0);
    EXPECT_GOLDEN("composite", f.data(), EGA_W, EGA_H);
}

// Records for the animation in free data-segment space of the demo image.
constexpr uint16_t REC = 0x3000, FRAME0 = REC + 0x40, STEPS = REC + 0x80, PAGE_A = REC + 0xC0, PAGE_B = REC + 0xE0,
                   CLEAN = REC + 0x100;

TEST_F(Sprites, AnimationStepsAcrossTwoPages) {
    test::video_pattern(PAGE2, 4);
    // Both animated pages start as copies of page 2, so that any later difference comes from the
    // car.
    ega_copy_page(WIDE_PAGE, FRONT_PAGE);
    ega_copy_page(WIDE_PAGE, BACK_PAGE);
    const uint32_t car = car_sprite();
    const int16_t y = 50;
    // the clean band: page 2 from the sprite's top row
    const uint32_t clean = far_ptr(DGROUP_SEG, CLEAN);
    // The header lies in the data segment while the pixels stay in video memory. A row is 40
    // bytes, so row 50 starts 2000 bytes into page 2.
    bitmap_init(clean, far_ptr(0xA000, uint16_t(PAGE2 + y * 40)), 0, 320, 12, KIND_SCREEN);
    dg_wfar(uint16_t(FRAME0 + FRAME_SPRITE), car);
    dg_ww(uint16_t(FRAME0 + FRAME_OFFSET_REC), 0);
    // Each successor entry points back to the same frame, so the sprite stays the same whichever
    // entry a step follows.
    for (int i = 0; i < 8; i++) dg_ww(uint16_t(FRAME0 + FRAME_NEXT + 2 * i), FRAME0);
    const uint8_t steps[] = {3, 0, 8, 0, 0xFF, 0xFF, 0, 0};
    for (uint16_t i = 0; i < sizeof steps; i++) dg_wb(uint16_t(STEPS + i), steps[i]);
    const struct {
        uint16_t rec, next;
        uint32_t page;
        uint16_t number;
    } pages[] = {{PAGE_A, PAGE_B, FRONT_PAGE, 0}, {PAGE_B, PAGE_A, BACK_PAGE, 1}};
    // The two page records name each other as next, which makes the steps alternate between the
    // pages. The empty rectangle says that no sprite has been drawn on that page yet.
    for (const auto& p : pages) {
        dg_wfar(uint16_t(p.rec + PAGE_HEADER), p.page);
        rect_put(far_ptr(DGROUP_SEG, uint16_t(p.rec + PAGE_RECT)), RECT_EMPTY);
        dg_ww(uint16_t(p.rec + PAGE_NUMBER), p.number);
        dg_ww(uint16_t(p.rec + PAGE_NEXT), p.next);
    }
    dg_ww(REC + ANIM_FRAME, FRAME0);
    dg_wfar(REC + ANIM_CLEAN_BG, clean);
    dg_wfar(REC + ANIM_BG, WIDE_PAGE);
    dg_ww(REC + ANIM_OVERLAYS, 0);
    dg_ww(REC + ANIM_OVERLAYS + 2, 0);
    dg_ww(REC + ANIM_X, 40);
    dg_ww(REC + ANIM_Y, uint16_t(y));
    dg_ww(REC + ANIM_STEP, STEPS);
    dg_ww(REC + ANIM_PAGE, PAGE_A);
    dg_ww(LOCATION, 0);
    dg_ww(ANIM_HEIGHT_CUT, 0);

    // The first three calls show the car at 40, 48 and 56 on pages 1, 0 and 1; x_after is already
    // the position for the next call. The fourth returns 0 and ends on page 0.
    const struct {
        int16_t result;
        uint16_t shown;
        int16_t x_after;
    } expect[] = {{1, PAGE1, 48}, {1, PAGE0, 56}, {1, PAGE1, 56}, {0, PAGE0, 56}};
    for (const auto& e : expect) {
        EXPECT_EQ(drv_anim_step(REC), e.result);
        EXPECT_EQ(ega_get_start(), e.shown);
        EXPECT_EQ(dg_rsw(REC + ANIM_X), e.x_after);
    }
    EXPECT_EQ(dg_rsw(ANIM_LAST_X), 56);
    // page 1 had the car at 40, then at 56: the uncovered part came back
    for (int x = 40; x < 56; x++)
        for (int row = y; row < y + 12; row++)
            ASSERT_EQ(test::video_pixel(PAGE1, x, row), test::video_pixel(PAGE2, x, row)) << x << "," << row;
    EXPECT_EQ(test::video_pixel(PAGE1, 60, 54), 4);
    // the end copied page 1 over page 0
    EXPECT_EQ(memcmp(ega_plane(1), ega_plane(1) + PAGE1, 40 * 190), 0);
    std::vector<uint32_t> f = test::page_frame(PAGE0);
    EXPECT_GOLDEN("anim_path", f.data(), EGA_W, EGA_H);
}

TEST_F(Sprites, SlidingSpriteInABand) {
    test::video_pattern(PAGE0, 2);
    ega_copy_page(FRONT_PAGE, BACK_PAGE);
    dg_wfar(SLIDE_OVERLAY, 0);
    auto band = [] {
        std::vector<uint8_t> b;
        for (int p = 0; p < 4; p++) b.insert(b.end(), ega_plane(p) + 100 * 40, ega_plane(p) + 140 * 40);
        return b;
    };
    const std::vector<uint8_t> clean = band();
    const uint32_t car = car_sprite();
    drv_slide_sprite(100, 139, 80, 95, 130, car);
    // the last step drew at y 130 (95 + 35 is odd: the start moved to 96),
    // cut at the band's bottom row 139
    EXPECT_EQ(test::video_pixel(PAGE0, 84, 134), 4);
    EXPECT_EQ(test::video_pixel(PAGE0, 84, 126), test::video_pixel(PAGE1, 84, 126));
    EXPECT_EQ(memcmp(ega_plane(2) + 100 * 40, ega_plane(2) + PAGE1 + 100 * 40, 40 * 40), 0)
        << "the band was copied to the page shown";
    std::vector<uint32_t> f = test::page_frame(PAGE0);
    EXPECT_GOLDEN("slide", f.data(), EGA_W, EGA_H);

    // and back up the way it came: a last y above the first slides the
    // rows upwards over the band the slide down saved, past the band's top
    // to leave it as it was before the car came; on the page shown too
    drv_slide_sprite(100, 139, 80, 130, 60, car);
    EXPECT_EQ(band(), clean);
    EXPECT_EQ(memcmp(ega_plane(2) + 100 * 40, ega_plane(2) + PAGE1 + 100 * 40, 40 * 40), 0);
    // stopped half-way up, the car stands where a slide down to that row
    // leaves it
    drv_slide_sprite(100, 139, 80, 95, 130, car);
    drv_slide_sprite(100, 139, 80, 130, 111, car);
    const std::vector<uint8_t> half_up = band();
    EXPECT_NE(half_up, clean);
    drv_slide_sprite(100, 139, 80, 111, 60, car);
    drv_slide_sprite(100, 139, 80, 111, 111, car);
    EXPECT_EQ(band(), half_up);
}

}  // namespace
