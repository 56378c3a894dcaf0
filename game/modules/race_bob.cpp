// The town's racers; see race_bob.h.
#include "modules/race_bob.h"

#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/mem.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/timer.h"

namespace {

constexpr uint8_t CLASS_A_TOP = 2, CLASS_B_TOP = 5;
constexpr int RACERS_PER_POOL = 7;
// A pool with one model left out of 25 finds it in 25 draws on average;
// this many draws without one means the generator is stuck, not unlucky.
constexpr int MODEL_DRAWS_MAX = 4096;

int16_t mod_word(int16_t model, uint16_t which) {
    return dg_rsw(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * model + which));
}

void pool_add(opp_model_pool& pool, int16_t model) {
    if (pool.count < MODEL_COUNT) pool.models[++pool.count] = model;
}

}  // namespace

int16_t model_class3(uint8_t cls) { return cls < 3 ? 0 : cls < 7 ? 1 : 2; }

void opponent_init(int n, opp_model_pool& pool) {
    const uint16_t rec = opp_record(n);
    dg_wb(uint16_t(rec + OPP_PAINT), car_random_colour());
    for (uint16_t f = OPP_STATUS; f <= OPP_STICKER + 1; f++) dg_wb(uint16_t(rec + f), 0);

    // DIFFERS: the DOS program drew until it met a model not yet given, and
    // spun for ever on a pool the model table left empty or too small for
    // its seven racers. Such a table cannot make a game: say so and stop.
    bool any = false;
    if (pool.count >= 1 && pool.count <= MODEL_COUNT)
        for (int k = 1; k <= pool.count && !any; k++) any = pool.models[k] != -1;
    if (!any)
        host_fatal("no car model left for racer %d: the model table's classes cannot fill the town",
                   n);
    int k = rnd(pool.count) + 1;
    for (int draws = 1; pool.models[k] == -1; draws++) {
        if (draws >= MODEL_DRAWS_MAX)
            host_fatal("no car model found for racer %d after %d draws", n, draws);
        k = rnd(pool.count) + 1;
    }
    const int16_t model = pool.models[k];
    pool.models[k] = -1;
    dg_ww(uint16_t(rec + OPP_MODEL), uint16_t(model));

    uint8_t looks = 0;
    if (((model_config(model) >> 8) & 7) == 2) looks = OPP_LOOKS_BIG_ENGINE;
    const int g = model_class(model) / 2 + 1;
    dg_wb(uint16_t(rec + OPP_STICKER), rnd(20) < g ? uint8_t(rnd(9)) : 0);
    if (mod_word(model, MOD_2) >= 1 && mod_word(model, MOD_3) > 0 && rnd(25) < g)
        looks |= OPP_LOOKS_MOD3 | OPP_LOOKS_MOD2;
    if (mod_word(model, MOD_1) >= 1 && rnd(30) < g) looks |= OPP_LOOKS_MOD1;
    dg_wb(uint16_t(rec + OPP_LOOKS), looks);
}

void opponents_init() {
    opp_model_pool pools[3] = {};
    for (int16_t m = 0; m < MODEL_COUNT; m++) {
        uint8_t cls = model_class(m);
        pool_add(pools[cls <= CLASS_A_TOP ? 0 : cls <= CLASS_B_TOP ? 1 : 2], m);
    }
    const bool demo = dg_rw(DEMO_RUNNING) != 0;
    if (demo && pools[0].count > 0) pools[0].count--;

    for (int n = 0; n < OPP_RACERS; n++) opponent_init(n, pools[n / RACERS_PER_POOL]);
    dg_wb(uint16_t(opp_record(OPP_KING) + OPP_STATUS), OPP_NOT_MET);

    if (demo) {
        int16_t n = dg_rsw(OPP_DEMO_INDEX);
        // DIFFERS: the number comes from the image; one outside the table
        // makes no demonstration racer instead of a record elsewhere.
        if (n < 0 || n >= OPP_COUNT) return;
        opp_model_pool only = {1, {0, OPP_DEMO_MODEL}};
        opponent_init(n, only);
        dg_ww(uint16_t(opp_record(n) + OPP_NAME), OPP_DEMO_NAME);
    }
}

// --- meeting the town ----------------------------------------------------------------

