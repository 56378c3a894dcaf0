// The load and save screens: the slot list over the save pictures, the
// choice of a slot and a name, and what a failed load or save shows.
#include <cstdint>

#include "host/mem.h"
#include "modules/flow_save.h"
#include "modules/garage_data.h"
#include "modules/ui_menu.h"
#include "platform/gfx.h"
#include "platform/lib_text.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

constexpr int16_t ROW_FRAME_ROWS = 8;  // the rows' text strip, framed when selected

uint16_t slot_line(int16_t n) {
    return uint16_t(SAVE_TEXTS + dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
}

bool blank_text(uint16_t at) {
    for (uint16_t i = 0; i <= SLOT_NAME_CHARS; i++) {
        const uint8_t c = dg_rb(uint16_t(at + i));
        if (c == 0) return true;
        if (c != ' ' && c != '_') return false;
    }
    return true;
}

// The selection frame the list left round the chosen entry's row, drawn
// again in the rows' background colour on both pages: the game goes to
// another slot. An 8-pixel frame at the row's place, as wide as the first
// row, in the first row's colour scheme.
void unframe_chosen_row(int16_t entry) {
    // DIFFERS: only a list that draws frames (its root not a list root)
    // has one to take off; in the others a frame in the background colour
    // would be drawn where none was.
    if (dg_rb(UI_ROOT_IS_LIST) != 0) return;
    const uint16_t first = dg_rw(UI_FIRST_ROW);
    const int16_t row = int16_t(entry - 1);
    // the row the list framed: the entry's own, counted from the first row
    if (first == 0 || row < 0 || row >= dg_rsw(UI_ROW_COUNT)) return;
    const uint16_t rec = uint16_t(first + UI_RECORD_BYTES * row);
    ui_load_scheme(ui_field(first, R_SCHEME));
    // DIFFERS: the background colour goes into the line colour, which the
    // frame is drawn in; the scheme's last byte (the frame style, which
    // was said to take it) does not colour a one-line frame.
    dg_wb(UI_COLOURS + COL_LINE, dg_rb(UI_COLOURS + COL_TEXT_BG));
    const int16_t x0 = ui_field(rec, R_X0), y0 = ui_field(rec, R_Y0);
    const int16_t w = int16_t(ui_field(first, R_X1) - ui_field(first, R_X0));
    cursor_ctl(CURSOR_HIDE);
    draw_box1(draw_page(), x0, y0, w, ROW_FRAME_ROWS);
    draw_box1(view_page(), x0, y0, w, ROW_FRAME_ROWS);
    cursor_ctl(CURSOR_SHOW_NOW);
}

}  // namespace

// --- screens ---------------------------------------------------------------------------

namespace {

// The screens' background: picture 1015 and the buttons, drawn on the page
// shown, then copied to the other page when the game draws off screen.
void show_save_background(bool saving, bool any_saves) {
    const uint16_t was = dg_rw(DOUBLE_BUFFERED);
    dg_ww(DOUBLE_BUFFERED, 0);
    show_picture(PIC_SAVE_BACK, -1);
    if (saving) {
        show_picture_at(PIC_SAVE_NAME, 72, 169, -1);
        show_picture_at(PIC_SAVE_BUTTON, 240, 100, -1);
        show_picture_at(PIC_CANCEL_BUTTON, 240, 140, -1);
    } else if (any_saves) {
        show_picture_at(PIC_LOAD_BUTTON, 240, 100, -1);
        show_picture_at(PIC_CANCEL_BUTTON, 240, 140, -1);
    }
    dg_ww(DOUBLE_BUFFERED, was);
    if (was != 0) page_copy_rect(draw_page(), view_page(), 0, 0, SCREEN_W, 190);
}

// The slot of the k-th readable save (1-based), or 0.
int16_t readable_slot(int16_t k) {
    for (int16_t n = 1; n <= SAVE_SLOTS; n++)
        if (dg_rb(uint16_t(SAVE_PRESENT + n)) != 0 && --k == 0) return n;
    return 0;
}

int16_t first_empty_slot() {
    for (int16_t n = 1; n <= SAVE_SLOTS; n++)
        if (dg_rb(uint16_t(SAVE_PRESENT + n)) == 0) return n;
    return SAVE_SLOTS;
}

}  // namespace

