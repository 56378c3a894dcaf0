// The car's performance model; see race_phys.h.
#include "modules/race_phys.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_gas.h"
#include "modules/race_results.h"
#include "modules/race_track.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

// Table words, the index arithmetic wrapping inside the data segment like the
// program's own: a grade out of its table's range reads neighbouring data,
// never memory outside the image.
int16_t table_word(uint16_t base, int row, int row_bytes, int col) {
    return dg_rsw(uint16_t(base + row * row_bytes + col * 2));
}

// DIFFERS: the coefficients are data; a zero divisor among them (or a gear
// product of zero that the zero test let through) ends with the run time's
// division error instead of carrying an infinity into the record.
double checked_div(double a, double b) {
    if (b == 0.0) div_error();
    return a / b;
}

}  // namespace

double perf_coef(uint16_t off) {
    uint8_t b[8];
    for (int i = 0; i < 8; i++) b[i] = dg_rb(uint16_t(off + i));
    double d;
    memcpy(&d, b, sizeof d);  // the image's doubles are little-endian IEEE, like ours
    return d;
}

int16_t perf_store(double v) {
    // DIFFERS: NaN and infinities store 0, as out-of-range values do, instead
    // of whatever the run time's conversion made of them.
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0) return 0;
    return int16_t(uint16_t(uint32_t(int32_t(t))));
}

int16_t race_top_gear(uint16_t record) {
    int16_t t = dg_rsw(uint16_t(record + RC_TOP_GEAR));
    return t > 4 ? 4 : t < 0 ? 0 : t;
}

int16_t part_grade(uint16_t part) { return catalogue_grade(dg_rsw(uint16_t(part + PART_CATALOGUE_NO))); }

void car_view_of(uint16_t car, car_view* view) {
    view->model = dg_rsw(uint16_t(car + CAR_MODEL));
    view->flags = dg_rsw(uint16_t(car + CAR_FLAGS));
    view->tune = int8_t(dg_rb(uint16_t(car + CAR_TUNE)));
    uint16_t engine = dg_rw(uint16_t(car + CAR_ENGINE));
    view->engine_wear = dg_rsw(uint16_t(engine + PART_WEAR));
    view->engine_grade = part_grade(engine);
    view->intake_grade = part_grade(dg_rw(uint16_t(car + CAR_INTAKE)));
    view->carb_grade = part_grade(dg_rw(uint16_t(car + CAR_CARB1)));
    view->trans_grade = part_grade(dg_rw(uint16_t(car + CAR_TRANS)));
    view->tire_grade = part_grade(dg_rw(uint16_t(car + CAR_TYRES)));
}

void car_view_stock(int16_t model, car_view* view) {
    const stock_parts stock = stock_parts_of(model_config(model));
    view->model = model;
    view->flags = 0;
    view->tune = 0;
    view->engine_wear = dg_rsw(STOCK_PART_WEAR);
    view->engine_grade = catalogue_grade(stock.engine);
    view->intake_grade = catalogue_grade(stock.intake);
    view->carb_grade = catalogue_grade(stock.carburettor);
    view->trans_grade = catalogue_grade(stock.transmission);
    view->tire_grade = catalogue_grade(stock.tyres);
}

perf_result perf(const car_view& v) {
    uint16_t mods = uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * v.model);
    uint16_t flags = uint16_t(v.flags);
    // A model that cannot take a modification is credited with it.
    int b1 = (flags & CAR_FLAG_MOD1) || dg_rw(uint16_t(mods + MOD_1)) == 0;
    int b2 = (flags & CAR_FLAG_MOD2) || dg_rw(uint16_t(mods + MOD_2)) == 0;
    int b3 = (flags & CAR_FLAG_MOD3) || dg_rw(uint16_t(mods + MOD_3)) == 0;
    int cls = model_class(v.model);

    double scale_div = perf_coef(PERF_SCALE_DIV), part_mul = perf_coef(PERF_PART_MUL);
    double tune_base = perf_coef(PERF_TUNE_BASE), tune_mul = perf_coef(PERF_TUNE_MUL);
    double k = std::fabs(checked_div(double(v.tune), perf_coef(PERF_TUNE_DIV)));

    double sum = (tune_base - k) * tune_mul;
    sum += checked_div(table_word(TRANS_POWER_TABLE, v.trans_grade, 2, 0) * part_mul, scale_div);
    sum += checked_div(table_word(ENGINE_POWER_TABLE, v.engine_grade, 2, 0) *
                           perf_coef(PERF_ENGINE_MUL), scale_div);
    sum += checked_div(table_word(INTAKE_POWER_TABLE, v.carb_grade, 10, v.intake_grade) * part_mul,
                       scale_div);
    sum += checked_div(table_word(CLASS_POWER_TABLE, cls, 2, 0) * perf_coef(PERF_CLASS_MUL),
                       perf_coef(PERF_CLASS_DIV));
    sum += b2 * perf_coef(PERF_MOD2_BONUS);
    sum += b3 * perf_coef(PERF_MOD3_BONUS);
    sum += b1 * perf_coef(PERF_MOD1_BONUS);

    double t = v.trans_grade != 0 ? tune_base : perf_coef(PERF_AUTO_FACTOR);
    double wear_scale = perf_coef(PERF_WEAR_SCALE);
    perf_result r;
    r.figure = checked_div(wear_scale - v.engine_wear, wear_scale) * sum * t * perf_coef(PERF_GAIN) +
               perf_coef(PERF_OFFSET);
    double cap = perf_coef(PERF_CAP);
    r.capped = r.figure * cap;
    if (r.capped > cap) r.capped = cap;
    return r;
}

