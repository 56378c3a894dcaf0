// The opponent's driving and the police; see race_drive.h.
#include "modules/race_drive.h"

#include <initializer_list>

#include "host/mem.h"
#include "host/modules.h"
#include "modules/race_bob.h"
#include "platform/ega.h"
#include "platform/lib.h"
#include "platform/sfx.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t OPP = OPP_RACE_CAR;

int16_t w(uint16_t off) { return dg_rsw(off); }
void put(uint16_t off, int v) { dg_ww(off, uint16_t(int16_t(v))); }
int16_t rc(uint16_t rec, uint16_t f) { return dg_rsw(uint16_t(rec + f)); }
void rc_put(uint16_t rec, uint16_t f, int v) { dg_ww(uint16_t(rec + f), uint16_t(int16_t(v))); }

int16_t gear_factor(uint16_t rec, int g) { return rc(rec, uint16_t(RC_GEAR_FACTOR + 2 * g)); }
int16_t band_word(uint16_t rec, int g, int b, int field) { return rc(rec, rc_band_word(g, b, field)); }

// The current band becomes band b of gear g. The upper limit and the rise
// are what the climb reads.
void take_band(uint16_t rec, int g, int b) {
    rc_put(rec, RC_BAND_INDEX, b);
    put(OPP_BAND, b);
    rc_put(rec, uint16_t(RC_BAND + 2), band_word(rec, g, b, 1));
    rc_put(rec, RC_BAND_RISE, band_word(rec, g, b, 2));
}

// The band a rev count falls in, in gear g.
int band_for(uint16_t rec, int g, int16_t rpm) {
    if (rpm < band_word(rec, g, 1, 0)) return 0;
    if (rpm < band_word(rec, g, 1, 1)) return 1;
    return 2;
}

int16_t manual_shift_rpm() {
    return int16_t(rc(OPP, RC_AUTO_SPLIT) - 100 * w(OPP_SKILL_NOW));
}

uint16_t opponent() { return dg_rw(OPP_RECORD); }
uint8_t aggression() { return dg_rb(uint16_t(opponent() + OPP_AGGRESSION)); }

int16_t player_speed() { return rc(PLAYER_RACE_CAR, RC_SPEED); }

// --- one physics step of the opponent --------------------------------------------

// Bends: the speed is held down once, on the way in.
bool bend_rule(int16_t pos, int16_t speed) {
    if (course_word(ROAD_HEADING, pos) == course_word(ROAD_HEADING, pos + 1)) {
        put(BEND_LATCH, 0);
        return false;
    }
    if (w(BEND_LATCH) == 0) {
        put(BEND_LATCH, 1);
        int a = aggression();
        bool player_behind = w(TRACK_POS) < pos;
        int limit = w(OPP_POWER) - (player_behind ? a : a / 2);
        if (limit < speed) opp_gear(int16_t(limit), OPP);
    }
    return true;
}

// Pace on a straight, from the distance to the player and his speed. Only a
// limit below the current speed is applied; it ends the step.
bool pace_rule(int16_t pos, int16_t speed) {
    int d = pos - w(TRACK_POS);
    int16_t ps = player_speed();
    int limit;
    if (d >= -4 && d <= 4) {
        limit = ps + w(CATCH_UP);
        if (w(PACE_NEAR) > limit && w(TRACK_POS) >= 30) limit = w(PACE_NEAR);
    } else if (d >= 13) {
        bool king = w(KING_RACE) != 0;
        if (w(RACE_KIND) != 0) {
            if (king) return false;
            limit = ps <= 96 ? w(PACE_NEAR) : w(PACE_FAR);
        } else {
            limit = ps > 96 || king ? w(PACE_FAR) : w(PACE_NEAR);
        }
    } else {
        return false;
    }
    if (limit >= speed) return false;
    opp_gear(int16_t(limit), OPP);
    return true;
}

