// List boxes, text entry and record sorting; see ui_list.h.
#include "modules/ui_list.h"

#include <algorithm>

#include "host/mem.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"

namespace {

// The height in pixels of one line of text. Frames, fills, recolouring and the text cursor take
// their height from it, while the distance from row to row comes from the dialog's records.
constexpr int16_t ROW_TEXT_ROWS = 8;
// A numeric field narrower than 66 pixels takes as many characters as its width holds, and a wider
// one takes 10.
constexpr int16_t NUMBER_FIELD_MAX = 10, NUMBER_FIELD_NARROW = 66;
constexpr uint16_t LIST_SFX_DIGITS = LIST_SFX_TEXT + 1;
// The most characters any field can hold: a line of the screen.
constexpr int16_t FIELD_MAX_CHARS = SCREEN_W / CHAR_W;

uint32_t dg_far(uint16_t off) { return far_ptr(DGROUP_SEG, off); }
uint8_t colour(uint16_t which) { return dg_rb(uint16_t(UI_COLOURS + which)); }
void set_colour(uint16_t which, uint8_t v) { dg_wb(uint16_t(UI_COLOURS + which), v); }

// The entry's text: a message text, or a text named by the extras.
uint16_t entry_text(uint16_t labels, uint16_t extras, int16_t k) {
    // Word 0 of the labels is the entry count, so entries are numbered from 1. A value of 0 or
    // more is an offset into the message pool, one byte before the text. A negative value picks a
    // word from the extras: -1 takes word 0, -3 takes word 2.
    const int16_t t = dg_rsw(uint16_t(labels + 2 * k));
    if (t >= 0) return uint16_t(MSG_POOL + 1 + t);
    if (extras == 0) return TEXT_BLANK + 1;  // the blank's terminator: nothing
    return dg_rw(uint16_t(extras + 2 * (-int32_t(t) - 1)));
}

// The suffix of percentage p built at LIST_SFX_TEXT; returns the text shown.
uint16_t build_suffix(int8_t p) {
    // Zero has a fixed text of its own, so the shared buffer is left as it was.
    if (p == 0) return LIST_ZERO_TEXT;
    // The digits start one byte into the buffer, and the byte at LIST_SFX_TEXT is left untouched
    // although the returned text begins with it. For p = -15 the bytes written are '-', '1', '5',
    // '%' and 0. The next call with a nonzero percentage overwrites them, so a caller must use the
    // text before then.
    uint16_t at = LIST_SFX_DIGITS;
    if (p < 0) dg_wb(at++, '-');
    const int v = p < 0 ? -int(p) : int(p);
    char digits[4];
    int n = 0;
    // Digits come out lowest first and are then written in reverse. The widest value, 128 from p =
    // -128, needs three of the four places.
    for (int d = v; d > 0 || n == 0; d /= 10) digits[n++] = char('0' + d % 10);
    while (n > 0) dg_wb(at++, uint8_t(digits[--n]));
    dg_wb(at++, '%');
    dg_wb(at, 0);
    return LIST_SFX_TEXT;
}

// The capacity of the first field: (x1 - x0) / 6 characters, kept to what
// a line of the screen can hold.
int16_t field_capacity(uint16_t field) {
    if (field == 0) return 0;
    // A field from x 20 to x 150 is 130 pixels wide and holds 21 characters.
    const int16_t w = int16_t(ui_field(field, R_X1) - ui_field(field, R_X0));
    return std::clamp<int16_t>(int16_t(w / CHAR_W), 0, FIELD_MAX_CHARS);
}

// Appends the text from to the buffer, which holds at most cap characters.
void append_bounded(uint16_t buffer, uint16_t from, int16_t cap) {
    // The buffer needs cap + 1 bytes, because the terminator may land at offset cap. A text
    // already longer than cap is cut there. With cap 10 and 8 characters present, two more are
    // copied and the rest dropped.
    int16_t len = int16_t(std::min<uint16_t>(mem_strlen(DGROUP_SEG, buffer), uint16_t(cap)));
    for (uint16_t i = 0; len < cap; i++, len++) {
        const uint8_t c = dg_rb(uint16_t(from + i));
        if (c == 0) break;
        dg_wb(uint16_t(buffer + len), c);
    }
    dg_wb(uint16_t(buffer + len), 0);
}

// The width of a glyph in pixels is the first byte of its font record. A character outside the
// font takes the width of glyph 0, so the lookup stays inside the table.
int16_t glyph_advance(uint8_t ch) {
    const unsigned g = ch >= FONT_FIRST && ch <= FONT_LAST ? ch - FONT_FIRST : 0;
    return mem_rb(dg_rw(FONT_SEG), uint16_t(g * FONT_GLYPH_BYTES));
}

// --- the list box's state while it runs -----------------------------------------------

struct list_state {
    int16_t dialog;
    // Data-segment offsets of arrays indexed by entry number from 1. Indents, labels and extras
    // hold words, percents hold bytes. Indents, percents and extras may be 0, which means the list
    // has none.
    uint16_t indents, labels, percents, extras;
    int16_t m, n;       // entries and rows
    int16_t top, sel;   // first entry shown and selected entry, 0-based
    int16_t lit;        // the row highlighted under the pointer, -1 none
    int16_t shown;      // rows with an entry after the last drawing pass
    uint16_t first_row, field;
    uint8_t text_colour, highlight;
};

uint16_t row_rec(const list_state& s, int16_t r) { return uint16_t(s.first_row + UI_RECORD_BYTES * r); }

bool framed(const list_state& s) { return dg_rb(UI_ROOT_IS_LIST) == 0; }

// Brings a changed rectangle from the drawing page to the visible one. Without double buffering
// there is nothing to copy, so callers need not test for it.
void copy_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (dg_rw(DOUBLE_BUFFERED) != 0) page_copy_rect(draw_page(), view_page(), x0, y0, x1, y1);
}