double car_setup_view(const car_view& v, uint16_t rec) {
    perf_result pr = perf(v);
    double L = pr.figure, P = pr.capped;
    int eg = v.engine_grade, tg = v.trans_grade;
    auto put = [rec](uint16_t field, int16_t value) { dg_ww(uint16_t(rec + field), uint16_t(value)); };
    auto band = [&](int g, int b, int16_t lo, int16_t hi, int16_t rise, int16_t fall) {
        put(rc_band_word(g, b, 0), lo);
        put(rc_band_word(g, b, 1), hi);
        put(rc_band_word(g, b, 2), rise);
        put(rc_band_word(g, b, 3), fall);
    };

    double scale_div = perf_coef(PERF_SCALE_DIV), ratio_zero = perf_coef(PERF_RATIO_ZERO);
    double speed_num = perf_coef(PERF_SPEED_NUM), tune_mul = perf_coef(PERF_TUNE_MUL);
    for (int g = 0; g < 5; g++) {
        double q = checked_div(table_word(GEAR_SPEED_TABLE, tg, 10, g) * P, scale_div);
        if (q == ratio_zero) q = tune_mul;
        put(uint16_t(RC_GEAR_FACTOR + 2 * g), perf_store(checked_div(speed_num, q)));
    }

    int16_t lo = table_word(ENGINE_BAND_TABLE, eg, 4, 0);
    int16_t hi = table_word(ENGINE_BAND_TABLE, eg, 4, 1);
    int16_t r = perf_store(L * table_word(ENGINE_RATE_TABLE, eg, 10, 0));
    band(0, 0, 0, lo, r, r);
    band(0, 1, lo, hi, r, r);
    band(0, 2, hi, RPM_LIMIT, r, r);
    for (int g = 1; g < 5; g++) {
        int16_t H = perf_store(L * table_word(ENGINE_RATE_TABLE, eg, 10, g));
        int16_t f = int16_t(H / (5 - g));  // a quarter of H in first gear ... all of it in fourth
        int16_t R = int16_t(H / 5);
        if (g == 1) R = int16_t(R * (v.tire_grade == 2 ? 3 : 2));
        band(g, 0, 0, lo, R, f);
        band(g, 1, lo, hi, H, f);
        band(g, 2, hi, RPM_LIMIT, int16_t(H / 10), f);
    }

    put(RC_AUTOMATIC, tg == 0);
    // DIFFERS: a manual's position is written too (0), where the set-up as
    // written writes only an automatic's 1: the record may have held an
    // automatic before (a transmission swapped), and a stale position made
    // the gear display, which takes a position of 0 for a manual, print
    // the automatic's labels for a four-speed.
    put(RC_AUTO_MODE, tg == 0);
    if (tg == 0) {
        put(RC_AUTO_UPSHIFT_RPM, hi);
        put(RC_AUTO_A, -1);
        put(RC_AUTO_B, -1);
    }
    put(RC_AUTO_SPLIT, table_word(AUTO_SPLIT_TABLE, eg, 2, 0));
    put(RC_TOP_GEAR, table_word(TOP_GEAR_TABLE, tg, 2, 0));
    put(RC_GEAR_CHANGED, 1);
    return P;
}

double car_setup(uint16_t car, uint16_t record) {
    car_view v;
    car_view_of(car, &v);
    return car_setup_view(v, record);
}

int16_t car_max_speed(int16_t which) {
    car_view v;
    if (which < 0)
        car_view_of(dg_rw(GARAGE_CAR), &v);
    else
        car_view_stock(which, &v);
    return perf_store(perf(v).capped);
}

int16_t tire_grip(int16_t tire_grade, int16_t tire_wear) {
    // DIFFERS: a wear outside 0..10000 (from a saved game) picks the nearest
    // end of the table rather than a word beyond its row.
    int w = tire_wear / 2000;
    if (w > 4) w = 4;
    if (w < 0) w = 0;
    return table_word(TIRE_GRIP_TABLE, tire_grade, 10, w);
}

// --- the player's physics step ------------------------------------------------------