int16_t (*opp_top_speed)(int16_t which) = car_max_speed;

namespace {

uint8_t opp_byte(int n, uint16_t field) { return dg_rb(uint16_t(opp_record(n) + field)); }
void opp_put(int n, uint16_t field, uint8_t v) { dg_wb(uint16_t(opp_record(n) + field), v); }
int16_t opp_model_of(int n) { return dg_rsw(uint16_t(opp_record(n) + OPP_MODEL)); }
bool demo_mode() { return dg_rw(DEMO_RUNNING) != 0; }

// the loaded opponent's number, kept inside the table whatever the image says
int loaded_opponent() {
    int16_t n = dg_rsw(OPP_INDEX);
    return n >= 0 && n < OPP_COUNT ? n : OPP_KING;
}

// --- the call places' defaults: nothing drawn, every question cancelled ---
void no_message(uint16_t) {}
void no_status(const char*, int16_t) {}
void no_car(int16_t, uint8_t, uint8_t) {}
void no_carhop(int16_t) {}
void no_paint(uint8_t) {}
int16_t ask_cancel() { return 0; }
void no_race() {}

// Pixels of a text in the game's font: each glyph's first byte is its
// advance; characters outside space..'z' advance as the space.
constexpr uint16_t FONT_SEG_WORD = 0x6A2A;
constexpr uint8_t FONT_FIRST = 32, FONT_LAST = 122, FONT_GLYPH_BYTES = 9;
int16_t font_width(const char* text) {
    const uint16_t seg = dg_rw(FONT_SEG_WORD);
    int w = 0;
    for (const char* c = text; *c; c++) {
        uint8_t ch = uint8_t(*c);
        if (ch < FONT_FIRST || ch > FONT_LAST) ch = FONT_FIRST;
        w += mem_rb(seg, uint16_t(FONT_GLYPH_BYTES * (ch - FONT_FIRST)));
    }
    return int16_t(w > INT16_MAX ? INT16_MAX : w);
}

}  // namespace

bob_calls bob_ui;

void bob_ui_defaults() {
    bob_ui = {no_message, no_status, no_car, no_carhop, no_paint,
              ask_cancel, ask_cancel, no_race, font_width};
}

namespace {
struct bob_ui_init {
    bob_ui_init() { bob_ui_defaults(); }
} bob_ui_init_once;
}  // namespace

int16_t king_status() {
    bool all_out = true;
    for (int n = 0; n < OPP_RACERS && all_out; n++) all_out = opp_byte(n, OPP_STATUS) == OPP_OUT;
    if (all_out) return KING_RACES;
    const int16_t drag = dg_rsw(DRAG_WINS), road = dg_rsw(ROAD_WINS);
    const int16_t w = int16_t(drag + road);
    if (w <= 2) return KING_UNPROVEN;
    if (drag < 6) return road > 5 ? KING_NO_ROAD_WINS : w < 7 ? KING_FEW_WINS : KING_MORE_WINS;
    if (road <= 5) return KING_NO_DRAG_WINS;
    return w < dg_rsw(STAKE_RACES) / 2 ? KING_MORE_WINS : KING_RACES;
}

int16_t king_chance() {
    if (dg_rsw(OPP_CUR_MODEL) == MODEL_NONE_SHOWN) return 0;
    switch (king_status()) {
    case KING_UNPROVEN: return 5;
    case KING_FEW_WINS: return 8;
    case KING_RACES: return opp_byte(OPP_KING, OPP_STATUS) == OPP_MET ? 10 : 50;
    default: return 12;
    }
}