void draw_frame_row(const list_state& s, int16_t r, uint8_t line) {
    // DIFFERS: the frame goes only round a row the dialog has; a selection
    // beyond the rows (damaged data) is not framed.
    if (r < 0 || r >= s.n) return;
    // Loading the row's scheme comes first, since it would replace the line colour set after it.
    // The line colour is not put back here.
    const uint16_t rec = row_rec(s, r);
    ui_load_scheme(ui_field(rec, R_SCHEME));
    set_colour(COL_LINE, line);
    const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0);
    draw_box1(draw_page(), x0, y0, int16_t(ui_field(rec, R_X1) - x0), ROW_TEXT_ROWS);
}

// Draws the visible part of the list from s.top and remembers how many rows held an entry. That
// count lets the next pass clear the rows that fell empty, so every change of s.top has to be
// followed by a pass.
void draw_pass(list_state& s) {
    if (s.n <= 0) return;
    const uint16_t first = s.first_row;
    const int16_t row_scheme = ui_field(first, R_SCHEME);
    ui_load_scheme(row_scheme);
    cursor_ctl(CURSOR_HIDE);
    const uint32_t page = draw_page();
    // With 12 entries, 5 rows and top at 9, three rows are drawn. The clamp keeps the count
    // between 0 and the number of rows.
    const int16_t shown = std::clamp<int16_t>(int16_t(s.m - s.top), 0, s.n);
    for (int16_t i = 0; i < shown; i++) {
        const uint16_t rec = row_rec(s, i);
        const int16_t k = int16_t(s.top + i + 1);
        const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0), x1 = ui_field(rec, R_X1);
        const int16_t indent = s.indents ? dg_rsw(uint16_t(s.indents + 2 * k)) : 0;
        drv_draw_text(page, int16_t(x0 + indent), y0, dg_far(entry_text(s.labels, s.extras, k)));
        // Drawing the text leaves its right end in TEXT_END_X, so this must be read before the
        // next text is drawn. The rest of the row is then filled, or the tail of a longer text
        // drawn there earlier would remain.
        const int16_t end = int16_t(dg_rsw(TEXT_END_X) - 1);
        fill_rect(page, end, y0, int16_t(x1 - end), ROW_TEXT_ROWS);
        if (s.percents) {
            const int8_t p = int8_t(dg_rb(uint16_t(s.percents + k)));
            if (p != LIST_NO_SUFFIX) {
                // The suffix is set against the right edge: a text of 4 characters starts 4 *
                // CHAR_W pixels before x1. It is drawn after the fill, which would otherwise wipe
                // it out.
                const uint16_t t = build_suffix(p);
                const int16_t len = int16_t(std::min<uint16_t>(mem_strlen(DGROUP_SEG, t), FIELD_MAX_CHARS));
                drv_draw_text(page, int16_t(x1 - CHAR_W * len), y0, dg_far(t));
            }
        }
    }
    // rows that lost their entry to a forward scroll are cleared
    if (shown < s.shown) {
        // One rectangle covers all the emptied rows. If the last pass showed 5 rows and this one
        // shows 3, it starts at the fourth row and is two row heights tall.
        const uint16_t rec = row_rec(s, shown);
        const int16_t h = int16_t(ui_field(first, R_Y1) - ui_field(first, R_Y0));
        fill_rect(page, ui_field(rec, R_X0), ui_field(rec, R_Y0),
                  int16_t(ui_field(first, R_X1) - ui_field(first, R_X0)), int16_t(h * (s.shown - shown)));
    }
    s.shown = shown;
    // The frame comes after the texts and fills, which could paint over it.
    if (framed(s)) draw_frame_row(s, s.sel, s.highlight);
    cursor_ctl(CURSOR_SHOW_NOW);
    const int16_t h = int16_t(ui_field(first, R_Y1) - ui_field(first, R_Y0));
    copy_view(int16_t(ui_field(first, R_X0) - 1), int16_t(ui_field(first, R_Y0) - 1), ui_field(first, R_X1),
              int16_t(ui_field(first, R_Y0) + s.n * h));
}

