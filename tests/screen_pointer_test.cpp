// Palette operations (single registers with their shadow, whole tables,
// blackening and restoring, the register-12 switches, the shadow patch
// and swap) and the mouse pointer: the sheet built from picture 2, drawing
// at every sub-byte x and at the screen's edges, moving and hiding with the
// background restored byte for byte, the show level, shapes and hot spots,
// and the pointer moved by mouse motion through the mouse driver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "platform/blit.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/vga.h"

namespace {

constexpr uint16_t PAGE0 = 0x0000, PAGE1 = 0x2000;

struct Palette : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
};

uint8_t converted(uint8_t c) { return c < 8 ? c : uint8_t(c | 0x10); }

// --- palette -------------------------------------------------------------------------

TEST_F(Palette, OneRegisterGoesToTheCardAndTheShadow) {
    struct rcase {
        int16_t c;
        uint8_t value;
        int reg;          // register written, -1 none
        uint8_t written;  // value it holds
    } cases[] = {
        {3, 3, 3, 3}, {9, 9, 9, 0x19}, {15, 2, 15, 2}, {16, 12, 16, 0x1C}, {20, 5, 16, 5}, {-1, 7, -1, 0},
    };
    for (const auto& k : cases) {
        std::vector<uint8_t> regs(EGA_PALETTE_REGS), shadow(PAL_SHADOW_BYTES + 4);
        for (int r = 0; r < EGA_PALETTE_REGS; r++) ega_set_palette_reg(r, 0x3F);
        for (size_t i = 0; i < shadow.size(); i++) dg_wb(uint16_t(PAL_SHADOW + i), 0x2A);
        ega_set_palreg(k.c, k.value);
        for (int r = 0; r < EGA_PALETTE_REGS; r++)
            EXPECT_EQ(ega_get_palette_reg(r), r == k.reg ? k.written : 0x3F) << k.c << " reg " << r;
        for (int i = 0; i < int(shadow.size()); i++) {
            const bool stored = k.c >= 0 && i == k.c && k.c < PAL_SHADOW_BYTES;
            EXPECT_EQ(dg_rb(uint16_t(PAL_SHADOW + i)), stored ? k.written : 0x2A) << k.c << " shadow " << i;
        }
    }
}

TEST_F(Palette, BlackeningAndRestoringThePalette) {
    test::video_pattern(PAGE0, 3);
    const std::vector<uint32_t> before = test::page_frame(PAGE0);
    dg_wb(PAL_OVERSCAN, 6);
    drv_pal_black();
    EXPECT_EQ(dg_rb(PALETTE_ON), 0);
    for (int r = 0; r < 16; r++) EXPECT_EQ(ega_get_palette_reg(r), converted(dg_rb(uint16_t(PAL_BLACK_TABLE + r)))) << r;
    EXPECT_EQ(ega_get_palette_reg(16), 6);
    const std::vector<uint32_t> black = test::page_frame(PAGE0);
    for (size_t i = 0; i < black.size(); i++) ASSERT_EQ(black[i], ega_palette[0]) << i;

    drv_pal_normal();
    EXPECT_EQ(dg_rb(PALETTE_ON), 1);
    for (int r = 0; r < 16; r++) EXPECT_EQ(ega_get_palette_reg(r), converted(dg_rb(uint16_t(PAL_SHADOW + r)))) << r;
    EXPECT_TRUE(test::page_frame(PAGE0) == before);
}