// The police car never runs away from a player above 50.
bool police_rule(int16_t speed) {
    int16_t ps = player_speed();
    if (w(POLICE_STATE) > POLICE_AHEAD && ps > 50 && speed > ps + 32) {
        opp_gear(int16_t(ps + 32), OPP);
        return true;
    }
    return false;
}

// The engine: revs climb to the shift point, the band follows, and below
// the top gear it shifts up there.
void engine_rule() {
    int16_t gear = rc(OPP, RC_GEAR);
    int16_t shift = w(OPP_SHIFT_RPM);
    int rpm = rc(OPP, RC_RPM) + rc(OPP, RC_BAND_RISE);
    if (rpm > shift) rpm = shift;
    rc_put(OPP, RC_RPM, rpm);

    // DIFFERS: the band index stops at the top band; past it the next
    // "band" would be the next gear's first one.
    int band = rc(OPP, RC_BAND_INDEX);
    if (int16_t(rpm) > rc(OPP, uint16_t(RC_BAND + 2)) && band >= 0 && band < 2)
        take_band(OPP, gear, band + 1);

    int16_t top = race_top_gear(OPP);
    bool automatic = rc(OPP, RC_AUTOMATIC) != 0;
    if (gear >= 0 && gear < top &&
        (int16_t(rpm) >= shift || (automatic && int16_t(rpm) >= rc(OPP, RC_AUTO_UPSHIFT_RPM)))) {
        gear++;
        rc_put(OPP, RC_GEAR, gear);
        if (!automatic) put(OPP_SHIFT_RPM, gear < top ? manual_shift_rpm() : 5400);
        int16_t factor = gear_factor(OPP, gear);
        rc_put(OPP, RC_FACTOR, factor);
        rpm = int16_t(factor * rc(OPP, RC_SPEED));
        rc_put(OPP, RC_RPM, rpm);
        take_band(OPP, gear, band_for(OPP, gear, int16_t(rpm)));
    }
    rc_put(OPP, RC_SPEED, div_s16(rc(OPP, RC_RPM), rc(OPP, RC_FACTOR)));
}

// The road's middle four segments ahead of the player, and the two lanes.
int16_t road_middle() { return int16_t((w(AHEAD_LEFT) + w(AHEAD_RIGHT)) / 2); }
int16_t lane_x(bool left) { return int16_t(road_middle() + (left ? LANE_LEFT_OFS : LANE_RIGHT_OFS)); }

// The opponent falls in behind the player at his speed.
void fall_in(int segments) {
    put(OPP_POS, w(TRACK_POS) - segments);
    opp_gear(player_speed(), OPP);
}