// Changes pixels of one colour into another within the row instead of drawing the text again, so
// from must be the colour the text has at that moment.
void recolour_row(const list_state& s, int16_t r, uint8_t from, uint8_t to) {
    const uint16_t rec = row_rec(s, r);
    const int16_t y0 = ui_field(rec, R_Y0);
    cursor_ctl(CURSOR_HIDE);
    drv_recolour_rect(draw_page(), from, to, ui_field(rec, R_X0), y0, ui_field(rec, R_X1),
                      int16_t(y0 + ROW_TEXT_ROWS));
    cursor_ctl(CURSOR_SHOW_NOW);
    copy_view(ui_field(rec, R_X0), y0, ui_field(rec, R_X1), int16_t(y0 + ROW_TEXT_ROWS));
}

// The row under the pointer lit, the one before back to its colours.
void follow_pointer(list_state& s) {
    if (s.dialog == DLG_CAR_SHEET) return;
    // The hot code counts rows from 1. It names an entry only if the row exists and the list
    // reaches that far: with top at 9 and 12 entries, codes 1 to 3 count and 4 does not.
    const int16_t c = dg_rsw(HOT_CODE);
    const bool names_entry = c > 0 && c <= s.n && s.top + c <= s.m;
    if (names_entry && c - 1 == s.lit) return;
    // The old row is restored before the new one is lit, so at most one row is recorded as lit.
    // Leaving the entries altogether stops after this step with lit at -1.
    if (s.lit >= 0) recolour_row(s, s.lit, s.highlight, s.text_colour);
    s.lit = -1;
    if (!names_entry) return;
    s.lit = int16_t(c - 1);
    recolour_row(s, s.lit, s.text_colour, s.highlight);
}

// Builds the text of the entry, given by its 0-based index, in the field's own buffer in the text
// pool and then draws the field from it.
void fill_field(list_state& s, int16_t index, int16_t clicked) {
    edit_line_fill(s.dialog, uint16_t(ui_field(s.field, R_TEXT) + UI_TEXT_POOL), s.labels, s.percents, index,
                   clicked);
    ui_draw_records(s.field);
}

