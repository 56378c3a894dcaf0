// The aftermath of a race on the screen: the call places of race_results
// wired to the result box (dialog 33), the message boxes, the siren and the
// effects, the police ticket, the crash pictures and the repair dialogs.
#include <cstring>

#include "host/mem.h"
#include "modules/race_dash.h"
#include "modules/race_results.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/sfx.h"

namespace {

constexpr int16_t ARENA_HIGH_STACK = 2;
constexpr int16_t TICKET_W = 160, TICKET_TEXT_W = TICKET_W - 2 * TICKET_MARGIN;
constexpr int16_t SCREEN_ROWS = 200, SPRITE_X_LIMIT = 256;
constexpr int16_t CRASH_SPOTS[3][3] = {
    {CRASH_BURST_PIC, 24, 20}, {CRASH_BURST_PIC, 200, 30}, {CRASH_BIG_PIC, 112, 40}};

// The next line written on the ticket.
int16_t ticket_row = 0;

// The drawn area shown: the drawing went to the draw page.
void area_to_view(int16_t x, int16_t y, int16_t w, int16_t h) {
    if (draw_page() != view_page())
        page_copy_rect(draw_page(), view_page(), x, y, int16_t(x + w - 1), int16_t(y + h - 1));
}

// A picture at (x, y) when it lies where the blitters can put it: sprites
// take x below 256 and the whole picture on the screen.
void picture_at(int16_t n, int16_t x, int16_t y, bool masked) {
    int16_t w = 0, h = 0, mode = 0;
    pic_info(n, &w, &h, &mode);
    if (x < 0 || x >= SPRITE_X_LIMIT || y < 0 || w <= 0 || h <= 0 || x + w > 320 || y + h > SCREEN_ROWS)
        return;
    if (masked)
        pic_draw_masked(draw_page(), n, x, y, 0);
    else
        pic_blit_at(draw_page(), n, x, y);
    area_to_view(x, y, w, h);
}

// A host text on the ticket at its next line, cut from the end until it
// fits the paper.
void ticket_line(const char* text) {
    const size_t n = strnlen(text, 80);
    const uint32_t buf = arena_alloc(uint16_t(n + 1), ARENA_HIGH_STACK);
    if (buf == 0) return;
    for (size_t i = 0; i < n; i++) far_wb(far_add(buf, uint16_t(i)), uint8_t(text[i]));
    far_wb(far_add(buf, uint16_t(n)), 0);
    for (size_t len = n; len > 0 && font_string_width(buf) > TICKET_TEXT_W; len--)
        far_wb(far_add(buf, uint16_t(len - 1)), 0);
    ui_load_scheme(MSG_SCHEME);
    screen_text(TICKET_X + TICKET_MARGIN, ticket_row, buf);
    arena_pop(1);
    ticket_row = int16_t(ticket_row + TICKET_LINE_STEP);
}

void result_box() { ui_dialog(DIALOG_RESULT); }
void message(uint16_t m) { msg_box(int16_t(m)); }
// numbers above 0x8000 are messages drawn to stay: their negation
void message_at_row(uint16_t m, int16_t y) { message_at(int16_t(m), -1, y); }
void siren_stop() { siren_set(0); }

void ticket(uint16_t name, uint16_t model_name) {
    picture_at(TICKET_PIC, TICKET_X, TICKET_Y, false);
    picture_at(TICKET_BADGE_PIC, TICKET_X, TICKET_BADGE_Y, true);
    ticket_row = TICKET_Y + TICKET_NAME_Y;
    char text[64];
    dg_text(name, text, sizeof text);
    ticket_line(text);
    dg_text(model_name, text, sizeof text);
    ticket_line(text);
    ticket_row = int16_t(ticket_row + TICKET_LINE_STEP / 2);
}

void ticket_print(const char* text) { ticket_line(text); }

void clank() { fx_clank(); }

void crash(bool wreck) {
    fx_crash();
    for (const auto& s : CRASH_SPOTS) picture_at(s[0], s[1], s[2], true);
    wheel_knob_crash(WHEEL_KNOCKED);
    if (!wreck) return;
    // the wreck's frames from the image's table; one that would not fit
    // the screen is left out
    for (int k = 0; k < WRECK_FRAME_COUNT; k++) {
        const uint16_t at = uint16_t(WRECK_FRAMES + 6 * k);
        wait_vretraces(WRECK_WAITS[k]);
        const int16_t pic = dg_rsw(at);
        if (pic > 0) picture_at(pic, dg_rsw(uint16_t(at + 2)), dg_rsw(uint16_t(at + 4)), true);
    }
}

// The pay button of a repair dialog: the hotspot answering REPAIR_PAY.
// The walk stays inside the record table whatever the image holds.
void pay_button_enable(int16_t dialog, bool can_pay) {
    const uint16_t root = ui_root(dialog);
    for (uint16_t i = uint16_t(root + 1); root != 0 && i < UI_RECORD_COUNT; i++) {
        const uint16_t rec = ui_record(i);
        const int16_t kind = dg_rsw(uint16_t(rec + R_KIND));
        if (kind <= UK_NOTHING) return;
        if ((kind == UK_BUTTON || kind == UK_SKIPPED) && dg_rsw(uint16_t(rec + R_CODE)) == REPAIR_PAY) {
            dg_ww(uint16_t(rec + R_KIND), uint16_t(can_pay ? UK_BUTTON : UK_SKIPPED));
            return;
        }
    }
}

int16_t repair(int16_t dialog, bool can_pay) {
    pay_button_enable(dialog, can_pay);
    return ui_dialog(dialog);
}

}  // namespace

void results_ui_wire() {
    results_ui.result_box = result_box;
    results_ui.message = message;
    results_ui.message_at = message_at_row;
    results_ui.siren_stop = siren_stop;
    results_ui.ticket = ticket;
    results_ui.ticket_print = ticket_print;
    results_ui.clank = clank;
    results_ui.crash = crash;
    results_ui.repair = repair;
}