namespace {

int8_t no_shift() { return 0; }

constexpr uint16_t REC = PLAYER_RACE_CAR;
int16_t rc(uint16_t f) { return dg_rsw(uint16_t(REC + f)); }
void rc_put(uint16_t f, int v) { dg_ww(uint16_t(REC + f), uint16_t(int16_t(v))); }
int sign(int v) { return (v > 0) - (v < 0); }

// The fitted engine and transmission of the player's car.
uint16_t part_in(uint16_t slot) { return dg_rw(uint16_t(dg_rw(GARAGE_CAR) + slot)); }
int16_t wear_of(uint16_t part) { return dg_rsw(uint16_t(part + PART_WEAR)); }
void wear_add(uint16_t part, int n) { dg_ww(uint16_t(part + PART_WEAR), uint16_t(wear_of(part) + n)); }

void stop(uint16_t cause) {
    rc_put(RC_END_FLAGS, rc(RC_END_FLAGS) | cause);
    race_stop_inputs();
}

int16_t top_gear() { return race_top_gear(REC); }

struct drive_input {
    bool gas = false, brake = false, steer = false, shift = false;
    int dir = 0;  // the keyboard's shift direction
};

void read_inputs(drive_input& in, bool demo) {
    if (dg_rw(IN_KEYS_OFF) != 0) return;
    int8_t dx = int8_t(dg_rb(IN_KEY_DX)), dy = int8_t(dg_rb(IN_KEY_DY));
    if (dx != 0) {
        dg_ww(IN_STEER_ACC, uint16_t(sign(dx)));
        in.steer = true;
    }
    if (dy > 0) in.brake = true;
    if (dy < 0) in.gas = true;
    if (demo) return;
    auto acc = [](uint16_t cell, int d) { dg_ww(cell, uint16_t(dg_rsw(cell) + d)); };
    if (dg_rb(IN_JOY_PRESENT)) {
        race_joy_read();
        int16_t x = dg_rsw(IN_JOY_X), y = dg_rsw(IN_JOY_Y);
        bool moved = true;
        if (x < dg_rsw(IN_JOY_LEFT)) {
            acc(IN_STEER_ACC, -1);
            in.steer = true;
        } else if (x > dg_rsw(IN_JOY_RIGHT)) {
            acc(IN_STEER_ACC, 1);
            in.steer = true;
        } else {
            moved = false;
        }
        if (y < dg_rsw(IN_JOY_UP)) {
            acc(IN_PEDAL_ACC, -1);
            in.gas = moved = true;
        } else if (y > dg_rsw(IN_JOY_DOWN)) {
            acc(IN_PEDAL_ACC, 1);
            in.brake = moved = true;
        }
        if (moved) dg_wb(IN_CURSOR_MOVED, 1);
    }
    if (dg_rb(IN_MOUSE_PRESENT)) {
        race_mouse_poll();
        int16_t mdx = dg_rsw(IN_MOUSE_DX), mdy = dg_rsw(IN_MOUSE_DY);
        bool moved = false;
        if (mdy > 0) {
            acc(IN_PEDAL_ACC, 1);
            in.brake = moved = true;
        }
        if (mdx != 0) {
            acc(IN_STEER_ACC, sign(mdx));
            in.steer = moved = true;
        }
        if (dg_rsw(IN_MOUSE_RIGHT) != 0) in.gas = moved = true;
        if (moved) dg_wb(IN_CURSOR_MOVED, 1);
    }
}

void auto_driver(drive_input& in) {
    int16_t rpm = rc(RC_RPM), gear = rc(RC_GEAR);
    bool upshift = false;
    if (rpm + 4 * rc(RC_BAND_RISE) >= RPM_LIMIT) {
        if (gear < top_gear() && dg_rsw(GREEN_SHOWN)) {
            dg_ww(AUTO_UPSHIFTS, uint16_t(dg_rsw(AUTO_UPSHIFTS) + 1));
            in.gas = in.shift = upshift = true;
        }
    } else {
        int16_t pos = dg_rsw(TRACK_POS);
        int16_t floor_it = dg_rsw(RACE_KIND) ? 960 : 320;
        if (pos < dg_rsw(OPP_POS) || pos > floor_it) in.gas = true;
    }
    if (!upshift && rpm < 2000 && gear > 1 && !in.gas) in.shift = true;
    if (rc(RC_AUTOMATIC) && gear != 0) in.shift = false;
}

void change_gear(const drive_input& in, bool stall, bool demo) {
    bool automatic = rc(RC_AUTOMATIC) != 0;
    int16_t rpm = rc(RC_RPM), gear = rc(RC_GEAR), top = top_gear();
    uint16_t trans = part_in(CAR_TRANS);
    wear_add(trans, rpm > 5000 ? 15 : 3);
    if (!demo) {
        if (wear_of(trans) > WEAR_BROKEN) stop(END_TRANSMISSION);
        if (!automatic && in.gas && rpm > 5000 && rnd(3277) < wear_of(trans) / 100 + 100)
            stop(END_TRANSMISSION);
    }
    int16_t mode = rc(RC_AUTO_MODE);
    if (in.dir < 0) {
        if (gear > 0) gear--;
        if (automatic) mode = 1;
    } else if (in.dir > 0) {
        if (gear < top) gear++;
        if (automatic) mode = 2;
    } else {
        int d;
        if (in.brake)
            d = gear == 0 && in.gas ? 1 : -1;
        else if (rc(RC_BAND_INDEX) == 0)
            d = in.gas ? 1 : -1;
        else
            d = 1;
        gear = int16_t(gear + d);
        if (gear < 0) gear = 0;
        if (gear > top) gear = top;
        if (automatic && in.shift) mode = mode == 1 ? 2 : 1;
    }
    if (stall && !automatic) gear = 0;
    if (automatic) {
        if (stall || gear == 0) mode = 1;
        if (mode == 1) gear = 0;
        rc_put(RC_AUTO_MODE, mode);
    }
    rc_put(RC_GEAR, gear);
    rc_put(RC_GEAR_CHANGED, 1);
    int16_t factor = rc(uint16_t(RC_GEAR_FACTOR + 2 * gear));
    rc_put(RC_FACTOR, factor);
    int16_t r = int16_t(factor * rc(RC_SPEED));
    rc_put(RC_RPM, r == 0 ? 1505 : r);
}

void steering(const drive_input& in) {
    int16_t acc = dg_rsw(IN_STEER_ACC), target = rc(RC_STEER_TARGET), steer = rc(RC_STEER);
    bool outward = (acc > 0 && target >= 0) || (acc < 0 && target <= 0);
    if (in.steer && outward) {
        if ((acc > 0 && steer > target) || (acc < 0 && steer < target)) target = steer;
        int t = target + 2 * acc;
        target = int16_t(t > 24 ? 24 : t < -24 ? -24 : t);
        dg_ww(IN_STEER_ACC, 0);
        steer = target;
    } else {
        target = 0;
    }
    rc_put(RC_STEER_TARGET, target);
    int m = steer < 0 ? -steer : steer;
    m -= (m >> 2) + 1;
    if (m < 0) m = 0;
    rc_put(RC_STEER, steer < 0 ? -m : m);
}

}  // namespace