void select_entry(list_state& s, int16_t k) {
    // The global selection counts from 1, while s.sel counts from 0. The global is what
    // list_selected returns, and it stays set after the list has closed.
    dg_ww(LIST_SELECTION, uint16_t(k));
    const int16_t now = int16_t(k - 1);
    // If UI_HAS_FIELD7 is set, the first click on an entry only selects it, and a second click on
    // the same entry fills the field. Otherwise each click fills it. The test needs the old s.sel,
    // which is why that is updated last.
    if (s.field != 0 && (dg_rb(UI_HAS_FIELD7) == 0 || now == s.sel)) fill_field(s, now, 1);
    if (framed(s)) {
        const uint8_t erase = dg_rb(uint16_t(ui_scheme_at(ui_field(s.first_row, R_SCHEME)) + COL_TEXT_BG));
        cursor_ctl(CURSOR_HIDE);
        // Erasing comes before drawing. When the same entry is clicked again both calls hit one
        // row, and the reverse order would leave it without a frame.
        draw_frame_row(s, s.sel, erase);
        draw_frame_row(s, now, s.highlight);
        cursor_ctl(CURSOR_SHOW_NOW);
        for (int16_t r : {s.sel, now}) {
            if (r < 0 || r >= s.n) continue;
            const uint16_t rec = row_rec(s, r);
            copy_view(int16_t(ui_field(rec, R_X0) - 1), int16_t(ui_field(rec, R_Y0) - 1),
                      int16_t(ui_field(rec, R_X1) + 1), int16_t(ui_field(rec, R_Y0) + ROW_TEXT_ROWS + 1));
        }
    }
    s.sel = now;
}

void edit_field(list_state& s) {
    if (s.field == 0) return;
    const uint16_t buffer = uint16_t(UI_TEXT_POOL + ui_field(s.field, R_TEXT));
    // An unused save slot shows a label rather than a name. Its first two bytes are replaced by
    // those at LIST_EDIT_START, so that the entry does not start with the label as its text.
    if (s.dialog == DLG_SAVE && fl_strcmp(buffer, EMPTY_SLOT_LABEL) == 0) {
        dg_wb(buffer, dg_rb(LIST_EDIT_START));
        dg_wb(uint16_t(buffer + 1), dg_rb(uint16_t(LIST_EDIT_START + 1)));
    }
    ui_load_scheme(ui_field(s.field, R_SCHEME));
    ui_push(DLG_EDIT);
    // The entry works directly in the field's buffer and its result is not used, so what was typed
    // stays there even if the entry ended by another code than the confirming one.
    text_input(ui_field(s.field, R_X0), ui_field(s.field, R_Y0), buffer, field_capacity(s.field));
    ui_pop(1);
}

}  // namespace

int16_t list_box(int16_t dialog, int16_t initial, uint16_t indents, uint16_t labels, uint16_t percents,
                 uint16_t extras) {
    // An empty list returns before the background is saved, so nothing has to be undone.
    if (dg_rsw(labels) == 0) return LIST_EMPTY;
    int16_t x, y;
    const uint32_t bg = ui_save_bg(dialog, 2, &x, &y);
    const int16_t r = list_box_run(dialog, initial, indents, labels, percents, extras);
    // A zero result means no background was saved. Otherwise the picture is put back first and its
    // arena block released afterwards, since the picture is read from that block.
    if (bg) {
        screen_put_bitmap_mirror(bg, x, y);
        arena_pop(1);
    }
    return r;
}

