// The trip through town, the gas station and the jail; see race_gas.h.
#include "modules/race_gas.h"

#include <algorithm>

#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/garage_car.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "modules/ui_anim.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/timer.h"

namespace {

int16_t w(uint16_t off) { return dg_rsw(off); }
void put(uint16_t off, int v) { dg_ww(off, uint16_t(int16_t(v))); }
void status_text(uint16_t text) { status_print(-1, far_ptr(DGROUP_SEG, text), 0); }

// The scene's wait for an answer, with the time-out at `ticks` from now.
int16_t scene_wait(int16_t ticks) {
    dg_wdw(INPUT_DEADLINE, dg_rdw(TICK_COUNT) + uint32_t(int32_t(ticks)));
    const int16_t r = town_ui.wait();
    dg_wdw(INPUT_DEADLINE, 0);
    return r;
}

// A wait long enough that the scene's deadline always comes first.
constexpr int16_t WAIT_LONG = 30000;
int16_t input_wait() { return ui_wait(WAIT_LONG); }
void message_box(uint16_t m) { msg_box(int16_t(m)); }

uint16_t car_word(uint16_t car, uint16_t field) { return dg_rw(uint16_t(car + field)); }
int16_t fuel_of(uint16_t car) { return dg_rsw(uint16_t(car + CAR_FUEL)); }
void fuel_put(uint16_t car, int16_t fuel) { dg_ww(uint16_t(car + CAR_FUEL), uint16_t(fuel)); }

// The player's car as the town draws it: its paint, then the motion.
void player_car_draw(uint16_t car, int16_t mode) {
    set_paint_palette(dg_rb(uint16_t(car + CAR_COLOUR)));
    car_draw(mode, int16_t(car_word(car, CAR_MODEL)), car_flags(car), int16_t(car_word(car, CAR_FLAGS) >> 8 & 0x1F),
             1, GAS_BASELINE, GAS_SCENE, tyre_record_of(car_word(car, CAR_TYRES)));
}

}  // namespace

town_calls town_ui;

void town_ui_defaults() {
    town_ui.wait = input_wait;
    town_ui.message = message_box;
    town_ui.trip_home = drive_to;
    town_ui.dancing_girl = dancing_girl;
    town_ui.walker = gas_attendant_walk;
    // the car drawing's layer over a car at the station
    car_scene.front = gas_front_layer;
}

namespace {
// The call places hold their defaults before any start-up code runs.
const bool town_ui_ready = (town_ui_defaults(), true);
}  // namespace

// --- the trip ---------------------------------------------------------------------------

void drive_to() {
    dg_wb(BUTTON_STATE, 0);  // the shift button
    dg_wb(JOY_BUTTONS, 0);
    put(MOUSE_LEFT, 0);
    put(MOUSE_RIGHT, 0);
    put(QUIT_REQUEST, 0);
    if (w(LOCATION) == LOCATION_NONE) return;
    // DIFFERS: without a current car there is no tank to take the fuel
    // from (the DOS program wrote into whatever the null record held).
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car != 0) {
        const int16_t fuel = fuel_of(car);
        fuel_put(car, fuel <= TRIP_FUEL ? 0 : int16_t(fuel - TRIP_FUEL));
    }
    if (w(QUIT_REQUEST) != 0) return;
    cursor_hide();
    put(DRIVE_AUTOMATIC, dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC)) != 0 ? 1 : 0);
    phys_reset(PLAYER_RACE_CAR);
    dg_wb(RACING, 0);
    put(RACE_PHASE, PHASE_NOT_STARTED);
    drive_run();
}

void drive_run() {
    const bool race = dg_rb(RACING) != 0;
    if (race) pal_black();
    put(GREEN_FLAG, 0);
    put(GREEN_SHOWN, 0);
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car != 0) set_paint_palette(dg_rb(uint16_t(car + CAR_COLOUR)));
    // the opponent's paint through palette registers 12 and 3 (only the
    // palette displays have them; opp_palette_set looks)
    const uint16_t opp = dg_rw(OPP_RECORD);
    if (race && opp != 0) opp_palette_set(dg_rb(uint16_t(opp + OPP_PAINT)));
    race_run();
    if (race) opp_palette_set(-1);
    squeal_set(0);
    siren_set(0);
    // the pointer's position, kept as the steering and pedal accumulators
    // when the drive began
    dg_wdw(IN_STEER_ACC, dg_rdw(CURSOR_SAVED));
    dg_wdw(CURSOR_SAVED, 0);
}

// --- the gas station ----------------------------------------------------------------------

bool gas_fee_due(int16_t state) { return state == PUMP_ATTENDANT || state == PUMP_SERVED; }

