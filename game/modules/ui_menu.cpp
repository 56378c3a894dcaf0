// The dialog engine; see ui_menu.h.
#include "modules/ui_menu.h"

#include <algorithm>
#include <bitset>

#include "host/mem.h"
#include "host/modules.h"
#include "platform/blit.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

// The empty box starts with its minimum above its maximum, so the first record widened into it
// sets all four edges. A right edge still at -1 tells ui_push that nothing was drawn.
constexpr int16_t BOX_EMPTY_MIN = 1000, BOX_EMPTY_MAX = -1, BOUNDS_EMPTY_MAX = 1;
constexpr int16_t REGION_NONE_LO = -1, REGION_NONE_HI = 1000;
constexpr int16_t HOT_POPPED = -1;
constexpr int16_t TITLE_LINE_Y = 9;   // the line under a box's title
constexpr int16_t FIELD_ROWS = 8;
constexpr int16_t COPY_MARGIN_LO = 3, COPY_MARGIN_HI = 6;
constexpr int16_t WAIT_FOREVER = 32000;

// The shift rounds down for negative values as well: -3 gives -2 where a division would give -1.
// This matters when a text is wider than its box.
int16_t half(int16_t v) { return int16_t(v >> 1); }

void set_region(int16_t xl, int16_t xh, int16_t yl, int16_t yh) {
    // The region is stored as both x limits and then both y limits, unlike UI_DRAWN_BOX, which
    // holds a corner and then the opposite corner.
    dg_ww(HOT_REGION, uint16_t(xl));
    dg_ww(HOT_REGION + 2, uint16_t(xh));
    dg_ww(HOT_REGION + 4, uint16_t(yl));
    dg_ww(HOT_REGION + 6, uint16_t(yh));
}

void widen_box(uint16_t rec) {
    const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0), x1 = ui_field(rec, R_X1),
                  y1 = ui_field(rec, R_Y1);
    auto lower = [](uint16_t at, int16_t v) { if (v < dg_rsw(at)) dg_ww(at, uint16_t(v)); };
    auto raise = [](uint16_t at, int16_t v) { if (v > dg_rsw(at)) dg_ww(at, uint16_t(v)); };
    lower(UI_DRAWN_BOX, x0);
    lower(UI_DRAWN_BOX + 2, y0);
    raise(UI_DRAWN_BOX + 4, x1);
    raise(UI_DRAWN_BOX + 6, y1);
}

void set_box(int16_t min_x, int16_t min_y, int16_t max_x, int16_t max_y) {
    dg_ww(UI_DRAWN_BOX, uint16_t(min_x));
    dg_ww(UI_DRAWN_BOX + 2, uint16_t(min_y));
    dg_ww(UI_DRAWN_BOX + 4, uint16_t(max_x));
    dg_ww(UI_DRAWN_BOX + 6, uint16_t(max_y));
}

bool draws_nothing(int16_t kind) {
    // UK_ROW is left out on purpose: draw_one paints nothing for a row, but ui_draw_records must
    // still count it and add it to the box.
    return kind == UK_ROOT || kind == UK_ROOT2 || kind == UK_LIST_ROOT || kind == UK_NOTHING ||
           kind == UK_HOTSPOT || kind == UK_SKIPPED;
}

// Text of a record centred across its box at row y.
void text_centred(uint32_t page, uint16_t rec, int16_t y) {
    const uint32_t text = ui_text(rec);
    const int16_t x0 = ui_field(rec, R_X0), w = int16_t(ui_field(rec, R_X1) - x0);
    // In a box from 100 that is 80 wide, a text of 50 pixels starts at 115. A text wider than the
    // box starts left of it.
    drv_draw_text(page, int16_t(x0 + half(int16_t(w - font_string_width(text)))), y, text);
}

int16_t centred_row(uint16_t rec) {
    const int16_t y0 = ui_field(rec, R_Y0);
    // For a box from 20 to 40 the text line goes to 20 + (20 - 8) / 2 = 26.
    return int16_t(y0 + half(int16_t(ui_field(rec, R_Y1) - y0 - FIELD_ROWS)));
}