int8_t (*race_shift_dir)() = no_shift;
void (*race_joy_read)() = nop;
void (*race_mouse_poll)() = nop;

void race_stop_inputs() {
    rc_put(RC_STEER_TARGET, 0);
    rc_put(RC_STEER, 0);
    rc_put(RC_BAND_RISE, 0);
    rc_put(RC_BAND_FALL, 0);
    rc_put(RC_END_TICK, rc(RC_TICKS));
}

void race_phys_step() {
    // 1. one call in three
    uint8_t d = uint8_t(dg_rb(PHYS_DIVIDER) - 1);
    if (d >= 1 && d <= 127) {
        dg_wb(PHYS_DIVIDER, d);
        return;
    }
    dg_wb(PHYS_DIVIDER, 3);
    if (dg_rb(PHYS_BUSY)) return;
    dg_wb(PHYS_BUSY, 1);

    bool demo = dg_rsw(DEMO_RUNNING) != 0;
    bool racing = dg_rb(RACING) != 0;
    drive_input in;
    read_inputs(in, demo);

    // 3. shift requests: the keys, a click, a fresh press of the button
    in.dir = race_shift_dir();
    uint8_t button = dg_rb(IN_BUTTON);
    if (in.dir != 0) in.shift = true;
    if (dg_rb(IN_CLICK)) {
        dg_wb(IN_CLICK, 0);
        in.shift = true;
    }
    if (button && !dg_rb(BUTTON_PREV)) in.shift = true;
    dg_wb(BUTTON_PREV, button);

    if (demo || dg_rsw(AUTO_DRIVE)) auto_driver(in);

    if (racing) {
        dg_wdw(SPEED_SUM, dg_rdw(SPEED_SUM) + uint32_t(int32_t(rc(RC_SPEED))));
        rc_put(RC_TICKS, rc(RC_TICKS) + 1);
    }

    // 6. past the finish, and after a bump, the car brakes
    int16_t finish = dg_rsw(RACE_KIND) ? ROAD_FINISH : DRAG_FINISH;
    if (dg_rsw(TRACK_POS) > finish) {
        if (rc(RC_SPEED) > 15) rc_put(RC_SPEED, rc(RC_SPEED) - 15);
        in.gas = in.steer = false;
        in.brake = true;
    }
    if (dg_rsw(FORCED_BRAKE) > 0) {
        dg_ww(FORCED_BRAKE, uint16_t(dg_rsw(FORCED_BRAKE) - 1));
        in.gas = in.steer = false;
        in.brake = true;
    }

    // 7. wear
    uint16_t engine = part_in(CAR_ENGINE);
    if (rc(RC_RPM) > 5000) {
        wear_add(engine, 1);
        wear_add(part_in(CAR_TRANS), 1);
    }
    if ((dg_rdw(CLOCK_TICKS) & 0x0F) == 0) wear_add(engine, 1);
    if (wear_of(engine) > WEAR_BROKEN) stop(END_ENGINE);

    // 8, 9. revs
    bool automatic = rc(RC_AUTOMATIC) != 0;
    int16_t gear = rc(RC_GEAR), speed = rc(RC_SPEED);
    bool stall = false;
    if (in.gas) {
        int rpm = rc(RC_RPM) + rc(RC_BAND_RISE);
        if (automatic && rpm > 5690) rpm = 5690;
        if (rpm >= RPM_LIMIT + 1) {
            rpm = RPM_LIMIT;
            int16_t n = int16_t(dg_rsw(OVERREV_COUNT) + 1);
            dg_ww(OVERREV_COUNT, uint16_t(n));
            if (n > 15 - wear_of(engine) / 1000) stop(END_ENGINE);
        } else if (rpm < RPM_LIMIT) {
            dg_ww(OVERREV_COUNT, 0);
        }
        rc_put(RC_RPM, rpm);
    } else {
        int16_t rpm = rc(RC_RPM), fall = rc(RC_BAND_FALL);
        if (rpm <= 1500 && gear == 0) {
            dg_ww(OVERREV_COUNT, 0);
        } else if (rpm <= 1500 && rpm <= fall) {
            dg_ww(OVERREV_COUNT, 0);
            stall = speed <= 4;
        } else {
            rpm = int16_t(rpm - fall);
            rc_put(RC_RPM, rpm);
            if (rpm < RPM_LIMIT) dg_ww(OVERREV_COUNT, 0);
            stall = speed <= 4 && gear != 0;
        }
    }

    // 10, 11. gear changes
    bool in_drive = automatic && rc(RC_AUTO_MODE) == 2;
    bool wanted = in.shift ||
                  (in_drive && in.gas && rc(RC_RPM) > rc(RC_AUTO_UPSHIFT_RPM) && gear < top_gear()) ||
                  (in_drive && !in.gas && gear > 1 && rc(RC_BAND_INDEX) == 0);
    if (stall || wanted) change_gear(in, stall, demo);

    // 12. the rev band
    gear = rc(RC_GEAR);
    int16_t rpm = rc(RC_RPM);
    int band = rpm <= rc(rc_band_word(gear, 0, 1)) ? 0 : rpm > rc(rc_band_word(gear, 1, 1)) ? 2 : 1;
    if (band != rc(RC_BAND_INDEX) || rc(RC_GEAR_CHANGED)) {
        // DIFFERS: the band's four words are copied, its limits with its
        // rise and fall, as the race's start copies gear 0's first band:
        // the copy stays one band's. The player's step reads only the rise
        // and the fall of it, so the drive is the same.
        for (int w = 0; w < 4; w++) rc_put(uint16_t(RC_BAND + 2 * w), rc(rc_band_word(gear, band, w)));
        rc_put(RC_BAND_INDEX, band);
    }

    // 13. speed
    speed = rc(RC_SPEED);
    int16_t factor = rc(RC_FACTOR);
    if (in.brake || (dg_rsw(OFF_ROAD) && speed > 8)) {
        speed = int16_t(speed - 2 - speed / 16);
        if (speed < 0) speed = 0;
        int16_t r = int16_t(speed * factor);
        rc_put(RC_RPM, r < 1500 ? 1500 : r);
    } else if (gear == 0 && speed > 0) {
        speed--;
        rc_put(RC_RPM, 1500 + 30 * speed);
    } else if (factor != 0) {
        speed = div_s16(rpm, factor);
    }
    rc_put(RC_SPEED, speed);

    steering(in);

    if (racing && road_edge_collision()) stop(END_CRASH);
    dg_wb(PHYS_BUSY, 0);
}

