// Palette operations and the mouse pointer; see screen_pointer.h.
#include "platform/screen_pointer.h"

#include <algorithm>

#include "host/mem.h"
#include "platform/blit.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/vga.h"

namespace {

constexpr int PALETTE_REGS = 16, OVERSCAN_REG = 16, REG12 = 12;
// Both values are already in the card's form, 5 unchanged and 13 with 0x10 added giving 29, so
// pal_reg12 does not call pal_convert.
constexpr uint8_t REG12_LOW = 5, REG12_HIGH = 29;
constexpr uint8_t SHADOW_PATCH[3][2] = {{6, 9}, {7, 1}, {8, 3}};
constexpr int SAVE_BYTES = CURSOR_CELL_W / 8;  // 3 bytes per saved row
constexpr int16_t SAVE_WIDE_FROM = 295;        // x above this saves 320 - x pixels

// The sheet (header, planes, mask, then the save-under header) taken by
// cursor_init. The far block's address is the host's to remember: the
// game reaches it only through the pointer routines.
uint32_t sheet, save_under;

// The pointer as the driver left it on the page, all four planes of the
// saved area: putting the background back tells by it whether the page
// there still shows the pointer or has been drawn anew since.
uint8_t drawn[4][CURSOR_SHAPE_ROWS][SAVE_BYTES];

// Colour 9, for example, becomes 0x19, while 7 stays 7.
uint8_t pal_convert(uint8_t c) { return c < 8 ? c : uint8_t(c | 0x10); }

int16_t clampi(int v, int lo, int hi) { return int16_t(std::clamp(v, lo, hi)); }

// The mask is a single plane, a quarter of the image's four. Before this a 1 bit means the
// background is kept; afterwards a 1 bit means the shape is drawn, as ega_draw_cursor expects.
void sheet_invert_mask() {
    const bm_info s = bm_read(sheet);
    if (!s.mask) return;
    for (unsigned i = 0; i < s.size / 4; i++) {
        uint32_t at = far_add(s.mask, int32_t(i));
        far_wb(at, uint8_t(~far_rb(at)));
    }
}

// Where the saved background goes back on the page: its byte column, row,
// rows and bytes a row (all inside the page).
struct save_spot {
    int col, row, rows, bytes;
};

save_spot saved_spot(const bm_info& p) {
    save_spot s;
    s.rows = std::clamp<int>(dg_rsw(CURSOR_SAVE_ROWS), 0, CURSOR_SHAPE_ROWS);
    s.col = std::clamp<int>(dg_rsw(CURSOR_SAVE_X), 0, SCREEN_W - 8) / 8;
    s.row = std::clamp<int>(dg_rsw(CURSOR_SAVE_Y), 0, SCREEN_H - 1);
    s.rows = std::min(s.rows, std::min<int>(SCREEN_H, p.height) - s.row);
    s.bytes = std::clamp(int(p.bpr) - s.col, 0, SAVE_BYTES);
    return s;
}

void note_drawn(const bm_info& p) {
    const save_spot s = saved_spot(p);
    for (int plane = 0; plane < 4; plane++) {
        ega_read_map(uint8_t(plane));
        for (int y = 0; y < s.rows; y++)
            for (int k = 0; k < s.bytes; k++)
                drawn[plane][y][k] = gfx_rb(far_add(p.data, (s.row + y) * int32_t(p.bpr) + s.col + k));
    }
}

// The saved background back on the page, byte by byte, only where the
// page still shows the pointer as it was drawn.
// DIFFERS: the DOS program put the whole square back wherever the page
// stood. A screen drawn while the pointer was left on the old one (the
// garage over the newspaper, the car's look over the ad page) got a square
// of the old screen back where the pointer had been: blocks of newspaper
// text in the garage, "DONE" on the garage floor.
void put_back(const bm_info& p) {
    const save_spot s = saved_spot(p);
    const uint32_t saved = far_ptr(0xA000, CURSOR_SAVE_OFFSET);
    for (int y = 0; y < s.rows; y++)
        for (int k = 0; k < s.bytes; k++) {
            const uint32_t at = far_add(p.data, (s.row + y) * int32_t(p.bpr) + s.col + k);
            bool ours = true;
            for (int plane = 0; plane < 4 && ours; plane++) {
                ega_read_map(uint8_t(plane));
                ours = gfx_rb(at) == drawn[plane][y][k];
            }
            if (!ours) continue;
            for (int plane = 0; plane < 4; plane++) {
                ega_read_map(uint8_t(plane));
                const uint8_t v = gfx_rb(far_add(saved, y * SAVE_BYTES + k));
                ega_map_mask(uint8_t(1 << plane));
                gfx_wb(at, v);
            }
        }
    ega_map_mask(0x0F);
}

}  // namespace