// One record drawn as its kind says, in the colours loaded.
void draw_one(uint16_t rec, int16_t kind) {
    const uint32_t page = draw_page();
    const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0);
    const int16_t w = int16_t(ui_field(rec, R_X1) - x0), h = int16_t(ui_field(rec, R_Y1) - y0);
    // Text offset 0 means no text. It has to be tested here because ui_text would turn it into the
    // start of the text pool.
    const bool has_text = ui_field(rec, R_TEXT) != 0;
    switch (kind) {
    case UK_BOX:
    case UK_GROUP:
        if (ui_field(rec, R_SCHEME) <= 0) break;  // invisible, still counted in the bounds
        fill_rect(page, x0, y0, w, h);
        // The scheme's style byte serves only as a switch here: any value but 0 gives the box its
        // frame.
        if (dg_rb(uint16_t(UI_COLOURS + COL_STYLE)) != 0) draw_frame3(page, x0, y0, w, h);
        if (has_text) {
            text_centred(page, rec, int16_t(y0 + 1));
            hline(page, x0, int16_t(y0 + TITLE_LINE_Y), w);
        }
        break;
    case UK_TEXT:
        if (has_text) drv_draw_text(page, x0, y0, ui_text(rec));
        break;
    case UK_TEXT_CENTRED:
        if (has_text) text_centred(page, rec, centred_row(rec));
        break;
    case UK_FIELD:
    case UK_FIELD_CENTRED:
        // A field is always 8 lines high, whatever bottom edge its record names.
        fill_rect(page, x0, y0, w, FIELD_ROWS);
        if (has_text) {
            if (kind == UK_FIELD) drv_draw_text(page, x0, y0, ui_text(rec));
            else text_centred(page, rec, y0);
        }
        break;
    case UK_BUTTON:
        fill_rect(page, x0, y0, w, h);
        draw_frame3(page, x0, y0, w, h);
        if (has_text) text_centred(page, rec, centred_row(rec));
        break;
    default:  // list rows are drawn by the list box
        break;
    }
}

// The hotspot list of the dialog on top: the records after its root when
// the first of them is a hotspot.
uint16_t hot_list_of(uint16_t root) {
    // The root is an index, and the hotspots are expected directly after it in the table, apart
    // from the drawing chain. The result is a record offset, or 0 for a dialog without hotspots.
    const uint16_t first = uint16_t(root + 1);
    return ui_field(ui_record(first), R_KIND) > UK_NOTHING ? ui_record(first) : 0;
}

void help_off();

// The keyboard back from the dialog's keys and its hotspots off, and the
// help of one of them off the status line: the common start of every pop.
void pop_begin() {
    kbd_remap_restore(0);
    dg_ww(UI_HOT_LIST, 0);
    help_off();
}

void pop_to_nothing(int16_t depth) {
    // The depth left may be above 0: dialogs further down then stay on the stack, but none is
    // current and no hotspots are active until the next push.
    dg_ww(UI_DEPTH, uint16_t(depth));
    dg_ww(UI_CURRENT, 0);
    dg_ww(HOT_CODE, uint16_t(HOT_POPPED));
    set_region(-1, -1, -1, -1);
}

// Step 4 of the modal dialog: off the top, redrawing the one below.
void pop_after_wait() {
    if (dg_rsw(UI_DEPTH) == 0) return;
    pop_begin();
    const int16_t depth = dg_rsw(UI_DEPTH);
    if (depth == 1) {
        pop_to_nothing(0);
        return;
    }
    // The dialog below is drawn by pushing it again into its own slot. With depth 3, below is 1;
    // the depth is set to 1, and ui_push stores the dialog at slot 1 and leaves the depth at 2.
    const int16_t below = int16_t(depth - 2);
    dg_ww(UI_DEPTH, uint16_t(below));
    if (below >= 0 && below < UI_STACK_MAX) ui_push(dg_rsw(uint16_t(UI_STACK + 2 * below)));
}

int16_t wait_result() {
    int16_t r;
    // A wait that runs out gives 0 and is simply started again, so a dialog ends only on a code
    // other than 0.
    while ((r = ui_wait(WAIT_FOREVER)) == 0) {
    }
    return r;
}

// The record index of a record offset, for telling forward from backward.
uint16_t index_of(uint16_t rec) { return uint16_t((rec - UI_RECORDS) & 0xFFFF) / UI_RECORD_BYTES; }

}  // namespace