int pick_candidates(bool wide) {
    const int16_t player_speed = opp_top_speed(-1);
    const uint16_t car = dg_rw(GARAGE_CAR);
    const int player_class = car != 0 ? model_class(dg_rsw(uint16_t(car + CAR_MODEL))) : 0;

    int speed_gap[OPP_RACERS], class_gap[OPP_RACERS];
    bool open[OPP_RACERS];
    for (int n = 0; n < OPP_RACERS; n++) {
        const int16_t model = opp_model_of(n);
        open[n] = opp_byte(n, OPP_STATUS) != OPP_OUT;
        speed_gap[n] = std::abs(int(opp_top_speed(model)) - player_speed);
        class_gap[n] = std::abs(int(model_class(model)) - player_class);
    }

    // Closest in top speed first, the lower number first on ties. The
    // walk takes one racer a round, so it ends after the table.
    const int limit = wide ? PICK_WIDE : PICK_NARROW;
    uint8_t list[PICK_LIST_BYTES];
    int count = 0;
    while (count < limit) {
        int best = -1;
        for (int n = 0; n < OPP_RACERS; n++)
            if (open[n] && (best < 0 || speed_gap[n] < speed_gap[best])) best = n;
        if (best < 0) break;
        open[best] = false;
        list[count++] = uint8_t(best);
    }

    // The narrow list keeps its first six; a later one whose car is more
    // than one class away gives way to the closest ones again.
    if (!wide && count >= PICK_KEEP_ALL) {
        int from = 0;
        for (int k = count - 1; k >= 6; k--)
            // DIFFERS: the written rule tests the class of racer number k,
            // whoever stands at position k. That defeats the rule's purpose
            // (the tail of the narrow list keeps a racer two classes away
            // while a racer of the player's own class there is replaced,
            // as racers 6 to 8 happen to be), so it is taken for a fault:
            // the racer at the position is the one whose class decides.
            if (class_gap[list[k]] > 1) list[k] = list[from++];
    }

    for (int k = 0; k < count; k++) dg_wb(uint16_t(PICK_LIST + k), list[k]);
    dg_ww(PICK_COUNT, uint16_t(count));
    return count;
}

int16_t pick_opponent(int16_t king_percent, bool wide) {
    if (rnd(100) < king_percent) return OPP_KING;
    int count = pick_candidates(wide);

    if (demo_mode()) {
        const int16_t demo = dg_rsw(OPP_DEMO_INDEX);
        // DIFFERS: a demonstration racer outside the table is no candidate
        // (as opponents_init makes none).
        if (demo >= 0 && demo < OPP_COUNT) {
            const bool only = dg_rw(PICK_DEMO_ONLY) != 0;
            if (only) count = 0;
            dg_wb(uint16_t(PICK_LIST + count++), uint8_t(demo));
            if (!only) dg_wb(uint16_t(PICK_LIST + count++), uint8_t(demo));
            dg_ww(PICK_COUNT, uint16_t(count));
        }
        dg_ww(PICK_DEMO_ONLY, 0);
    }

    if (count == 0) {
        // DIFFERS: with every racer out the king drives in; the DOS program
        // sent him even when he too was out of the game, and the drive-in
        // went on showing a racer who no longer exists. No game gets there
        // and the load check refuses such a save, so only a damaged program
        // file's opponents could: it cannot be played on.
        if (opp_byte(OPP_KING, OPP_STATUS) == OPP_OUT)
            host_fatal("no racer left to drive in: all 21 racers and the king are out of the game");
        // As written, the empty list's answer is not noted in
        // last_opponent: that word only steers the second draw among the
        // list's entries, and the king is never one.
        return OPP_KING;
    }
    int16_t n = dg_rb(uint16_t(PICK_LIST + rnd(int16_t(count))));
    if (n == dg_rsw(LAST_OPPONENT)) n = dg_rb(uint16_t(PICK_LIST + rnd(int16_t(count))));
    dg_ww(LAST_OPPONENT, uint16_t(n));
    return n;
}

