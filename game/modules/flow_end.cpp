// The end of a game: the hall of fame's ranking and screen, and the menu
// after a game.
#include "modules/flow_end.h"

#include <algorithm>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/race_bob.h"
#include "modules/ui_msg.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/memory.h"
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

// Only Enter ends the name: an entry a hotspot's code ended (a click on
// a dialog left beneath the hall) goes on where it stopped.
void name_input(int16_t x, int16_t y, uint16_t buffer, int16_t max_chars) {
    while (text_input(x, y, buffer, max_chars) != TEXT_CONFIRMED) {
    }
}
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

end_calls end_ui = {ui_menu, name_input, day_index, hours_of_day, msg_box};

void end_ui_defaults() {
    end_ui = {ui_menu, name_input, day_index, hours_of_day, msg_box};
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

// --- the king's ending ---------------------------------------------------------------------

void (*ending_observer)(int16_t key) = nullptr;

namespace {

constexpr int16_t ARENA_LOW_LINEAR = 0, ARENA_LOW_STACK = 1, ARENA_HIGH_LINEAR = 3;
constexpr int16_t CARD_WAIT = 750, FIRST_PAUSE = 10, SCENE_END_WAIT = 80, MESSAGE_WAIT = 50;
constexpr int16_t FRAME_RETRACES = 10, FRAME_12_EXTRA = 20, MOVE_RETRACES = 8;
constexpr int FRAME_LONG_PAUSE = 12, FRAME_LAST_SHOWN = 18;
// the VGA driver's arena is 10000 bytes shorter at the low end, and the
// second animation one step shorter there
constexpr uint16_t VGA_ARENA_SHRINK = 10000;
constexpr uint8_t BLIT_IMAGE = 1;

void key_frame(int16_t k) {
    if (ending_observer) ending_observer(k);
}

struct king_record {
    int16_t sx, sy, w, h, dx, dy;
};

// A record of the image's tables: bytes, so every value is 0..255 and the
// blits clip what lies outside their bitmaps.
king_record king_record_at(uint16_t at) {
    return {dg_rb(uint16_t(at + KR_SX)), dg_rb(uint16_t(at + KR_SY)), dg_rb(uint16_t(at + KR_W)),
            dg_rb(uint16_t(at + KR_H)),  dg_rb(uint16_t(at + KR_DX)), dg_rb(uint16_t(at + KR_DY))};
}

// A frame's sprite drawn masked into an 80 by 44 bitmap of the window: its
// x less 80, standing on the window's bottom.
void frame_into(uint32_t sheet, uint32_t bm, const king_record& f) {
    blit_rect r = {f.w, f.h, f.sx, f.sy, int16_t(f.dx - 80), int16_t(KING_SCENE_H - f.h)};
    bitmap_blit_masked_shift(sheet, bm, &r, 0);
}

void to_page(uint32_t bm, uint32_t page, int16_t x, int16_t y) {
    blit_rect r = {int16_t(far_rw(far_add(bm, BM_WIDTH))), int16_t(far_rw(far_add(bm, BM_HEIGHT))), 0, 0, x, y};
    drv_blit(bm, page, &r, BLIT_IMAGE);
}

// Step 1: the card over the last screen, then the garage behind blinds.
void ending_card_and_garage() {
    cursor_ctl(CURSOR_HIDE);
    status_init(190);
    pic_draw_masked(draw_page(), PIC_ENDING_CARD, ENDING_CARD_X, ENDING_CARD_Y, 0);
    const uint16_t rows = dg_rw(PICTURE_ROWS);
    dg_ww(PICTURE_ROWS, SCREEN_H);
    dg_ww(DOUBLE_BUFFERED, 0);
    drv_copy_page(draw_page(), view_page());
    show_picture(GARAGE_PIC, -1);
    dg_ww(PICTURE_ROWS, rows);
    pal_normal();
    key_frame(ENDING_CARD);
    wait_ticks_or_input(CARD_WAIT);
    drv_blinds(view_page(), draw_page());
    dg_ww(LOCATION, LOCATION_GARAGE);
    key_frame(ENDING_GARAGE);
}

// Step 3: the king drives in, at the wheel, and leaves his crown behind.
void king_drives_in() {
    const uint16_t king = opp_record(OPP_KING);
    dg_ww(uint16_t(king + OPP_PORTRAIT), KING_DRIVING_PIC);
    opponent_load(OPP_KING);
    // DIFFERS: a tyre grade beyond the tyre picture table (a damaged model
    // table) takes the first record instead of reading past it
    int16_t grade = dg_rsw(DRAWN_TYRE_GRADE);
    if (grade < 0 || grade >= TYRE_PICTURE_GRADES) grade = 0;
    car_draw(CAR_DRIVE_IN, dg_rsw(OPP_CUR_MODEL), dg_rb(uint16_t(king + OPP_LOOKS)),
             dg_rb(uint16_t(king + OPP_STICKER)), 1, GARAGE_BASELINE, 0,
             uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * grade));
    dg_ww(uint16_t(king + OPP_PORTRAIT), KING_PORTRAIT_AFTER);
    key_frame(ENDING_CAR_IN);
}

// Steps 4 and 5: the first animation in the window over the car. G holds
// the window without the car, T with it; V receives each frame. Returns V
// holding the last frame, kept for the end.
uint32_t first_animation(uint32_t g) {
    const uint32_t t = arena_bitmap(KING_SCENE_W, KING_SCENE_H, false, ARENA_LOW_LINEAR);
    const uint32_t v = arena_bitmap(KING_SCENE_W, KING_SCENE_H, false, ARENA_HIGH_LINEAR);
    const uint32_t sheet = pic_get(PIC_KING_FRAMES, ARENA_LOW_STACK);
    if (!t || !v || !sheet) return v;
    screen_save_rect(KING_SCENE_X, KING_SCENE_Y, KING_SCENE_W, KING_SCENE_H, t);
    const king_record first = king_record_at(KING_FRAME_FIRST);
    frame_into(sheet, g, first);
    // the same piece of the window, now drawn, into the scene with the car
    blit_rect piece = {first.w, first.h, int16_t(first.dx - 80), int16_t(KING_SCENE_H - first.h),
                       int16_t(first.dx - 80), int16_t(KING_SCENE_H - first.h)};
    drv_blit(g, t, &piece, BLIT_IMAGE);
    wait_ticks_or_input(FIRST_PAUSE);
    for (int k = 1; k <= KING_FRAME_COUNT; k++) {
        bitmap_copy_into(t, v, BLIT_IMAGE);
        frame_into(sheet, v, king_record_at(uint16_t(KING_FRAMES + KING_RECORD_BYTES * (k - 1))));
        if (k > FRAME_LAST_SHOWN) break;  // the last frame waits for the end
        wait_vretraces(FRAME_RETRACES);
        to_page(v, view_page(), KING_SCENE_X, KING_SCENE_Y);
        if (k == FRAME_LONG_PAUSE) {
            key_frame(ENDING_CROWN_UP);
            wait_vretraces(FRAME_12_EXTRA);
        }
        if (k == FRAME_LAST_SHOWN) to_page(v, draw_page(), KING_SCENE_X, KING_SCENE_Y);
    }
    key_frame(ENDING_FIRST_DONE);
    return v;
}

struct box {
    int16_t x0, y0, x1, y1;  // x1, y1 exclusive
};

// Step 6: the second animation over the whole screen. The draw page keeps
// the clean scene; each step shows the union of this sprite's box and the
// last one's, so the last sprite is wiped as the new one appears. Returns
// the last union.
box second_animation() {
    arena_reset();
    const bool vga = dg_rsw(VIDEO_MODE) == VIDEO_MODE_VGA;
    if (vga) arena_low_shrink(VGA_ARENA_SHRINK);
    const uint32_t sheet = pic_get(PIC_KING_MOVES, ARENA_LOW_STACK);
    box last = {40, 40, 0, 0};
    box area = last;
    if (!sheet) return area;
    const int moves = vga ? KING_MOVE_COUNT - 1 : KING_MOVE_COUNT;
    for (int i = 0; i < moves; i++) {
        const king_record m = king_record_at(uint16_t(KING_MOVES + KING_RECORD_BYTES * i));
        const box now = {m.dx, m.dy, int16_t(m.dx + m.w), int16_t(m.dy + m.h)};
        area = {std::min(last.x0, now.x0), std::min(last.y0, now.y0), std::max(last.x1, now.x1),
                std::max(last.y1, now.y1)};
        last = now;
        const uint32_t scratch = screen_save_rect(area.x0, area.y0, int16_t(area.x1 - area.x0),
                                                  int16_t(area.y1 - area.y0), 0);
        if (!scratch) continue;
        const int16_t ax = int16_t(area.x0 & ~7);  // where the saved copy starts
        blit_rect r = {m.w, m.h, m.sx, m.sy, int16_t(m.dx - ax), int16_t(m.dy - area.y0)};
        bitmap_blit_masked_shift(sheet, scratch, &r, 0);
        wait_vretraces(MOVE_RETRACES);
        to_page(scratch, view_page(), ax, area.y0);
        arena_pop(1);
    }
    key_frame(ENDING_SECOND_DONE);
    return area;
}

}  // namespace

