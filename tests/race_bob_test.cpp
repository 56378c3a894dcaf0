// Making the town's racers for a new game from a fixture model table, with
// the class pools kept whole and broken.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/race_bob.h"
#include "platform/lib.h"
#include "platform/timer.h"
#include "test_support.h"

namespace {

// Offsets into the data segment that the dg_ helpers read and write. MODELS and MODS hold one
// 10-byte row per model, TABLE one 18-byte record per racer.
constexpr uint16_t MODELS = 0x7D88, MODS = 0x8DF0, TABLE = 0x7FF8;

// Models 0-8 of class 0-2, 9-16 of class 3-5, 17-24 of class 6-9. The
// engine type (configuration bits 8-10) is the model number mod 4. Models
// with m % 3 == 0 take every body modification, m % 3 == 1 none, m % 3 == 2
// only the first.
const uint8_t CLASS[25] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 3, 4,
                           6, 7, 8, 9, 6, 7, 8, 9};

// The modification words at +2, +6 and +8 become 1, 1, 2 for model 3, all zero for model 4, and 1,
// 0, 0 for model 5. Other bytes of the rows keep what the loaded image had.
void put_models(const uint8_t* cls) {
    for (int m = 0; m < 25; m++) {
        dg_wb(uint16_t(MODELS + 10 * m), cls[m]);
        // Model 6 gives 6 % 4 = 2, so the word is 0x212 and its engine type is 2, the one that
        // sets bit 8 of the looks.
        dg_ww(uint16_t(MODELS + 10 * m + 2), uint16_t((m % 4) << 8 | 0x12));
        bool all = m % 3 == 0, first = m % 3 != 1;
        dg_ww(uint16_t(MODS + 10 * m + 2), first ? 1 : 0);
        dg_ww(uint16_t(MODS + 10 * m + 6), all ? 1 : 0);
        dg_ww(uint16_t(MODS + 10 * m + 8), all ? 2 : 0);
    }
}

// Storing the same three words again rewinds rnd, which lets the reference and the tested code
// draw the same sequence.
void seed(int16_t a, int16_t b, int16_t c) {
    dg_ww(0x6C62, uint16_t(a));
    dg_ww(0x6C64, uint16_t(b));
    dg_ww(0x6C66, uint16_t(c));
}

struct racer {
    int paint, model, sticker, looks;
};

// One racer by the written rules, drawing from a 1-based pool.
racer reference_racer(std::vector<int>& pool, const uint8_t* cls) {
    racer r;
    // Paint 5 is kept only when rnd(2) gives 1; otherwise the paint is drawn again. Each retry
    // uses up draws, so it shifts everything that follows.
    r.paint = rnd(6);
    while (r.paint == 5 && rnd(2) != 1) r.paint = rnd(6);
    int count = int(pool.size()) - 1, k;
    // Struck entries are drawn and rejected, so the number of draws depends on the pool's state.
    // The pool must still hold a model, or this loop never ends.
    do k = rnd(int16_t(count)) + 1;
    while (pool[k] == -1);
    r.model = pool[k];
    pool[k] = -1;
    r.looks = r.model % 4 == 2 ? 8 : 0;
    // Higher classes get extras more often: class 0 gives g = 1, a sticker chance of 1 in 20, and
    // class 9 gives g = 5, or 5 in 20.
    int g = cls[r.model] / 2 + 1;
    // rnd(9) is drawn only after the first draw succeeds. Drawing it regardless would put all
    // later racers out of step.
    r.sticker = rnd(20) < g ? rnd(9) : 0;
    // The model test comes first so that a model which cannot take the modification uses no draw.
    if (r.model % 3 == 0 && rnd(25) < g) r.looks |= 3;
    if (r.model % 3 != 1 && rnd(30) < g) r.looks |= 4;
    return r;
}

