// The drawing primitives, pictures drawn at positions, the screen helpers
// and the status line with the player's money.
#include <gtest/gtest.h>

#include <string>

#include "demo_graphics.h"
#include "demo_screen.h"
#include "gfx_support.h"
#include "golden.h"
#include "host/mem.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"

namespace {

constexpr uint16_t VIEW_BASE = PAGE_OFFSET[0], DRAW_BASE = PAGE_OFFSET[1];

struct Screen : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
};

void set_colours(uint8_t fg, uint8_t bg, uint8_t fill, uint8_t line, uint8_t style) {
    const uint8_t c[5] = {fg, bg, fill, line, style};
    for (uint16_t i = 0; i < 5; i++) dg_wb(uint16_t(UI_COLOURS + i), c[i]);
}

// Pixels of colour c in the rectangle x0..x1, y0..y1 of a page, and all
// pixels of colour c on the page.
int count_in(uint16_t base, int c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) n += test::video_pixel(base, x, y) == c;
    return n;
}
int count_all(uint16_t base, int c) { return count_in(base, c, 0, 0, SCREEN_W - 1, SCREEN_H - 1); }

// The width of a text from the font art the demo image carries.
int art_width(const char* s) {
    int w = 0;
    for (; *s; s++) w += demo::FONT_ART[*s - FONT_FIRST].advance;
    return w;
}

// A screen-page header onto the front page that is only w by h.
uint32_t small_page(int16_t w, int16_t h) { return bitmap_make(far_ptr(0xA000, 0), 0, w, h, KIND_SCREEN); }

TEST_F(Screen, FillRectStopsAtTheBitmapsEdges) {
    const struct {
        int16_t x, y, w, h;
        int x0, y0, x1, y1;  // expected filled area; x1 < x0 for none
    } cases[] = {
        {10, 5, 20, 4, 10, 5, 29, 8},       // inside
        {90, 10, 30, 5, 90, 10, 99, 14},    // w past the width: stops at column 99
        {0, 45, 5, 20, 0, 45, 4, 49},       // h past the height: stops at row 49
        {0, 50, 10, 10, 0, 0, -1, -1},      // y at the height: nothing
        {100, 0, 10, 10, 0, 0, -1, -1},     // x at the width: nothing
        {7, 3, 1, 1, 7, 3, 7, 3},           // one pixel
    };
    for (const auto& c : cases) {
        test::graphics_stop();
        test::graphics_start();
        set_colours(15, 1, 12, 14, 1);
        fill_rect(small_page(100, 50), c.x, c.y, c.w, c.h);
        const int expected = c.x1 < c.x0 ? 0 : (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
        EXPECT_EQ(count_all(VIEW_BASE, 12), expected) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (expected) {
            EXPECT_EQ(count_in(VIEW_BASE, 12, c.x0, c.y0, c.x1, c.y1), expected);
        }
        // the draw segment is the driver's again afterwards
        EXPECT_EQ(dg_rw(DRAW_DATA_OFF), 0);
    }
}

TEST_F(Screen, LinesUseTheLineColourAndStopAtTheHeight) {
    set_colours(15, 1, 12, 14, 1);
    const uint32_t page = small_page(100, 50);
    hline(page, 5, 7, 300);   // cut to column 99
    vline(page, 3, 40, 100);  // cut to row 49
    EXPECT_EQ(count_all(VIEW_BASE, 14), (99 - 5 + 1) + 10);
    EXPECT_EQ(count_in(VIEW_BASE, 14, 5, 7, 99, 7), 95);
    EXPECT_EQ(count_in(VIEW_BASE, 14, 3, 40, 3, 49), 10);
    EXPECT_EQ(count_all(VIEW_BASE, 12), 0);
}

TEST_F(Screen, PageCopyWidensToWholeBytes) {
    const struct {
        int16_t x0, y0, x1, y1;
        int cx0, cy0, cx1, cy1;  // columns and rows that arrive
    } cases[] = {
        {5, 10, 12, 20, 0, 10, 15, 20},     // 5..12 copies columns 0..15
        {-20, 0, 3, 2, 0, 0, 7, 2},         // x0 below 0 counts as 0
        {300, 190, 999, 999, 296, 190, 319, 199},  // x1 and y1 cut to the screen
        {16, 4, 16, 4, 16, 4, 23, 4},
    };
    for (const auto& c : cases) {
        test::video_pattern(DRAW_BASE, 3);
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) test::video_set_pixel(VIEW_BASE, x, y, 0);
        page_copy_rect(BACK_PAGE, FRONT_PAGE, c.x0, c.y0, c.x1, c.y1);
        int wrong = 0, copied = 0;
        for (int y = 0; y < SCREEN_H; y++)
            for (int x = 0; x < SCREEN_W; x++) {
                const bool inside = x >= c.cx0 && x <= c.cx1 && y >= c.cy0 && y <= c.cy1;
                const int want = inside ? test::video_pixel(DRAW_BASE, x, y) : 0;
                wrong += test::video_pixel(VIEW_BASE, x, y) != want;
                copied += inside;
            }
        EXPECT_EQ(wrong, 0) << c.x0 << ".." << c.x1;
        EXPECT_GT(copied, 0);
    }
}

