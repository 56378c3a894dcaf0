// The end of a game: the hall of fame's ranking and screen, and the menu
// after a game.
#include "modules/flow_end.h"

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/ui_list.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

// Scores a finished game in hours, ranks it in the hall of fame, and runs the hall screen and the
// menu that follows a game. For a player who enters, hall_of_fame_screen computes the score into
// HALL_SCORE, hall_rank reads it there and inserts the entry in memory, and after the rows are
// drawn the name is edited in place and the file saved. Both screens change shared UI colours for
// their own drawing and put them back. Menu, text entry and clock are reached through end_ui, so
// they can be replaced.
constexpr int16_t HOURS_PER_DAY = 24, SCORE_START = 12;

// The name is taken however the entry ended (Enter or a click away).
void name_input(int16_t x, int16_t y, uint16_t buffer, int16_t max_chars) { text_input(x, y, buffer, max_chars); }
// Adapts clock_hm, which returns through two pointers, to the single-result signature end_ui
// needs.
int16_t hours_of_day() {
    int16_t h = 0, m = 0;
    clock_hm(&h, &m);
    return h;
}

uint16_t hall_entry(int i) { return uint16_t(HALL_ENTRIES + HALL_ENTRY * i); }

// The count is clamped to 0 .. HALL_MAX because it bounds the loops over the entries and the row
// table.
int16_t hall_entries() {
    const int16_t n = dg_rsw(HALL_COUNT);
    return n < 0 ? 0 : n > HALL_MAX ? int16_t(HALL_MAX) : n;
}

void copy_entry(int to, int from) {
    for (uint16_t b = 0; b < HALL_ENTRY; b++)
        dg_wb(uint16_t(hall_entry(to) + b), dg_rb(uint16_t(hall_entry(from) + b)));
}

// The palette modes' colours of the screen: schemes 8 and 7 swapped for
// the hall's own, and back.
uint16_t scheme(uint8_t n) { return uint16_t(dg_rw(COLOUR_TABLE) + SCHEME_BYTES * n); }

bool palette_modes() {
    const int16_t mode = dg_rsw(VIDEO_MODE);
    return mode == VIDEO_MODE_EGA || mode == VIDEO_MODE_VGA;
}

// Saves both schemes before overwriting them, scheme A in the first half of saved and B in the
// second; restore_schemes relies on that layout.
void swap_schemes(uint8_t saved[2 * SCHEME_BYTES]) {
    for (uint16_t b = 0; b < SCHEME_BYTES; b++) {
        saved[b] = dg_rb(uint16_t(scheme(HALL_SCHEME_A) + b));
        saved[SCHEME_BYTES + b] = dg_rb(uint16_t(scheme(HALL_SCHEME_B) + b));
        dg_wb(uint16_t(scheme(HALL_SCHEME_A) + b), dg_rb(uint16_t(HALL_SCHEME_8 + b)));
        dg_wb(uint16_t(scheme(HALL_SCHEME_B) + b), dg_rb(uint16_t(HALL_SCHEME_7 + b)));
    }
}

void restore_schemes(const uint8_t saved[2 * SCHEME_BYTES]) {
    for (uint16_t b = 0; b < SCHEME_BYTES; b++) {
        dg_wb(uint16_t(scheme(HALL_SCHEME_A) + b), saved[b]);
        dg_wb(uint16_t(scheme(HALL_SCHEME_B) + b), saved[SCHEME_BYTES + b]);
    }
}

// Draws the rows on the draw page, then copies the block to the view page in one go. The copy
// spans all ten rows, however few are filled.
void draw_hall_rows() {
    const uint32_t page = draw_page();
    for (int i = 0; i < hall_entries(); i++) {
        const int16_t y = dg_rsw(uint16_t(HALL_ROW_Y + 2 * i));
        const uint16_t e = hall_entry(i);
        drv_draw_text(page, HALL_NAME_X, y, far_ptr(DGROUP_SEG, e));
        // Scores are stored as text; the number is needed only to work out the alignment.
        const uint16_t score = uint16_t(e + HALL_SCORE_FIELD);
        drv_draw_text(page, hall_score_x(fl_atoi(score)), y, far_ptr(DGROUP_SEG, score));
        drv_draw_text(page, HALL_UNIT_X, y, far_ptr(DGROUP_SEG, HALL_UNIT_TEXT));
    }
    const int16_t last = int16_t(dg_rsw(uint16_t(HALL_ROW_Y + 2 * (HALL_MAX - 1))) + STATUS_TEXT_ROWS);
    page_copy_rect(page, view_page(), HALL_NAME_X, dg_rsw(HALL_ROW_Y), 211, last);
}