int16_t opponent_load(int n) {
    if (n < 0 || n >= OPP_COUNT)
        host_fatal("opponent %d is not in the table of %d racers and the king", n, OPP_RACERS);
    const uint16_t rec = opp_record(n);
    const int16_t model = opp_model_of(n);
    dg_ww(OPP_INDEX, uint16_t(n));
    dg_ww(OPP_RECORD, rec);
    dg_ww(OPP_CUR_MODEL, uint16_t(model));
    dg_ww(OPP_MODEL_REC, uint16_t(model_record(model) - 2));

    if (n == OPP_KING) {
        dg_ww(KING_RACE, 1);
    } else {
        dg_ww(KING_RACE, 0);
        opp_put(n, OPP_STATUS, OPP_MET);
        const int f = model_class(model) / 2 + 1;
        const uint8_t races = opp_byte(n, OPP_RACES);
        if (opp_byte(n, OPP_STICKER) != 0) {
            if (races > 10 && rnd(40) < f) opp_put(n, OPP_STICKER, uint8_t(rnd(9)));
        } else if (races > 5 && rnd(20) < f) {
            opp_put(n, OPP_STICKER, uint8_t(rnd(9)));
        }
        uint8_t looks = opp_byte(n, OPP_LOOKS);
        if (mod_word(model, MOD_2) > 0 && mod_word(model, MOD_3) > 0 && races > 8 && rnd(25) < f)
            looks |= OPP_LOOKS_MOD3 | OPP_LOOKS_MOD2;
        if (mod_word(model, MOD_1) > 0 && races > 8 && rnd(30) < f) looks |= OPP_LOOKS_MOD1;
        opp_put(n, OPP_LOOKS, looks);
    }

    dg_ww(SHOWN_TYRES, uint16_t((model_config(model) >> 4) & 3));
    dg_ww(SHOWN_MODEL_PIC, dg_rw(uint16_t(model_record(model) + MODEL_PICTURE)));
    const uint8_t paint = opp_byte(n, OPP_PAINT);
    bob_ui.paint(paint);
    dg_ww(SHOWN_PAINT, paint);
    const int16_t portrait = dg_rsw(uint16_t(rec + OPP_PORTRAIT));
    dg_ww(SHOWN_DRIVER, uint16_t(portrait));
    return portrait;
}

namespace {

// a text of the data segment appended to a host buffer
void append_dg(char* out, size_t size, uint16_t text) {
    size_t len = std::strlen(out);
    if (len + 1 < size) dg_text(text, out + len, size - len);
}

}  // namespace

int16_t opponent_name_line(char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    const int n = loaded_opponent();
    append_dg(out, size, uint16_t(MSG_TEXTS + dg_rw(uint16_t(opp_record(n) + OPP_NAME))));
    append_dg(out, size, SHOW_SEPARATOR);
    append_dg(out, size, uint16_t(MSG_TEXTS + dg_rw(uint16_t(model_record(opp_model_of(n)) +
                                                             MODEL_NAME))));
    const int16_t left = dg_rsw(MONEY_END_X);
    const int room = 320 - left;
    // Each round cuts a word, so the line runs out of words before this ends.
    int width = bob_ui.text_width(out);
    while (width > room) {
        char* space = std::strrchr(out, ' ');
        if (space == nullptr) break;
        *space = 0;
        width = bob_ui.text_width(out);
    }
    int x = (left + (room - width) / 2) & ~7;
    if (x < left + 15) x = left + 15;
    size_t len = std::strlen(out);
    if (len > 0 && out[len - 1] == '.') out[len - 1] = 0;
    return int16_t(x);
}

namespace {

// The carhop answers a show: she counts the shows she notices, leaves the
// car now and then, and comes to it once the shows mount up, at once when
// called.
void carhop_react(int16_t pose) {
    const bool flag = dg_rb(SHOW_FLAG) != 0;
    if (flag || pose == POSE_COUNTED) {
        dg_ww(SHOW_COUNT, uint16_t(dg_rw(SHOW_COUNT) + 1));
        char text[64];
        dg_text(SHOW_TEXT, text, sizeof text);
        bob_ui.status_print(text, 0);
    }
    const int16_t leave = pose == POSE_DRIVE_BY ? 20 : 40;
    if (dg_rsw(CARHOP_STATE) == CARHOP_AT_CAR) {
        if (rnd(100) < leave) {
            dg_ww(CARHOP_STATE, uint16_t(CARHOP_AWAY));
            dg_ww(CARHOP_CALLED, 0);
            dg_ww(SHOW_COUNT, 0);
            bob_ui.carhop(CARHOP_AWAY);
        }
        return;
    }
    if (dg_rsw(SHOW_COUNT) <= 2) return;
    const int16_t chance = int16_t(75 * dg_rsw(CARHOP_CALLED) + 8 * (demo_mode() ? 1 : 0) + 5 +
                                   (dg_rsw(LOCATION) == 6 ? 10 : 0));
    if (rnd(100) < chance) {
        dg_ww(CARHOP_STATE, uint16_t(CARHOP_AT_CAR));
        bob_ui.carhop(CARHOP_AT_CAR);
        if (flag && rnd(100) < 8) {
            dg_ww(CARHOP_STATE, uint16_t(CARHOP_AWAY));
            bob_ui.carhop(CARHOP_AWAY);
        }
    }
}

}  // namespace