// Rectangles, boxes and the three frame styles on the front page.
TEST_F(Screen, BoxesAndFramesGolden) {
    const uint32_t page = FRONT_PAGE;
    set_colours(15, 1, 1, 14, 1);
    fill_rect(page, 0, 0, SCREEN_W, SCREEN_H);
    set_colours(15, 1, 9, 15, 1);
    fill_rect(page, 10, 10, 60, 40);
    set_colours(15, 1, 4, 14, 1);
    draw_box1(page, 90, 10, 60, 40);
    fill_rect(page, 95, 15, 50, 30);
    const struct {
        uint8_t fill, line, style;
        int16_t x, y;
    } frames[] = {{2, 15, 1, 20, 80}, {5, 14, 2, 120, 80}, {6, 11, 3, 220, 80}};
    for (const auto& f : frames) {
        set_colours(15, 1, f.fill, f.line, f.style);
        draw_frame3(page, f.x, f.y, 70, 50);
    }
    // a frame at the screen's corner is cut, not wrapped
    set_colours(15, 1, 13, 15, 2);
    draw_frame3(page, 1, 160, 60, 30);
    set_colours(15, 1, 10, 12, 1);
    hline(page, 100, 170, 200);
    vline(page, 310, 150, 60);
    // the style-3 bars take the line colour, not the fill colour
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 220 - 3, 80), 11);
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 20 - 3, 80), 2);
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 20 - 2, 80), 15);   // outline two out
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 20 - 1, 80), 2);    // style 1: the bar one out
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 120 - 1, 80), 14);  // style 2: one out too
    const auto frame = test::page_frame(VIEW_BASE);
    EXPECT_GOLDEN("screen_frames", frame.data(), SCREEN_W, SCREEN_H);
}

TEST_F(Screen, StringWidthIsTheSumOfAdvances) {
    for (const char* s : {"", "A", "Cash:", "The quick brown fox", "0123456789", "z z"})
        EXPECT_EQ(font_string_width(test::far_text(s)), art_width(s)) << s;
    // characters outside the font measure as the spaces they are drawn as
    EXPECT_EQ(font_string_width(test::far_text("a{b\x7F\x01")), art_width("a b  "));
}