int16_t gas_steps_needed(int16_t fuel) {
    const int need = (GAS_FILL_TO - int(fuel)) / GAS_STEP_FUEL;
    return int16_t(need < 0 ? 0 : need);
}

bool gas_hotspot_set(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height) {
    // the records after the dialog's root, up to the first that is no
    // hotspot; never more than the table holds
    uint16_t index = uint16_t(ui_root(GAS_DIALOG) + 1);
    for (int n = 0; n < UI_RECORD_COUNT && index < UI_RECORD_COUNT; n++, index++) {
        const uint16_t rec = ui_record(index);
        if (ui_field(rec, R_KIND) <= UK_NOTHING) return false;
        if (ui_field(rec, R_CODE) != id) continue;
        put(uint16_t(rec + R_X0), x);
        put(uint16_t(rec + R_Y0), y);
        put(uint16_t(rec + R_X1), x + width);
        put(uint16_t(rec + R_Y1), y + height);
        return true;
    }
    return false;
}

void gas_draw_pump(int16_t state) {
    const bool running = state == PUMP_RUNNING || state == PUMP_ATTENDANT;
    show_picture_at(running ? PIC_PUMP_RUNNING : PIC_PUMP_IDLE, PUMP_X, PUMP_Y, -1);
    if (state == PUMP_IDLE) return;
    // the nozzle at the car's filler
    const int16_t x = w(CAR_POINT_C), y = w(uint16_t(CAR_POINT_C + 2));
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) return;
    cursor_hide();
    pic_draw_masked(draw_page(), PIC_NOZZLE, x, y, 0);
    int16_t pw = 0, ph = 0, mode = 0;
    pic_info(PIC_NOZZLE, &pw, &ph, &mode);
    page_copy_rect(draw_page(), view_page(), x, y, int16_t(std::min(x + pw, SCREEN_W - 1)),
                   int16_t(std::min(y + ph, SCREEN_H - 1)));
    cursor_show();
}

void gas_front_layer(int16_t scene, uint32_t page) {
    if (scene != GAS_SCENE || page == 0) return;
    pic_draw_masked(page, PIC_PUMP_FRONT, PUMP_X, PUMP_Y, 0);
}

void gas_attendant_walk(int16_t direction) {
    if (direction != ATTENDANT_BACK && direction != ATTENDANT_OUT) return;
    const bool out = direction == ATTENDANT_OUT;
    walker wk = walker_of_record(uint16_t(ATTENDANT_WALKS + WALK_BYTES * direction));
    wk.x = out ? ATTENDANT_X_OFFICE : ATTENDANT_X_PUMP;
    wk.y = ATTENDANT_Y;
    wk.path = out ? ATTENDANT_PATH_OUT : ATTENDANT_PATH_BACK;
    wk.frame_bytes = out ? ATTENDANT_STEPS_OUT : ATTENDANT_STEPS_BACK;
    wk.steps = ATTENDANT_STEP_COUNT;
    // he leaves nothing behind in the scene: no resting image
    wk.rest_x = WALK_NO_REST;
    wk.shown = true;
    // The walk composites him over the scene kept on the spare page behind
    // the two shown ones; the driver leaves his last frame where the path
    // ends, so the place is put back from that page afterwards.
    const uint32_t bg = dg_rfar(GFX_PAGE2);
    const bm_info b = bg ? bm_read(bg) : bm_info{};
    if (!bg || !b.sane || !b.screen || b.width != SCREEN_W) {
        walker_anim(wk);
        return;
    }
    // the scene kept without the pointer: put back after the walk, a
    // pointer kept in it stayed standing where the pointer had been
    cursor_hide_shown();
    drv_copy_page(view_page(), bg);
    walker_anim(wk);
    drv_copy_page(bg, FRONT_PAGE);
    drv_copy_page(bg, BACK_PAGE);
    cursor_show();
}

