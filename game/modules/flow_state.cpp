// A new game and the newspaper's front page; see flow_state.h.
#include "modules/flow_state.h"

#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_util.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_track.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

void new_game() {
    pools_reset(true);
    money_set(dg_rw(DEMO_RUNNING) != 0 ? DEMO_START_CASH : START_CASH);
    dg_ww(PLAYER_RATING, uint16_t(START_RATING));
    track_build_course(COURSE_NEW_VARIANT);
    opponents_init();
    dg_wdw(TIME_OFFSET, 0);
    for (uint16_t i = 0; i < RACE_RECORD_BYTES; i++) dg_wb(uint16_t(RACE_RECORD + i), 0);
    dg_wdw(GAME_START_TICKS, dg_rdw(CLOCK_TICKS));
}

namespace {
// the top row of the two-page screen's status line
constexpr int16_t STATUS_LINE_TOP = 190;
}  // namespace

int16_t new_game_prompt() {
    dg_ww(DOUBLE_BUFFERED, 0);
    // DIFFERS: the picture area is cleared to black first and the status
    // line is blank again. The form does not cover the whole screen, and
    // after a game or a cancelled load its edges kept what the garage or
    // the logbook had left there, the status line the last game's money.
    show_picture_at(NAME_PICTURE, NAME_PIC_X, NAME_PIC_Y, 0);
    dg_ww(DOUBLE_BUFFERED, 1);
    status_init(STATUS_LINE_TOP);
    pal_shadow_patch();
    flow_to_view(0, 0, SCREEN_W - 1, 189);
    pal_normal();
    // DIFFERS: the name always ends within its 16 bytes, before and after
    // the entry, whatever a saved game or the dialog left there.
    player_name_terminate();
    int16_t r = flow_ui.ui_edit(NAME_DIALOG, NAME_CHARS, PLAYER_NAME);
    player_name_terminate();
    if (r == NAME_CONFIRMED || r == NAME_ENTER) {
        new_game();
        return 0;
    }
    return r;
}

int16_t newspaper_photo() {
    const int16_t today = day_index();
    if (dg_rsw(NEWS_PHOTO_DAY) == today) {
        int16_t kept = dg_rsw(NEWS_PHOTO_SHOWN);
        // DIFFERS: a remembered photo outside the five (a damaged saved
        // game) is drawn afresh instead of reading past the table.
        if (kept >= 0 && kept < NEWS_PHOTO_COUNT) return kept;
    }
    const int16_t yesterday = dg_rsw(NEWS_PHOTO_SHOWN);
    int16_t photo = rnd(NEWS_PHOTO_COUNT);
    if (photo == yesterday) photo = rnd(NEWS_PHOTO_COUNT);
    dg_ww(NEWS_PHOTO_SHOWN, uint16_t(photo));
    dg_ww(NEWS_PHOTO_DAY, uint16_t(today));
    return photo;
}

int16_t newspaper_front() {
    const uint16_t buffered = dg_rw(DOUBLE_BUFFERED);
    dg_ww(DOUBLE_BUFFERED, 0);
    show_picture(NEWS_PICTURE, -1);
    const int16_t photo = newspaper_photo();
    show_picture_at(dg_rsw(uint16_t(NEWS_PHOTOS + 2 * photo)), 0, NEWS_PHOTO_Y, -1);
    date_print(NEWS_DATE_Y);
    dg_ww(DOUBLE_BUFFERED, buffered);
    if (buffered != 0) flow_to_view(0, 0, SCREEN_W - 1, 189);
    cursor_ctl(1);
    return flow_ui.ui_menu(NEWS_DIALOG);
}