// A picture drawn from the archives through the whole load path: the
// garage (parked in video memory at start) full screen, and the paint shop
// (read from its archive on demand) at its place over a background.
TEST_F(Screen, PicturesFromTheArchivesGolden) {
    dg_ww(PICTURE_ROWS, 200);
    // the garage was parked in video memory at start, which the test start
    // cleared: forgotten, it is read from its archive again
    pic_free(1032);
    show_picture(1032, -1);
    EXPECT_EQ(dg_rw(PIC_ORIGIN), 0);
    auto frame = test::page_frame(VIEW_BASE);
    EXPECT_GOLDEN("screen_garage", frame.data(), SCREEN_W, SCREEN_H);
    // the page drawn and the page shown agree
    EXPECT_EQ(test::page_frame(DRAW_BASE), frame);

    dg_ww(PICTURE_ROWS, demo::DEMO_PICTURE_ROWS);
    show_picture_at(1200, 24, 11, 1);
    EXPECT_EQ(dg_rw(PIC_ORIGIN), 0);
    EXPECT_EQ(dg_rw(PIC_ORIGIN + 2), 0);
    // the background filled only the picture area; the rows below keep the garage
    EXPECT_EQ(test::video_pixel(VIEW_BASE, 2, 2), 1);
    frame = test::page_frame(VIEW_BASE);
    EXPECT_GOLDEN("screen_paint_shop", frame.data(), SCREEN_W, SCREEN_H);
}

TEST_F(Screen, ShowPictureKeepsToThePictureRows) {
    dg_ww(PICTURE_ROWS, 100);
    show_picture(1032, 3);
    // nothing below row 99 on either page
    EXPECT_EQ(count_in(VIEW_BASE, 0, 0, 100, SCREEN_W - 1, SCREEN_H - 1), SCREEN_W * 100);
    EXPECT_EQ(count_in(DRAW_BASE, 0, 0, 100, SCREEN_W - 1, SCREEN_H - 1), SCREEN_W * 100);
    EXPECT_LT(count_in(VIEW_BASE, 0, 0, 0, SCREEN_W - 1, 99), SCREEN_W * 100);
}

// pic_blit_at takes x and y modulo 256; the masked picture keeps what lies
// under its transparent pixels.
TEST_F(Screen, PicturesAtPositionsWrapAt256) {
    int16_t w, h, mode;
    pic_info(6, &w, &h, &mode);
    ASSERT_GT(w, 0);
    const struct {
        int16_t x, y, at_x, at_y;
    } cases[] = {{300, 10, 44, 10}, {8, 260, 8, 4}, {40, 30, 40, 30}};
    for (const auto& c : cases) {
        for (uint16_t base : {VIEW_BASE, DRAW_BASE})
            for (int y = 0; y < SCREEN_H; y++)
                for (int x = 0; x < SCREEN_W; x++) test::video_set_pixel(base, x, y, 0);
        pic_blit_at(FRONT_PAGE, 6, c.x, c.y);
        // the reference: the same picture drawn at the expected place
        uint32_t b = pic_get(6, 2);
        ASSERT_NE(b, 0u);
        bitmap_blit_at(BACK_PAGE, b, c.at_x, c.at_y, 3);
        arena_pop(1);
        EXPECT_EQ(test::page_frame(VIEW_BASE), test::page_frame(DRAW_BASE)) << c.x << "," << c.y;
        // something was drawn there (the copy is byte-aligned), and only there
        const int left = c.at_x & ~7;
        const int blank_inside = count_in(VIEW_BASE, 0, left, c.at_y, left + w - 1, c.at_y + h - 1);
        EXPECT_LT(blank_inside, w * h);
        EXPECT_EQ(count_all(VIEW_BASE, 0) - blank_inside, SCREEN_W * SCREEN_H - w * h);
    }
}