// --- the drive: race loop and race rules ----------------------------------------------

namespace {

int16_t w(uint16_t off) { return dg_rsw(off); }
void put(uint16_t off, int v) { dg_ww(off, uint16_t(int16_t(v))); }
bool racing_now() { return dg_rb(RACING) != 0; }
bool demo_mode() { return w(DEMO_RUNNING) != 0; }
int16_t finish_line() { return w(RACE_KIND) != 0 ? ROAD_FINISH : DRAG_FINISH; }
uint32_t dg_text_ptr(uint16_t off) { return far_ptr(DGROUP_SEG, off); }
void status_text(uint16_t text) { status_print(-1, dg_text_ptr(text), 0); }

void no_gear_label(int16_t) {}

// The player's record as a race or a town drive starts it: standing in
// neutral at idle, nothing counted yet, the first band of neutral.
void record_reset(uint16_t rec) {
    for (uint16_t f : {RC_STEER, RC_BAND_INDEX, RC_GEAR, RC_SPEED, RC_STEER_TARGET, RC_TICKS,
                       RC_END_FLAGS, RC_END_TICK})
        dg_ww(uint16_t(rec + f), 0);
    if (dg_rsw(uint16_t(rec + RC_AUTOMATIC)) != 0) {
        // An automatic's second gear runs two bands split at its own point.
        uint16_t split = dg_rw(uint16_t(rec + RC_AUTO_SPLIT));
        dg_ww(uint16_t(rec + rc_band_word(2, 1, 1)), split);
        dg_ww(uint16_t(rec + rc_band_word(2, 2, 0)), split);
        dg_ww(uint16_t(rec + RC_AUTO_MODE), 1);
    }
    dg_ww(uint16_t(rec + RC_AUTO_A), 0xFFFF);
    dg_ww(uint16_t(rec + RC_RPM), 1500);
    dg_ww(uint16_t(rec + RC_FACTOR), dg_rw(uint16_t(rec + RC_RESET_FACTOR)));
    for (int k = 0; k < 4; k++)
        dg_ww(uint16_t(rec + RC_BAND + 2 * k), dg_rw(uint16_t(rec + rc_band_word(0, 0, k))));
}

// Before every drive: the gear shown, the finish, the tyres and the pace the
// opponent will hold.
void drive_figures(uint16_t rec) {
    put(GEAR_SHOWN, -1);
    put(FINISH_POS, finish_line());
    race_tyre_setup(rec);
    dg_wb(TIRE_BLOWN, 0);
    put(OPP_TICK_MARK, 0);
    opp_pace_setup();
    put(HIT_TOGGLE, 0);
    put(FINISH_DONE, 0);
}

// The pointer parks while the car is driven: its position is the steering
// and pedal accumulators during a race.
void inputs_for_drive() {
    cursor_hide();
    input_reset();
    // The accumulators are kept only once; drive_run puts them back.
    if (dg_rdw(CURSOR_SAVED) == 0) dg_wdw(CURSOR_SAVED, dg_rdw(IN_STEER_ACC));
    put(CURSOR_KEY_LAST, 0);
    put(IN_STEER_ACC, 0);
    put(IN_PEDAL_ACC, 0);
    dg_wb(IN_CLICK, 0);
}

uint16_t player_part(uint16_t slot) { return dg_rw(uint16_t(dg_rw(GARAGE_CAR) + slot)); }

// After a race that got off the line the ignition tune may drift and the
// tyres wear.
void race_wear() {
    if (w(TRACK_POS) <= START_LINE) return;
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (rnd(3) > 0) {
        int t = int8_t(dg_rb(uint16_t(car + CAR_TUNE)));
        if (t == 0) {
            t = rnd(8) - 4;
        } else if (t < 0) {
            if (-rnd(8) < t) t = -rnd(8);
        } else if (t < rnd(4)) {
            t = rnd(4);
        }
        dg_wb(uint16_t(car + CAR_TUNE), uint8_t(int8_t(t)));
    }
    const uint16_t tyres = player_part(CAR_TYRES);
    const bool road = w(RACE_KIND) != 0;
    int add = rnd(300) + (part_grade(tyres) > 0 ? (road ? 400 : 200) : (road ? 700 : 300));
    int wear = dg_rsw(uint16_t(tyres + PART_WEAR)) + add;
    put(uint16_t(tyres + PART_WEAR), wear > 10000 ? 10000 : wear);
}

// A finish statistic from a double: truncated, 0 when it is out of range,
// not a number or infinite.
float race_time_of(double v) {
    // DIFFERS: a time that is not a finite single-precision number stores 0.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return 0.0f;
    return float(v);
}

void finish_record() {
    const int16_t pos = w(TRACK_POS), frac = w(TRACK_FRAC);
    put(PLAYER_FIRST, 8 * (w(OPP_POS) - pos) + w(OPP_FRAC) <= frac ? 1 : 0);
    const int16_t ticks = rc(RC_TICKS);
    // DIFFERS: the divisors are the car's step count and the image's
    // coefficients: a zero ends with the run time's division error, and a
    // result out of range (or not a number) stores 0.
    put(AVG_SPEED, int16_t(div_s32(int32_t(dg_rdw(SPEED_SUM)), ticks)));
    float t = race_time_of(checked_div(double(ticks), perf_coef(RACE_TIME_DIV)));
    uint32_t bits;
    memcpy(&bits, &t, 4);
    dg_wdw(RACE_TIME, bits);
    // The opponent's distance may be 0 (he never left the line): the share
    // is then not a number, and stores 0.
    double share = double(pos - START_LINE) / double(w(OPP_POS) - START_LINE) * perf_coef(DISTANCE_SCALE);
    int16_t pct = perf_store(share);
    if (!std::isfinite(share) || share < -32768.0 || share > 32767.0) pct = 0;
    put(DISTANCE_PCT, pct > 99 ? 99 : pct);
    put(FINISH_DONE, 1);
}

// The cars touch: the player rams the opponent, pushes him back, or is
// bumped off his line.
void contact() {
    if (w(CONTACT_FLAG) == 0 || demo_mode() || w(TRACK_POS) >= finish_line()) return;
    const int16_t police = w(POLICE_STATE);
    const bool chase = police == POLICE_COMING || police == POLICE_CHASING;
    if (w(RAM_FLAG) != 0 && !chase) {
        put(PLAYER_END_FLAGS, END_RAMMED);  // assigned, not or-ed
        race_stop_inputs();
        return;
    }
    // DIFFERS: alongside (pose 0) but advancing fewer than 2 eighths, the
    // count starts again too; as written it would stand. The bump comes
    // after more than three frames of driving alongside, and a car that
    // has all but stopped beside the rival has broken off that run. (The
    // written rule also moves when the bumps' random numbers are drawn.)
    if (w(OPP_PASSING) != 0 || w(TRACK_STEP) < 2) {
        put(CONTACT_COUNT, 0);
        return;
    }
    put(CONTACT_COUNT, w(CONTACT_COUNT) + 1);
    if (rc(RC_STEER_TARGET) < 0) {
        const int16_t pos = w(TRACK_POS);
        const bool bends_left = course_word(ROAD_HEADING, pos) < course_word(ROAD_HEADING, pos + 1);
        const bool right_of_middle = (w(AHEAD_LEFT) + w(AHEAD_RIGHT)) / 2 < w(PLAYER_X);
        if (!(bends_left && right_of_middle)) {
            fx_hit();
            put(HIT_TOGGLE, w(HIT_TOGGLE) ^ 1);
            if (w(HIT_TOGGLE) == 0) put(OPP_POS, w(OPP_POS) - 1);
        }
        return;
    }
    if (w(OPP_BUMP_FLAG) != 0 && w(CONTACT_COUNT) > 3 && !chase) {
        const uint16_t opp = dg_rw(OPP_RECORD);
        if (rnd(int16_t(dg_rb(uint16_t(opp + OPP_AGGRESSION)) / 4 + 2)) == 0) {
            fx_hit();
            fx_hit();
            put(PLAYER_X, w(PLAYER_X) + 300);
            if (rc(RC_SPEED) > 20) put(FORCED_BRAKE, 2);
            put(OPP_BUMP_FLAG, 0);
            put(OPP_X, w(OPP_X) + (rnd(2) ? 15 : -15));
            fx_hit();
        }
        put(CONTACT_COUNT, 0);
    }
}

void gear_display() {
    const int16_t mode = rc(RC_AUTO_MODE);
    const int16_t shown = w(GEAR_SHOWN);
    if (rc(RC_AUTOMATIC) == 0 || mode == 0) {
        const int16_t gear = rc(RC_GEAR);
        if (gear != shown) {
            drive_ui.gear_label(gear);
            put(GEAR_SHOWN, gear);
        }
    } else if (mode != shown) {
        drive_ui.gear_label(int16_t(mode + 4));
        put(GEAR_SHOWN, mode);
    }
}

// --- the gear hint ---------------------------------------------------------------------

// DIFFERS: a car left in neutral (an automatic in its first position) only
// revs, however long the gas is held, and none of the game's screens names
// the keys that put it in gear. Once the lights are green and the revs of
// a car in neutral reach the top, which only the gas held there does, the
// status line names the gear keys as the player has them bound, until a
// gear is in. The program's own driver shifts before the top, so its races
// look as they did.
constexpr int16_t NEUTRAL_TOP_RPM = 5690;  // an automatic's revs stop there
constexpr int16_t ARENA_HIGH_STACK = 2;
constexpr uint16_t HINT_BYTES = 64;
bool hint_shown;

void status_string(const char* text) {
    const uint32_t buf = arena_alloc(HINT_BYTES, ARENA_HIGH_STACK);
    if (!buf) return;
    uint16_t n = 0;
    for (; text[n] && n < HINT_BYTES - 1; n++) far_wb(far_add(buf, n), uint8_t(text[n]));
    far_wb(far_add(buf, n), 0);
    dg_ww(STATUS_CLEAR, 1);
    status_print(-1, buf, 0);
    arena_pop(1);
}

void gear_hint() {
    const bool in_neutral = rc(RC_GEAR) == 0;
    if (!hint_shown && in_neutral && rc(RC_RPM) >= NEUTRAL_TOP_RPM && rc(RC_END_FLAGS) == 0) {
        char text[HINT_BYTES];
        snprintf(text, sizeof text, "Out of gear: %s shifts up, %s shifts down", keymap_key_name("gear_up"),
                 keymap_key_name("gear_down"));
        status_string(text);
        hint_shown = true;
    } else if (hint_shown && !in_neutral) {
        dg_ww(STATUS_CLEAR, 1);
        status_text(w(RACE_PHASE) == PHASE_MOVING ? TEXT_MOVING : TEXT_GREEN);
        hint_shown = false;
    }
}

// Phase 0 of either kind of drive: the race interrupt comes on.
void drive_begin(uint16_t text) {
    hint_shown = false;
    if (dg_rb(MUSIC_OFF_FLAG) == 0) music_mute(1);
    race_isr_enter();
    input_reset();
    put(RACE_PHASE, PHASE_WAITING);
    status_text(text);
}

int16_t end_flags_either() { return int16_t(w(PLAYER_END_FLAGS) | w(OPP_END_FLAGS)); }

int16_t race_frame() {
    switch (w(RACE_PHASE)) {
    case PHASE_NOT_STARTED:
        drive_begin(TEXT_GRID);
        dg_wdw(INPUT_DEADLINE, dg_rdw(TICK_COUNT) + uint32_t(GRID_WAIT + rnd(GRID_RANDOM_WAIT)));
        return 0;
    case PHASE_WAITING:
        if (rc(RC_SPEED) > 0) {
            race_isr_leave();
            put(PLAYER_END_FLAGS, w(PLAYER_END_FLAGS) | END_FALSE_START);
            return 1;
        }
        // 32-bit tick counts; the comparison is of the difference, so the
        // counter's wrap does not hold the lights red for ever
        if (int32_t(dg_rdw(TICK_COUNT) - dg_rdw(INPUT_DEADLINE)) >= 0) {
            put(RACE_PHASE, PHASE_GREEN);
            status_text(TEXT_GREEN);
            put(GREEN_FLAG, 1);
        }
        return end_flags_either();
    case PHASE_GREEN:
        race_step();
        gear_hint();
        if (end_flags_either() != 0) return 1;
        if (rc(RC_SPEED) > 0) {
            status_text(TEXT_MOVING);
            put(RACE_PHASE, PHASE_MOVING);
        }
        return 0;
    default:
        if (end_flags_either() != 0) return 1;
        race_step();
        gear_hint();
        return 0;
    }
}

// The town's revs per unit of speed in a gear, from the image's table.
int16_t town_gear_word(int16_t gear) { return w(uint16_t(TOWN_GEAR_TABLE + 2 * gear)); }

bool quit_asked() {
    if (demo_mode()) return false;
    const uint8_t key = key_read();
    if (key != 0 && (key & ~4) == 0x1B) return true;
    if (dg_rb(MOUSE_PRESENT) && mouse_buttons() != 0) return true;
    if (dg_rb(MOUSE_PRESENT) && dg_rw(MOUSE_LEFT) != 0) return true;
    return dg_rb(JOY_PRESENT) && (dg_rb(JOY_BUTTONS) & 0x03) != 0;
}

int16_t town_frame() {
    if (w(RACE_PHASE) == PHASE_NOT_STARTED) {
        drive_begin(TEXT_TOWN);
        rc_put(RC_GEAR, 1);
        rc_put(RC_GEAR_CHANGED, 1);
        if (rc(RC_AUTOMATIC) != 0 && rc(RC_AUTO_MODE) == 1) rc_put(RC_AUTO_MODE, 2);
        put(TOWN_ACCEL, w(TOWN_ACCEL_TABLE));
        return 0;
    }
    if (quit_asked()) dg_ww(QUIT_REQUEST, 1);
    if (w(DEMO_RUNNING) == DEMO_EXIT) platform_exit();
    // The drive stops on the mark's own segment (44, 108, 156), as the stop
    // rule reads the mark; the turn-off begins 6 or 7 segments before it.
    const int16_t pos = w(TRACK_POS);
    const bool stop_mark = ((course_word(SCENERY_LEFT, pos) | course_word(SCENERY_RIGHT, pos)) & SC_POST) != 0;
    if (stop_mark || w(QUIT_REQUEST) != 0) {
        put(BUTTON1_CODE, 0);  // the word: both buttons' pending codes
        put(BUTTON_STATE, 0);
        race_isr_leave();
        return w(RACE_PHASE);
    }
    // The car drives itself: the revs climb by the town acceleration, and
    // near the top of a gear it shifts up.
    int16_t gear = rc(RC_GEAR);
    // DIFFERS: the town gear table is image data; a gear outside the
    // record's five reads the last word rather than what lies beyond.
    if (gear < 0 || gear > 4) gear = gear < 0 ? 0 : 4;
    const int c = w(TOWN_ACCEL) + rc(RC_RPM);
    if (c > TOWN_RPM_MAX) {
        rc_put(RC_RPM, TOWN_RPM_MAX);
        if (gear != 0) rc_put(RC_SPEED, div_s16(TOWN_RPM_MAX, town_gear_word(gear)));
    } else {
        rc_put(RC_RPM, c);
        rc_put(RC_SPEED, div_s16(int16_t(c), town_gear_word(gear)));
        if (c <= TOWN_RPM_SHIFT) return 0;
    }
    if (gear < top_gear()) {
        gear++;
        rc_put(RC_GEAR, gear);
        rc_put(RC_GEAR_CHANGED, 1);
        put(TOWN_ACCEL, w(uint16_t(TOWN_ACCEL_TABLE + 2 * gear)));
        rc_put(RC_RPM, town_gear_word(gear) * rc(RC_SPEED));
    } else {
        put(TOWN_ACCEL, 0);
    }
    return 0;
}

}  // namespace

