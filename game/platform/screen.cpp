// Drawing primitives, pictures at positions, screen helpers and the status
// line; see screen.h.
#include "platform/screen.h"

#include <algorithm>

#include "host/mem.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen_pointer.h"
#include "platform/vga.h"

namespace {

constexpr int16_t ARENA_HIGH_STACK = 2;
// Counts what was written on the status line, so that the help of a
// hotspot can tell whether it is still what the line shows.
uint32_t status_writes;
constexpr int MONEY_TEXT_BYTES = 16;  // "-2147483648" and the terminator fit

// Read at the moment of use, so replacing the bytes at UI_COLOURS recolours whatever is drawn
// until they are put back.
uint8_t colour(uint16_t which) { return dg_rb(uint16_t(UI_COLOURS + which)); }
void set_colour(uint16_t which, uint8_t v) { dg_wb(uint16_t(UI_COLOURS + which), v); }

// The area of the page drawn copied to the page shown while the pages differ.
void to_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    // Both corners are inclusive, which is why callers pass x + w - 1 and y + h - 1.
    if (dg_rw(DOUBLE_BUFFERED)) page_copy_rect(draw_page(), view_page(), x0, y0, x1, y1);
}

// The driver's lines draw into the segment in DRAW_SEG: the bitmap's data
// for the time of one primitive, restored afterwards.
struct draw_into {
    uint16_t seg, off;
    explicit draw_into(uint32_t bm) : seg(dg_rw(DRAW_SEG)), off(dg_rw(DRAW_DATA_OFF)) {
        // drv_line takes no bitmap argument, so the header's far data pointer has to be in these
        // two words before the first line is drawn.
        uint32_t data = far_rdw(far_add(bm, BM_DATA));
        dg_ww(DRAW_SEG, far_seg(data));
        dg_ww(DRAW_DATA_OFF, far_off(data));
    }
    ~draw_into() {
        dg_ww(DRAW_SEG, seg);
        dg_ww(DRAW_DATA_OFF, off);
    }
};

// Clips at the right and bottom edges only; x and y reach the driver as given. On a bitmap 320
// wide, x 300 with w 40 leaves 20 columns, so each line runs from 300 to 319.
void fill_in(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t c) {
    const int width = int16_t(far_rw(far_add(bm, BM_WIDTH))), height = int16_t(far_rw(far_add(bm, BM_HEIGHT)));
    const int rows = std::min<int>(h, height - y), cols = std::min<int>(w, width - x);
    // DIFFERS: an empty width draws nothing; the line from x to x - 1 drew
    // the two pixels x - 1 and x.
    if (rows <= 0 || cols <= 0) return;
    draw_into d(bm);
    for (int r = 0; r < rows; r++)
        drv_line(x, int16_t(y + r), int16_t(x + cols - 1), int16_t(y + r), c);
}

// The status colours in UI_COLOURS for the time of one status operation.
// DIFFERS: status_init and status_label put the previous colours back as
// status_print does; as written only status_print does, and the status
// line's colours stayed for whatever the screen drew next.
struct status_colours {
    uint8_t saved[5];
    status_colours() {
        // COLOUR_TABLE holds the offset of the scheme in use. Its bytes 55 to 59 stand in for
        // UI_COLOURS 0 to 4, so colour(COL_FILL) yields scheme byte 57 meanwhile.
        const uint16_t scheme = uint16_t(dg_rw(COLOUR_TABLE) + STATUS_SCHEME_AT);
        for (uint16_t i = 0; i < 5; i++) {
            saved[i] = colour(i);
            set_colour(i, dg_rb(uint16_t(scheme + i)));
        }
    }
    // The users declare this after pointer_off, so it is destroyed first and the normal colours
    // are back before the pointer is shown again.
    ~status_colours() {
        for (uint16_t i = 0; i < 5; i++) set_colour(i, saved[i]);
    }
};

