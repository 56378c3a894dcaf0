// The palette operations of the graphics library (whole tables, single
// registers with their shadow, the register-12 switches and the shadow
// patches) and the mouse pointer: its sheet of pre-shifted shapes, the
// save-under area in video memory, the show level and the redraw that the
// input waits call when the pointer moves.
//
// Palette values are colour numbers 0-15 as the game writes them; numbers
// 8 to 15 reach the card with the intensity bit (c OR 0x10).
//
// The pointer sheet is a 192 by 64 bitmap with a mask: the four 16-row
// shapes of picture 2 at x 0, and at x 24 * k the same shapes pre-shifted
// right by k pixels (k = 1..7), so that a pointer at any x is drawn from
// byte-aligned columns. Its mask plane is inverted (1 = drawn). The
// background under the pointer is kept in video memory at A000:1F40, 3
// bytes by at most 16 rows in every plane.
#pragma once

#include <cstdint>

#include "platform/drv_ega.h"

// --- data-segment variables ----------------------------------------------------
constexpr uint16_t PAL_REG12_VALUE = 0x044C;   // byte: last value of the register-12 switches
constexpr uint16_t PAL_ALT = 0x0462;           // 17 bytes exchanged with PAL_SHADOW
constexpr int PAL_SHADOW_BYTES = 17;           // 16 colours and the overscan's spare byte

constexpr uint16_t CURSOR_SAVE_W = 0x7AF0, CURSOR_SAVE_ROWS = 0x7AF2, CURSOR_SAVE_X = 0x7AF8,
                   CURSOR_SAVE_Y = 0x7AFA;     // the background saved (width 0: none)
constexpr uint16_t CURSOR_SHAPE_OFF = 0x7B04, CURSOR_STRIDE = 0x7B06, CURSOR_SHAPE = 0x7B08;
constexpr uint16_t CURSOR_STATE = 0x7B0A;      // byte: 0 hidden, 1 shown, 2 draw now, 254 erase only
constexpr uint16_t CURSOR_LAST = 0x7B0C, CURSOR_LAST_END = 0x7B10;  // (x, y) word pairs
constexpr uint16_t CURSOR_HOT = 0x4742;        // (x, y) of the current shape's hot spot
constexpr uint16_t CURSOR_HOT_TABLE = 0x06EC;  // (x, y) word pair per shape
constexpr uint16_t CURSOR_SAVED_POS = 0x4746;  // 32-bit: the position a drive keeps

constexpr uint8_t CURSOR_HIDDEN = 0, CURSOR_SHOWN = 1, CURSOR_DRAW_NOW = 2, CURSOR_ERASE_ONLY = 254,
                  CURSOR_LEAVE = 255;
constexpr int16_t CURSOR_HIDE = -3, CURSOR_HIDE_KEEP = -4, CURSOR_SHOW_NOW = -1, CURSOR_SHOW = -2;
constexpr int CURSOR_SHAPES = 4, CURSOR_SHAPE_ROWS = 16, CURSOR_SHEET_W = 192, CURSOR_SHEET_H = 64;
constexpr int CURSOR_CELL_W = 24;              // the width of one pre-shifted column of shapes
constexpr int16_t CURSOR_START_X = 158, CURSOR_START_Y = 128;
constexpr uint16_t CURSOR_SAVE_OFFSET = 0x1F40;  // video offset of the save-under area
constexpr int16_t CURSOR_PICTURE = 2;

// --- palette ---------------------------------------------------------------------
// One register: the converted value goes into PAL_SHADOW[c] and, once a
// retrace is in progress, to register c (register 16 for c above 15);
// a negative c writes nothing.
void ega_set_palreg(int16_t c, uint8_t value);
// The 16 colour numbers at the data-segment offset to registers 0-15 and
// PAL_OVERSCAN to register 16, without waiting.
void ega_set_palette(uint16_t table);
// Register 12 = 5 or 29 (after a retrace); PAL_REG12_VALUE keeps it.
void pal_reg12_5();
void pal_reg12_13();
// PAL_SHADOW entries 6, 7 and 8 become 9, 1 and 3.
void pal_shadow_patch();
// Exchanges the 17 bytes of PAL_SHADOW and PAL_ALT.
void pal_shadow_swap();

// --- pointer ---------------------------------------------------------------------
// Builds the sheet from picture 2 (fatal without memory), selects shape 1
// and puts the pointer at (158, 128); GFX_STATE = 2.
void cursor_init();
// -3 or below hides (a level down; erased at 0 or more; -4 and lower leave
// the image on the screen), -1 and -2 show (a level up; drawn when above
// 0), 0 and up select a shape.
void cursor_ctl(int16_t v);
int16_t cursor_shape_offset(int16_t v);
// Puts the saved background back and, unless erasing only, draws the
// pointer at (x, y) of the page being drawn.
void cursor_redraw(int16_t x, int16_t y);
// The pointer hidden and shown by the screen helpers and the picture
// loader (cursor_ctl -3 and -1).
void cursor_hide();
void cursor_show();
// Hidden as cursor_hide, and its square taken off the page shown too: the
// erase puts the background back on the page being drawn only, and on
// double-buffered pages the pointer stayed on the page shown. For a caller
// that keeps the page shown (a walk over a scene) and puts it back later.
void cursor_hide_shown();
// The screen helpers' pair: hidden as cursor_hide; shown again in state 1,
// so that on double-buffered pages the pointer's square also reaches the
// page shown, which the helper has just copied its drawing to.
void cursor_helper_hide();
void cursor_helper_show();
// The position cursor_ctl hides and shows the pointer at.
void cursor_position(int16_t* x, int16_t* y);

// The driver's pointer routine (slot 4): r gives the save area (w pixels
// by h rows at the byte-aligned dx, dy of the page) and the shape's place
// in the sheet (sx, sy). The page's bytes there go to the save-under
// header's area, then the sheet is drawn through its inverted mask.
// Registered in slot 4; called through drv_draw_cursor (gfx.h).
void ega_draw_cursor(uint32_t sheet, uint32_t save_under, uint32_t page, const blit_rect* r);