namespace {

struct gas_visit {
    uint16_t car;
    int16_t state, steps, price, idle_waits;
};

bool pumping(const gas_visit& v) { return v.state == PUMP_RUNNING || v.state == PUMP_ATTENDANT; }

void pump_set(gas_visit& v, int16_t state) {
    const bool was = pumping(v);
    v.state = state;
    if (pumping(v) && !was) {
        anim_start(ANIM_PUMP);  // the counter turns
        loop_tick(1);
    } else if (!pumping(v) && was) {
        anim_stop(ANIM_PUMP);
        loop_tick(0);
    }
    gas_draw_pump(state);
}

int32_t money() { return money_get(); }
// Pays `price`, or all that is left when less is (never a debt's worth).
void pay(int32_t price) {
    const int32_t m = money();
    const int32_t cost = m >= price ? price : std::max<int32_t>(m, 0);
    money_add(int16_t(-cost));
}

void pump_pressed(gas_visit& v) {
    if (pumping(v)) {
        if (v.steps > 0 && money() >= v.price) town_ui.message(MSG_GAS_STOPPED);
        pump_set(v, v.state == PUMP_ATTENDANT ? PUMP_SERVED : PUMP_STOPPED);
        return;
    }
    if (v.steps <= 0 || money() < GAS_STEP_PRICE) {
        town_ui.message(MSG_GAS_CANNOT);
        return;
    }
    v.price = GAS_STEP_PRICE;
    v.idle_waits = 0;
    pump_set(v, PUMP_RUNNING);
}

// One step of the pump: 30 more in the tank, paid for.
void pump_step(gas_visit& v) {
    fuel_put(v.car, int16_t(fuel_of(v.car) + GAS_STEP_FUEL));
    pay(v.price);
    v.steps--;
    if (v.steps <= 0 || money() < v.price) pump_set(v, v.state == PUMP_ATTENDANT ? PUMP_SERVED : PUMP_STOPPED);
}

// The player stood by the pump long enough: the attendant comes out.
void idle_wait(gas_visit& v) {
    if (gas_fee_due(v.state) || v.steps <= 0) return;
    if (++v.idle_waits < GAS_ATTENDANT_WAITS) return;
    v.idle_waits = 0;
    // DIFFERS: he does not come to a player without a cent; a step paid
    // with "all the money" would otherwise fill the tank for nothing.
    if (money() <= 0) return;
    fx_chirp_hi();
    town_ui.message(MSG_GAS_ATTENDANT);
    town_ui.walker(ATTENDANT_OUT);
    v.price = GAS_STEP_PRICE * GAS_ATTENDANT_PRICE_FACTOR;
    pump_set(v, PUMP_ATTENDANT);
}

void gas_scene_draw(uint16_t car, int16_t mode) {
    show_picture(PIC_GAS_STATION, 0);
    gas_draw_pump(PUMP_IDLE);
    player_car_draw(car, mode);
}

void gas_leave(gas_visit& v) {
    if (pumping(v)) pump_set(v, v.state == PUMP_ATTENDANT ? PUMP_SERVED : PUMP_STOPPED);
    fuel_put(v.car, std::min<int16_t>(fuel_of(v.car), GAS_TANK_MAX));
    if (gas_fee_due(v.state)) {
        pay(GAS_SERVICE_FEE);
        town_ui.walker(ATTENDANT_BACK);
    }
    // the nozzle back on the pump, then the car drives off to the right
    gas_scene_draw(v.car, CAR_IN_PLACE);
    player_car_draw(v.car, CAR_DRIVE_OUT_RIGHT);
}

}  // namespace

void gas_station() {
    put(LOCATION, LOCATION_GAS_STATION);
    const uint16_t car = dg_rw(GARAGE_CAR);
    // DIFFERS: the garage sends only a car of its own here; without one
    // there is no tank to fill, and the player goes home at once.
    if (car != 0) {
        gas_scene_draw(car, CAR_DRIVE_IN);
        int16_t pw = 0, ph = 0, mode = 0;
        pic_info(PIC_PUMP_IDLE, &pw, &ph, &mode);
        gas_hotspot_set(GAS_PUMP, PUMP_X, PUMP_Y, pw, ph);
        gas_visit v{car, PUMP_IDLE, gas_steps_needed(fuel_of(car)), GAS_STEP_PRICE, 0};
        // DIFFERS: the pointer is shown while the pump's dialog waits for
        // clicks; the drive here left it hidden (the drive's end clears the
        // show level with the button word). Hidden again for the drive home.
        cursor_ctl(CURSOR_SHOW);
        ui_push(GAS_DIALOG);
        for (bool stay = true; stay;) {
            const int16_t r = scene_wait(pumping(v) ? GAS_STEP_TICKS : GAS_IDLE_TICKS);
            switch (r) {
            case UI_DEADLINE:
                if (pumping(v))
                    pump_step(v);
                else
                    idle_wait(v);
                break;
            case GAS_PUMP: pump_pressed(v); break;
            case GAS_ASK: town_ui.message(MSG_GAS_ASK); break;
            // DIFFERS: leaving, and any answer the dialog should not give,
            // take the way out instead of standing for a pump state.
            default: stay = false; break;
            }
        }
        ui_pop(0);
        gas_leave(v);
        cursor_ctl(CURSOR_HIDE);
    }
    put(LOCATION, LOCATION_GARAGE);
    town_ui.trip_home();
}

