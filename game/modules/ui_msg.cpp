// Pop-up messages, the message dialog and the fatal-error dialog; see
// ui_msg.h.
#include "modules/ui_msg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/mem.h"
#include "modules/ui_menu.h"
#include "platform/blit.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

// The most lines a style can put on the 200 rows, 9 apart.
constexpr int16_t MSG_LINES_MAX = SCREEN_H / MSG_LINE_STEP;
// The labels' room: each runs up to the next label.
constexpr uint16_t DLG_MESSAGE_ROOM = FATAL_LABEL - DLG_MESSAGE_LABEL;
constexpr uint16_t FATAL_LABEL_ROOM = FATAL_LINE2 - FATAL_LABEL;

// DIFFERS: the place the background was saved from. The DOS program put
// it back at the style's place, which after msg_draw_at is not where the
// message was drawn: the message stayed and the background landed beside
// it. Putting it back where it came from erases the message.
int16_t saved_x, saved_y;

uint16_t abs_m(int16_t m) { return m < 0 ? uint16_t(-int32_t(m)) : uint16_t(m); }

uint16_t style_of(int16_t m) {
    const int8_t k = int8_t(dg_rb(uint16_t(MSG_POOL + abs_m(m))));
    return uint16_t(MSG_STYLES + MSG_STYLE_BYTES * k);
}

int16_t sw(uint16_t rec, uint16_t field) { return dg_rsw(uint16_t(rec + field)); }

void put_back_saved() {
    const uint32_t bg = dg_rfar(MSG_SAVED_BG);
    if (bg == 0) return;
    screen_put_bitmap_mirror(bg, saved_x, saved_y);
    arena_pop(1);
    dg_wfar(MSG_SAVED_BG, 0);
}

// A text of the data segment copied into a label of room bytes, cut so
// that its terminator stays inside.
void copy_label(uint16_t to, uint16_t from, uint16_t room) {
    uint16_t i = 0;
    for (; i + 1 < room; i++) {
        const uint8_t c = dg_rb(uint16_t(from + i));
        if (c == 0) break;
        dg_wb(uint16_t(to + i), c);
    }
    dg_wb(uint16_t(to + i), 0);
}

void shift_fatal_records(int16_t delta) {
    for (uint16_t i = 0; i < FATAL_RECORDS; i++) {
        const uint16_t rec = ui_record(uint16_t(FATAL_FIRST_RECORD + i));
        dg_ww(uint16_t(rec + R_Y0), uint16_t(dg_rw(uint16_t(rec + R_Y0)) + uint16_t(delta)));
        dg_ww(uint16_t(rec + R_Y1), uint16_t(dg_rw(uint16_t(rec + R_Y1)) + uint16_t(delta)));
    }
}

}  // namespace

int16_t msg_draw(int16_t m) {
    cursor_ctl(CURSOR_HIDE);
    put_back_saved();

    const uint16_t style = style_of(m);
    dg_ww(MSG_STYLE_CUR, style);
    const int16_t x = sw(style, MS_X), y = sw(style, MS_Y), w = sw(style, MS_WIDTH), h = sw(style, MS_HEIGHT);
    saved_x = x;
    saved_y = y;
    dg_wfar(MSG_SAVED_BG, screen_save_rect(x, y, w, h, 0));

    const uint32_t page = draw_page();
    pic_draw_masked(page, sw(style, MS_PICTURE), x, y, 0);
    ui_load_scheme(MSG_SCHEME);
    // DIFFERS: the line count is the image's; no more lines are drawn than
    // fit the screen, so a wild count cannot keep the drawing going.
    const int16_t lines = std::min(sw(style, MS_LINES), MSG_LINES_MAX);
    uint16_t text = uint16_t(MSG_POOL + 1 + abs_m(m));
    for (int16_t i = 0; i < lines; i++) {
        const uint32_t t = far_ptr(DGROUP_SEG, text);
        const int16_t tx = int16_t(x + sw(style, MS_TEXT_X) + int16_t(int16_t(w - font_string_width(t)) >> 1));
        drv_draw_text(page, tx, int16_t(y + sw(style, MS_TEXT_Y) + MSG_LINE_STEP * i), t);
        text = uint16_t(text + mem_strlen(DGROUP_SEG, text) + 1);
    }

    cursor_ctl(CURSOR_SHOW_NOW);
    if (dg_rw(DOUBLE_BUFFERED) != 0)
        page_copy_rect(page, view_page(), x, y, int16_t(x + w - 1), int16_t(y + h - 1));
    if (m < 0 && dg_rfar(MSG_SAVED_BG) != 0) {
        arena_pop(1);
        dg_wfar(MSG_SAVED_BG, 0);
    }
    dg_ww(MSG_SHOWING, 1);
    return 1;
}