// --- records ---------------------------------------------------------------------------

int16_t ui_field(uint16_t rec, uint16_t field) { return dg_rsw(uint16_t(rec + field)); }

uint32_t ui_text(uint16_t rec) { return far_ptr(DGROUP_SEG, uint16_t(UI_TEXT_POOL + dg_rw(uint16_t(rec + R_TEXT)))); }

// The result is a record index; it has to go through ui_record before ui_field can use it.
uint16_t ui_root(int16_t dialog) { return dg_rw(uint16_t(UI_ROOTS + 2 * dialog)); }

uint16_t ui_scheme_at(int16_t s) { return uint16_t(dg_rw(COLOUR_TABLE) + SCHEME_BYTES * s); }

void ui_load_scheme(int16_t s) {
    const uint16_t from = ui_scheme_at(s);
    // The scheme is copied, so changes to single working colours do not reach the table and last
    // only until the next load.
    for (uint16_t i = 0; i < SCHEME_BYTES; i++) dg_wb(uint16_t(UI_COLOURS + i), dg_rb(uint16_t(from + i)));
}

// --- drawing ---------------------------------------------------------------------------

void ui_draw_records(uint16_t rec) {
    // The mask is ANDed with each link: 0xFFFF, set by ui_push, follows the whole chain, while 0
    // turns every link into an end and draws just the record given.
    const uint16_t mask = dg_rw(UI_CHAIN_MASK);
    const bool single = mask == 0;
    // Scheme 0 counts as loaded at the start, so records of scheme 0 at the head of the chain are
    // drawn in the colours the caller left.
    int16_t scheme = 0;
    // DIFFERS: the chain comes from the image, so a record met a second
    // time ends the walk; a damaged chain draws a wrong screen, never
    // forever. At most one record per index can be drawn.
    static std::bitset<0x10000> seen;
    // The set is static and shared by all calls, so it must be emptied before each walk, and the
    // function must not be entered again while a walk is running.
    seen.reset();
    for (int steps = 0; steps <= 0xFFFF; steps++) {
        const int16_t kind = ui_field(rec, R_KIND);
        if (kind < UK_ROOT || kind > UK_SKIPPED) return;
        if (!draws_nothing(kind)) {
            const int16_t s = ui_field(rec, R_SCHEME);
            if (s != scheme) {
                ui_load_scheme(s);
                scheme = s;
            }
            // A record drawn alone is copied to the view page here. During a push this is left
            // out, since ui_push copies the whole box once at the end.
            const bool copy = single && dg_rw(DOUBLE_BUFFERED) != 0;
            if (copy) cursor_ctl(CURSOR_HIDE);
            draw_one(rec, kind);
            if (kind == UK_ROW) {
                // A count of 0 marks the first row. ui_push clears the count and nothing here
                // lowers it, so drawing a row record alone later would count it a second time.
                if (dg_rw(UI_ROW_COUNT) == 0) dg_ww(UI_FIRST_ROW, rec);
                dg_ww(UI_ROW_COUNT, uint16_t(dg_rw(UI_ROW_COUNT) + 1));
            }
            if ((kind == UK_FIELD || kind == UK_FIELD_CENTRED) && dg_rw(UI_FIRST_FIELD) == 0)
                dg_ww(UI_FIRST_FIELD, rec);
            if (kind == UK_FIELD) dg_wb(UI_HAS_FIELD7, 1);
            widen_box(rec);
            if (copy) {
                page_copy_rect(draw_page(), view_page(), int16_t(ui_field(rec, R_X0) - COPY_MARGIN_LO),
                               int16_t(ui_field(rec, R_Y0) - COPY_MARGIN_LO),
                               int16_t(ui_field(rec, R_X1) + COPY_MARGIN_HI),
                               int16_t(ui_field(rec, R_Y1) + COPY_MARGIN_HI));
                cursor_ctl(CURSOR_SHOW_NOW);
            }
        }
        const uint16_t next = uint16_t(dg_rw(uint16_t(rec + R_NEXT)) & mask);
        if (next == 0 || seen[next]) return;
        seen[next] = true;
        rec = ui_record(next);
    }
}