// The pointer hidden while a helper draws.
struct pointer_off {
    // Drawing under a visible pointer would leave its saved background out of date, and the next
    // erase would put old pixels over the new ones. The destructor runs after to_view, so the
    // pointer returns once both pages are up to date. Hiding counts levels, so these objects may
    // nest.
    pointer_off() { cursor_helper_hide(); }
    ~pointer_off() { cursor_helper_show(); }
};

int16_t bm_width(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_WIDTH))); }
int16_t bm_height(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_HEIGHT))); }

}  // namespace

// --- primitives ---------------------------------------------------------------------------

void fill_rect(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h) { fill_in(bm, x, y, w, h, colour(COL_FILL)); }

void hline(uint32_t bm, int16_t x, int16_t y, int16_t w) { fill_in(bm, x, y, w, 1, colour(COL_LINE)); }

void vline(uint32_t bm, int16_t x, int16_t y, int16_t h) {
    const int rows = std::min<int>(h, bm_height(bm) - y);
    // DIFFERS: an empty height draws nothing (the line ran upwards one row)
    if (rows <= 0) return;
    draw_into d(bm);
    drv_line(x, y, x, int16_t(y + rows - 1), colour(COL_LINE));
}

// The vertical lines take the corners and the horizontal ones fill the gap. For x 10, y 10, w 20,
// h 5, columns 9 and 30 run from row 9 to 15, and rows 9 and 15 from column 10 to 29.
void draw_box1(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h) {
    vline(bm, int16_t(x - 1), int16_t(y - 1), int16_t(h + 2));
    hline(bm, x, int16_t(y + h), w);
    vline(bm, int16_t(x + w), int16_t(y - 1), int16_t(h + 2));
    hline(bm, x, int16_t(y - 1), w);
}

void draw_frame3(uint32_t bm, int16_t x, int16_t y, int16_t w, int16_t h) {
    // Style 3 gives plain bars in the line colour, style 2 fill-coloured bars with two outlines,
    // and other values the same bars with one outline.
    const uint8_t style = colour(COL_STYLE);
    const uint8_t bars = style == 3 ? colour(COL_LINE) : colour(COL_FILL);
    fill_in(bm, int16_t(x - 3), int16_t(y - 3), 3, int16_t(h + 6), bars);
    fill_in(bm, x, int16_t(y + h), w, 3, bars);
    fill_in(bm, int16_t(x + w), int16_t(y - 3), 3, int16_t(h + 6), bars);
    fill_in(bm, x, int16_t(y - 3), w, 3, bars);
    if (style == 3) return;
    // This outline runs along the middle of the three-pixel bars, so it has to be drawn after
    // them.
    vline(bm, int16_t(x - 2), int16_t(y - 2), int16_t(h + 4));
    hline(bm, int16_t(x - 2), int16_t(y + h + 1), int16_t(w + 4));
    vline(bm, int16_t(x + w + 1), int16_t(y - 2), int16_t(h + 4));
    hline(bm, int16_t(x - 2), int16_t(y - 2), int16_t(w + 4));
    if (style != 2) return;
    // The second outline of style 2 lies on the innermost pixel of the bars, touching the
    // rectangle.
    vline(bm, int16_t(x - 1), int16_t(y - 1), int16_t(h + 2));
    hline(bm, int16_t(x - 1), int16_t(y + h), int16_t(w + 2));
    vline(bm, int16_t(x + w), int16_t(y - 1), int16_t(h + 2));
    hline(bm, int16_t(x - 1), int16_t(y - 1), int16_t(w + 2));
}

void page_copy_rect(uint32_t src, uint32_t dst, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (x0 < 0) x0 = 0;
    x1 = std::clamp<int16_t>(x1, 0, SCREEN_W - 1);
    if (y1 > SCREEN_H - 1) y1 = SCREEN_H - 1;
    // Counts from the start of the byte holding x0 to the end of the byte holding x1: x0 13 and x1
    // 20 give 24 - 8 = 16 pixels, columns 8 to 23.
    const int w = 8 * (x1 / 8 + 1) - 8 * (x0 / 8), h = y1 - y0 + 1;
    if (w <= 0 || h <= 0) return;
    blit_rect r = {int16_t(w), int16_t(h), x0, y0, x0, y0};
    drv_blit(src, dst, &r, 1);
}

