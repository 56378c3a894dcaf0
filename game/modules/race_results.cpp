// The aftermath of a race; see race_results.h.
//
// Every amount of money goes through money_change, which stops at the
// 32-bit limits. The car that raced is the garage car; once it is lost (a
// race for the cars, a wreck, a sale) nothing more is done to its record.
#include "modules/race_results.h"

#include <cmath>
#include <cstring>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/timer.h"

namespace {

// named by the race loop; here only what the settlement clears
constexpr uint16_t FINISH_DONE_WORD = 0x53E6;
constexpr uint16_t PLAYER_END = PLAYER_RACE_CAR + RC_END_FLAGS, OPP_END = OPP_RACE_CAR + RC_END_FLAGS;

void no_box() {}
void no_message(uint16_t) {}
void no_message_at(uint16_t, int16_t) {}
void no_sound() {}
void no_ticket(uint16_t, uint16_t) {}
void no_print(const char*) {}
void no_crash(bool) {}
int16_t no_answer(int16_t, bool) { return 0; }

int16_t rd(uint16_t rec, uint16_t field) { return dg_rsw(uint16_t(rec + field)); }
void wr(uint16_t rec, uint16_t field, int16_t v) { dg_ww(uint16_t(rec + field), uint16_t(v)); }
int16_t sub16(int16_t a, int16_t b) { return int16_t(uint16_t(a) - uint16_t(b)); }
int16_t add16(int16_t a, int16_t b) { return int16_t(uint16_t(a) + uint16_t(b)); }

// Takes the part out of a slot and frees it; the car's value drops by its
// value field. Nothing for an empty slot.
void part_lose(uint16_t car, uint16_t slot) {
    const uint16_t part = dg_rw(uint16_t(car + slot));
    if (part == 0) return;
    wr(car, CAR_VALUE, sub16(rd(car, CAR_VALUE), part_release(part, false)));
    dg_ww(uint16_t(car + slot), 0);
}

// The player's car is lost: its record and parts go back to the pools.
void car_give_up(uint16_t car) {
    if (car == 0) return;
    car_free(car, false);
    if (dg_rw(GARAGE_CAR) == car) dg_ww(GARAGE_CAR, 0);
}

// A number written into a text of the image after its "$", within the
// text's own bytes: the text is part of a message or dialog whose next
// line follows its terminator.
void amount_into(uint16_t text, int32_t amount) {
    const uint16_t len = mem_strlen(DGROUP_SEG, text);
    for (uint16_t k = 0; k < len; k++) {
        if (dg_rb(uint16_t(text + k)) != '$') continue;
        // DIFFERS: the DOS program printed the amount over whatever followed
        // the "$", past the text's end when the text had no room for it.
        crt_sprintf_dg(uint16_t(text + k + 1), uint16_t(len - k), "%ld", {fa_long(amount)});
        return;
    }
}

// DIFFERS: the lines after the amount move up to follow it.
// The same in a line of a message, whose lines each end at a zero and
// whose end is an empty line: a number shorter than the placeholder after
// the "$" left the placeholder's last digits standing as a line of their
// own ("Wrecked! Scrap: $54", "0"), which pushed the message's last line
// out of its box. The lines after it move up to follow the number.
void message_amount_into(uint16_t text, int32_t amount) {
    const uint16_t old_len = mem_strlen(DGROUP_SEG, text);
    amount_into(text, amount);
    const uint16_t len = mem_strlen(DGROUP_SEG, text);
    if (len >= old_len) return;
    // the rest of the message, up to and with its empty line (a few lines
    // of a box at most: a message without its end is left as it is)
    constexpr uint16_t REST_MAX = 240;
    const uint16_t from = uint16_t(text + old_len + 1);
    uint16_t n = 0;
    while (n < REST_MAX && dg_rb(uint16_t(from + n)) != 0) {
        while (n < REST_MAX && dg_rb(uint16_t(from + n)) != 0) n++;
        n++;
    }
    if (n >= REST_MAX) return;
    n++;  // the empty line's zero
    const uint16_t to = uint16_t(text + len + 1);
    for (uint16_t i = 0; i < n; i++) dg_wb(uint16_t(to + i), dg_rb(uint16_t(from + i)));
    for (uint16_t i = uint16_t(to + n); i != uint16_t(from + n); i++) dg_wb(i, 0);
}

int32_t saturate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

double real_at(uint16_t off) {
    uint64_t bits = uint64_t(dg_rdw(off)) | uint64_t(dg_rdw(uint16_t(off + 4))) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

float race_time() {
    uint32_t bits = dg_rdw(RACE_TIME);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void wear_cap(uint16_t car) {
    for (uint16_t slot : {CAR_TRANS, CAR_ENGINE, CAR_TYRES}) {
        const uint16_t part = dg_rw(uint16_t(car + slot));
        if (part != 0 && rd(part, PART_WEAR) > WEAR_CAP) wr(part, PART_WEAR, WEAR_CAP);
    }
}

// The won car: the opponent's model with his paint, sticker and body work.
void cars_won(int n) {
    if (n < 0 || n >= OPP_COUNT) return;  // no opponent loaded: no car to win
    const uint16_t rec = opp_record(n);
    const int16_t model = dg_rsw(OPP_CUR_MODEL);
    const uint16_t old = dg_rw(GARAGE_CAR);
    const uint16_t car = car_new(model, dg_rsw(uint16_t(model_record(model) - 2)), 0);
    // DIFFERS: with no free records the player gets no car (the garage
    // refuses to go out with the pools this full); the DOS program built it
    // in record 0.
    if (car != 0) {
        const uint16_t tyres = dg_rw(uint16_t(car + CAR_TYRES));
        wr(tyres, PART_WEAR, rnd(500));
        const uint8_t looks = dg_rb(uint16_t(rec + OPP_LOOKS));
        uint16_t flags = uint16_t(dg_rw(uint16_t(car + CAR_FLAGS)) & 0x00FF);
        flags |= uint16_t((dg_rb(uint16_t(rec + OPP_STICKER)) & 0x1F) << 8);
        if (looks & OPP_LOOKS_MOD1) flags |= CAR_FLAG_MOD1;
        if (looks & OPP_LOOKS_MOD2) flags |= CAR_FLAG_MOD2;
        if (looks & OPP_LOOKS_MOD3) flags |= CAR_FLAG_MOD3;
        dg_ww(uint16_t(car + CAR_FLAGS), flags);
        dg_wb(uint16_t(car + CAR_COLOUR), dg_rb(uint16_t(rec + OPP_PAINT)));
        if (old != 0 && car != old && dg_rb(uint16_t(old + CAR_CLASS)) < dg_rb(uint16_t(car + CAR_CLASS))) {
            // the new car is the head of the other cars: it swaps with the old one
            dg_ww(STORED_CARS, dg_rw(uint16_t(car + CAR_LINK)));
            dg_ww(uint16_t(car + CAR_LINK), 0);
            dg_ww(uint16_t(old + CAR_LINK), dg_rw(STORED_CARS));
            dg_ww(STORED_CARS, old);
            dg_ww(GARAGE_CAR, car);
            car_setup(car, PLAYER_RACE_CAR);
        }
    }

    // the loser
    if (dg_rw(DEMO_RUNNING) != 0 && dg_rsw(OPP_DEMO_INDEX) == n) return;
    if (n >= OPP_RACERS || dg_rb(uint16_t(rec + OPP_LOST_CAR)) != 0) {
        dg_wb(uint16_t(rec + OPP_STATUS), OPP_OUT);
        return;
    }
    const uint8_t old_class = model_class(model);
    opp_model_pool pool = {};
    for (int16_t m = 0; m < MODEL_COUNT; m++)
        if (model_class(m) < old_class) pool.models[++pool.count] = m;
    if (pool.count == 0) {
        dg_wb(uint16_t(rec + OPP_STATUS), OPP_OUT);
        return;
    }
    opponent_init(n, pool);
    dg_wb(uint16_t(rec + OPP_LOST_CAR), 1);
}

int16_t player_won(uint16_t car, bool cars, bool blown) {
    dg_ww(PLAYER_WON, 1);
    race_msg();
    const int16_t kind = dg_rsw(STAKE_KIND);
    if (dg_rw(KING_RACE) != 0)
        results_ui.message(dg_rsw(RACE_KIND) == 1 ? MSG_KING_ROAD_WON : MSG_KING_DRAG_WON);
    else
        results_ui.message(dg_rw(uint16_t(WIN_MSGS + 2 * kind)));
    money_change(dg_rsw(STAKE_AMOUNT));
    if (cars) cars_won(dg_rsw(OPP_INDEX));
    // DIFFERS: the blown tyre is replaced on the car that raced; the DOS
    // program fitted the tyres to the garage car, the won car when it had
    // just taken the old one's place.
    if (blown) return tires_replace(car) != 0 ? RESULT_GO_HOME : RESULT_DRIVE_HOME;
    return cars ? RESULT_DRIVE_HOME : RESULT_STAY;
}

int16_t police_stop(uint16_t car, bool blown, int16_t speed) {
    results_ui.siren_stop();
    const int16_t model = car != 0 ? rd(car, CAR_MODEL) : 0;
    results_ui.ticket(PLAYER_NAME, uint16_t(MSG_TEXTS + dg_rw(uint16_t(model_record(model) + MODEL_NAME))));
    int32_t fine = speed <= 50 ? FINE_SLOW : speed <= 80 ? FINE_FAST : FINE_FASTEST;
    if (blown) fine += tires_replace(car);
    char fmt[64], text[64];
    dg_text(FMT_FINE, fmt, sizeof fmt);
    crt_sprintf(text, sizeof text, fmt, {fa_int(int16_t(fine))});
    results_ui.ticket_print(text);
    char line[64];
    if (money_get() < fine) {
        results_ui.message(MSG_CANNOT_PAY);
        money_set(0);
        dg_text(TEXT_JAILED, line, sizeof line);
        results_ui.ticket_print(line);
        return RESULT_JAIL;
    }
    money_change(-int64_t(fine));
    dg_text(TEXT_FINE_PAID, line, sizeof line);
    results_ui.ticket_print(line);
    return RESULT_STAY;
}

int16_t crash(uint16_t car, bool cars, bool blown, int16_t speed) {
    const bool wreck = speed > 90;
    results_ui.crash(wreck);
    if (cars || car == 0) {
        // the car is the opponent's already
        // DIFFERS: no tyres are fitted to it; the DOS program fitted them to
        // the freed record.
        results_ui.message(blown ? MSG_STAKED_TYRE : MSG_STAKED);
        return RESULT_GO_HOME;
    }
    const int16_t value = rd(car, CAR_VALUE);
    if (wreck) {
        const int32_t paid = int32_t(value) / 10 + 19;
        car_give_up(car);
        money_change(paid);
        message_amount_into(WRECK_TEXT, paid);
        results_ui.message(MSG_WRECK);
        return RESULT_GO_HOME;
    }
    if (speed > 30) {
        const bool heavy = speed > 60;
        const int32_t cost = 100 + rnd(heavy ? 40 : 20);
        amount_into(heavy ? REPAIR_TEXT_HEAVY : REPAIR_TEXT_LIGHT, cost);
        const bool can_pay = money_get() >= cost;
        const int16_t colour = can_pay ? PAY_ENABLED : PAY_DISABLED;
        dg_ww(PAY_COLOUR_A, uint16_t(colour));
        dg_ww(PAY_COLOUR_B, uint16_t(colour));
        const int16_t answer =
            results_ui.repair(heavy ? DIALOG_REPAIR_HEAVY : DIALOG_REPAIR_LIGHT, can_pay);
        if (answer == REPAIR_PAY) {
            // DIFFERS: the pay button is disabled without the money; should
            // it answer all the same, the car stays unrepaired and the
            // player goes home without it, rather than driving off unpaid.
            if (!can_pay) return RESULT_GO_HOME;
            money_change(-int64_t(cost));
            if (blown) tires_replace(car);
            return RESULT_DRIVE_HOME;
        }
        if (answer == REPAIR_SELL) {
            const int32_t price = saturate(double(value) * real_at(WRECK_PRICE));
            car_give_up(car);
            money_change(price);
            return RESULT_GO_HOME;
        }
        return answer;
    }
    if (blown) {
        results_ui.message(MSG_TYRE_SLOW);
        tires_replace(car);
        return RESULT_GO_HOME;
    }
    results_ui.message(MSG_SLOW);
    return RESULT_DRIVE_HOME;
}

int16_t broken(uint16_t car, bool cars, uint16_t flags) {
    const bool engine = flags != END_TRANSMISSION;
    // DIFFERS: a car lost with the race keeps its parts (they went back to
    // the pools with it); the DOS program freed them a second time and tied
    // the free list into a loop.
    if (!cars && car != 0) {
        if (engine) {
            for (uint16_t slot = CAR_ENGINE; slot <= CAR_CARB3; slot += 2) part_lose(car, slot);
            for (uint16_t b = CAR_FASTEN_ENGINE; b <= CAR_IGNITION; b++) dg_wb(uint16_t(car + b), 0);
        } else {
            part_lose(car, CAR_TRANS);
            dg_wb(uint16_t(car + CAR_FASTEN_DRIVE), 0);
            dg_wb(uint16_t(car + CAR_FASTEN_DRIVE + 1), 0);
        }
    }
    results_ui.clank();
    const uint16_t msg = engine ? (cars ? MSG_ENGINE_CARS : MSG_ENGINE) : (cars ? MSG_TRANS_CARS : MSG_TRANS);
    results_ui.message_at(msg, MSG_DAMAGE_Y);
    return RESULT_GO_HOME;
}

}  // namespace

results_calls results_ui;

void results_ui_defaults() {
    results_ui = {no_box, no_message, no_message_at, no_sound, no_ticket,
                  no_print, no_sound, no_crash, no_answer};
}

namespace {
struct results_ui_init {
    results_ui_init() { results_ui_defaults(); }
} results_ui_init_once;
}  // namespace

int16_t tires_replace(uint16_t car) {
    if (car == 0) return 0;
    part_lose(car, CAR_TYRES);
    int16_t shortfall = 0;
    uint16_t spare = 0;
    uint16_t p = dg_rw(SPARE_PARTS);
    for (int steps = 0; p != 0 && steps < PART_RECORDS; steps++, p = dg_rw(uint16_t(p + PART_LINK)))
        if (catalogue_category(rd(p, PART_CATALOGUE_NO)) == CAT_TYRES) {
            spare = p;
            break;
        }
    if (spare == 0) {
        const int32_t money = money_get();
        const int32_t paid = money <= 0 ? 0 : money < NEW_TYRES_PRICE ? money : NEW_TYRES_PRICE;
        money_change(-int64_t(paid));
        shortfall = int16_t(NEW_TYRES_PRICE - paid);
        spare = spare_add(NEW_TYRES_CATALOGUE, dg_rsw(NEW_TYRES_VALUE));
        // DIFFERS: with no part record free the car stays without tyres; the
        // DOS program fitted record 0.
        if (spare == 0) return shortfall;
    }
    spare_unlink(spare);
    dg_ww(uint16_t(spare + PART_LINK), 0);
    dg_ww(uint16_t(car + CAR_TYRES), spare);
    wr(car, CAR_VALUE, add16(rd(car, CAR_VALUE), part_value(spare)));
    return shortfall;
}

void race_msg() {
    const double time = race_time();
    if (dg_rw(PLAYER_WON) != 0) {
        crt_sprintf_dg(RESULT_LINE1, RESULT_LINE1_BYTES, FMT_WON,
                       {fa_real(time), fa_int(dg_rsw(AVG_SPEED))});
        fl_memmove(RESULT_LINE2, WON_LINE2, WON_LINE2_BYTES);
    } else {
        crt_sprintf_dg(RESULT_LINE1, RESULT_LINE1_BYTES, FMT_LOST,
                       {fa_real(time), fa_int(dg_rsw(DISTANCE_PCT))});
        crt_sprintf_dg(RESULT_LINE2, RESULT_LINE2_BYTES, FMT_LOST_SPEED, {fa_int(dg_rsw(AVG_SPEED))});
    }
    results_ui.result_box();
}

int16_t race_results() {
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car != 0) wear_cap(car);
    dg_wdw(SPEED_SUM, 0);
    dg_ww(PLAYER_WON, 0);
    dg_ww(FINISH_DONE_WORD, 0);
    dg_wb(IN_CLICK, 0);
    dg_wb(IN_BUTTON, 0);
    if (dg_rw(PLAYER_RACE_CAR + RC_AUTOMATIC) != 0) dg_ww(PLAYER_RACE_CAR + RC_AUTO_MODE, 1);
    const bool blown = dg_rb(TIRE_BLOWN) != 0;
    if (blown) dg_ww(PLAYER_END, uint16_t(dg_rw(PLAYER_END) + END_TYRE_BLOWN));

    if (car != 0) {
        const int16_t use = dg_rsw(RACE_KIND) == 1 ? FUEL_ROAD : FUEL_DRAG;
        const int16_t fuel = rd(car, CAR_FUEL);
        wr(car, CAR_FUEL, fuel <= use ? 0 : int16_t(fuel - use));
    }
    const bool cars = dg_rsw(STAKE_KIND) == STAKE_CARS;
    const uint16_t flags = dg_rw(PLAYER_END);
    const int16_t speed = dg_rsw(PLAYER_RACE_CAR + RC_SPEED);

    if (dg_rw(OPP_END) & END_OVER) return player_won(car, cars, blown);
    if (flags & END_POLICE_BIT) return police_stop(car, blown, speed);
    if (flags == END_FALSE_START) {
        results_ui.message(MSG_FALSE_START);
        return RESULT_STAY;
    }

    if (cars)
        car_give_up(car);
    else
        money_change(-int64_t(dg_rsw(STAKE_AMOUNT)));
    if (flags == END_BEHIND) {
        race_msg();
        if (dg_rw(KING_RACE) != 0)
            results_ui.message(dg_rsw(RACE_KIND) == 1 ? MSG_KING_ROAD_LOST : MSG_KING_DRAG_LOST);
        else
            results_ui.message(cars ? MSG_LOST_CARS : MSG_LOST);
        return cars ? RESULT_GO_HOME : RESULT_STAY;
    }
    if (flags == END_ENGINE || flags == END_TRANSMISSION || flags == (END_ENGINE | END_TRANSMISSION))
        return broken(car, cars, flags);
    return crash(car, cars, blown, speed);
}