void msg_draw_at(int16_t m, int16_t x, int16_t y) {
    const uint16_t style = style_of(m);
    const uint16_t old_x = dg_rw(uint16_t(style + MS_X)), old_y = dg_rw(uint16_t(style + MS_Y));
    if (x >= 0) dg_ww(uint16_t(style + MS_X), uint16_t(x));
    if (y >= 0) dg_ww(uint16_t(style + MS_Y), uint16_t(y));
    msg_draw(m);
    dg_ww(uint16_t(style + MS_X), old_x);
    dg_ww(uint16_t(style + MS_Y), old_y);
    dg_ww(MSG_SHOWING, 0);
}

void msg_erase() {
    if (dg_rfar(MSG_SAVED_BG) == 0) return;
    put_back_saved();
    dg_ww(MSG_SHOWING, 0);
}

void msg_box(int16_t m) {
    const uint32_t deadline = dg_rdw(INPUT_DEADLINE);
    ui_push(DLG_TIMED_MESSAGE);
    msg_draw(m);
    wait_ticks_or_input(dg_rsw(MSG_WAIT_TICKS));
    msg_erase();
    ui_pop(1);
    dg_wdw(INPUT_DEADLINE, deadline);
}

void message_at(int16_t m, int16_t x, int16_t y) {
    const uint32_t deadline = dg_rdw(INPUT_DEADLINE);
    msg_draw_at(m, x, y);
    wait_ticks_or_input(dg_rsw(MSG_WAIT_TICKS));
    msg_erase();
    dg_wdw(INPUT_DEADLINE, deadline);
}

int16_t dialog_msg(uint16_t text) {
    // DIFFERS: the label holds what fits before the next label; a longer
    // text is cut instead of running over it.
    copy_label(DLG_MESSAGE_LABEL, text, DLG_MESSAGE_ROOM);
    return ui_dialog(DLG_MESSAGE);
}

int16_t dialog_msg_text(const char* text) {
    const size_t n = std::min<size_t>(strlen(text), DLG_MESSAGE_ROOM - 1);
    mem_write(DGROUP_SEG, DLG_MESSAGE_LABEL, text, n);
    dg_wb(uint16_t(DLG_MESSAGE_LABEL + n), 0);
    return ui_dialog(DLG_MESSAGE);
}

uint16_t fatal_message(uint16_t text) {
    const uint16_t double_buffered = dg_rw(DOUBLE_BUFFERED);
    // DIFFERS: cut to the label's room, as in dialog_msg.
    copy_label(FATAL_LABEL, text, FATAL_LABEL_ROOM);
    for (uint16_t i = 0; i < FATAL_LINE2_BYTES; i++)
        dg_wb(uint16_t(FATAL_LINE2 + i), dg_rb(uint16_t(FATAL_LINE2_FROM + i)));

    if (int8_t(dg_rb(GFX_STATE)) <= 0) {
        // DIFFERS: standard error gets the message as the dialog's label
        // holds it, cut to the label's 40 characters, not the whole text.
        char prefix[256], msg[256], line2[256];
        dg_text(FATAL_PREFIX, prefix, sizeof prefix);
        dg_text(FATAL_LABEL, msg, sizeof msg);
        dg_text(FATAL_LINE2, line2, sizeof line2);
        fprintf(stderr, "%s%s\n%s\n", prefix, msg, line2);
        fflush(stderr);
        uint16_t key;
        while ((key = key_read()) == 0) host_pump();
        return key;
    }

    const uint8_t palette_was = dg_rb(PALETTE_ON);
    if (dg_rw(RACE_SCREEN_COUNT) != 0) {
        screen_fill_rect(0, 0, SCREEN_W, SCREEN_H, 0);
        dg_ww(RACE_SCREEN_COUNT, uint16_t(dg_rw(RACE_SCREEN_COUNT) + 1));
    }
    if (palette_was == 0) {
        dg_wb(PALETTE_ON, 1);
        drv_pal_normal();
    }
    const int16_t delta = dg_rb(RACE_VIEW) == 0 ? FATAL_DROP : FATAL_DROP_RACE;
    shift_fatal_records(delta);
    if (dg_rw(RACE_SCREEN_COUNT) != 0) ega_set_palette(FATAL_PALETTE);
    const uint32_t draw = dg_rfar(DRAW_PAGE);
    dg_ww(DOUBLE_BUFFERED, 1);
    input_reset();
    dg_wfar(DRAW_PAGE, dg_rfar(VIEW_PAGE));
    const int16_t r = ui_dialog(DLG_FATAL);
    shift_fatal_records(int16_t(-delta));
    dg_wfar(DRAW_PAGE, draw);
    dg_ww(DOUBLE_BUFFERED, double_buffered);
    dg_wb(PALETTE_ON, palette_was);
    if (palette_was == 0) drv_pal_black();
    return uint16_t(r);
}
