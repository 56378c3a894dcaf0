// Registration of the racing modules and the race debug entry; see
// hooks_race.h.
#include "modules/hooks_race.h"

#include <cstring>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/flow_main.h"
#include "modules/flow_state.h"
#include "modules/race_bob.h"
#include "modules/race_gas.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"

namespace {

int8_t keyboard_shift() { return int8_t(kbd_take_shift_dir()); }

}  // namespace

debug_calls debug_race_ui;

void debug_race_ui_defaults() {
    debug_race_ui.load_game_data = load_game_data;
    debug_race_ui.new_game = new_game;
    debug_race_ui.drive_to = drive_to;
    debug_race_ui.bob_drive_in = bob_drive_in;
}

namespace {
const bool debug_race_ui_ready = (debug_race_ui_defaults(), true);
}  // namespace

void race_register_hooks() {
    modules.race_step = race_phys_step;
    race_shift_dir = keyboard_shift;
    race_joy_read = joy_read;
    race_mouse_poll = mouse_poll;
    road_register();
    bob_ui_wire();
    results_ui_wire();
}

bool debug_setting(const char* text, int lo, int hi, int fallback, int16_t* out) {
    if (text == nullptr || *text == 0) {
        *out = int16_t(fallback);
        return true;
    }
    long v = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > hi) return false;
    }
    if (v < lo) return false;
    *out = int16_t(v);
    return true;
}

int16_t race_debug_main() {
    const char* kind = host_env("TQ_DEBUG_RACE");
    if (kind == nullptr || *kind == 0) return 0;

    // DIFFERS: the model and the opponent index the image's tables; a value
    // outside them (or not a number) is refused before anything starts.
    int16_t model, opp;
    if (!debug_setting(host_env("TQ_DEBUG_MODEL"), 0, MODEL_COUNT - 1, DEBUG_MODEL_DEFAULT, &model))
        host_exit_setting(EXIT_BAD_SETTING, "TQ_DEBUG_MODEL must be a model number from 0 to 24");
    if (!debug_setting(host_env("TQ_DEBUG_OPP"), 0, OPP_COUNT - 1, DEBUG_OPP_DEFAULT, &opp))
        host_exit_setting(EXIT_BAD_SETTING, "TQ_DEBUG_OPP must be an opponent number from 0 to 21");

    gfx_screen_mode(0);
    pal_black();
    gfx_screen_mode(1);
    rnd(0);  // seeds from the clock
    if (dg_rb(DATA_PRELOADED) == 0) lib_read_dir(2);
    cursor_hide();
    track_build_all();
    debug_race_ui.load_game_data();
    cursor_show();
    debug_race_ui.new_game();
    status_label(far_ptr(DGROUP_SEG, dg_rw(TEXT_AFTER_RACE)));

    const uint16_t car = car_new(model, 0, 0);
    if (car == 0) host_fatal("no car record free for the debug drive");
    dg_ww(uint16_t(car + CAR_FUEL), uint16_t(DEBUG_FUEL));
    car_setup(car, PLAYER_RACE_CAR);
    // DIFFERS: the dashboard is told whether the car is an automatic, as
    // the trip to town tells it. Only the trip did, so a debug race in an
    // automatic showed the tachometer, which is never moved for one: its
    // needle stood at idle however the engine ran.
    dg_ww(DRIVE_AUTOMATIC, dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC)) != 0 ? 1 : 0);

    const bool drag = strcmp(kind, "drag") == 0, road = strcmp(kind, "road") == 0;
    if (drag || road) {
        dg_ww(RACE_KIND, road ? 1 : 0);
        opponent_load(opp);
        dg_ww(STAKE_KIND, 0);
        dg_ww(STAKE_AMOUNT, 0);
        dg_ww(STAKE_BUTTON, 1);
        race_start();
        race_results();
    } else {
        dg_ww(LOCATION, DEBUG_LOCATION);
        debug_race_ui.drive_to();
        if (strcmp(kind, "bob") == 0) debug_race_ui.bob_drive_in();
    }
    platform_exit();
}