// The sideways position the opponent steers for.
int16_t lane_target(int16_t target) {
    const int16_t pos = w(OPP_POS), tpos = w(TRACK_POS);
    const int d = pos - tpos;
    const int16_t mid = road_middle();
    const int16_t h4 = course_word(ROAD_HEADING, tpos + 4), h5 = course_word(ROAD_HEADING, tpos + 5);
    const bool bend = h4 != h5;
    const int b = h5 > h4;  // 1: the road bends left (its heading rises)
    const bool narrowed = (uint16_t(course_word(ROAD_FLAGS, pos + 4)) &
                           (RF_NARROW_LEFT | RF_NARROW_RIGHT | RF_NARROW_BOTH)) != 0;
    auto inside_of_bend = [&] {
        put(OPP_LANE_SIDE, b);
        return lane_x(b != 0);
    };

    if (d > 12) {
        if (bend) put(OPP_LANE_SIDE, b);
        put(OPP_START_FLAG, 1);
        return mid;
    }
    if ((d >= 7 && d <= 12) || d == -5 || d == -4) {
        put(OPP_BUMP_FLAG, 1);
        if (bend) return inside_of_bend();
        if (narrowed) return mid;
        return lane_x(w(OPP_LANE_SIDE) != 0);
    }
    if (d >= 3 && d <= 6) {
        if (bend) return inside_of_bend();
        if (narrowed) return mid;
        if (w(OPP_START_FLAG) != 0) {
            put(OPP_START_FLAG, 0);
            int side = w(OPP_LANE_SIDE) != 0 ? 0 : 1;
            put(OPP_LANE_SIDE, side);
            return lane_x(side != 0);
        }
        return target;
    }
    if (d < -5) {
        put(OPP_START_FLAG, 1);
        return mid;
    }

    // Beside the player (-3..2).
    const int16_t px = w(PLAYER_X), ox = w(OPP_X), pose = w(OPP_PASSING);
    const bool alongside = pose == 0 || pose == 2;
    if (w(TRACK_STEP) >= w(OPP_STEP)) {
        // The player is as fast: make room on his left, unless already there.
        return alongside ? target : int16_t(px - 330);
    }
    if (pose < 9) {
        if (alongside) return ox < px ? int16_t(px - 330) : int16_t(px + 530);
        return target;
    }
    // Faster and coming up from behind: pass where there is room, or wait.
    if (w(ROAD_LEFT) + 480 < px - 330) {
        put(OPP_LANE_SIDE, 1);
        if (px - ox < 280) fall_in(1);
        return int16_t(px - 330);
    }
    if (px + 430 < w(ROAD_RIGHT) - 30) {
        put(OPP_LANE_SIDE, 0);
        if (ox - px < 580) fall_in(2);
        return int16_t(px + 630);
    }
    fall_in(2);
    return target;
}

void no_sprites() {}

}  // namespace

void (*opp_police_sprites)() = no_sprites;

int16_t speed_to_step(int16_t speed) {
    if (speed <= 0) return 0;
    if (speed < 98) return int16_t(speed / 14 + 1);
    if (speed >= 130) return 16;
    return int16_t(8 + (speed - 98) / 4);
}

void opp_pace_from(const car_view& view, uint16_t near_coef) {
    // An out-of-range figure stores 0, and so do its products.
    int16_t power = perf_store(perf(view).capped);
    put(OPP_POWER, power);
    put(PACE_NEAR, perf_store(power * perf_coef(near_coef)));
    put(PACE_FAR, perf_store(power * perf_coef(PACE_FAR_COEF)));
    put(CATCH_UP, CATCH_UP_SPEED);
}

void opp_pace_setup() {
    car_view v;
    int16_t model = w(OPP_CUR_MODEL);
    if (model < 0)
        car_view_of(dg_rw(GARAGE_CAR), &v);
    else
        car_view_stock(model, &v);
    opp_pace_from(v, PACE_NEAR_COEF);
}

void race_tyre_setup(uint16_t rec) {
    uint16_t tyres = dg_rw(uint16_t(dg_rw(GARAGE_CAR) + CAR_TYRES));
    int16_t wear = dg_rsw(uint16_t(tyres + PART_WEAR));
    rc_put(rec, RC_GRIP, tire_grip(part_grade(tyres), wear));
    int16_t at = 0;
    if (wear > 7999 && wear + rnd(2000) > 9500) {
        int16_t len = int16_t(w(FINISH_POS) - START_LINE);
        int16_t quarter = int16_t(len >> 2);
        // DIFFERS: a finish at or behind the start line leaves nothing to
        // draw from; the tyre then blows half-way, at the start line.
        at = int16_t(START_LINE + (len >> 1) + (quarter > 0 ? rnd(quarter) : 0));
    }
    rc_put(rec, RC_BLOWOUT_AT, at);
}

