// The town's racers; see race_bob.h.
#include "modules/race_bob.h"

#include "host/host.h"
#include "host/mem.h"
#include "platform/lib.h"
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