// A sprite drawn masked over a pattern, then put on both pages with the
// mirror helper.
TEST_F(Screen, MaskedAndMirroredPictureGolden) {
    test::video_pattern(DRAW_BASE, 5);
    pic_draw_masked(BACK_PAGE, 6, 300, 20, 0);  // at x 44
    pic_draw_masked(BACK_PAGE, 1223, 103, 90, 0);  // at a sub-byte x
    // a saved piece of the page drawn is put back elsewhere on both pages
    const uint32_t piece = screen_save_rect(40, 16, 72, 48, 0);
    ASSERT_NE(piece, 0u);
    EXPECT_EQ(int16_t(far_rw(far_add(piece, BM_WIDTH))), 72);  // 40..111: bytes 5..13
    EXPECT_EQ(int16_t(far_rw(far_add(piece, BM_HEIGHT))), 48);
    dg_ww(DOUBLE_BUFFERED, 0);
    screen_put_bitmap_mirror(piece, 203, 120);  // at x 200
    arena_pop(1);
    dg_ww(DOUBLE_BUFFERED, 1);
    int differ = 0;
    for (int y = 120; y < 168; y++)
        for (int x = 200; x < 272; x++) {
            differ += test::video_pixel(VIEW_BASE, x, y) != test::video_pixel(DRAW_BASE, x, y);
            differ += test::video_pixel(DRAW_BASE, x, y) != test::video_pixel(DRAW_BASE, x - 160, y - 104);
        }
    EXPECT_EQ(differ, 0);
    const auto frame = test::page_frame(DRAW_BASE);
    EXPECT_GOLDEN("screen_masked_mirror", frame.data(), SCREEN_W, SCREEN_H);
}

// The status line: colours from the status scheme, the label, the money at
// its widths, and centred texts.
TEST_F(Screen, StatusLineWithMoneyGolden) {
    set_colours(15, 1, 1, 15, 1);
    fill_rect(BACK_PAGE, 0, 0, SCREEN_W, 190);
    fill_rect(FRONT_PAGE, 0, 0, SCREEN_W, 190);
    status_init(190);
    EXPECT_EQ(dg_rw(STATUS_ROW), 191);
    EXPECT_EQ(dg_rw(STATUS_WIDTH), 160);
    EXPECT_EQ(dg_rw(STATUS_LABEL_W), 88);
    EXPECT_EQ(dg_rb(UI_COLOURS + COL_FILL), 1);  // the caller's colours come back
    EXPECT_EQ(count_in(VIEW_BASE, demo::STATUS_SCHEME[COL_FILL], 0, 190, SCREEN_W - 1, 199), SCREEN_W * 10);

    const struct {
        int32_t money;
        int16_t add;
        const char* shown;
    } cases[] = {
        {0, 0, "0"},          {7, 0, "7"},           {300, -500, "-200"},    {1999, 1, "2000"},
        {123456, 0, "123456"}, {-32768, -1, "-32769"}, {2147483647, 0, "2147483647"},
    };
    for (const auto& c : cases) {
        dg_wdw(MONEY, uint32_t(c.money));
        status_label(test::far_text("Cash:"));
        const int label_end = art_width("Cash:");
        EXPECT_EQ(dg_rw(MONEY_X), (label_end + 7) & ~7);
        money_add(c.add);
        EXPECT_EQ(int32_t(dg_rdw(MONEY)), c.money + c.add);
        EXPECT_EQ(dg_rsw(MONEY_END_X), dg_rsw(MONEY_X) + art_width(c.shown)) << c.shown;
        // the rest of the line after the amount is clear
        EXPECT_EQ(count_in(VIEW_BASE, demo::STATUS_SCHEME[COL_FILL], dg_rsw(MONEY_END_X), 191, SCREEN_W - 1, 198),
                  (SCREEN_W - dg_rsw(MONEY_END_X)) * 8)
            << c.shown;
        // both pages agree on the line
        EXPECT_EQ(count_in(VIEW_BASE, demo::STATUS_SCHEME[COL_TEXT_FG], 0, 190, SCREEN_W - 1, 199),
                  count_in(DRAW_BASE, demo::STATUS_SCHEME[COL_TEXT_FG], 0, 190, SCREEN_W - 1, 199));
        std::string name = std::string("screen_status_") + (c.money + c.add < 0 ? "minus" : "") +
                           std::to_string(c.money + c.add < 0 ? -(int64_t(c.money) + c.add) : c.money + c.add);
        const auto frame = test::page_frame(VIEW_BASE);
        EXPECT_GOLDEN(name, frame.data(), SCREEN_W, SCREEN_H);
    }
    EXPECT_EQ(dg_rb(UI_COLOURS + COL_FILL), 1);
}