int16_t list_box_run(int16_t dialog, int16_t initial, uint16_t indents, uint16_t labels, uint16_t percents,
                     uint16_t extras) {
    list_state s{};
    s.m = dg_rsw(labels);
    // DIFFERS: a negative count (damaged data) is an empty list too.
    if (s.m <= 0) return LIST_EMPTY;
    s.dialog = dialog;
    s.indents = indents;
    s.labels = labels;
    s.percents = percents;
    s.extras = extras;
    ui_push(dialog);
    // The layout is read from globals after ui_push, which sets up the dialog they describe.
    s.n = dg_rsw(UI_ROW_COUNT);
    s.first_row = dg_rw(UI_FIRST_ROW);
    s.field = dg_rw(UI_FIRST_FIELD);
    dg_ww(LIST_SELECTION, uint16_t(initial));
    s.sel = int16_t(initial - 1);
    s.lit = -1;
    // The initial entry goes to the top row unless that would leave rows empty at the end. With 20
    // entries and 8 rows, entry 5 gives top 4, while entry 16 gives top 12, so that entries 13 to
    // 20 fill the box.
    if (s.m <= s.n) s.top = 0;
    else if (s.m >= initial - 1 + s.n) s.top = int16_t(initial - 1);
    else s.top = int16_t(s.m - s.n);
    // DIFFERS: an initial selection of 0 or below shows the list from its start.
    s.top = std::max<int16_t>(s.top, 0);
    if (s.field != 0 && dg_rb(UI_HAS_FIELD7) == 0) fill_field(s, s.sel, 0);

    if (s.n > 0) {
        // Scheme 9 is overwritten with a copy of the rows' scheme. The highlight is that scheme's
        // line colour, so the lit text and the frame round the selection share one colour.
        const uint16_t from = ui_scheme_at(ui_field(s.first_row, R_SCHEME)), to = ui_scheme_at(9);
        for (uint16_t i = 0; i < SCHEME_BYTES; i++) dg_wb(uint16_t(to + i), dg_rb(uint16_t(from + i)));
        s.highlight = dg_rb(uint16_t(from + COL_LINE));
        s.text_colour = dg_rb(uint16_t(from + COL_TEXT_FG));
    }
    draw_pass(s);

    for (;;) {
        const int16_t r = ui_wait(0);
        if (r == 0) {
            follow_pointer(s);
            continue;
        }
        if (r > 0) {
            // The code is a row counted from 1, and adding top makes it an entry number: row 3
            // with top at 9 is entry 12. A click on a row past the last entry is ignored.
            const int32_t k = int32_t(s.top) + r;
            if (k <= s.m) select_entry(s, int16_t(k));
            continue;
        }
        switch (r) {
        case LIST_DOWN:
            if (s.top + 1 < s.m) s.top++;
            break;
        case LIST_PAGE_DOWN:
            // Paging stops with the last entry in the top row, so at least one entry stays
            // visible. With 20 entries and 8 rows, top goes from 10 to 18 and then to 19.
            s.top = s.top + s.n < s.m ? int16_t(s.top + s.n) : int16_t(s.m - 1);
            break;
        case LIST_PAGE_UP:
            s.top = std::max<int16_t>(int16_t(s.top - s.n), 0);
            break;
        case LIST_UP:
            if (s.top > 0) s.top--;
            break;
        case LIST_EDIT:
            edit_field(s);
            break;
        default:
            // Any negative code that is not a list command closes the dialog and goes back to the
            // caller unchanged.
            ui_pop(1);
            return r;
        }
        draw_pass(s);
    }
}

int16_t list_selected() { return dg_rsw(LIST_SELECTION); }

// Rebuilds the whole line in the buffer: the label, then a gap and the percentage suffix if the
// entry has one. The index counts from 0, the arrays from 1. The capacity is that of the current
// dialog's first field, so that dialog must be open.
void edit_line_fill(int16_t dialog, uint16_t buffer, uint16_t labels, uint16_t percents, int16_t index,
                    int16_t clicked) {
    // DIFFERS: the texts are copied into the field no further than its
    // capacity, whatever their length.
    const int16_t cap = field_capacity(dg_rw(UI_FIRST_FIELD));
    const int16_t k = int16_t(index + 1);
    const uint16_t text = uint16_t(MSG_POOL + 1 + dg_rsw(uint16_t(labels + 2 * k)));
    dg_wb(buffer, 0);
    append_bounded(buffer, text, cap);
    // Only a click replaces the label of an unused save slot. The first filling, when the list
    // opens, passes 0 for clicked and leaves the label in view.
    if (dialog == DLG_SAVE && clicked != 0 && fl_strcmp(buffer, EMPTY_SLOT_LABEL) == 0) {
        dg_wb(buffer, 0);
        append_bounded(buffer, LIST_EMPTY_TEXT, cap);
    }
    if (percents == 0) return;
    const int8_t p = int8_t(dg_rb(uint16_t(percents + k)));
    if (p == LIST_NO_SUFFIX) return;
    append_bounded(buffer, LIST_SFX_GAP, cap);
    append_bounded(buffer, build_suffix(p), cap);
}