TEST_F(Palette, WholeTablesShadowPatchAndSwap) {
    // a table of its own: colours reversed
    for (int c = 0; c < 16; c++) dg_wb(uint16_t(PAL_ALT + c), uint8_t(15 - c));
    ega_set_palette(PAL_ALT);
    for (int r = 0; r < 16; r++) EXPECT_EQ(ega_get_palette_reg(r), converted(uint8_t(15 - r))) << r;

    std::vector<uint8_t> shadow(PAL_SHADOW_BYTES), alt(PAL_SHADOW_BYTES);
    for (int i = 0; i < PAL_SHADOW_BYTES; i++) {
        shadow[size_t(i)] = dg_rb(uint16_t(PAL_SHADOW + i));
        alt[size_t(i)] = dg_rb(uint16_t(PAL_ALT + i));
    }
    pal_shadow_swap();
    for (int i = 0; i < PAL_SHADOW_BYTES; i++) {
        EXPECT_EQ(dg_rb(uint16_t(PAL_SHADOW + i)), alt[size_t(i)]) << i;
        EXPECT_EQ(dg_rb(uint16_t(PAL_ALT + i)), shadow[size_t(i)]) << i;
    }
    pal_shadow_swap();
    pal_shadow_patch();
    const std::pair<int, uint8_t> patched[] = {{6, 9}, {7, 1}, {8, 3}};
    for (int i = 0; i < PAL_SHADOW_BYTES; i++) {
        uint8_t want = shadow[size_t(i)];
        for (const auto& p : patched)
            if (p.first == i) want = p.second;
        EXPECT_EQ(dg_rb(uint16_t(PAL_SHADOW + i)), want) << i;
    }

    pal_reg12_13();
    EXPECT_EQ(dg_rb(PAL_REG12_VALUE), 29);
    EXPECT_EQ(ega_get_palette_reg(12), 29);
    pal_reg12_5();
    EXPECT_EQ(dg_rb(PAL_REG12_VALUE), 5);
    EXPECT_EQ(ega_get_palette_reg(12), 5);
}

TEST_F(Palette, ColourCyclingWritesRegistersSixToEight) {
    const uint8_t cycle[3] = {9, 2, 12};
    for (int i = 0; i < 3; i++) dg_wb(uint16_t(PAL_CYCLE + i), cycle[i]);
    pal_cycle_rotate();
    const uint8_t now[3] = {cycle[2], cycle[0], cycle[1]};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(ega_get_palette_reg(6 + i), converted(now[i])) << i;
        EXPECT_EQ(dg_rb(uint16_t(PAL_SHADOW + 6 + i)), converted(now[i])) << i;
    }
}

// --- pointer ---------------------------------------------------------------------------

std::vector<uint8_t> page_bytes(uint16_t base) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 4; p++) out.insert(out.end(), ega_plane(p) + base, ega_plane(p) + base + PAGE_BYTES);
    return out;
}