drive_calls drive_ui;

void drive_ui_defaults() {
    drive_ui.drive_run = drive_run;  // the town's: palettes, then race_run
    drive_ui.screen_setup = nop;
    drive_ui.screen_restore = nop;
    drive_ui.dash_frame = nop;
    drive_ui.gear_label = no_gear_label;
    drive_ui.frame_end = host_wait_vretrace;
}

namespace {
// The call places start with their defaults before any start-up code runs.
const bool drive_ui_ready = (drive_ui_defaults(), true);
}  // namespace

void phys_reset(uint16_t rec) {
    inputs_for_drive();
    record_reset(rec);
    drive_figures(rec);
}

void race_start() {
    inputs_for_drive();
    record_reset(REC);
    drive_figures(REC);
    opponent_setup();
    police_plan();
    dg_wb(RACING, 1);
    put(RACE_PHASE, PHASE_NOT_STARTED);
    drive_ui.drive_run();

    race_isr_leave();
    dg_wdw(INPUT_DEADLINE, 0);
    input_reset();
    status_label(dg_text_ptr(dg_rw(TEXT_AFTER_RACE)));
    // DIFFERS: the pointer the race hid (inputs_for_drive) is shown again
    // once the mouse no longer steers, at the place it had before the
    // race: the result box and the body shop's bill wait for clicks. It
    // stayed hidden, a level down, until the drive home reset the level.
    cursor_ctl(CURSOR_SHOW);
    race_wear();
}