void opponent_setup() {
    // 1. the stock car of its model, and its driver's skill
    car_view v;
    car_view_stock(w(OPP_CUR_MODEL), &v);
    car_setup_view(v, OPP);
    put(OPP_SKILL_NOW, dg_rb(uint16_t(opponent() + OPP_SKILL)));

    // 2. a clean record, as the player's at the start
    for (uint16_t f : {RC_STEER, RC_BAND_INDEX, RC_GEAR, RC_SPEED, RC_STEER_TARGET, RC_TICKS,
                       RC_END_FLAGS, RC_END_TICK})
        rc_put(OPP, f, 0);
    put(IN_STEER_ACC, 0);
    put(IN_PEDAL_ACC, 0);
    put(IN_KEY_LAST, 0);
    dg_wb(IN_CLICK, 0);
    if (rc(OPP, RC_AUTOMATIC) != 0) {
        int16_t split = rc(OPP, RC_AUTO_SPLIT);
        rc_put(OPP, rc_band_word(2, 1, 1), split);
        rc_put(OPP, rc_band_word(2, 2, 0), split);
        rc_put(OPP, RC_AUTO_MODE, 1);
    }
    rc_put(OPP, RC_AUTO_A, -1);
    rc_put(OPP, RC_FACTOR, rc(OPP, RC_RESET_FACTOR));
    for (int k = 0; k < 4; k++) rc_put(OPP, uint16_t(RC_BAND + 2 * k), band_word(OPP, 0, 0, k));
    put(GEAR_SHOWN, -1);
    put(FINISH_POS, w(RACE_KIND) != 0 ? ROAD_FINISH : DRAG_FINISH);
    // Its step count starts again from 0, and so must the mark it is
    // measured from (the race start clears it as well).
    put(OPP_TICK_MARK, 0);

    // 3. tyres, as the player's
    race_tyre_setup(OPP);

    // 4. pace
    opp_pace_setup();
    put(HIT_TOGGLE, 0);

    // 5. neutral at 1500 rpm
    int16_t factor = gear_factor(OPP, 0);
    rc_put(OPP, RC_GEAR, 0);
    rc_put(OPP, RC_FACTOR, factor);
    rc_put(OPP, RC_RPM, 1500);
    // The set-up stores a factor of 0 when a figure of the program file is
    // no number: the division then ends the program with the run time's
    // divide error, the convention for every such division of the game.
    rc_put(OPP, RC_SPEED, div_s16(1500, factor));
    int band = band_word(OPP, 0, 1, 1) <= 1500 ? 2 : band_word(OPP, 0, 1, 0) > 1500 ? 0 : 1;
    // DIFFERS: the record's band index takes the band too, so that it and
    // its copy agree from the first step (the climb reads the index).
    take_band(OPP, 0, band);

    // 6. the shift point
    put(OPP_SHIFT_RPM, rc(OPP, RC_AUTOMATIC) != 0 ? 5300 : manual_shift_rpm());

    // 7. on the start line, in the left lane
    put(OPP_POS, START_LINE);
    put(OPP_FRAC, 0);
    put(OPP_X, lane_x(true));
    put(OPP_TARGET_X, lane_x(true));
}

void opp_gear(int16_t speed, uint16_t rec) {
    int16_t top = race_top_gear(rec);
    int g = top, band = 2;
    int16_t factor = gear_factor(rec, top);
    int16_t rpm = int16_t(speed * factor);
    for (int k = 1; k <= top; k++) {
        int16_t f = gear_factor(rec, k);
        int16_t r = int16_t(speed * f);
        if (band_word(rec, k, 1, 1) > r) {
            g = k;
            factor = f;
            rpm = r;
            band = r < band_word(rec, k, 1, 0) ? 0 : 1;
            break;
        }
    }
    rc_put(rec, RC_GEAR, g);
    rc_put(rec, RC_FACTOR, factor);
    rc_put(rec, RC_RPM, rpm);
    // DIFFERS: the band's upper limit is taken with its rise; as written
    // only the rise is. Left behind, the limit is the one of the band the
    // car was in before: put back into gear 1's band 0 after a bend taken
    // in top gear's band 2, the climb would add band 0's rise until the
    // revs passed top gear's 5700, never reaching band 1 (whose limit
    // the band's own table puts at 2500), so the band index and the revs
    // part ways for the rest of the race. The rise and its limit belong
    // together, so this is taken for a fault.
    take_band(rec, g, band);
    rc_put(rec, RC_SPEED, div_s16(rpm, factor));
}