void far_memset(uint32_t fp, uint8_t value, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) gfx_wb(far_add(fp, i), value);
}

// The source comes first here, the reverse of memcpy.
void far_memcpy(uint32_t src, uint32_t dst, uint16_t count) {
    vmovedata(far_seg(src), far_off(src), far_seg(dst), far_off(dst), count);
}

int16_t font_string_width(uint32_t text) {
    const uint16_t font = dg_rw(FONT_SEG_MEASURE);
    int16_t w = 0;
    // a text runs at most to the end of its segment
    for (uint32_t i = 0; i < 0x10000u - far_off(text); i++) {
        const uint8_t c = far_rb(far_add(text, uint16_t(i)));
        if (c == 0) break;
        // DIFFERS: a character outside the font measures as the space the
        // text routine draws for it; its "glyph" was read from whatever lay
        // before or after the font
        const unsigned g = c >= FONT_FIRST && c <= FONT_LAST ? c - FONT_FIRST : 0;
        w = int16_t(w + mem_rb(font, uint16_t(g * FONT_GLYPH_BYTES)));
    }
    return w;
}

void wait_vretraces(int16_t n) {
    for (int16_t i = 0; i < n; i++) vga_wait_retrace_edge();
}

// --- pictures at a position ---------------------------------------------------------------------

void pic_blit_at(uint32_t dst, int16_t n, int16_t x, int16_t y) {
    const uint32_t b = pic_get(n, ARENA_HIGH_STACK);
    // Stored before the test, so a failed load leaves 0 here. After the pop the address remains,
    // but the block's contents last only until the high stack is used again.
    dg_wfar(LAST_PIC_BITMAP, b);
    if (!b) return;
    // Masking wraps the position: x 300 becomes 44 and -1 becomes 255.
    bitmap_blit_at(dst, b, int16_t(x & 0xFF), int16_t(y & 0xFF), 3);
    arena_pop(1);
}

void pic_draw_masked(uint32_t dst, int16_t n, int16_t x, int16_t y, int16_t merge) {
    const uint32_t b = pic_get(n, ARENA_HIGH_STACK);
    dg_wfar(LAST_PIC_BITMAP, b);
    if (!b) return;
    blit_rect r = {bm_width(b), bm_height(b), 0, 0, int16_t(x & 0xFF), int16_t(y & 0xFF)};
    // The shifting blitter is needed because x may fall inside a byte.
    bitmap_blit_masked_shift(b, dst, &r, merge);
    arena_pop(1);
}

// --- screen helpers -----------------------------------------------------------------------------

uint32_t draw_page() { return dg_rfar(DRAW_PAGE); }
// Both page pointers are read afresh at each call, so a change of page takes effect with the next
// drawing.
uint32_t view_page() { return dg_rfar(VIEW_PAGE); }

void screen_fill_rect(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t c) {
    pointer_off p;
    fill_in(draw_page(), x, y, w, h, c);
    to_view(x, y, int16_t(x + w - 1), int16_t(y + h - 1));
}

void screen_text(int16_t x, int16_t y, uint32_t text) {
    pointer_off p;
    drv_draw_text(draw_page(), x, y, text);
    // TEXT_END_X is read only after the text is drawn, as it then gives the column just past it.
    to_view(x, y, int16_t(dg_rsw(TEXT_END_X) - 1), int16_t(y + STATUS_TEXT_ROWS - 1));
}

void screen_hline(int16_t x, int16_t y, int16_t w) {
    pointer_off p;
    hline(draw_page(), x, y, w);
    to_view(x, y, int16_t(x + w - 1), y);
}