// --- text entry ---------------------------------------------------------------------------

namespace {

struct entry {
    // max and len count characters, with the terminator not included; x, y and cx are pixels. cx
    // is where the cursor stands and where the next character is drawn.
    int16_t x, y, max, len, cx;
    uint16_t buffer;
    bool visible;
};

void cursor_line(const entry& e, uint8_t c) {
    // The cursor is drawn in the current line colour, which is therefore swapped for the drawing
    // and put back.
    const uint8_t line = colour(COL_LINE);
    set_colour(COL_LINE, c);
    cursor_ctl(CURSOR_HIDE);
    vline(draw_page(), e.cx, e.y, ROW_TEXT_ROWS);
    cursor_ctl(CURSOR_SHOW_NOW);
    set_colour(COL_LINE, line);
}

// Hiding paints the cursor in the text background colour. It has to happen before cx changes, or
// the old line would stay on the screen.
void cursor_show(entry& e, bool on) {
    cursor_line(e, on ? colour(COL_TEXT_FG) : colour(COL_TEXT_BG));
    e.visible = on;
}

// One key of the entry; false when it changed nothing on the line.
bool entry_key(entry& e, uint8_t key) {
    const bool numeric = dg_rb(TEXT_NUMERIC) != 0;
    if (key == '\b') {
        cursor_show(e, false);
        if (e.len == 0) {
            // True although no text changed: the cursor has already been erased, and the caller
            // draws it again only after a true result. A full line is handled the same way below.
            fx_click();
            return true;
        }
        e.len--;
        // Glyphs differ in width, so the cursor moves back by the width of the character removed.
        // That byte stays in the buffer until another key overwrites it or text_input writes the
        // final terminator.
        e.cx = int16_t(e.cx - glyph_advance(dg_rb(uint16_t(e.buffer + e.len))));
        cursor_ctl(CURSOR_HIDE);
        drv_draw_text(draw_page(), e.cx, e.y, dg_far(TEXT_BLANK));
        cursor_ctl(CURSOR_SHOW_NOW);
        return true;
    }
    // Only space to 'Z' is accepted, so lower-case letters are ignored without a click. In numeric
    // mode anything but a digit is refused, the minus sign included.
    if (key < ' ' || key > 'Z') return false;
    if (numeric && (key < '0' || key > '9')) {
        fx_click();
        return false;
    }
    cursor_show(e, false);
    // the field's length plus the terminator, whatever keys arrive
    if (e.len >= e.max) {
        fx_click();
        return true;
    }
    dg_wb(uint16_t(e.buffer + e.len), key);
    // The terminator lets the new character be drawn as a text of its own, starting at its place
    // in the buffer. The buffer therefore needs max + 1 bytes.
    dg_wb(uint16_t(e.buffer + e.len + 1), 0);
    cursor_ctl(CURSOR_HIDE);
    drv_draw_text(draw_page(), e.cx, e.y, dg_far(uint16_t(e.buffer + e.len)));
    cursor_ctl(CURSOR_SHOW_NOW);
    e.cx = dg_rsw(TEXT_END_X);
    e.len++;
    return true;
}

}  // namespace