void opp_ai() {
    if (dg_rb(RACING) == 0) return;
    int16_t ticks = rc(PLAYER_RACE_CAR, RC_TICKS);
    // One opponent step for every physics step of the player since the last
    // frame; a mark ahead of the count (16-bit difference below 0) runs none.
    int16_t n = int16_t(ticks - w(OPP_TICK_MARK));
    put(OPP_TICK_MARK, ticks);
    const int16_t pos = w(OPP_POS);
    const bool finished = pos >= w(FINISH_POS);
    for (int i = 0; i < n; i++) {
        int16_t speed = rc(OPP, RC_SPEED);
        if (bend_rule(pos, speed)) continue;
        if (pace_rule(pos, speed)) continue;
        if (police_rule(speed)) continue;
        // DIFFERS: past the finish the engine no longer drives; otherwise
        // each step put back the speed the braking below took away, and
        // the opponent never slowed down.
        if (finished) continue;
        engine_rule();
    }
    if (finished) {
        int16_t drop = pos - w(TRACK_POS) > 5 ? 5 : 10;
        int16_t speed = rc(OPP, RC_SPEED);
        rc_put(OPP, RC_SPEED, speed > drop ? speed - drop : 0);
    }
}

void opp_advance_steer() {
    // 1. along the course
    int16_t step = speed_to_step(rc(OPP, RC_SPEED));
    int16_t frac = int16_t(w(OPP_FRAC) + step);
    put(OPP_POS, w(OPP_POS) + (frac >> 3));
    put(OPP_FRAC, frac & 7);
    put(OPP_STEP, step);

    // 2. both past the finish and the player stopped: the race is decided
    if (w(OPP_POS) >= w(FINISH_POS) && w(FINISH_DONE) != 0 && player_speed() <= 0) {
        uint16_t loser = w(PLAYER_FIRST) != 0 ? OPP_END_FLAGS : PLAYER_END_FLAGS;
        dg_ww(loser, dg_rw(loser) | END_BEHIND);
        race_stop_inputs();
    }

    // 3, 4. sideways, an eighth of the way each frame
    int16_t target = lane_target(w(OPP_TARGET_X));
    put(OPP_TARGET_X, target);
    int16_t x = w(OPP_X);
    put(OPP_X, x + (int16_t(target - x) >> 3));
}

// --- the police ------------------------------------------------------------------------

void police_plan() {
    put(POLICE_STATE, POLICE_NONE);
    if (w(RACE_KIND) == 0 || w(KING_RACE) != 0) return;
    if (rnd(4) == 0) {
        put(POLICE_STATE, POLICE_AHEAD);
        put(POLICE_AT, 510 + rnd(255));
    }
}

bool police_step() {
    const int16_t tpos = w(TRACK_POS), opos = w(OPP_POS);
    switch (w(POLICE_STATE)) {
    case POLICE_AHEAD:
        if (tpos >= w(POLICE_AT)) {
            // The patrol only comes out for a player well clear of the
            // other car.
            if (tpos - opos < 5) {
                put(POLICE_STATE, POLICE_NONE);
            } else {
                put(POLICE_STATE, POLICE_COMING);
                police_spawn();
            }
        }
        return false;
    case POLICE_COMING:
        if (tpos <= opos + 15) {
            put(POLICE_STATE, POLICE_CHASING);
            siren_set(1);
        }
        return false;
    case POLICE_CHASING:
        if (tpos < opos - 2) {
            race_car_stop(PLAYER_RACE_CAR, END_POLICE);
            return true;
        }
        return false;
    default: return false;
    }
}