// --- palette -------------------------------------------------------------------------

void ega_set_palreg(int16_t c, uint8_t value) {
    if (c < 0) return;
    // The shadow receives the converted value, not the colour number passed in.
    const uint8_t v = pal_convert(value);
    // DIFFERS: the shadow has 17 bytes; a register number above 16 would
    // have stored past them, so only registers 0-16 keep a shadow copy.
    if (c < PAL_SHADOW_BYTES) dg_wb(uint16_t(PAL_SHADOW + c), v);
    vga_wait_in_retrace();
    ega_set_palette_reg(c < PALETTE_REGS ? c : OVERSCAN_REG, v);
}

void ega_set_palette(uint16_t table) {
    // Whole tables bypass PAL_SHADOW, and the overscan byte goes out as stored, without
    // conversion.
    for (int c = 0; c < PALETTE_REGS; c++) ega_set_palette_reg(c, pal_convert(dg_rb(uint16_t(table + c))));
    ega_set_palette_reg(OVERSCAN_REG, dg_rb(PAL_OVERSCAN));
}

static void pal_reg12(uint8_t v) {
    dg_wb(PAL_REG12_VALUE, v);
    vga_wait_in_retrace();
    ega_set_palette_reg(REG12, v);
}
void pal_reg12_5() { pal_reg12(REG12_LOW); }
void pal_reg12_13() { pal_reg12(REG12_HIGH); }

void pal_shadow_patch() {
    // Only the copy in memory changes here; the card's registers keep their colours until
    // something writes them.
    for (const auto& p : SHADOW_PATCH) dg_wb(uint16_t(PAL_SHADOW + p[0]), p[1]);
}

// Touches no registers either, and a second call restores both tables.
void pal_shadow_swap() {
    for (int i = 0; i < PAL_SHADOW_BYTES; i++) {
        const uint16_t a = uint16_t(PAL_SHADOW + i), b = uint16_t(PAL_ALT + i);
        const uint8_t t = dg_rb(a);
        dg_wb(a, dg_rb(b));
        dg_wb(b, t);
    }
}

// --- the driver's pointer routine ------------------------------------------------------