// Edits the text already in the buffer, with the cursor at its end. Returns TEXT_CONFIRMED for the
// enter key or the negative code that ended the wait. The buffer holds the edited text in both
// cases, so a caller that wants the old text back must keep a copy.
int16_t text_input(int16_t x, int16_t y, uint16_t buffer, int16_t max) {
    entry e{x, y, max, 0, x, buffer, true};
    // DIFFERS: the sum is taken in 32 bits and the capacity kept at 0 or
    // more, so no place far right (or wild capacity) can put the
    // terminator before the buffer or the line past the screen.
    // The page's width is checked against the capacity as given, so that
    // a buffer longer than the page's row is cut to what the row holds.
    const int32_t page_w = int16_t(far_rw(far_add(draw_page(), BM_WIDTH)));
    if (int32_t(x) + CHAR_W * int32_t(max) >= page_w) {
        // On a page 320 pixels wide with x at 200 and room for 30 characters asked for, (320 - 200
        // - 1) / 6 gives 19. The pixel taken off leaves a column for the cursor after the last
        // character.
        e.max = int16_t(std::clamp<int32_t>((page_w - x - 1) / CHAR_W, 0, FIELD_MAX_CHARS));
        if (mem_strlen(DGROUP_SEG, buffer) > uint16_t(e.max)) dg_wb(uint16_t(buffer + e.max), 0);
    } else {
        e.max = std::clamp<int16_t>(max, 0, FIELD_MAX_CHARS);
    }

    // The fill and line colours are borrowed for the field's background and cursor. They are kept
    // here and put back once the entry ends.
    const uint8_t fill = colour(COL_FILL), line = colour(COL_LINE);
    set_colour(COL_FILL, colour(COL_TEXT_BG));
    set_colour(COL_LINE, colour(COL_TEXT_FG));
    cursor_ctl(CURSOR_HIDE);
    fill_rect(draw_page(), x, y, int16_t(CHAR_W * e.max), ROW_TEXT_ROWS);
    drv_draw_text(draw_page(), x, y, dg_far(buffer));
    e.cx = dg_rsw(TEXT_END_X);
    vline(draw_page(), e.cx, y, ROW_TEXT_ROWS);
    cursor_ctl(CURSOR_SHOW_NOW);
    if (dg_rw(DOUBLE_BUFFERED) != 0)
        page_copy_rect(draw_page(), view_page(), x, y, int16_t(x + CHAR_W * e.max), int16_t(y + ROW_TEXT_ROWS));

    const uint8_t flag = dg_rb(TEXT_ENTRY_FLAG);
    dg_wb(TEXT_ENTRY_FLAG, 0);
    click_clear();
    // The remapping is taken off while text is typed. A nonzero result is handed back at the end,
    // after text mode has been switched off.
    const uint16_t remap = kbd_remap_restore(1);
    kbd_text_mode_on(dg_rb(TEXT_NUMERIC));
    const uint16_t wait_mode = dg_rw(KEY_WAIT_MODE);
    dg_ww(KEY_WAIT_MODE, 1);
    e.len = int16_t(std::min<uint16_t>(mem_strlen(DGROUP_SEG, buffer), 0x7FFF));

    int16_t result;
    for (;;) {
        const int16_t r = ui_wait(TEXT_BLINK_TICKS);
        if (r == 0) {
            // A zero result means that the blink time ran out without input, so the cursor changes
            // between shown and hidden.
            cursor_show(e, !e.visible);
            continue;
        }
        if (r < 0) {
            result = r;
            break;
        }
        const uint8_t key = uint8_t(dg_rw(WAIT_KEY));
        if (key == KEY_ENTER) {
            // An empty number cannot be confirmed. The key is cleared before waiting again, as it
            // is after each handled key.
            if (dg_rb(TEXT_NUMERIC) != 0 && e.len == 0) {
                fx_click();
                dg_ww(WAIT_KEY, 0);
                continue;
            }
            result = TEXT_CONFIRMED;
            break;
        }
        if (key == 0) continue;
        // The cursor's old place is needed because a key can move it either way. The copy runs
        // from the smaller of the two places to one character past the larger: from 100 to 106 it
        // covers 100 to 112.
        const int16_t from = e.cx;
        const bool changed = entry_key(e, key);
        dg_ww(WAIT_KEY, 0);
        if (!changed) continue;
        cursor_show(e, true);
        if (dg_rw(DOUBLE_BUFFERED) != 0)
            page_copy_rect(draw_page(), view_page(), std::min(from, e.cx), y,
                           int16_t(std::max(from, e.cx) + CHAR_W), int16_t(y + ROW_TEXT_ROWS));
    }

    // Backspace only shortens len, so the text is cut here to the length that was edited, however
    // the entry ended.
    dg_wb(uint16_t(buffer + e.len), 0);
    cursor_show(e, false);
    set_colour(COL_FILL, fill);
    set_colour(COL_LINE, line);
    dg_wb(TEXT_ENTRY_FLAG, flag);
    dg_ww(KEY_WAIT_MODE, wait_mode);
    click_clear();
    kbd_text_mode_off();
    if (remap != 0) kbd_remap_screen(remap);
    return result;
}