uint32_t screen_save_rect(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t bm) {
    pointer_off p;
    // Widens the area to whole bytes: x 13 with w 10 ends at pixel 22, so columns 8 to 23 are
    // saved, 16 pixels wide.
    const int x0 = x & ~7, right = std::min(((x + w - 1) / 8 + 1) * 8, int(SCREEN_W));
    const int width = right - x0, rows = std::min<int>(h, SCREEN_H - y);
    if (width <= 0 || rows <= 0) return 0;
    blit_rect r = {int16_t(width), int16_t(rows), int16_t(x0), y, 0, 0};
    // The new block stays on the high stack, and the caller has to pop it when done with the
    // picture.
    if (!bm) return bitmap_extract(draw_page(), &r, ARENA_HIGH_STACK);
    // The mask pointer has to be looked at before bitmap_alloc rewrites the header.
    const bool mask = far_rdw(far_add(bm, BM_MASK)) != 0;
    bitmap_alloc(int16_t(width), int16_t(rows), mask ? 1 : 0, KIND_BITMAP, bm);
    drv_blit(draw_page(), bm, &r, 1);
    return bm;
}

void screen_put_bitmap(uint32_t bm, int16_t x, int16_t y) {
    pointer_off p;
    // Rounded down as in screen_save_rect, so an area saved at x 13 and put back at x 13 starts at
    // column 8 both times.
    const int16_t x0 = int16_t(x & ~7);
    bitmap_blit_at(draw_page(), bm, x0, y, 1);
    to_view(x0, y, int16_t(x0 + bm_width(bm) - 1), int16_t(y + bm_height(bm) - 1));
}

void screen_put_bitmap_mirror(uint32_t bm, int16_t x, int16_t y) {
    screen_put_bitmap(bm, x, y);
    if (dg_rw(DOUBLE_BUFFERED)) return;  // copied already
    pointer_off p;
    const int16_t x0 = int16_t(x & ~7);
    // Left for the case where buffering is off but the two pages are still different; one shared
    // page needs no copy.
    if (draw_page() != view_page())
        page_copy_rect(draw_page(), view_page(), x0, y, int16_t(x0 + bm_width(bm) - 1),
                       int16_t(y + bm_height(bm) - 1));
}

void show_picture(int16_t n, int16_t background) {
    pointer_off p;
    const int16_t ox = dg_rsw(PIC_ORIGIN), oy = dg_rsw(uint16_t(PIC_ORIGIN + 2));
    const int16_t area = dg_rsw(PICTURE_ROWS);
    // Cleared before the picture is fetched, so a failed load also uses up the origin and the next
    // picture starts at (0, 0).
    dg_ww(PIC_ORIGIN, 0);
    dg_ww(uint16_t(PIC_ORIGIN + 2), 0);
    const uint32_t b = pic_get(n, ARENA_HIGH_STACK);
    if (!b) return;
    // Comes after the load test, so a missing picture does not wipe the area.
    if (background >= 0) fill_in(draw_page(), 0, 0, SCREEN_W, area, uint8_t(background));
    const int16_t rows = std::min(bm_height(b), area);
    blit_rect r = {bm_width(b), rows, 0, 0, ox, oy};
    drv_blit(b, draw_page(), &r, 1);
    if (background >= 0)
        to_view(0, 0, SCREEN_W - 1, int16_t(area - 1));
    else
        to_view(ox, oy, int16_t(ox + bm_width(b) - 1), int16_t(oy + rows - 1));
    // The bitmap's header is still read for the copy above, so the block is released last.
    arena_pop(1);
}

void show_picture_at(int16_t n, int16_t x, int16_t y, int16_t background) {
    dg_ww(PIC_ORIGIN, uint16_t(x));
    dg_ww(uint16_t(PIC_ORIGIN + 2), uint16_t(y));
    show_picture(n, background);
}

// --- the status line --------------------------------------------------------------------------------