void ui_push(int16_t d) {
    const int16_t depth = dg_rsw(UI_DEPTH);
    // With the stack full nothing happens at all: nothing is drawn and the depth stays. A ui_pop
    // meant for such a push would then take off the dialog underneath.
    if (depth < 0 || depth >= UI_STACK_MAX) return;
    cursor_ctl(CURSOR_HIDE);
    dg_ww(uint16_t(UI_STACK + 2 * depth), uint16_t(d));
    dg_ww(UI_DEPTH, uint16_t(depth + 1));
    dg_ww(UI_CURRENT, uint16_t(d));
    set_region(-1, -1, -1, -1);

    const uint16_t root = ui_root(d), root_rec = ui_record(root);
    dg_ww(UI_HOT_LIST, hot_list_of(root));
    // These must be cleared before the walk below, which fills them in. The list box reads them
    // straight after the push.
    dg_ww(UI_FIRST_ROW, 0);
    dg_ww(UI_ROW_COUNT, 0);
    dg_ww(UI_FIRST_FIELD, 0);
    dg_wb(UI_HAS_FIELD7, 0);
    dg_wb(UI_ROOT_IS_LIST, ui_field(root_rec, R_KIND) == UK_LIST_ROOT ? 1 : 0);

    dg_ww(UI_CHAIN_MASK, 0xFFFF);
    uint8_t colours[SCHEME_BYTES];
    // Drawing loads one scheme after another, so the caller's working colours are kept and put
    // back; a scheme loaded before a push is still in force after it.
    for (uint16_t i = 0; i < SCHEME_BYTES; i++) colours[i] = dg_rb(uint16_t(UI_COLOURS + i));
    set_box(BOX_EMPTY_MIN, BOX_EMPTY_MIN, BOX_EMPTY_MAX, BOX_EMPTY_MAX);
    // The root record itself is never drawn; the chain begins at its link, and a link of 0 is a
    // dialog without any drawn records.
    const uint16_t head = dg_rw(uint16_t(root_rec + R_NEXT));
    if (head != 0) ui_draw_records(ui_record(head));
    dg_ww(UI_CHAIN_MASK, 0);
    for (uint16_t i = 0; i < SCHEME_BYTES; i++) dg_wb(uint16_t(UI_COLOURS + i), colours[i]);

    cursor_ctl(CURSOR_SHOW_NOW);
    if (dg_rw(DOUBLE_BUFFERED) != 0 && dg_rsw(UI_DRAWN_BOX + 4) >= 0)
        page_copy_rect(draw_page(), view_page(), int16_t(dg_rsw(UI_DRAWN_BOX) - COPY_MARGIN_LO),
                       int16_t(dg_rsw(UI_DRAWN_BOX + 2) - COPY_MARGIN_LO),
                       int16_t(dg_rsw(UI_DRAWN_BOX + 4) + COPY_MARGIN_HI),
                       int16_t(dg_rsw(UI_DRAWN_BOX + 6) + COPY_MARGIN_HI));
    kbd_remap_screen(uint16_t(d));
    click_clear();
}

void ui_pop(int16_t redraw) {
    if (dg_rsw(UI_DEPTH) <= 0) return;
    const int16_t depth = dg_rsw(UI_DEPTH);
    // With redraw 0, or with no dialog below, the top one is only taken off and the picture stays
    // as it is. Otherwise the dialog below is pushed again and so drawn anew.
    if (depth == 1 || redraw == 0) {
        pop_begin();
        pop_to_nothing(int16_t(depth - 1));
        return;
    }
    pop_after_wait();
}

void ui_state_reset() {
    dg_ww(UI_HOT_LIST, 0);
    dg_ww(HOT_RECORD, 0);
    dg_ww(HOT_CODE, 0);
    dg_ww(UI_DEPTH, 0);
    set_region(0, 0, 0, 0);
}

void ui_hotspots_moved() {
    set_region(-1, -1, -1, -1);
    dg_wb(CURSOR_MOVED, 1);
}