// The new entry's name, edited in its row, then the file written.
void edit_new_entry(int16_t place) {
    // Editing works on a separate copy. The last byte is set to 0 by hand on the way in and out,
    // so a name that fills the field still ends.
    const uint16_t e = hall_entry(place);
    fl_strncpy(HALL_NAME_EDIT, e, HALL_NAME_BYTES - 1);
    dg_wb(uint16_t(HALL_NAME_EDIT + HALL_NAME_BYTES - 1), 0);
    end_ui.text_input(HALL_NAME_X, dg_rsw(uint16_t(HALL_ROW_Y + 2 * place)), HALL_NAME_EDIT,
                      HALL_NAME_BYTES - 1);
    fl_strncpy(e, HALL_NAME_EDIT, HALL_NAME_BYTES - 1);
    dg_wb(uint16_t(e + HALL_NAME_BYTES - 1), 0);
    // The entry hall_rank inserted is only in memory until this save, which also writes the
    // shifted places.
    hall_save();
}

}  // namespace

// Must list the same calls as end_ui_defaults, which restores this table.
end_calls end_ui = {ui_menu, name_input, day_index, hours_of_day};

void end_ui_defaults() {
    end_ui = {ui_menu, name_input, day_index, hours_of_day};
}

int16_t hall_score_now() {
    // A day counts 24 although the game clock only runs to 11:59. Day 3 at 5 o'clock scores 72 + 5
    // + 12 = 89.
    return int16_t(HOURS_PER_DAY * end_ui.day_index() + end_ui.clock_hours() + SCORE_START);
}

// Inserts the player by score, lowest first; HALL_SCORE must be set beforehand. With 80, 89 and
// 120 in the hall, a score of 89 passes both 80 and 89 and takes place 2, moving 120 to place 3.
int16_t hall_rank() {
    // DIFFERS: the count is kept to the ten places, whatever the file said
    const int16_t n = hall_entries();
    const int16_t score = dg_rsw(HALL_SCORE);
    int16_t place = 0;
    while (place < n && fl_atoi(uint16_t(hall_entry(place) + HALL_SCORE_FIELD)) <= score) place++;
    if (place == HALL_MAX) return -1;  // a full hall, all of them faster or as fast
    // In a full hall the shift starts at the last entry but one, which overwrites the slowest;
    // otherwise it starts at the last entry and fills the free place after it.
    const int16_t last = n == HALL_MAX ? int16_t(HALL_MAX - 2) : int16_t(n - 1);
    // Runs from the end backwards so that each entry is copied before its place is overwritten.
    for (int16_t k = last; k >= place; k--) copy_entry(k + 1, k);
    if (n < HALL_MAX) dg_ww(HALL_COUNT, uint16_t(n + 1));
    const uint16_t e = hall_entry(place);
    // The place still holds the entry that was shifted away, so it is cleared to leave no old
    // bytes behind a shorter name or score.
    mem_fill(DGROUP_SEG, e, 0, HALL_ENTRY);
    fl_strncpy(e, PLAYER_NAME, HALL_NAME_BYTES - 1);
    dg_wb(uint16_t(e + HALL_NAME_BYTES - 1), 0);
    fl_itoa(score, uint16_t(e + HALL_SCORE_FIELD));
    return place;
}