void ega_draw_cursor(uint32_t sheet_bm, uint32_t save_bm, uint32_t page, const blit_rect* r) {
    const bm_info s = bm_read(sheet_bm), p = bm_read(page), v = bm_read(save_bm);
    // The save goes through the video latches, so the page must lie in video memory.
    if (!s.sane || !s.mask || !p.screen) return;
    // Rounds a partial byte up: a width of 20 takes 3 bytes, a width of 1 takes one.
    const int bytes = std::min((r->w + 7) / 8, SAVE_BYTES);
    const int rows = std::min<int>(r->h, CURSOR_SHAPE_ROWS);
    const int col = r->dx / 8, sx = r->sx / 8;
    // A rectangle that does not fit is dropped whole, not clipped. cursor_redraw trims beforehand:
    // at x 300 it passes width 20, so 3 bytes from column 37 end exactly at the 40-byte row's
    // edge.
    if (bytes <= 0 || rows <= 0 || r->dy < 0 || r->dy + rows > p.height || col < 0 ||
        col + bytes > int(p.bpr) || sx + bytes > int(s.bpr) || r->sy < 0 || r->sy + rows > s.height)
        return;
    const uint32_t at = far_add(p.data, int32_t(r->dy) * int32_t(p.bpr) + col);
    // the background, all planes at once through the latches, in rows of
    // 3 bytes whatever the width
    for (int y = 0; y < rows; y++)
        ega_save_rect(far_add(at, y * int32_t(p.bpr)), uint16_t(bytes), 1, far_add(v.data, y * SAVE_BYTES),
                      uint16_t(p.bpr));
    // Drawing starts only after the whole background is saved, or the saved copy would contain the
    // pointer.
    for (int plane = 0; plane < 4; plane++) {
        // The read register takes a plane number but the write register a bit mask, so plane 2 is
        // 2 here and 4 below. Both must select the same plane for the read and write back.
        ega_read_map(uint8_t(plane));
        ega_map_mask(uint8_t(1 << plane));
        for (int y = 0; y < rows; y++) {
            const unsigned src_row = unsigned(r->sy + y) * s.bpr + unsigned(sx);
            for (int k = 0; k < bytes; k++) {
                // One mask plane serves all four image planes, so this offset has no plane term.
                const uint8_t m = far_rb(far_add(s.mask, int32_t(src_row + unsigned(k))));
                const uint8_t px = far_rb(far_add(s.data, int32_t(unsigned(plane) * s.stride + src_row + unsigned(k))));
                const uint32_t d = far_add(at, int32_t(y) * int32_t(p.bpr) + k);
                // Mask bits of 1 take the sheet's pixel and the rest keep the page's: page F0,
                // mask 3C and shape 18 (hex) give C0 | 18 = D8.
                gfx_wb(d, uint8_t((gfx_rb(d) & ~m) | (px & m)));
            }
        }
    }
    // Re-enables all planes; otherwise later writes would reach plane 3 only.
    ega_map_mask(0x0F);
}

// --- pointer -------------------------------------------------------------------------

int16_t cursor_shape_offset(int16_t v) { return int16_t(v * dg_rsw(CURSOR_STRIDE)); }

void cursor_init() {
    const uint16_t planes_bytes = CURSOR_SHEET_W / 8 * CURSOR_SHEET_H;  // one plane
    // One block holds a header, four image planes, the mask and the second header: 48 + 5 * 1536 +
    // 48 = 7776 bytes.
    const uint16_t total = uint16_t(BM_HEADER_SIZE + 5 * planes_bytes + BM_HEADER_SIZE);
    const uint32_t block = far_alloc(total, true);
    sheet = block;
    const uint32_t data = far_add(block, BM_HEADER_SIZE);
    bitmap_init(sheet, data, far_add(data, 4 * planes_bytes), CURSOR_SHEET_W, CURSOR_SHEET_H, KIND_BITMAP);
    save_under = far_add(data, 5 * planes_bytes);
    // Only this header is in the far block; its data pointer leads to video memory, which lets the
    // background be saved by latch copies.
    bitmap_init(save_under, far_ptr(0xA000, CURSOR_SAVE_OFFSET), 0, CURSOR_CELL_W, CURSOR_SHAPE_ROWS,
                KIND_SCREEN);
    // Mask bytes start as FF, background kept, so parts of the sheet no shape covers draw nothing
    // once the mask is inverted.
    for (unsigned i = 0; i < 5u * planes_bytes; i++) far_wb(far_add(data, int32_t(i)), i < 4u * planes_bytes ? 0 : 0xFF);

    // Without the picture the sheet stays blank, so the pointer is invisible but the rest of the
    // setup still completes.
    const uint32_t shapes = pic_get(CURSOR_PICTURE, 2);
    if (shapes) {
        const bm_info p = bm_read(shapes);
        const blit_rect whole{int16_t(std::min(p.width, CURSOR_CELL_W)), int16_t(std::min(p.height, CURSOR_SHEET_H)),
                              0, 0, 0, 0};
        blit_rect at = whole;
        drv_blit(shapes, sheet, &at, 3);
        // One scratch bitmap serves all seven shifts, a byte wider than a cell to give the shifted
        // pixels room. Without it, only the unshifted column is filled.
        const uint32_t shifted = arena_bitmap(int16_t(CURSOR_CELL_W + 8), int16_t(whole.h), true, 2);
        for (int k = 1; shifted && k < 8; k++) {
            bitmap_make_shifted(shapes, int16_t(k), shifted);
            at.dx = int16_t(CURSOR_CELL_W * k);
            drv_blit(shifted, sheet, &at, 3);
        }
    }
    // The picture and the scratch bitmap are finished with; the sheet survives because it lies
    // outside the arena.
    arena_reset();
    // Must follow the blits, which bring in the picture's mask in its uninverted form.
    sheet_invert_mask();

    dg_wb(GFX_STATE, 2);
    // One shape row of the sheet is 24 * 16 = 384 bytes. It has to be stored before
    // cursor_shape_offset multiplies by it.
    dg_ww(CURSOR_STRIDE, uint16_t(CURSOR_SHEET_W / 8 * CURSOR_SHAPE_ROWS));
    dg_ww(CURSOR_SHAPE, 1);
    dg_ww(CURSOR_SHAPE_OFF, uint16_t(cursor_shape_offset(1)));
    dg_ww(CURSOR_HOT, dg_rw(uint16_t(CURSOR_HOT_TABLE + 4)));
    dg_ww(CURSOR_HOT + 2, dg_rw(uint16_t(CURSOR_HOT_TABLE + 6)));
    dg_ww(CURSOR_X, uint16_t(CURSOR_START_X));
    dg_ww(CURSOR_Y, uint16_t(CURSOR_START_Y));
    dg_ww(CURSOR_SAVED_POS, 0);
}