// --- the jail -----------------------------------------------------------------------------

namespace {

// The backdrop the pieces are cut from: the cell as first drawn, kept on
// the first spare page.
uint32_t jail_backdrop() { return dg_rfar(GFX_PAGE2); }

bool drawable(uint32_t bm) {
    if (bm == 0) return false;
    const bm_info b = bm_read(bm);
    return b.sane && b.width > 0 && b.height > 0;
}

void jail_cell_draw() {
    show_picture(PIC_JAIL_STREET, 0);
    cursor_hide();
    pic_draw_masked(draw_page(), PIC_JAIL_WALL, 0, 0, 0);
    pic_draw_masked(draw_page(), PIC_JAIL_BUNK, JAIL_BUNK_X, JAIL_BUNK_Y, 0);
    const int16_t rows = w(PICTURE_ROWS);
    const int16_t last = int16_t(std::clamp<int>(rows, 1, SCREEN_H) - 1);
    page_copy_rect(draw_page(), view_page(), 0, 0, SCREEN_W - 1, last);
    const uint32_t backdrop = jail_backdrop();
    if (drawable(backdrop)) {
        blit_rect all = {SCREEN_W, int16_t(last + 1), 0, 0, 0, 0};
        drv_blit(draw_page(), backdrop, &all, 1);
    }
    cursor_show();
}

bool night_goes_on(int16_t answer) {
    // dialog 37's other answers (the drive-in's challenge, hood, list and
    // carhop) have nothing to do in a cell
    return answer == UI_DEADLINE || (answer >= 2 && answer <= 5);
}

}  // namespace

void jail_pieces_draw(uint32_t page) {
    for (int k = 0; k < JAIL_PIECE_COUNT; k++) {
        const uint16_t rec = uint16_t(JAIL_PIECES + JAIL_PIECE_BYTES * k);
        // the image names where the bitmap's far pointer lies; whatever it
        // holds must be a bitmap the blitter can read, and the rectangle is
        // clipped to both bitmaps by the blitter
        const uint32_t src = dg_rfar(dg_rw(rec));
        if (!drawable(src) || !drawable(page)) continue;
        blit_rect r = blit_rect_at(far_ptr(DGROUP_SEG, uint16_t(rec + 2)));
        if (r.w <= 0 || r.h <= 0) continue;
        // a piece with a mask (the bars) lets the wall show through
        if (bm_read(src).mask) drv_blit_masked(src, page, &r, 0);
        else drv_blit(src, page, &r, 1);
    }
}

void jail_morning() {
    // DIFFERS: the night in the cell lasts until the next day begins: the
    // clock is moved on to that morning, so the garage after it shows the
    // next day and the hall of fame counts the night's hours. Neither the
    // calendar's rules nor the jail's own say what the night does to the
    // clock (the jail's answer 1 only sets the place); a night that takes
    // no time at all would send the player home in the middle of it.
    const int32_t t = game_ticks();
    const int32_t morning = (t < 0 ? 0 : t / GAME_DAY + 1) * GAME_DAY;
    dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + (morning - t)));
    put(GAME_END_FLAGS, w(GAME_END_FLAGS) | END_JAIL);
}

void jail() {
    put(LOCATION, LOCATION_JAIL);
    jail_cell_draw();
    put(CARHOP_STATE, CARHOP_AWAY);
    put(CARHOP_CALLED, 0);
    status_text(JAIL_TEXT_ARRIVE);
    ui_push(TOWN_DIALOG);
    bool first = true;
    for (;;) {
        const int16_t r = scene_wait(first ? JAIL_FIRST_CAR_TICKS : JAIL_CAR_TICKS);
        // DIFFERS: an answer the cell does not know ends the night as
        // answer 1 does, instead of standing for a car.
        if (!night_goes_on(r)) break;
        if (r != UI_DEADLINE) continue;
        if (rnd(100) < JAIL_DANCE_CHANCE) {
            status_text(JAIL_TEXT_DANCE);
            town_ui.dancing_girl();
        }
        const int16_t n = pick_opponent(first ? 0 : king_chance(), true);
        opponent_select(n, first ? POSE_STAYS : POSE_DRIVE_BY, 2);
        // the bars and the wall stand in front of the street
        cursor_hide();
        jail_pieces_draw(draw_page());
        jail_pieces_draw(view_page());
        cursor_show();
        status_text(JAIL_TEXT_CAR);
        first = false;
    }
    ui_pop(0);
    put(LOCATION, LOCATION_GARAGE);
    jail_morning();
}