int16_t race_run() {
    const bool two_pages = w(VIDEO_MODE) == VIDEO_MODE_EGA;
    // DIFFERS: the set-up's pass count is kept here, not in the byte after
    // the turned-left wheel's picture number: that byte is the number's
    // high byte, and writing the count over it left the wheel straight
    // whichever way it was turned. Nothing in the set-up raises the count,
    // so the set-up runs once.
    drive_ui.screen_setup();
    if (two_pages) {
        ega_set_split(SPLIT_LINE);
        put(SPLIT_WORD, 100);
    } else {
        put(SPLIT_WORD, 0);
    }
    road_race_init();
    pal_normal();

    for (;;) {
        road_step();
        if (w(DEMO_RUNNING) == DEMO_EXIT) {
            put(DEMO_RUNNING, DEMO_EXITING);
            platform_exit();
        }
        const int16_t r = race_logic();
        if (r != 0) {
            drive_ui.screen_restore();
            if (two_pages) ega_set_split(-1);
            put(SPLIT_WORD, 0);
            gfx_screen_mode(1);
            // DIFFERS: the picture the drive ends on goes to the draw page
            // too. Mode 1 brings back the double-buffered pair, and its
            // draw page still held the scene before the drive below the
            // road rows; the result box and the messages over the race save
            // their background from the draw page and put it back on both,
            // so pieces of the drive-in came back over the dashboard.
            if (draw_page() != view_page()) drv_copy_page(view_page(), draw_page());
            return r;
        }
        drive_ui.dash_frame();
        // The timer ticks that fell due during the frame run here, and with
        // them the race interrupt's physics steps.
        drive_ui.frame_end();
    }
}