void cursor_redraw(int16_t x, int16_t y) {
    const uint8_t state = dg_rb(CURSOR_STATE);
    if (state == CURSOR_HIDDEN || !sheet || dg_rb(GFX_STATE) != 2) return;
    const uint32_t page = draw_page();
    const bm_info p = bm_read(page);
    if (!p.screen) return;
    if (dg_rw(CURSOR_SAVE_W) != 0) {
        put_back(p);
        dg_ww(CURSOR_SAVE_W, 0);
    }
    if (state == CURSOR_ERASE_ONLY) return;
    x = clampi(x, 0, SCREEN_W - 1);
    y = clampi(y, 0, SCREEN_H - 1);
    const int16_t left = int16_t(x & ~7);
    const int16_t w = int16_t(x > SAVE_WIDE_FROM ? SCREEN_W - x : CURSOR_CELL_W);
    const int16_t h = int16_t(std::min(CURSOR_SHAPE_ROWS, SCREEN_H - y));
    dg_ww(CURSOR_SAVE_W, uint16_t(w));
    dg_ww(CURSOR_SAVE_ROWS, uint16_t(h));
    dg_ww(CURSOR_SAVE_X, uint16_t(left));
    dg_ww(CURSOR_SAVE_Y, uint16_t(y));
    // DIFFERS: a shape number past the four of the sheet draws shape 0
    // rather than rows below the sheet.
    int shape = dg_rsw(CURSOR_SHAPE);
    if (shape < 0 || shape >= CURSOR_SHAPES) shape = 0;
    const blit_rect r{w, h, int16_t(CURSOR_CELL_W * (x & 7)), int16_t(shape * CURSOR_SHAPE_ROWS), left, y};
    drv_draw_cursor(sheet, save_under, page, &r);
    note_drawn(p);
    if (dg_rw(DOUBLE_BUFFERED) != 0 && state == CURSOR_SHOWN) {
        int x0 = x, y0 = y, x1 = x + 15, y1 = y + 15;
        if (dg_rsw(CURSOR_LAST_END) >= 0) {
            x0 = std::min<int>(x0, dg_rsw(CURSOR_LAST));
            y0 = std::min<int>(y0, dg_rsw(CURSOR_LAST + 2));
            x1 = std::max<int>(x1, dg_rsw(CURSOR_LAST_END));
            y1 = std::max<int>(y1, dg_rsw(CURSOR_LAST_END + 2));
        }
        page_copy_rect(draw_page(), view_page(), int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
    }
    dg_ww(CURSOR_LAST, uint16_t(x));
    dg_ww(CURSOR_LAST + 2, uint16_t(y));
    dg_ww(CURSOR_LAST_END, uint16_t(x + 15));
    dg_ww(CURSOR_LAST_END + 2, uint16_t(y + 15));
}

// While CURSOR_LAST_END is negative no drawn position is known and CURSOR_X and CURSOR_Y are used;
// afterwards the last drawn position counts, so a hidden pointer reappears where it was.
void cursor_position(int16_t* x, int16_t* y) {
    if (dg_rsw(CURSOR_LAST_END) < 0) {
        *x = clampi(dg_rsw(CURSOR_X), 0, SCREEN_W - 1);
        *y = clampi(dg_rsw(CURSOR_Y), 0, SCREEN_H - 1);
    } else {
        *x = dg_rsw(CURSOR_LAST);
        *y = dg_rsw(CURSOR_LAST + 2);
    }
}

void cursor_ctl(int16_t v) {
    int16_t x, y;
    cursor_position(&x, &y);
    const int8_t level = int8_t(dg_rb(CURSOR_KEYS_ON));
    if (v <= CURSOR_HIDE) {
        const int8_t now = int8_t(level - 1);
        dg_wb(CURSOR_KEYS_ON, uint8_t(now));
        // Going from 1 to 0 erases the pointer; going below 0 only counts, since it is already off
        // the page.
        if (now >= 0) {
            dg_wb(CURSOR_STATE, v == CURSOR_HIDE ? CURSOR_ERASE_ONLY : CURSOR_LEAVE);
            cursor_redraw(x, y);
            // Set after the redraw, which returns at once in the hidden state and would erase
            // nothing.
            dg_wb(CURSOR_STATE, CURSOR_HIDDEN);
        }
    } else if (v < 0) {
        // From level 1, two hides lead to -1; the first show gives 0 and draws nothing, the second
        // gives 1 and draws.
        dg_wb(CURSOR_KEYS_ON, uint8_t(int8_t(level + 1)));
        // DIFFERS: drawn only when the raised level is above 0, the level at
        // which the pointer counts as shown; "below 127" alone would draw a
        // pointer that two hides and one show leave hidden.
        if (level < 127 && level + 1 > 0) {
            // CURSOR_DRAW_NOW skips the copy to the page shown, while CURSOR_SHOWN makes it when
            // double buffering is on.
            dg_wb(CURSOR_STATE, v == CURSOR_SHOW_NOW ? CURSOR_DRAW_NOW : CURSOR_SHOWN);
            cursor_redraw(x, y);
            // Either way the pointer ends up shown, so later moves are copied too.
            dg_wb(CURSOR_STATE, CURSOR_SHOWN);
        }
    } else {
        dg_ww(CURSOR_SHAPE, uint16_t(v));
        dg_ww(CURSOR_SHAPE_OFF, uint16_t(cursor_shape_offset(v)));
        // DIFFERS: the hot-spot table holds the four shapes; others keep the
        // current hot spot instead of reading past it.
        if (v < CURSOR_SHAPES) {
            // Each shape has two words, so shape 2 reads its x at byte 8 and its y at byte 10.
            dg_ww(CURSOR_HOT, dg_rw(uint16_t(CURSOR_HOT_TABLE + 4 * v)));
            dg_ww(CURSOR_HOT + 2, dg_rw(uint16_t(CURSOR_HOT_TABLE + 4 * v + 2)));
        }
        // The redraw removes the old shape before drawing the new one; a hidden pointer takes the
        // new shape when next shown.
        if (dg_rb(CURSOR_STATE) != CURSOR_HIDDEN) cursor_redraw(x, y);
    }
}

void cursor_hide() { cursor_ctl(CURSOR_HIDE); }
void cursor_hide_shown() {
    int16_t x, y;
    cursor_position(&x, &y);
    const bool drawn = dg_rb(CURSOR_STATE) != CURSOR_HIDDEN;
    cursor_ctl(CURSOR_HIDE);
    if (drawn && dg_rw(DOUBLE_BUFFERED) != 0 && draw_page() != view_page())
        page_copy_rect(draw_page(), view_page(), x, y, int16_t(x + 15), int16_t(y + 15));
}
void cursor_show() { cursor_ctl(CURSOR_SHOW_NOW); }
void cursor_helper_hide() { cursor_ctl(CURSOR_HIDE); }
void cursor_helper_show() { cursor_ctl(CURSOR_SHOW); }