// The 22 records as a new game must leave them; -1 where the record is
// not made.
std::vector<racer> reference_town(const uint8_t* cls, bool demo, int demo_index) {
    std::vector<int> pools[3];
    for (auto& p : pools) p.push_back(0);
    // With CLASS the pools get 9, 8 and 8 models, in model order, behind the unused entry 0.
    for (int m = 0; m < 25; m++) pools[cls[m] <= 2 ? 0 : cls[m] <= 5 ? 1 : 2].push_back(m);
    if (demo) pools[0].pop_back();
    std::vector<racer> town(22, racer{-1, -1, -1, -1});
    for (int n = 0; n < 21; n++) town[n] = reference_racer(pools[n / 7], cls);
    // This racer is drawn after the other 21 and replaces a finished record, whose draws stay
    // spent. Model 24 is also still in the third pool, so it can appear twice in this town.
    if (demo && demo_index >= 0 && demo_index < 22) {
        std::vector<int> only = {0, 24};
        town[demo_index] = reference_racer(only, cls);
    }
    return town;
}

struct Town : ::testing::Test {
    std::vector<uint8_t> before;
    void SetUp() override {
        test::load_demo_image();
        put_models(CLASS);
        // A fill of 0xAA makes both a missing write and a stray one visible; zeros would hide
        // cleared fields.
        mem_fill(DGROUP_SEG, TABLE, 0xAA, 22 * 18 + 18);  // and the bytes after
        dg_ww(DEMO_RUNNING, 0);
        seed(321, 4567, 89);
        before.resize(22 * 18 + 18);
        mem_read(DGROUP_SEG, TABLE, before.data(), before.size());
    }

    // Every record against the reference; the fields a new game does not
    // make keep their bytes.
    void expect_town(const std::vector<racer>& town, int renamed = -1) {
        for (int n = 0; n < 22; n++) {
            SCOPED_TRACE("racer " + std::to_string(n));
            uint16_t r = uint16_t(TABLE + 18 * n);
            const racer& want = town[n];
            for (int b = 0; b < 18; b++) {
                uint8_t got = dg_rb(uint16_t(r + b)), old = before[18 * n + b];
                int expect;
                // The order of these tests matters: looks and sticker, bytes 14 and 15, must be
                // matched before the range 11 to 16 that is expected to be zero. A record that is
                // not made keeps its bytes, except byte 11 of record 21, which is cleared. Words
                // are compared low byte first, so 1577 (0x629) is 0x29 then 0x06.
                if (want.model < 0)
                    expect = b == 11 && n == 21 ? 0 : old;
                else if (b == 8 || b == 9)
                    expect = uint16_t(want.model) >> (8 * (b - 8)) & 0xFF;
                else if (b == 10)
                    expect = want.paint;
                else if (b == 14)
                    expect = want.looks;
                else if (b == 15)
                    expect = want.sticker;
                else if (b >= 11 && b <= 16)
                    expect = 0;
                else if ((b == 6 || b == 7) && n == renamed)
                    expect = 1577 >> (8 * (b - 6)) & 0xFF;
                else
                    expect = old;
                EXPECT_EQ(got, expect) << "byte " << b;
            }
        }
        for (int b = 22 * 18; b < 22 * 18 + 18; b++)
            EXPECT_EQ(dg_rb(uint16_t(TABLE + b)), before[b]) << "after the table";
    }
};

TEST_F(Town, RacersGetTheirClassesModelsOnceEach) {
    opponents_init();
    std::set<int> seen;
    for (int n = 0; n < 21; n++) {
        int m = dg_rsw(uint16_t(TABLE + 18 * n + 8));
        // This must be an ASSERT, because m indexes CLASS below.
        ASSERT_TRUE(m >= 0 && m < 25) << n;
        EXPECT_TRUE(seen.insert(m).second) << "model " << m << " given twice";
        int want_pool = n / 7, pool = CLASS[m] <= 2 ? 0 : CLASS[m] <= 5 ? 1 : 2;
        EXPECT_EQ(pool, want_pool) << "racer " << n << " model " << m;
        EXPECT_LT(dg_rb(uint16_t(TABLE + 18 * n + 10)), 6);
        EXPECT_LT(dg_rb(uint16_t(TABLE + 18 * n + 15)), 9);
        uint8_t looks = dg_rb(uint16_t(TABLE + 18 * n + 14));
        EXPECT_EQ((looks & 8) != 0, m % 4 == 2) << "big engine of model " << m;
        if (m % 3 == 1) {
            EXPECT_EQ(looks & 7, 0) << "model " << m << " takes no modification";
        }
        if (m % 3 == 2) {
            EXPECT_EQ(looks & 3, 0) << "model " << m << " takes only the first";
        }
    }
}