// Returns 0 for a confirmed text, otherwise the negative code of the entry, or -1 if the dialog
// has no field. The dialog is popped in each case.
int16_t ui_edit(int16_t dialog, int16_t max, uint16_t buffer) {
    ui_push(dialog);
    const uint16_t field = dg_rw(UI_FIRST_FIELD);
    int16_t r = -1;  // a dialog without a field: nothing to confirm
    if (field != 0) {
        ui_load_scheme(ui_field(field, R_SCHEME));
        r = text_input(ui_field(field, R_X0), ui_field(field, R_Y0), buffer, max);
    }
    ui_pop(1);
    return r == TEXT_CONFIRMED ? 0 : r;
}

// Reads a number in the first field of the dialog already open. The value is written to out even
// when the entry was not confirmed, so the caller has to check for a result of 0 before relying on
// it.
int16_t edit_number(uint16_t out, uint16_t buffer) {
    const uint16_t field = dg_rw(UI_FIRST_FIELD);
    if (field == 0) return -1;
    ui_load_scheme(ui_field(field, R_SCHEME));
    // Both text_input and entry_key read this flag, so it must be set before the entry and cleared
    // after it, or later text fields would accept digits only.
    dg_wb(TEXT_NUMERIC, 1);
    const int16_t w = int16_t(ui_field(field, R_X1) - ui_field(field, R_X0));
    const int16_t r = text_input(ui_field(field, R_X0), ui_field(field, R_Y0), buffer,
                                 w < NUMBER_FIELD_NARROW ? int16_t(w / CHAR_W) : NUMBER_FIELD_MAX);
    dg_wb(TEXT_NUMERIC, 0);
    uint16_t at = buffer;
    while (dg_rb(at) == ' ' || dg_rb(at) == '\t') at++;
    bool negative = false;
    // The keys give digits only, but the buffer may already hold blanks or a sign when the entry
    // starts, so both are read here.
    if (dg_rb(at) == '+' || dg_rb(at) == '-') negative = dg_rb(at++) == '-';
    uint16_t v = 0;
    for (int i = 0; i < 0xFFFF && dg_rb(at) >= '0' && dg_rb(at) <= '9'; i++)
        v = uint16_t(v * 10 + (dg_rb(at++) - '0'));
    // The value is kept in 16 bits and wraps: 70000 is stored as 4464. A negative number is stored
    // in two's complement, -5 as 0xFFFB. No digits at all give 0.
    dg_ww(out, negative ? uint16_t(-v) : v);
    return r == TEXT_CONFIRMED ? 0 : r;
}

// Sorts records by their left edge, smallest first. Whole records are exchanged, so an address or
// number kept from before the sort may refer to another record afterwards. A count of 1 or less
// changes nothing.
void ui_sort_records(uint16_t first, int16_t count) {
    // DIFFERS: no more records than the table holds are sorted, so a wild
    // count cannot keep the exchange sort going for hours.
    const int n = std::min<int>(count, UI_RECORD_COUNT);
    uint8_t a[UI_RECORD_BYTES], b[UI_RECORD_BYTES];
    for (int i = 0; i + 1 < n; i++)
        for (int j = i + 1; j < n; j++) {
            // The left edge of record i is read afresh for every comparison, since an exchange may
            // just have changed it. After the inner loop, slot i holds the smallest of those left.
            const uint16_t ri = ui_record(uint16_t(first + i)), rj = ui_record(uint16_t(first + j));
            if (ui_field(rj, R_X0) >= ui_field(ri, R_X0)) continue;
            mem_read(DGROUP_SEG, ri, a, sizeof a);
            mem_read(DGROUP_SEG, rj, b, sizeof b);
            mem_write(DGROUP_SEG, ri, b, sizeof b);
            mem_write(DGROUP_SEG, rj, a, sizeof a);
        }
}