void opponent_show(int16_t pose) {
    char line[128];
    const int16_t x = opponent_name_line(line, sizeof line);
    bob_ui.status_print(line, x);
    if (pose == POSE_STAYS) dg_ww(CARHOP_STATE, uint16_t(CARHOP_RESET));
    const int n = loaded_opponent();
    if (pose == POSE_DRIVE_BY) carhop_react(pose);
    bob_ui.car_draw(pose, opp_byte(n, OPP_LOOKS), opp_byte(n, OPP_STICKER));
    if (pose != POSE_DRIVE_BY) carhop_react(pose);
}

void opponent_select(int n, int16_t pose, int16_t mode) {
    opponent_load(n);
    if (mode == 1) dg_wb(SHOW_FLAG, 1);
    if (mode == 2) dg_wb(SHOW_FLAG, n == OPP_KING && king_status() == KING_UNPROVEN ? 1 : 0);
    opponent_show(pose);
}

// --- the challenge ------------------------------------------------------------------------

stake_choice stake_of_button(int16_t button) {
    switch (button) {
    case 1: return {STAKE_NONE, 0, 0};
    case 2: return {STAKE_10, 10, 1};
    case 3: return {STAKE_50, 50, 1};
    case 7: return {STAKE_25, 25, 2};
    case 8: return {STAKE_100, 100, 2};
    case 9: return {STAKE_CARS, 0, 3};
    default: return {-1, 0, 0};
    }
}

bool stake_affordable(const stake_choice& stake) {
    const int32_t money = money_get();
    if (stake.kind == STAKE_NONE || stake.kind == STAKE_CARS) return money >= 0;
    return money >= stake.amount;
}

namespace {
constexpr uint16_t STRENGTH_TABLE = 0x7D68, BIAS_TABLE = 0x8BAE, ACCEPT_TABLE = 0x8DD8;
constexpr int REFUSAL_DRAWS_MAX = 64;
}

int16_t accept_figure(const stake_choice& stake) {
    const int n = loaded_opponent();
    const uint16_t rec = opp_record(n);
    const int16_t model = opp_model_of(n);
    const int16_t c1 = model_class3(model_class(model)), e1 = int16_t((model_config(model) >> 8) & 7);

    const uint16_t car = dg_rw(GARAGE_CAR);
    int16_t c2 = 0, e2 = 0, sticker = 0;
    if (car != 0) {
        c2 = model_class3(dg_rb(uint16_t(car + CAR_CLASS)));
        const uint16_t engine = dg_rw(uint16_t(car + CAR_ENGINE));
        // DIFFERS: a car without an engine counts grade 0; the DOS program
        // read the grade of whatever record 0's catalogue word named.
        if (engine != 0) e2 = catalogue_grade(dg_rsw(uint16_t(engine + PART_CATALOGUE_NO)));
        sticker = int16_t((dg_rw(uint16_t(car + CAR_FLAGS)) >> 8) & 0x1F);
    }
    const int16_t h = dg_rsw(uint16_t(STRENGTH_TABLE + 2 * (3 * c1 + e1)));
    const int16_t i = dg_rsw(uint16_t(STRENGTH_TABLE + 2 * (3 * c2 + e2)));
    const int m = stake.kind == STAKE_NONE ? 0 : stake.kind == STAKE_CARS ? 2 : 1;
    const int8_t character = int8_t(dg_rb(uint16_t(rec + OPP_CHARACTER)));
    const int16_t bias = dg_rsw(uint16_t(BIAS_TABLE + 6 * character + 2 * m));
    int column;
    if (uint16_t(h + bias) < uint16_t(i))
        column = 0;
    else if (i < h)
        column = 2;
    else
        column = 1;
    const int16_t j = dg_rsw(uint16_t(ACCEPT_TABLE + 6 * stake.stake_class + 2 * column));

    // Each race he won beyond half of those run makes him keener by a
    // quarter of j; the player's sticker helps too.
    const int32_t record = 2 * int32_t(dg_rb(uint16_t(rec + OPP_WINS))) - dg_rb(uint16_t(rec + OPP_RACES));
    int16_t f = int16_t(j + int16_t(record * j / 4));
    if (sticker != 0) f = int16_t(f + (sticker & 1 ? 4 : 6));
    if (demo_mode()) f = int16_t(f + (f >> 2) + 10);
    return f;
}