TEST_F(Town, ANewGameFollowsTheDrawsInOrder) {
    for (int16_t s : {int16_t(321), int16_t(7), int16_t(29999)}) {
        SCOPED_TRACE("seed " + std::to_string(s));
        seed(s, 4567, 89);
        auto town = reference_town(CLASS, false, 0);
        // The reference has used up the sequence, so it is rewound before the real run.
        seed(s, 4567, 89);
        opponents_init();
        expect_town(town);
        // Puts the fill back so that the next seed cannot pass on bytes left by this one.
        mem_write(DGROUP_SEG, TABLE, before.data(), before.size());
    }
}

TEST_F(Town, TheDemonstrationHasItsOwnRacer) {
    dg_ww(DEMO_RUNNING, 1);
    dg_ww(0x4FF4, 5);
    auto town = reference_town(CLASS, true, 5);
    seed(321, 4567, 89);
    opponents_init();
    expect_town(town, 5);
    EXPECT_EQ(dg_rsw(uint16_t(TABLE + 18 * 5 + 8)), 24);
    // pool A lost its last model, 8, to the demonstration
    for (int n = 0; n < 7; n++) EXPECT_NE(dg_rsw(uint16_t(TABLE + 18 * n + 8)), 8) << n;
}

TEST_F(Town, ADemonstrationRacerOutsideTheTableIsNotMade) {
    for (int16_t index : {int16_t(22), int16_t(-1), int16_t(0x7FFF)}) {
        SCOPED_TRACE(index);
        dg_ww(DEMO_RUNNING, 1);
        dg_ww(0x4FF4, uint16_t(index));
        seed(321, 4567, 89);
        // The index is rejected, but the demonstration still takes model 8 out of the first pool,
        // which changes the draws.
        auto town = reference_town(CLASS, true, index);
        seed(321, 4567, 89);
        opponents_init();
        expect_town(town);
        mem_write(DGROUP_SEG, TABLE, before.data(), before.size());
    }
}

TEST(ModelClass3, FoldsTheClassByte) {
    // These limits differ from those of the pools: class 6 folds to 1 here, yet its models go to
    // the third pool.
    const int want[12] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    for (int c = 0; c < 12; c++) EXPECT_EQ(model_class3(uint8_t(c)), want[c]) << c;
    EXPECT_EQ(model_class3(255), 2);
}

// A model table whose classes cannot give seven racers each ends the game
// with a message instead of drawing for ever.
TEST_F(Town, BrokenClassPoolsAreFatal) {
    // Moving models 15 and 16 leaves 9 to 14 for racers 7 to 13, so the seventh of them, racer 13,
    // finds none. Moving 17 to 24 empties the third pool, and its first racer, 14, fails at once.
    const struct {
        const char* what;
        int first, last;  // models moved to class 0
        const char* message;
    } cases[] = {
        {"six models of the middle class", 15, 16, "no car model left for racer 13"},
        {"no model of the top class", 17, 24, "no car model left for racer 14"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t cls[25];
        for (int m = 0; m < 25; m++) cls[m] = m >= c.first && m <= c.last ? 0 : CLASS[m];
        // The statement runs in a child process, so the broken table never reaches this process's
        // memory.
        EXPECT_EXIT(
            {
                put_models(cls);
                opponents_init();
            },
            ::testing::ExitedWithCode(3), c.message);
    }
}

TEST_F(Town, EmptyOrDamagedPoolsAreFatal) {
    // The first number is the count and the list is 1-based with entry 0 unused. The four pools
    // cover no entries, only struck entries, a count above the 25 models and a negative count.
    opp_model_pool empty = {0, {}};
    opp_model_pool struck = {3, {0, -1, -1, -1}};
    opp_model_pool too_big = {26, {}};
    opp_model_pool negative = {-4, {}};
    for (opp_model_pool* p : {&empty, &struck, &too_big, &negative})
        EXPECT_EXIT(opponent_init(3, *p), ::testing::ExitedWithCode(3),
                    "fatal: no car model left for racer 3");
    // one model left is found however it lies
    opp_model_pool last = {5, {0, -1, -1, -1, 17, -1}};
    opponent_init(3, last);
    EXPECT_EQ(dg_rsw(uint16_t(TABLE + 18 * 3 + 8)), 17);
    EXPECT_EQ(last.models[4], -1);
}

}  // namespace