void ending_king() {
    ending_card_and_garage();

    // step 2: the window before the car comes; the parked pictures give
    // their room to the ending's
    const uint32_t g = arena_bitmap(KING_SCENE_W, KING_SCENE_H, false, ARENA_LOW_LINEAR);
    if (g) screen_save_rect(KING_SCENE_X, KING_SCENE_Y, KING_SCENE_W, KING_SCENE_H, g);
    pic_free_list(PARK_LIST);
    dg_ww(PICTURES_UNPARKED, 1);
    pic_load_list(KING_PIC_LIST_A, 0);
    pic_load_list(KING_PIC_LIST_B, 0);
    drv_copy_page(draw_page(), view_page());
    pal_normal();

    king_drives_in();
    const uint32_t v = g ? first_animation(g) : 0;
    const box area = second_animation();

    // step 7: the scene comes to rest on the last frame, and the message
    wait_ticks_or_input(SCENE_END_WAIT);
    wait_vretraces(1);
    if (area.x1 > area.x0 && area.y1 > area.y0)
        page_copy_rect(draw_page(), view_page(), area.x0, area.y0, int16_t(area.x1 - 1), int16_t(area.y1 - 1));
    wait_vretraces(1);
    if (v) {
        to_page(v, draw_page(), KING_SCENE_X, KING_SCENE_Y);
        to_page(v, view_page(), KING_SCENE_X, KING_SCENE_Y);
    }
    key_frame(ENDING_LAST);
    wait_ticks_or_input(MESSAGE_WAIT);
    // DIFFERS: the message is drawn with double buffering on, so that it
    // reaches the page shown; the scene drew to both pages itself
    dg_ww(DOUBLE_BUFFERED, 1);
    end_ui.msg_box(MSG_KING_BEATEN);
    dg_ww(DOUBLE_BUFFERED, 0);
    arena_clear();
    pic_free_list(KING_PIC_LIST_B);
    pic_free_list(KING_PIC_LIST_A);
}