bool opponent_accepts(const stake_choice& stake) {
    return accept_figure(stake) >= rnd(100);
}

namespace {

int16_t garage_fuel() {
    const uint16_t car = dg_rw(GARAGE_CAR);
    return car != 0 ? dg_rsw(uint16_t(car + CAR_FUEL)) : 0;
}

void clock_advance(int32_t ticks) {
    dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + ticks));
}

int16_t challenge_king() {
    const int16_t why = king_status();
    if (why == KING_UNPROVEN) return 0;
    if (why != KING_RACES) {
        if (why >= KING_FEW_WINS && why <= KING_NO_DRAG_WINS)
            bob_ui.message(MSG_KING_REFUSES[why - KING_FEW_WINS]);
        return 0;
    }
    if (dg_rw(KING_ROAD_OK) != 0) {
        dg_ww(RACE_KIND, 1);
        dg_ww(STAKE_KIND, uint16_t(STAKE_CARS));
        dg_ww(STAKE_AMOUNT, 0);
        bob_ui.message(MSG_KING_ROAD);
    } else {
        if (garage_fuel() < FUEL_KING_DRAG) {
            bob_ui.message(MSG_NO_FUEL);
            return 0;
        }
        dg_ww(RACE_KIND, 0);
        dg_ww(STAKE_KIND, uint16_t(STAKE_NONE));
        dg_ww(STAKE_AMOUNT, 0);
        bob_ui.message(MSG_KING_DRAG);
    }
    bob_ui.race();
    return 2;
}

}  // namespace

int16_t challenge(bool king) {
    if (king) return challenge_king();

    if (garage_fuel() < FUEL_ANY_RACE) {
        bob_ui.message(MSG_NO_FUEL);
        return 0;
    }
    const int16_t ask = bob_ui.ask_race_kind();
    if (ask == ASK_CANCEL) {
        bob_ui.message(MSG_NO_RACE);
        return 0;
    }
    if (ask == ASK_DRAG) dg_ww(RACE_KIND, 0);
    if (ask == ASK_ROAD) dg_ww(RACE_KIND, 1);
    if (dg_rsw(RACE_KIND) == 1 && garage_fuel() < FUEL_ROAD_RACE) {
        bob_ui.message(MSG_NO_FUEL);
        return 0;
    }
    const int16_t kind = dg_rsw(RACE_KIND);

    // Two answers at most: a refusal leaves the player one more try.
    int last_refusal = -1;
    for (int tries = 0; tries < 2;) {
        const int16_t button = bob_ui.ask_stake();
        dg_ww(STAKE_BUTTON, uint16_t(button));
        const stake_choice stake = stake_of_button(button);
        if (stake.kind < 0) return 0;
        if (!stake_affordable(stake)) {
            bob_ui.message(MSG_NO_MONEY);
            continue;  // the player picks again; only a refusal counts

        }
        if (opponent_accepts(stake)) {
            dg_ww(STAKE_KIND, uint16_t(stake.kind));
            dg_ww(STAKE_AMOUNT, uint16_t(stake.amount));
            bob_ui.message(dg_rw(uint16_t(ACCEPT_MSGS + 6 * kind + 2 * rnd(ACCEPTS))));
            bob_ui.race();
            clock_advance(kind == 1 ? TIME_ROAD_RACE : TIME_DRAG_RACE);
            return 2;
        }
        // A refusal never in the same words twice running. Draws that keep
        // repeating mean a stuck generator: then the next words are taken.
        int i = rnd(REFUSALS);
        for (int draws = 1; i == last_refusal; draws++)
            i = draws < REFUSAL_DRAWS_MAX ? rnd(REFUSALS) : (i + 1) % REFUSALS;
        last_refusal = i;
        bob_ui.message(dg_rw(uint16_t(REFUSAL_MSGS + 10 * kind + 2 * i)));
        tries++;
    }
    return 0;
}