void ui_bounds(int16_t d, int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
    // This borrows the box that drawing uses and overwrites it. Every chained record counts, even
    // kinds that draw nothing. An empty chain gives a negative width and height, which ui_save_bg
    // takes as nothing to save.
    set_box(BOX_EMPTY_MIN, BOX_EMPTY_MIN, BOUNDS_EMPTY_MAX, BOUNDS_EMPTY_MAX);
    uint16_t next = dg_rw(uint16_t(ui_record(ui_root(d)) + R_NEXT));
    // the same guard as the drawing: a record met again ends the walk
    static std::bitset<0x10000> seen;
    seen.reset();
    while (next != 0 && !seen[next]) {
        seen[next] = true;
        const uint16_t rec = ui_record(next);
        widen_box(rec);
        next = dg_rw(uint16_t(rec + R_NEXT));
    }
    const int16_t x0 = std::max<int16_t>(int16_t(dg_rsw(UI_DRAWN_BOX) - UI_MARGIN), 0);
    const int16_t y0 = std::max<int16_t>(int16_t(dg_rsw(UI_DRAWN_BOX + 2) - UI_MARGIN), 0);
    *x = x0;
    *y = y0;
    *w = int16_t(std::min<int16_t>(int16_t(dg_rsw(UI_DRAWN_BOX + 4) + UI_MARGIN), SCREEN_W) - x0);
    *h = int16_t(std::min<int16_t>(int16_t(dg_rsw(UI_DRAWN_BOX + 6) + UI_MARGIN), SCREEN_H) - y0);
}

uint32_t ui_save_bg(int16_t d, int16_t mode, int16_t* px, int16_t* py) {
    int16_t x, y, w, h;
    ui_bounds(d, &x, &y, &w, &h);
    *px = x;
    *py = y;
    const int16_t m = dg_rsw(GFX_X_MASK);
    // The bitmap covers whole mask steps. With a mask of -8, x 13 and w 20, the right end 33
    // rounds up to 40 and the left end down to 8, so the width is 32.
    const int16_t width = int16_t(std::min<int16_t>(int16_t((x + w - 1 - m) & m), SCREEN_W) - (x & m));
    const int16_t height = int16_t(std::min<int16_t>(int16_t(y + h), SCREEN_H) - y);
    // DIFFERS: an empty chain (bounds from 997, a negative size) saves
    // nothing and gives no bitmap; the DOS program asked the arena for a
    // bitmap of that size.
    if (width <= 0 || height <= 0) return 0;
    // The bitmap stays on the arena, so a caller that gets a result other than 0 must put it back
    // and then call arena_pop(1).
    const uint32_t bm = arena_bitmap(width, height, false, mode);
    if (!bm) return 0;
    screen_save_rect(x, y, w, h, bm);
    return bm;
}

// --- hotspots ----------------------------------------------------------------------------

uint16_t hotspot_at(int16_t x, int16_t y) {
    uint16_t rec = dg_rw(UI_HOT_LIST);
    if (rec == 0) {
        set_region(REGION_NONE_LO, REGION_NONE_HI, REGION_NONE_LO, REGION_NONE_HI);
        dg_ww(HOT_CODE, 0);
        return 0;
    }
    int16_t xl = 0, xh = SCREEN_W - 1, yl = 0, yh = SCREEN_H - 1;
    auto miss = [&]() {
        set_region(xl, xh, yl, yh);
        dg_ww(HOT_RECORD, 0);
        dg_ww(HOT_CODE, 0);
        return uint16_t(0);
    };
    // DIFFERS: the walk only moves forward (a group's jump backwards, or
    // onto itself, ends it) and takes at most one step per record, so a
    // damaged list cannot keep the search going.
    for (int steps = 0; steps < UI_RECORD_COUNT; steps++) {
        const int16_t kind = ui_field(rec, R_KIND);
        if (kind <= UK_NOTHING) break;
        if (kind == UK_SKIPPED) {
            rec = uint16_t(rec + UI_RECORD_BYTES);
            continue;
        }
        const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0), x1 = ui_field(rec, R_X1),
                      y1 = ui_field(rec, R_Y1);
        if (x < x0) {
            xh = x0;
            return miss();
        }
        bool outside = true;
        if (x >= x1) {
            if (xl < x1) xl = x1;
        } else if (y < int16_t(y0 - UI_MARGIN)) {
            if (yh > int16_t(y0 - UI_MARGIN)) yh = int16_t(y0 - UI_MARGIN);
        } else if (y >= y1) {
            if (yl < y1) yl = y1;
        } else {
            outside = false;
        }
        if (!outside && kind != UK_GROUP) {
            // DIFFERS: the region is the hotspot's box (its top reaching as
            // high as the hit does) within the bounds the records before it
            // left: where a hotspot before it overlaps the box (the car's
            // hotspots over each other and over the garage's), a lookup
            // finds that one, and the whole box remembered kept this one
            // for a pointer moved there, as the pointer's way went.
            const int16_t top = int16_t(y0 - UI_MARGIN);
            set_region(x0 > xl ? x0 : xl, x1 < xh ? x1 : xh, top > yl ? top : yl, y1 < yh ? y1 : yh);
            dg_ww(HOT_RECORD, rec);
            dg_ww(HOT_CODE, uint16_t(ui_field(rec, R_CODE)));
            return uint16_t(ui_field(rec, R_CODE));
        }
        if (outside && kind == UK_GROUP) {
            const uint16_t past = uint16_t(ui_field(rec, R_CODE));
            if (past <= index_of(rec)) break;
            rec = ui_record(past);
        } else {
            rec = uint16_t(rec + UI_RECORD_BYTES);
        }
    }
    return miss();
}