void police_spawn() {
    dg_ww(OPP_RECORD, opp_record(POLICE_DRIVER));
    car_view v;
    const stock_parts stock = stock_parts_of(dg_rw(POLICE_CONFIG));
    v.model = POLICE_MODEL;
    v.flags = 0;
    v.tune = 0;
    v.engine_wear = w(STOCK_PART_WEAR);
    v.engine_grade = catalogue_grade(stock.engine);
    v.intake_grade = catalogue_grade(stock.intake);
    v.carb_grade = catalogue_grade(stock.carburettor);
    v.trans_grade = catalogue_grade(stock.transmission);
    v.tire_grade = catalogue_grade(stock.tyres);
    car_setup_view(v, OPP);
    put(OPP_SKILL_NOW, dg_rb(uint16_t(opponent() + OPP_SKILL)));
    opp_gear(rc(OPP, RC_SPEED), OPP);
    opp_palette_set(POLICE_PAINT);
    opp_police_sprites();
    car_view police;
    car_view_stock(POLICE_MODEL, &police);
    opp_pace_from(police, POLICE_NEAR_COEF);
}

void race_car_stop(uint16_t rec, uint16_t cause) {
    rc_put(rec, RC_END_FLAGS, rc(rec, RC_END_FLAGS) | cause);
    rc_put(rec, RC_STEER_TARGET, 0);
    rc_put(rec, RC_STEER, 0);
    rc_put(rec, RC_BAND_RISE, 0);
    rc_put(rec, RC_BAND_FALL, 0);
    rc_put(rec, RC_END_TICK, rc(rec, RC_TICKS));
}

void race_ends_check() {
    const int16_t state = w(POLICE_STATE);
    const bool police_came = state == POLICE_COMING || state == POLICE_CHASING;
    if (w(PLAYER_END_FLAGS) != 0) {
        // Whatever ended his race, a player with the police behind him is
        // stopped by them.
        uint16_t cause = 0;
        if (police_came) {
            cause = END_POLICE;
            siren_set(0);
        }
        race_car_stop(PLAYER_RACE_CAR, cause);
    }
    if (w(OPP_END_FLAGS) != 0) {
        if (police_came) siren_set(0);
        race_car_stop(OPP, 0);
    }
}

// --- paint -------------------------------------------------------------------------------

void opp_palette_set(int16_t paint) {
    int16_t mode = w(VIDEO_MODE);
    if (mode != -6 && mode != -2) return;
    const uint16_t reg_a = PAL_SHADOW + PAINT_REG_A, reg_b = PAL_SHADOW + PAINT_REG_B;
    uint8_t a, b;
    if (paint == -1) {
        // DIFFERS: with nothing saved there is nothing to restore; the
        // marker 255 is not a colour to put on the screen.
        if (dg_rb(PAINT_SAVED) == 255) return;
        a = dg_rb(PAINT_SAVED);
        b = dg_rb(PAINT_SAVED + 1);
        dg_wb(PAINT_SAVED, 255);
        dg_wb(PAINT_SAVED + 1, 255);
    } else {
        if (dg_rb(PAINT_SAVED) == 255) {
            dg_wb(PAINT_SAVED, dg_rb(reg_a));
            dg_wb(PAINT_SAVED + 1, dg_rb(reg_b));
        }
        uint16_t pair = uint16_t(PAINT_PAIRS + 2 * paint);
        a = dg_rb(pair);
        b = dg_rb(uint16_t(pair + 1));
    }
    if (dg_rb(PALETTE_ON) != 0) {
        // Colour numbers 8 to 15 carry the card's intensity bit in bit 4.
        auto reg_value = [](uint8_t c) { return uint8_t(c < 8 ? c : c | 0x10); };
        ega_set_palette_reg(PAINT_REG_A, reg_value(a));
        ega_set_palette_reg(PAINT_REG_B, reg_value(b));
    }
    dg_wb(reg_a, a);
    dg_wb(reg_b, b);
}