void status_init(int16_t row) {
    status_writes++;
    dg_ww(STATUS_ROW, uint16_t(row + 1));
    dg_ww(STATUS_WIDTH, uint16_t(STATUS_DEFAULT_WIDTH));
    dg_ww(STATUS_LABEL_W, uint16_t(STATUS_DEFAULT_LABEL_W));
    pointer_off p;
    status_colours c;
    fill_in(draw_page(), 0, row, SCREEN_W, STATUS_LINE_ROWS, colour(COL_FILL));
    to_view(0, row, SCREEN_W - 1, int16_t(row + STATUS_LINE_ROWS - 1));
}

void status_print(int16_t x, uint32_t text, int16_t width) {
    status_writes++;
    pointer_off p;
    status_colours c;
    const int16_t row = dg_rsw(STATUS_ROW), label_w = dg_rsw(STATUS_LABEL_W);
    if (width == 0) width = dg_rsw(STATUS_WIDTH);
    const bool centred = x < 0;
    if (centred) x = int16_t((label_w + (width - font_string_width(text)) / 2) & ~7);
    int16_t left = x < 9 ? x : int16_t(x - 8);
    if (dg_rw(STATUS_CLEAR)) {
        const int16_t from = centred ? label_w : x;
        fill_in(draw_page(), int16_t(from - 1), row, int16_t(SCREEN_W - from), STATUS_TEXT_ROWS, colour(COL_FILL));
        // DIFFERS: the cleared stretch is shown whole. Only the part from
        // the new text's x - 8 was copied to the page shown, so a shorter
        // centred help line left the ends of the longer one beside it
        // ("Click an Look").
        left = std::max<int16_t>(0, std::min<int16_t>(left, int16_t(from - 1)));
    }
    drv_draw_text(draw_page(), x, row, text);
    dg_ww(STATUS_CLEAR, far_rb(text));
    to_view(left, row, SCREEN_W - 1, int16_t(row + STATUS_TEXT_ROWS - 1));
}

uint32_t status_write_count() { return status_writes; }

namespace {

// The status line's text stretch kept aside: its four planes' bytes, from
// the byte column of the label's end to the right edge, row by row, and
// the page and row it came from.
constexpr int STATUS_KEPT_BYTES = SCREEN_W / 8;
struct status_kept_line {
    bool kept = false;
    uint32_t page_data = 0;
    uint16_t bpr = 0;
    int16_t row = 0, first_byte = 0;
    uint8_t bytes[4][STATUS_TEXT_ROWS][STATUS_KEPT_BYTES] = {};
} status_kept;

// Where the stretch lies on the page being drawn; false when it cannot be
// read there (no screen page, a row or label width off the screen).
bool status_stretch(bm_info* b, int16_t* row, int16_t* first_byte) {
    *b = bm_read(draw_page());
    *row = dg_rsw(STATUS_ROW);
    const int16_t from = dg_rsw(STATUS_LABEL_W);
    if (!b->screen || !b->sane || b->bpr < unsigned(STATUS_KEPT_BYTES)) return false;
    if (from < 1 || from >= SCREEN_W || *row < 0 || *row + STATUS_TEXT_ROWS > std::min<int>(b->height, SCREEN_H))
        return false;
    *first_byte = int16_t((from - 1) / 8);
    return true;
}

uint8_t& plane_byte(int plane, const bm_info& b, int16_t y, int16_t column) {
    return ega_plane(plane)[uint16_t(video_off(b.data) + unsigned(y) * b.bpr + unsigned(column))];
}

}  // namespace

bool status_text_keep() {
    status_kept.kept = false;
    bm_info b;
    int16_t row = 0, first = 0;
    if (!status_stretch(&b, &row, &first)) return false;
    pointer_off p;  // the pointer is no part of the line
    status_kept.kept = true;
    status_kept.page_data = b.data;
    status_kept.bpr = uint16_t(b.bpr);
    status_kept.row = row;
    status_kept.first_byte = first;
    for (int plane = 0; plane < 4; plane++)
        for (int16_t r = 0; r < STATUS_TEXT_ROWS; r++)
            for (int16_t c = first; c < STATUS_KEPT_BYTES; c++)
                status_kept.bytes[plane][r][c] = plane_byte(plane, b, int16_t(row + r), c);
    return true;
}