namespace {
// The status line's count of writes just after a hotspot's help was
// printed on it; none while no help is shown.
bool help_shown;
uint32_t help_written_at;

// The help is what the line still shows: nothing was written since.
bool help_still_shown() { return help_shown && status_write_count() == help_written_at; }

// DIFFERS: the help of a hotspot is taken off the status line when the
// pointer leaves it and when its dialog goes, and the line the screen
// showed before it (the drive-in's racer, the garage's empty stretch) is
// back; unless the screen has written there since. The help stayed, and
// told of a button the pointer was nowhere near, or of a dialog gone.
void help_off() {
    if (help_still_shown()) {
        if (!status_text_restore()) status_clear_text();
    } else {
        status_text_forget();
    }
    help_shown = false;
}
}  // namespace

void ui_pointer_help(int16_t x, int16_t y) {
    // The lookup sets the region, hot_record and hot_code. DIFFERS: the
    // record is taken only for a hotspot found; a dialog without hotspots
    // (a message's) leaves hot_record as the last hit had it, and that
    // button's help came back over the message, after its dialog was gone.
    const uint16_t code = modules.hotspot_query(x, y);
    const uint16_t rec = code != 0 ? dg_rw(HOT_RECORD) : 0;
    // Only a hotspot with a help line prints on the status line, and only
    // on a screen that has one.
    if (dg_rw(STATUS_ROW) == 0) return;
    if (rec == 0 || ui_field(rec, R_TEXT) == 0) {
        help_off();
        return;
    }
    // the screen's own line kept before the first help over it
    if (!help_still_shown()) status_text_keep();
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, ui_text(rec), 0);
    help_shown = true;
    help_written_at = status_write_count();
}

// --- modal dialogs and menus -----------------------------------------------------------------

int16_t ui_dialog(int16_t d) {
    int16_t x, y;
    // The background must be saved before the push draws over it. It is put back only after the
    // pop has redrawn the dialog below, and the arena is then released by the one bitmap taken.
    const uint32_t bg = ui_save_bg(d, 2, &x, &y);
    if (dg_rsw(UI_DEPTH) < UI_STACK_MAX) ui_push(d);
    const int16_t r = wait_result();
    pop_after_wait();
    if (bg) {
        screen_put_bitmap_mirror(bg, x, y);
        arena_pop(1);
    }
    return r;
}

int16_t ui_menu(int16_t d) {
    // Unlike ui_dialog, nothing under the menu is saved, so after the pop only a dialog below it
    // is drawn again.
    if (dg_rsw(UI_DEPTH) < UI_STACK_MAX) ui_push(d);
    const int16_t r = wait_result();
    pop_after_wait();
    return r;
}

void hotspots_reset() {
    // This drops everything on the arena at once, so a background bitmap saved earlier must not be
    // used or popped afterwards.
    arena_reset();
    for (int i = 0; i < CLASSIFIEDS_STATE_BYTES; i++) dg_wb(uint16_t(CLASSIFIEDS_STATE + i), 0);
    pop_after_wait();
}