struct Pointer : Palette {
    uint32_t shapes = 0;
    void SetUp() override {
        Palette::SetUp();
        // both pages hold the same background
        test::video_pattern(PAGE0, 5);
        for (int p = 0; p < 4; p++) memcpy(ega_plane(p) + PAGE1, ega_plane(p) + PAGE0, PAGE_BYTES);
        shapes = pic_get(CURSOR_PICTURE, 2);
        ASSERT_NE(shapes, 0u);
    }
    // colour of the shapes picture, -1 where it is transparent
    int shape_pixel(int x, int y) const {
        const bm_info b = bm_read(shapes);
        if (far_rb(far_add(b.mask, int32_t(unsigned(y) * b.bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1) return -1;
        int c = 0;
        for (int p = 0; p < 4; p++)
            if (far_rb(far_add(b.data, int32_t(p * b.stride + unsigned(y) * b.bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1)
                c |= 1 << p;
        return c;
    }
    // The page at base shows the background bg with the pointer's shape at
    // (x, y) over it, and nothing else changed.
    void expect_pointer(uint16_t base, const std::vector<uint8_t>& bg, int x, int y, int shape) const {
        int wrong = 0;
        for (int py = 0; py < 200; py++)
            for (int px = 0; px < 320; px++) {
                const int bit = 7 - px % 8;
                const size_t at = size_t(py * 40 + px / 8);
                int want = 0;
                for (int p = 0; p < 4; p++) want |= (bg[size_t(p) * PAGE_BYTES + at] >> bit & 1) << p;
                if (px >= x && px < x + 16 && py >= y && py < y + 16) {
                    const int s = shape_pixel(px - x, shape * CURSOR_SHAPE_ROWS + py - y);
                    if (s >= 0) want = s;
                }
                if (test::video_pixel(base, px, py) != want && ++wrong < 5)
                    ADD_FAILURE() << "pixel (" << px << "," << py << ") pointer at (" << x << "," << y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(Pointer, StartUpBuildsTheSheet) {
    EXPECT_EQ(dg_rb(GFX_STATE), 2);
    EXPECT_EQ(dg_rw(CURSOR_STRIDE), 384);
    EXPECT_EQ(dg_rw(CURSOR_SHAPE), 1);
    EXPECT_EQ(dg_rw(CURSOR_SHAPE_OFF), 384);
    EXPECT_EQ(dg_rw(CURSOR_HOT), dg_rw(CURSOR_HOT_TABLE + 4));
    EXPECT_EQ(dg_rw(CURSOR_HOT + 2), dg_rw(CURSOR_HOT_TABLE + 6));
    EXPECT_EQ(dg_rsw(CURSOR_X), 158);
    EXPECT_EQ(dg_rsw(CURSOR_Y), 128);
    EXPECT_EQ(cursor_shape_offset(3), 3 * 384);
}

// Single page: every shape at every sub-byte x and at the edges draws the
// picture's pixels over the background; erasing gives the page back.
TEST_F(Pointer, DrawnAtEveryShiftAndEdgeThenErasedExactly) {
    dg_ww(DOUBLE_BUFFERED, 0);
    dg_wfar(DRAW_PAGE, FRONT_PAGE);
    const std::vector<uint8_t> bg = page_bytes(PAGE0);
    const struct {
        int16_t x, y;
    } places[] = {{0, 0}, {1, 5}, {2, 9}, {3, 40}, {4, 41}, {5, 77}, {6, 100}, {7, 120}, {161, 50},
                  {295, 60}, {296, 70}, {300, 80}, {309, 90}, {319, 100}, {150, 184}, {151, 190}, {60, 199}};
    for (int shape = 0; shape < CURSOR_SHAPES; shape++) {
        cursor_ctl(int16_t(shape));
        for (const auto& p : places) {
            dg_wb(CURSOR_STATE, CURSOR_DRAW_NOW);
            cursor_redraw(p.x, p.y);
            expect_pointer(PAGE0, bg, p.x, p.y, shape);
            dg_wb(CURSOR_STATE, CURSOR_ERASE_ONLY);
            cursor_redraw(p.x, p.y);
            EXPECT_TRUE(page_bytes(PAGE0) == bg) << "shape " << shape << " at " << p.x << "," << p.y;
            EXPECT_EQ(dg_rw(CURSOR_SAVE_W), 0);
        }
    }
}

// Double-buffered: shown, moved and hidden through cursor_ctl and the
// input's redraw; the page drawn gets its background back byte for byte.
TEST_F(Pointer, ShownMovedAndHiddenRestoresTheBackground) {
    const std::vector<uint8_t> bg = page_bytes(PAGE1);
    dg_wb(CURSOR_KEYS_ON, 0);
    dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
    cursor_ctl(CURSOR_SHOW);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 1);
    EXPECT_EQ(dg_rb(CURSOR_STATE), CURSOR_SHOWN);
    expect_pointer(PAGE1, bg, 158, 128, 1);
    expect_pointer(PAGE0, bg, 158, 128, 1);  // copied to the page shown
    EXPECT_GOLDEN("pointer_shown", test::page_frame(PAGE0).data(), 320, 200);

    cursor_redraw(163, 133);  // overlapping the old square
    expect_pointer(PAGE1, bg, 163, 133, 1);
    expect_pointer(PAGE0, bg, 163, 133, 1);
    cursor_ctl(0);  // the arrow, redrawn where it is
    expect_pointer(PAGE0, bg, 163, 133, 0);
    cursor_redraw(20, 30);  // far away
    expect_pointer(PAGE0, bg, 20, 30, 0);
    EXPECT_GOLDEN("pointer_moved", test::page_frame(PAGE0).data(), 320, 200);
    EXPECT_EQ(dg_rsw(CURSOR_LAST), 20);
    EXPECT_EQ(dg_rsw(CURSOR_LAST_END + 2), 45);

    cursor_ctl(CURSOR_HIDE);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 0);
    EXPECT_EQ(dg_rb(CURSOR_STATE), CURSOR_HIDDEN);
    EXPECT_TRUE(page_bytes(PAGE1) == bg);
    cursor_redraw(100, 100);  // hidden: nothing drawn
    EXPECT_TRUE(page_bytes(PAGE1) == bg);
}

// A screen drawn under a pointer the hide left on the old screen (-4
// keeps its picture and its saved square): when the pointer comes back
// and moves, the new screen keeps its pixels, with no square of the old
// one where the pointer stood; where only part of the square was drawn
// anew, the rest gets the old background back.
TEST_F(Pointer, ANewScreenUnderThePointerKeepsItsPixels) {
    dg_ww(DOUBLE_BUFFERED, 0);
    dg_wfar(DRAW_PAGE, FRONT_PAGE);
    const struct {
        const char* what;
        int16_t redrawn_from;  // the first column of the new screen
    } cases[] = {{"the whole screen drawn anew", 0}, {"the right half of the square drawn anew", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::video_pattern(PAGE0, 3);
        const std::vector<uint8_t> old_screen = page_bytes(PAGE0);
        dg_wb(CURSOR_KEYS_ON, 0);
        dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
        dg_ww(CURSOR_SAVE_W, 0);
        dg_ww(CURSOR_X, 40);
        dg_ww(CURSOR_Y, 50);
        cursor_ctl(CURSOR_SHOW);
        expect_pointer(PAGE0, old_screen, 40, 50, 1);
        cursor_ctl(CURSOR_HIDE_KEEP);  // the pointer left standing, its square kept
        expect_pointer(PAGE0, old_screen, 40, 50, 1);
        const std::vector<uint8_t> left_standing = page_bytes(PAGE0);
        // the next screen, drawn over the pointer from column redrawn_from;
        // left of it the page keeps the pointer over the old screen
        test::video_pattern(PAGE0, 7);
        std::vector<uint8_t> want = page_bytes(PAGE0);
        for (size_t p = 0; p < 4; p++)
            for (int y = 0; y < 200; y++)
                for (int b = 0; b < c.redrawn_from / 8; b++) {
                    const size_t at = p * PAGE_BYTES + size_t(y * 40 + b);
                    ega_plane(int(p))[PAGE0 + y * 40 + b] = left_standing[at];
                    want[at] = old_screen[at];
                }
        cursor_ctl(CURSOR_SHOW);
        cursor_redraw(200, 120);
        expect_pointer(PAGE0, want, 200, 120, 1);
    }
}

TEST_F(Pointer, ShowLevelCountsHidesAndShows) {
    dg_wb(CURSOR_KEYS_ON, 0);
    dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
    const std::vector<uint8_t> bg = page_bytes(PAGE1);
    cursor_ctl(CURSOR_SHOW);
    const std::vector<uint8_t> shown = page_bytes(PAGE1);
    ASSERT_FALSE(shown == bg);
    struct step {
        int16_t v;
        int8_t level;
        bool visible;
    } steps[] = {
        {CURSOR_HIDE, 0, false}, {CURSOR_HIDE, -1, false}, {CURSOR_SHOW_NOW, 0, false},
        {CURSOR_SHOW_NOW, 1, true}, {CURSOR_SHOW, 2, true}, {CURSOR_HIDE, 1, false},
    };
    for (const auto& s : steps) {
        cursor_ctl(s.v);
        EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), s.level) << s.v;
        EXPECT_TRUE(page_bytes(PAGE1) == (s.visible ? shown : bg)) << s.v << " level " << int(s.level);
    }
    // -4 leaves the image where it was and stops following
    cursor_ctl(CURSOR_SHOW);
    cursor_ctl(CURSOR_HIDE_KEEP);
    EXPECT_EQ(dg_rb(CURSOR_STATE), CURSOR_HIDDEN);
    EXPECT_TRUE(page_bytes(PAGE1) == shown);
}

TEST_F(Pointer, ShapesTakeTheirHotSpots) {
    for (int16_t v = 0; v < CURSOR_SHAPES; v++) {
        cursor_ctl(v);
        EXPECT_EQ(dg_rw(CURSOR_SHAPE), uint16_t(v));
        EXPECT_EQ(dg_rw(CURSOR_SHAPE_OFF), uint16_t(v * 384));
        EXPECT_EQ(dg_rw(CURSOR_HOT), dg_rw(uint16_t(CURSOR_HOT_TABLE + 4 * v))) << v;
        EXPECT_EQ(dg_rw(CURSOR_HOT + 2), dg_rw(uint16_t(CURSOR_HOT_TABLE + 4 * v + 2))) << v;
    }
    // the demo's table differs between shapes, so the lookups above mean something
    EXPECT_NE(dg_rdw(CURSOR_HOT_TABLE), dg_rdw(CURSOR_HOT_TABLE + 8));
}

TEST_F(Pointer, MouseMotionMovesTheDrawnPointer) {
    host_input_reset();
    ASSERT_EQ(mouse_reset(), -1);
    dg_wb(MOUSE_PRESENT, 1);
    const uint16_t scale[4] = {0, 0, 1, 1};  // two mickeys a pixel
    for (int i = 0; i < 4; i++) dg_ww(uint16_t(MOUSE_SCALE + 2 * i), scale[i]);
    const std::vector<uint8_t> bg = page_bytes(PAGE1);
    dg_wb(CURSOR_KEYS_ON, 0);
    dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
    cursor_ctl(CURSOR_SHOW);
    const struct {
        float mx, my;
        int x, y;
    } moves[] = {{-60, 40, 128, 148}, {-300, -400, 0, 0}, {123, 77, 61, 38}, {1000, 1000, 314, 194}};
    for (const auto& m : moves) {
        host_mouse_add_mickeys(m.mx, m.my);
        ui_wait(3);
        EXPECT_EQ(dg_rsw(CURSOR_LAST), m.x);
        EXPECT_EQ(dg_rsw(CURSOR_LAST + 2), m.y);
        expect_pointer(PAGE0, bg, m.x, m.y, 1);
    }
    host_input_reset();
}

// The keyboard-driven pointer: a held arrow key steps the pointer on the
// timer ticks and the wait draws it where it went.
TEST_F(Pointer, ArrowKeysMoveTheDrawnPointer) {
    host_input_reset();
    dg_wb(MOUSE_PRESENT, 0);
    const std::vector<uint8_t> bg = page_bytes(PAGE1);
    dg_wb(CURSOR_KEYS_ON, 0);
    dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
    cursor_ctl(CURSOR_SHOW);
    const struct {
        uint8_t make;
        int dx, dy;  // sign of the motion
    } keys[] = {{0x4D, 1, 0}, {0x50, 0, 1}, {0x4B, -1, 0}, {0x48, 0, -1}};
    for (const auto& k : keys) {
        const int x0 = dg_rsw(CURSOR_X), y0 = dg_rsw(CURSOR_Y);
        kbd_isr(k.make);
        ui_wait(20);
        kbd_isr(uint8_t(k.make | 0x80));
        ui_wait(2);
        const int x = dg_rsw(CURSOR_X), y = dg_rsw(CURSOR_Y);
        EXPECT_EQ(x > x0, k.dx > 0) << int(k.make);
        EXPECT_EQ(x < x0, k.dx < 0) << int(k.make);
        EXPECT_EQ(y > y0, k.dy > 0) << int(k.make);
        EXPECT_EQ(y < y0, k.dy < 0) << int(k.make);
        EXPECT_EQ(dg_rsw(CURSOR_LAST), x);
        EXPECT_EQ(dg_rsw(CURSOR_LAST + 2), y);
        expect_pointer(PAGE0, bg, x, y, 1);
        expect_pointer(PAGE1, bg, x, y, 1);
    }
}

// A screen helper drawing under the shown pointer: the pointer comes back
// over the new drawing, and hiding it leaves the drawing whole.
TEST_F(Pointer, HelpersDrawUnderTheShownPointer) {
    const std::vector<uint8_t> bg0 = page_bytes(PAGE0), bg1 = page_bytes(PAGE1);
    dg_wb(CURSOR_KEYS_ON, 0);
    dg_wdw(CURSOR_LAST_END, 0xFFFFFFFF);
    screen_fill_rect(140, 120, 60, 40, 4);  // pointer hidden: the plain result
    const std::vector<uint8_t> filled = page_bytes(PAGE1);
    ASSERT_TRUE(page_bytes(PAGE0) == filled);
    ASSERT_FALSE(filled == bg1);
    for (int p = 0; p < 4; p++) {
        memcpy(ega_plane(p) + PAGE0, bg0.data() + size_t(p) * PAGE_BYTES, PAGE_BYTES);
        memcpy(ega_plane(p) + PAGE1, bg1.data() + size_t(p) * PAGE_BYTES, PAGE_BYTES);
    }
    cursor_ctl(CURSOR_SHOW);
    screen_fill_rect(140, 120, 60, 40, 4);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 1);
    expect_pointer(PAGE1, filled, 158, 128, 1);
    expect_pointer(PAGE0, filled, 158, 128, 1);
    cursor_ctl(CURSOR_HIDE);
    EXPECT_TRUE(page_bytes(PAGE1) == filled);
}

}  // namespace