bool status_text_restore() {
    if (!status_kept.kept) return false;
    status_kept.kept = false;
    bm_info b;
    int16_t row = 0, first = 0;
    if (!status_stretch(&b, &row, &first)) return false;
    if (b.data != status_kept.page_data || b.bpr != status_kept.bpr || row != status_kept.row ||
        first != status_kept.first_byte)
        return false;
    status_writes++;
    pointer_off p;
    for (int plane = 0; plane < 4; plane++)
        for (int16_t r = 0; r < STATUS_TEXT_ROWS; r++)
            for (int16_t c = first; c < STATUS_KEPT_BYTES; c++)
                plane_byte(plane, b, int16_t(row + r), c) = status_kept.bytes[plane][r][c];
    ega_touch();
    to_view(int16_t(first * 8), row, SCREEN_W - 1, int16_t(row + STATUS_TEXT_ROWS - 1));
    return true;
}

void status_text_forget() { status_kept.kept = false; }

void status_clear_text() {
    pointer_off p;
    status_colours c;
    const int16_t row = dg_rsw(STATUS_ROW), from = dg_rsw(STATUS_LABEL_W);
    if (from < 1 || from >= SCREEN_W) return;
    fill_in(draw_page(), int16_t(from - 1), row, int16_t(SCREEN_W - from), STATUS_TEXT_ROWS, colour(COL_FILL));
    to_view(int16_t(from - 1), row, SCREEN_W - 1, int16_t(row + STATUS_TEXT_ROWS - 1));
    status_writes++;
}

void status_label(uint32_t text) {
    status_writes++;
    {
        pointer_off p;
        status_colours c;
        const int16_t row = dg_rsw(STATUS_ROW), area = int16_t(dg_rsw(STATUS_LABEL_W) & ~7);
        fill_in(draw_page(), 0, row, area, STATUS_TEXT_ROWS, colour(COL_FILL));
        drv_draw_text(draw_page(), 0, row, text);
        dg_ww(MONEY_X, uint16_t((dg_rsw(TEXT_END_X) + 7) & ~7));
        to_view(0, row, int16_t(area - 1), int16_t(row + STATUS_TEXT_ROWS - 1));
    }
    const uint8_t second = far_rb(text) ? far_rb(far_add(text, 1)) : 0;
    if (second != 'G' && second != ' ') money_add(0);
}

void money_add(int16_t d) {
    // Added unsigned because signed overflow is undefined; d is sign-extended first, so negative
    // amounts subtract.
    const int32_t money = int32_t(uint32_t(dg_rdw(MONEY)) + uint32_t(int32_t(d)));
    dg_wdw(MONEY, uint32_t(money));
    char digits[MONEY_TEXT_BYTES];
    int len = 0;
    // Negated unsigned, because the magnitude of -2147483648 does not fit in an int32_t.
    uint32_t v = money < 0 ? 0u - uint32_t(money) : uint32_t(money);
    do {
        // Digits come out lowest first, 1250 as 0, 5, 2, 1, and are written out backwards below.
        // The do loop gives zero its single digit.
        digits[len++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    // the text in a high-stack arena block for the time of the print
    const uint32_t buf = arena_alloc(MONEY_TEXT_BYTES, ARENA_HIGH_STACK);
    // The new sum is already stored, so only the display is lost when the arena is full.
    if (!buf) return;
    uint16_t at = 0;
    if (money < 0) far_wb(far_add(buf, at++), '-');
    while (len > 0) far_wb(far_add(buf, at++), uint8_t(digits[--len]));
    far_wb(far_add(buf, at), 0);
    // Forces clearing, or digits of a longer earlier amount would remain.
    dg_ww(STATUS_CLEAR, 1);
    status_print(dg_rsw(MONEY_X), buf, MONEY_FIELD);
    dg_ww(MONEY_END_X, dg_rw(TEXT_END_X));
    arena_pop(1);
}