int16_t race_logic() { return racing_now() ? race_frame() : town_frame(); }

void race_step() {
    gear_display();
    const int16_t blowout = rc(RC_BLOWOUT_AT);
    if (blowout != 0 && blowout < w(TRACK_POS)) dg_wb(TIRE_BLOWN, 1);
    const int16_t steer = rc(RC_STEER);
    const int m = steer < 0 ? -steer : steer;
    if (m > 11) put(SQUEAL, 1);
    if (m < 10) put(SQUEAL, 0);
    opp_ai();
    if (police_step()) return;
    player_advance();
    opp_advance_steer();
    if ((w(TRACK_POS) >= w(FINISH_POS) || w(OPP_POS) >= w(FINISH_POS)) && w(FINISH_DONE) == 0)
        finish_record();
    race_ends_check();
    contact();
}

void player_advance() {
    const int16_t step = speed_to_step(rc(RC_SPEED));
    put(TRACK_STEP, step);
    put(TRACK_FRAC, w(TRACK_FRAC) + step);
    if (w(TRACK_FRAC) > 7) road_advance_segment();
    if (w(TRACK_POS) >= w(FINISH_POS) && w(FINISH_DONE) != 0 && rc(RC_SPEED) <= 0) {
        const uint16_t loser = w(PLAYER_FIRST) != 0 ? OPP_END_FLAGS : PLAYER_END_FLAGS;
        dg_ww(loser, dg_rw(loser) | END_BEHIND);
        race_stop_inputs();
    }
}