TEST_F(Screen, LabelsStartingWithGOrSpaceLeaveTheMoneyOut) {
    status_init(190);
    for (const char* label : {"AGas", "  x", "Cash:"}) {
        dg_wdw(MONEY, 55);
        dg_ww(MONEY_END_X, 0);
        status_label(test::far_text(label));
        const bool printed = label[1] != 'G' && label[1] != ' ';
        EXPECT_EQ(dg_rw(MONEY_END_X) != 0, printed) << label;
    }
}

TEST_F(Screen, CentredStatusTexts) {
    status_init(190);
    const struct {
        const char* text;
        int16_t width;
    } cases[] = {{"Hello there", 160}, {"Go", 0}, {"A much longer status text", 200}, {"x", 48}};
    for (const auto& c : cases) {
        const int tw = art_width(c.text), width = c.width ? c.width : 160;
        status_print(-1, test::far_text(c.text), c.width);
        const int x = (88 + (width - tw) / 2) & ~7;
        EXPECT_EQ(dg_rsw(TEXT_END_X), x + tw) << c.text;
        EXPECT_EQ(dg_rw(STATUS_CLEAR), uint8_t(c.text[0]));
    }
}

// A short help line over a long one: the page shown holds no piece of the
// long one beside it, whatever the two pages held before.
TEST_F(Screen, AShorterStatusTextLeavesNothingOfTheLongerOne) {
    status_init(190);
    status_print(-1, test::far_text("Click an ad to answer it"), 0);
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, test::far_text("Look"), 0);
    int differ = 0;
    for (int y = 190; y < 198; y++)
        for (int x = 0; x < SCREEN_W; x++)
            differ += test::video_pixel(VIEW_BASE, x, y) != test::video_pixel(DRAW_BASE, x, y);
    EXPECT_EQ(differ, 0);
}

// The worked case: width 160, a text 40 wide starts at 144 (148 rounded down).
TEST_F(Screen, CentredTextOfWidth40StartsAt144) {
    status_init(190);
    // the demo font's advances are all 6: 'W' made 8 wide gives a text of 40
    mem_wb(dg_rw(FONT_SEG_MEASURE), uint16_t(('W' - FONT_FIRST) * FONT_GLYPH_BYTES), 8);
    const std::string s = "WWWWW";
    ASSERT_EQ(font_string_width(test::far_text(s.c_str())), 40);
    status_print(-1, test::far_text(s.c_str()), 160);
    EXPECT_EQ(dg_rsw(TEXT_END_X), 144 + 40);
}

TEST_F(Screen, ScreenHelpersCopyTheirAreaToThePageShown) {
    screen_fill_rect(13, 20, 30, 10, 9);
    EXPECT_EQ(count_in(VIEW_BASE, 9, 13, 20, 42, 29), 300);
    EXPECT_EQ(count_all(VIEW_BASE, 9), 300);
    EXPECT_EQ(count_all(DRAW_BASE, 9), 300);
    EXPECT_EQ(dg_rb(UI_COLOURS + COL_FILL), dg_rb(DEFAULT_COLOURS + COL_FILL));

    set_colours(15, 1, 1, 12, 1);
    screen_hline(50, 60, 100);
    EXPECT_EQ(count_in(VIEW_BASE, 12, 50, 60, 149, 60), 100);

    screen_text(16, 100, test::far_text("Hi"));
    EXPECT_EQ(test::page_frame(VIEW_BASE), test::page_frame(DRAW_BASE));

    // single page: the page shown is the page drawn, nothing is copied
    dg_ww(DOUBLE_BUFFERED, 0);
    screen_fill_rect(200, 150, 8, 8, 5);
    EXPECT_EQ(count_all(VIEW_BASE, 5), 0);
    EXPECT_EQ(count_all(DRAW_BASE, 5), 64);
}

}  // namespace