int16_t hall_score_x(int16_t score) {
    // 16-bit products, as the DOS program's: the loop ends at the latest
    // when the factors of two have pushed every bit out
    int16_t x = HALL_SCORE_X;
    // Moves right one digit width for each digit short of four: 89 steps through 89 and 890,
    // giving 161 + 12 = 173. A score of 1000 or more stays at 161, and so does 0.
    for (int16_t v = score; v != 0 && v <= 999; v = int16_t(v * 10)) x = int16_t(x + HALL_DIGIT_W);
    return x;
}

void hall_of_fame_screen(bool entered) {
    pal_black();
    dg_ww(DOUBLE_BUFFERED, 1);
    const uint16_t rows = dg_rw(PICTURE_ROWS);
    // PICTURE_ROWS is raised to the full screen height just for this picture and put back right
    // after it.
    dg_ww(PICTURE_ROWS, SCREEN_H);
    show_picture(PIC_HALL, -1);
    dg_ww(PICTURE_ROWS, rows);
    pal_shadow_swap();
    uint8_t saved[2 * SCHEME_BYTES];
    const bool palette = palette_modes();
    if (palette) swap_schemes(saved);
    pal_normal();
    // Must come before hall_rank, which reads the score from HALL_SCORE.
    if (entered) dg_ww(HALL_SCORE, uint16_t(hall_score_now()));
    const int16_t place = entered ? hall_rank() : -1;
    const uint8_t fg = dg_rb(UI_COLOURS + COL_TEXT_FG), bg = dg_rb(UI_COLOURS + COL_TEXT_BG);
    dg_wb(UI_COLOURS + COL_TEXT_FG, palette ? 4 : 3);
    dg_wb(UI_COLOURS + COL_TEXT_BG, palette ? 0 : 2);
    draw_hall_rows();
    // A place of -1 means either that the hall is only being viewed or that the score found no
    // place in a full hall; both just wait.
    if (place >= 0)
        edit_new_entry(place);
    else
        wait_click_or_key(HALL_WAIT_TICKS);
    dg_wb(UI_COLOURS + COL_TEXT_FG, fg);
    dg_wb(UI_COLOURS + COL_TEXT_BG, bg);
    // The screen goes black before the schemes and the shadow swap made at the start are undone.
    pal_black();
    if (palette) restore_schemes(saved);
    pal_shadow_swap();
}

int16_t game_over_menu() {
    status_init(190);
    dg_ww(DOUBLE_BUFFERED, 1);
    uint8_t colours[SCHEME_BYTES];
    // All five colours are saved because four are changed for the backdrop; they return before the
    // menu opens, so the dialog gets the usual ones.
    for (uint16_t b = 0; b < SCHEME_BYTES; b++) colours[b] = dg_rb(uint16_t(UI_COLOURS + b));
    const bool palette = palette_modes();
    dg_wb(UI_COLOURS + COL_TEXT_FG, palette ? 15 : 3);
    dg_wb(UI_COLOURS + COL_TEXT_BG, palette ? 15 : 0);
    dg_wb(UI_COLOURS + COL_FILL, palette ? 2 : 1);
    dg_wb(UI_COLOURS + COL_LINE, palette ? 13 : 2);
    screen_fill_rect(0, 0, SCREEN_W, 190, dg_rb(UI_COLOURS + COL_TEXT_BG));
    // Both pages get the double frame, the inner box two pixels inside the outer on each side, so
    // it is present whichever page is shown.
    for (uint32_t page : {draw_page(), view_page()}) {
        draw_box1(page, 100, 50, 120, 90);
        draw_box1(page, 102, 52, 116, 86);
    }
    for (uint16_t b = 0; b < SCHEME_BYTES; b++) dg_wb(uint16_t(UI_COLOURS + b), colours[b]);
    cursor_ctl(-2);
    pal_normal();
    const int16_t r = end_ui.ui_menu(DLG_GAME_OVER);
    cursor_ctl(-4);
    // Clearing the flag after the load keeps the list from being loaded again the next time the
    // menu returns -1 or -2.
    if ((r == -1 || r == -2) && dg_rw(PICTURES_UNPARKED) != 0) {
        pic_load_list(PARK_LIST, 1);
        dg_ww(PICTURES_UNPARKED, 0);
    }
    return r;
}
