// The small drawing operations the screens use directly: filled rectangles,
// lines, boxes and frames in the current colours, rectangle copies between
// pages, string measuring, pictures drawn at a position, the screen helpers
// that draw on the page being drawn and copy the result to the page shown
// while keeping the pointer intact, and the status line at the bottom of
// the screen with the player's money.
//
// Bitmaps are 48-byte headers (memory.h); texts are far pointers to
// zero-terminated bytes. Colours come from UI_COLOURS (gfx.h): byte 2 the
// fill colour, byte 3 the line colour, byte 4 the frame style.
#pragma once

#include <cstdint>

// --- data-segment variables ---------------------------------------------------------
constexpr uint16_t DRAW_DATA_OFF = 0x767C;   // word: data offset of the bitmap being drawn
constexpr uint16_t STATUS_LABEL_AT = 0x49DC;  // word: the text offset of the status line's label
constexpr uint16_t STATUS_LABEL_W = 0x8250;  // width left for the label (88)
constexpr uint16_t STATUS_ROW = 0x8252;      // row of the status text: the line's top + 1
constexpr uint16_t STATUS_WIDTH = 0x8254;    // default width of centred status texts (160)
constexpr uint16_t STATUS_CLEAR = 0x8256;    // non-zero: clear before printing
constexpr uint16_t MONEY_X = 0x8258;         // x of the money amount
constexpr uint16_t MONEY_END_X = 0x82C0;     // x right of the printed amount
constexpr uint16_t PIC_ORIGIN = 0x04BE;      // 2 words: where show_picture places a picture
constexpr uint16_t PICTURE_ROWS = 0x04C2;    // height of the picture area
// The status colours: five bytes at this offset from the scheme table in use.
constexpr uint16_t STATUS_SCHEME_AT = 55;
constexpr int16_t STATUS_LINE_ROWS = 10, STATUS_TEXT_ROWS = 8;
constexpr int16_t STATUS_DEFAULT_WIDTH = 160, STATUS_DEFAULT_LABEL_W = 88, MONEY_FIELD = 48;
constexpr int16_t SCREEN_W = 320, SCREEN_H = 200;
// UI_COLOURS bytes
constexpr uint16_t COL_TEXT_FG = 0, COL_TEXT_BG = 1, COL_FILL = 2, COL_LINE = 3, COL_STYLE = 4;

// --- primitives ------------------------------------------------------------------------
// Rows y to y + min(h, height - y) - 1, each a line (driver slot 12) from x
// to x + min(w, width - x) - 1 in the fill colour.
void fill_rect(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h);
// fill_rect of height 1 in the line colour.
void hline(uint32_t bm, int16_t x, int16_t y, int16_t w);
// A line from (x, y) down min(h, height - y) rows in the line colour.
void vline(uint32_t bm, int16_t x, int16_t y, int16_t h);
// One-pixel outline just outside the rectangle, in the line colour.
void draw_box1(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h);
// Three-pixel bars around the rectangle, with outlines by the frame style.
void draw_frame3(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h);
// The rectangle (x0, y0)..(x1, y1) of src copied to the same place of dst,
// widened to whole bytes.
void page_copy_rect(uint32_t src, uint32_t dst, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void far_memset(uint32_t fp, uint8_t value, uint16_t count);
void far_memcpy(uint32_t src, uint32_t dst, uint16_t count);
// Sum of the glyph advances of the text.
int16_t font_string_width(uint32_t text);
void wait_vretraces(int16_t n);

// --- pictures at a position --------------------------------------------------------------
// The picture decoded into a high-stack arena bitmap and copied whole (image
// and mask) to (x mod 256, y mod 256) of dst; recorded in LAST_PIC_BITMAP.
void pic_blit_at(uint32_t dst, int16_t n, int16_t x, int16_t y);
// The same drawn as a masked sprite at any x (merge: the mask too).
void pic_draw_masked(uint32_t dst, int16_t n, int16_t x, int16_t y, int16_t merge);

// --- screen helpers: draw_page, then the area to view_page ---------------------------------
// The page header the drawing goes to (DRAW_PAGE), and the one shown (VIEW_PAGE).
uint32_t draw_page();
uint32_t view_page();
void screen_fill_rect(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour);
void screen_text(int16_t x, int16_t y, uint32_t text);
void screen_hline(int16_t x, int16_t y, int16_t w);
// Copies the page area into bm (refitted) or, for 0, a new high-stack
// arena bitmap; returns it (0 when there is no room).
uint32_t screen_save_rect(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t bm);
void screen_put_bitmap(uint32_t bm, int16_t x, int16_t y);
// As screen_put_bitmap, and the area always copied to the page shown.
void screen_put_bitmap_mirror(uint32_t bm, int16_t x, int16_t y);
// Picture n at PIC_ORIGIN, at most PICTURE_ROWS rows, over a background of
// that colour unless it is negative; PIC_ORIGIN back to (0, 0).
void show_picture(int16_t n, int16_t background);
void show_picture_at(int16_t n, int16_t x, int16_t y, int16_t background);

// --- the status line ------------------------------------------------------------------------
void status_init(int16_t row);
// x negative centres the text in width (0: STATUS_WIDTH) after the label.
void status_print(int16_t x, uint32_t text, int16_t width);
void status_label(uint32_t text);
// The stretch of the status line right of the label cleared, as a centred
// print with the clear flag clears it.
void status_clear_text();
// How many times the status line has been written: a text is still shown
// while the count is the one after it was printed.
uint32_t status_write_count();
// The stretch of the status line right of the label, as the page being
// drawn shows it now, kept aside (a text printed over it for a while, a
// hotspot's help, can give the line back); false when that page is no
// screen page the stretch can be read from.
bool status_text_keep();
// The stretch kept by status_text_keep put back on the line, when it is
// still the page and the row it was kept from; false when there was none.
// Counts as a write of the line. The stretch is forgotten either way.
bool status_text_restore();
// The stretch kept is forgotten.
void status_text_forget();
// money += d; the amount printed after the label.
void money_add(int16_t d);