int16_t load_game_screen() {
    cursor_ctl(-4);
    const int16_t count = save_slots_list_readable();
    show_save_background(false, count > 0);
    cursor_ctl(-2);
    if (count == 0) {
        save_ui.ui_menu(DLG_NO_SAVES);
        return LOAD_NOTHING;
    }
    int16_t r = save_ui.list_box(DLG_LOAD_LIST, 1);
    if (r == RESULT_CANCELLED) return LOAD_NOTHING;
    if (r == RESULT_CHOSEN) r = save_ui.list_selected();
    const int16_t slot = r >= 1 && r <= count ? readable_slot(r) : 0;
    if (slot == 0) return LOAD_NOTHING;
    cursor_ctl(-4);
    const int16_t rc = load_game_file(slot);
    if (rc == 0) {
        cursor_ctl(-2);
        return LOAD_OK;
    }
    cursor_ctl(-2);
    save_ui.ui_menu(DLG_LOAD_FAILED);
    cursor_ctl(-3);
    // DIFFERS: no fresh game is started after a damaged file: nothing of it
    // stayed in the data segment (load_game_file put the game back), so the
    // game as it was goes on to the new-game prompt, as after a file that
    // did not open.
    cursor_ctl(-1);
    return LOAD_FAILED;
}

void save_game_screen() {
    cursor_ctl(-4);
    save_slots_scan();
    show_save_background(true, true);
    fl_strncpy(SAVE_NAME_EDIT, PLAYER_NAME, SLOT_NAME_CHARS);
    dg_wb(uint16_t(SAVE_NAME_EDIT + SLOT_NAME_CHARS), 0);
    int16_t last = 0;
    for (;;) {
        const int16_t selection = last != 0 ? last : first_empty_slot();
        cursor_ctl(-2);
        int16_t r = save_ui.list_box_run(DLG_SAVE_LIST, selection);
        if (r == RESULT_CANCELLED) return;
        if (r == RESULT_CHOSEN) r = save_ui.list_selected();
        if (r < 1 || r > SAVE_SLOTS) return;
        int16_t slot = r;
        last = slot;
        if (blank_text(SAVE_NAME_EDIT) && blank_text(slot_line(slot))) {
            save_ui.dialog_msg(dg_rw(MSG_BLANK_NAME));
            cursor_ctl(-4);
            continue;
        }
        // a name that another slot shows is saved over that slot
        for (int16_t j = 1; j <= SAVE_SLOTS; j++)
            if (fl_strcmp(SAVE_NAME_EDIT, slot_line(j)) == 0) {
                unframe_chosen_row(slot);
                slot = j;
                break;
            }
        if (dg_rb(uint16_t(SAVE_PRESENT + slot)) != 0) {
            const int16_t answer = save_ui.ui_dialog(DLG_OVERWRITE);
            if (answer == OVERWRITE_NO) continue;
            // DIFFERS: "remove first" (OVERWRITE_REMOVE) no longer removes the
            // old file before the new one is whole; the rename replaces it.
        }
        cursor_ctl(-4);
        const uint16_t name = blank_text(SAVE_NAME_EDIT) ? slot_line(slot) : SAVE_NAME_EDIT;
        fl_strncpy(PLAYER_NAME, name, SLOT_NAME_CHARS);
        dg_wb(uint16_t(PLAYER_NAME + SLOT_NAME_CHARS), 0);
        if (save_game_file(slot)) {
            cursor_ctl(-2);
            return;
        }
        cursor_ctl(-2);
        save_ui.ui_dialog(DLG_SAVE_FAILED);
        cursor_ctl(-4);
        save_slots_scan();
        cursor_ctl(-4);
    }
}
