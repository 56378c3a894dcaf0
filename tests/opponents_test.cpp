// The drive-in's racers: who drives in next, the king's willingness,
// loading and showing a racer, and the challenge with its stakes and the
// racer's answer. Fixture tables are written into the image; the screens
// are replaced by recorders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "platform/lib.h"
#include "test_support.h"

namespace {

// Offsets into DGROUP. TABLE holds 22 racer records of 18 bytes, MODELS and MODS hold 10 bytes a
// model. MODELS is the address of the class byte; the record pointer that opponent_load stores
// lies two bytes lower.
constexpr uint16_t TABLE = 0x7FF8, MODELS = 0x7D88, MODS = 0x8DF0;
constexpr uint16_t CAR = 0x83B0;  // the player's car: the first car record

// The random generator's whole state, as these tests treat it, is three words at 0x6C62. Writing
// them fixes the draws that follow, which lets a test work out an outcome before calling the code
// under test.
void seed(int16_t a, int16_t b, int16_t c) {
    dg_ww(0x6C62, uint16_t(a));
    dg_ww(0x6C64, uint16_t(b));
    dg_ww(0x6C66, uint16_t(c));
}
struct rnd_state {
    uint16_t a, b, c;
};
// Used in pairs with restore_rnd: save, replay the expected rule with real rnd calls, restore,
// then call the real function, which now sees the same draws. A replay that makes one draw too
// many or too few puts later expectations out of step.
rnd_state save_rnd() { return {dg_rw(0x6C62), dg_rw(0x6C64), dg_rw(0x6C66)}; }
void restore_rnd(rnd_state s) { seed(int16_t(s.a), int16_t(s.b), int16_t(s.c)); }

// Bytes used within a record: +0 character row, +4 the word opponent_load returns, +6 name text,
// +8 model, +11 standing (0 not met, 1 met, 255 out), +12 races, +13 wins, +14 looks, +15 sticker.
uint16_t rec(int n) { return uint16_t(TABLE + 18 * n); }

// The top speeds the pick compares: racer n drives model n, whose stock
// car makes 100 + 5n; the player's car makes `player_speed`.
int16_t player_speed = 150;
// A negative index asks for the player's car. At the default 150 the player ties with model 10,
// since 100 + 5 * 10 = 150, so racer 10 heads the usual candidate list.
int16_t speeds(int16_t which) { return which < 0 ? player_speed : int16_t(100 + 5 * which); }

// What the screens were asked to do.
std::vector<uint16_t> messages;
std::vector<std::string> printed;
std::vector<int16_t> carhop_moves;
// Answers queued for the two dialogs, taken from the front. A test fills them before calling
// challenge and can check what is left over to see how often it was asked.
std::vector<int16_t> stake_answers, kind_answers;
int races_run;
std::vector<std::string> events;  // car drawn / carhop, in order

void rec_message(uint16_t m) { messages.push_back(m); }
void rec_status(const char* t, int16_t x) { printed.push_back(std::to_string(x) + ":" + t); }
// The arguments are dropped because only the order matters: the carhop tests check whether the car
// was drawn before or after she moved.
void rec_car(int16_t, uint8_t, uint8_t) { events.push_back("car"); }
void rec_carhop(int16_t s) {
    carhop_moves.push_back(s);
    events.push_back("carhop");
}
// An empty queue answers 0, which both dialogs treat as cancel. A challenge that asks more often
// than a test planned therefore ends instead of looping.
int16_t next_of(std::vector<int16_t>& answers) {
    if (answers.empty()) return 0;
    int16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
}
int16_t rec_kind() { return next_of(kind_answers); }
int16_t rec_stake() { return next_of(stake_answers); }
void rec_race() { races_run++; }
// Eight pixels for each character, so line widths can be worked out by counting letters.
int16_t width8(const char* t) { return int16_t(8 * std::strlen(t)); }

// Builds a small known town over the demo image. SetUp is public and can be called again in the
// middle of a test, which table-driven tests use to wipe what the previous case wrote.
struct Opponents : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        // Zeroing the records also zeroes the standing byte at +11, so each racer starts in the
        // game and not yet met.
        mem_fill(DGROUP_SEG, TABLE, 0, 22 * 18);
        for (int m = 0; m < 25; m++) {
            dg_wb(uint16_t(MODELS + 10 * m), 3);
            // The configuration word: engine type in bits 8 and up, tyres in bits 4-5. Model 5
            // gets 5 % 4 = 1 and 5 % 3 = 2, which makes 0x0120.
            dg_ww(uint16_t(MODELS + 10 * m + 2), uint16_t((m % 4) << 8 | (m % 3) << 4));
            dg_ww(uint16_t(MODELS + 10 * m + 4), uint16_t(200 + m));  // name text
            dg_ww(uint16_t(MODELS + 10 * m + 6), uint16_t(1300 + m));  // picture
            // With these words at zero the loader makes no body work draws. Tests that want them
            // set words 1, 3 and 4 of a model themselves.
            for (int w = 0; w < 5; w++) dg_ww(uint16_t(MODS + 10 * m + 2 * w), 0);
        }
        for (int n = 0; n < 22; n++) {
            // Racer n drives model n, so his speed is 100 + 5n and expected lists can be written
            // as plain racer numbers.
            dg_ww(uint16_t(rec(n) + 8), uint16_t(n));
            dg_ww(uint16_t(rec(n) + 4), uint16_t(900 + n));
        }
        // The player's current car is reached through this pointer, so it must be set before
        // anything that reads the car's class, fuel or parts.
        dg_ww(0x7EB0, CAR);
        dg_ww(uint16_t(CAR + 2), 10);  // model 10: class 3
        dg_wb(uint16_t(CAR + 5), 3);
        dg_ww(uint16_t(CAR + 8), 0);
        // Fuel, enough for either kind of race. The fuel tests lower it.
        dg_ww(uint16_t(CAR + 34), 100);
        dg_ww(uint16_t(CAR + 36), 0);
        dg_ww(0x0610, 0);   // not the demonstration
        dg_ww(0x51F8, 0xFFFF);  // nobody picked yet
        dg_ww(0x6CA2, 0);
        dg_wdw(0x7EAA, 500);
        // The king's conditions: 0x4970 counts stake races, 0x4972 drag wins, 0x4974 road wins,
        // and 0x4976 allows the road race against him. At zero his status is 1, unwilling.
        dg_ww(0x4970, 0);
        dg_ww(0x4972, 0);
        dg_ww(0x4974, 0);
        dg_ww(0x4976, 0);
        dg_ww(0x0284, 2);
        player_speed = 150;
        opp_top_speed = speeds;
        // Defaults go in first and the recorders over them. The other order would put the real
        // screens back, and hooks not replaced here, such as text_width, need their default.
        bob_ui_defaults();
        bob_ui.message = rec_message;
        bob_ui.status_print = rec_status;
        bob_ui.car_draw = rec_car;
        bob_ui.carhop = rec_carhop;
        bob_ui.ask_race_kind = rec_kind;
        bob_ui.ask_stake = rec_stake;
        bob_ui.race = rec_race;
        messages.clear();
        printed.clear();
        carhop_moves.clear();
        events.clear();
        stake_answers.clear();
        kind_answers.clear();
        races_run = 0;
        // A fixed seed makes each test repeat the same draws on each run, whatever tests ran
        // before it.
        seed(321, 4567, 89);
    }
    // The hooks are globals that outlive the fixture, so tests of other fixtures in the same
    // program would otherwise go on calling the recorders and the made-up speeds.
    void TearDown() override {
        opp_top_speed = car_max_speed;
        bob_ui_defaults();
    }
};

// Reads the candidates left by the last pick: a count word at 0x6C86 and one byte per racer from
// 0x6C8A. A racer may appear more than once.
std::vector<int> pick_list() {
    std::vector<int> v;
    for (int k = 0; k < dg_rsw(0x6C86); k++) v.push_back(dg_rb(uint16_t(0x6C8A + k)));
    return v;
}

// --- who comes next -------------------------------------------------------------------

struct pick_case {
    const char* what;
    bool wide;
    std::vector<int> out;                // racers out of the game
    // Pairs of model and class. As racer n drives model n, the first number also names the racer
    // affected.
    std::vector<std::pair<int, int>> classes;  // models of another class than 3
    std::vector<int> expect;
};

// Racer n's gap is 5 × |n - 10|; the closest first, the lower number on
// ties. In the narrow list, positions 6..8 holding a car more than one
// class from the player's (class 3) are given to the list's head in turn.
const pick_case PICKS[] = {
    {"narrow, everyone in", false, {}, {}, {10, 9, 11, 8, 12, 7, 13, 6, 14}},
    {"narrow, far classes at the tail", false, {}, {{14, 9}, {6, 0}, {13, 4}},
     {10, 9, 11, 8, 12, 7, 13, 9, 10}},
    {"narrow, a far class in the first six stays", false, {}, {{9, 9}, {12, 0}},
     {10, 9, 11, 8, 12, 7, 13, 6, 14}},
    {"narrow, the closest out", false, {9, 10, 11}, {}, {8, 12, 7, 13, 6, 14, 5, 15, 4}},
    {"narrow, seven left, the tail checked", false,
     {0, 1, 2, 3, 4, 5, 6, 14, 15, 16, 17, 18, 19, 20}, {{7, 8}, {13, 8}}, {10, 9, 11, 8, 12, 7, 10}},
    {"narrow, six left, never replaced", false,
     {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 18, 19, 20}, {{13, 9}}, {10, 9, 11, 8, 12, 13}},
    {"wide, everyone in, far classes kept", true, {}, {{14, 9}, {6, 0}},
     {10, 9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2, 18, 1, 19, 0, 20}},
    {"wide, some out", true, {0, 10, 20}, {},
     {9, 11, 8, 12, 7, 13, 6, 14, 5, 15, 4, 16, 3, 17, 2, 18, 1, 19}},
};

TEST_F(Opponents, CandidatesAreTheClosestCarsOfNearClasses) {
    for (const pick_case& c : PICKS) {
        SCOPED_TRACE(c.what);
        // Each case marks racers out and changes classes in the image. Without a fresh set-up
        // those changes would carry over into the next row.
        SetUp();
        for (int n : c.out) dg_wb(uint16_t(rec(n) + 11), 255);
        for (auto [m, cls] : c.classes) dg_wb(uint16_t(MODELS + 10 * m), uint8_t(cls));
        // Replacement starts from the tail. With 13, 6 and 14 in positions 6..8 and classes 4, 0
        // and 9, racer 13 stays at one class away, position 8 takes the head, 10, and position 7
        // the next, 9.
        EXPECT_EQ(pick_candidates(c.wide), int(c.expect.size()));
        EXPECT_EQ(pick_list(), c.expect);
    }
}

TEST_F(Opponents, AFasterPlayerMeetsFasterCars) {
    // Racer 19 now has gap 0, and 18 and 20 tie at 5 with the lower number first. Above 20 there
    // is only the king, who is never a candidate, so the rest of the list runs downwards.
    player_speed = 195;  // model 19's
    EXPECT_EQ(pick_candidates(false), 9);
    EXPECT_EQ(pick_list(), (std::vector<int>{19, 18, 20, 17, 16, 15, 14, 13, 12}));
}

TEST_F(Opponents, ThePickIsARandomCandidateDrawnAgainOnTheLastOne) {
    // The written rule, replayed on the same generator state: the king's
    // draw, then an entry, then one more when it is the last one picked.
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Read before the call, since pick_opponent overwrites it with its own choice. The
        // fixture's 0xFFFF reads as -1, which matches no racer, so the first round has no second
        // draw.
        const int16_t last = dg_rsw(0x51F8);
        const rnd_state s = save_rnd();
        int16_t want;
        // The comparison cannot succeed, but the draw must still be made: pick_opponent draws for
        // the king even at 0 percent, and leaving it out would shift the draws that follow.
        if (rnd(100) < 0) {
            want = 21;
        } else {
            const int list[9] = {10, 9, 11, 8, 12, 7, 13, 6, 14};
            want = int16_t(list[rnd(9)]);
            // One repeat only, not a loop. The second draw may land on the last racer again, and
            // he is then picked twice running.
            if (want == last) want = int16_t(list[rnd(9)]);
        }
        const rnd_state after = save_rnd();
        restore_rnd(s);
        EXPECT_EQ(pick_opponent(0, false), want);
        EXPECT_EQ(dg_rsw(0x51F8), want);
        const rnd_state got = save_rnd();
        // Equal results could come about by chance. Equal generator state shows that the function
        // also made the same draws as the rule.
        EXPECT_TRUE(got.a == after.a && got.b == after.b && got.c == after.c) << "draws differ";
    }
}

TEST_F(Opponents, TheKingPercentDecidesFirst) {
    for (int16_t percent : {0, 30, 100}) {
        SCOPED_TRACE("percent " + std::to_string(percent));
        for (int round = 0; round < 20; round++) {
            const rnd_state s = save_rnd();
            // Works out the king's draw in advance, then rewinds so that pick_opponent sees the
            // same number. A draw equal to the percentage is not the king: at 30, a 29 brings him
            // and a 30 does not.
            const bool king = rnd(100) < percent;
            restore_rnd(s);
            const int16_t got = pick_opponent(percent, false);
            if (king)
                EXPECT_EQ(got, 21);
            else
                EXPECT_NE(got, 21);
        }
    }
}

TEST_F(Opponents, EveryoneOutLeavesTheKing) {
    for (int n = 0; n < 21; n++) dg_wb(uint16_t(rec(n) + 11), 255);
    // The king needs no winning draw here: at 0 percent he is still the answer in both the narrow
    // and the wide pick, because the candidate list is empty.
    EXPECT_EQ(pick_opponent(0, false), 21);
    EXPECT_EQ(pick_opponent(0, true), 21);
}

TEST_F(Opponents, AnEmptyTownWithoutTheKingIsFatal) {
    for (int n = 0; n < 22; n++) dg_wb(uint16_t(rec(n) + 11), 255);
    // The call runs in a child process, so its exit with code 3 does not end the test program.
    EXPECT_EXIT(pick_opponent(0, false), ::testing::ExitedWithCode(3), "fatal: no racer left");
}

TEST_F(Opponents, TheDemonstrationsRacerJoinsOrStandsAlone) {
    dg_ww(0x0610, 1);
    dg_ww(0x4FF4, 3);
    const rnd_state s = save_rnd();
    pick_opponent(0, false);
    // The demonstration's racer is appended twice after the usual nine, which raises his odds
    // without making him certain.
    EXPECT_EQ(pick_list(), (std::vector<int>{10, 9, 11, 8, 12, 7, 13, 6, 14, 3, 3}));

    restore_rnd(s);
    // This flag makes the demonstration's racer the sole candidate for one pick. The pick clears
    // it, so it has to be set again for each use.
    dg_ww(0x6CA2, 1);
    EXPECT_EQ(pick_opponent(0, false), 3);
    EXPECT_EQ(pick_list(), (std::vector<int>{3}));
    EXPECT_EQ(dg_rw(0x6CA2), 0);

    // a number outside the table is no candidate
    dg_ww(0x4FF4, 40);
    // The flag is used up even when the number is rejected, and the pick falls back on the usual
    // nine instead of an empty list.
    dg_ww(0x6CA2, 1);
    pick_opponent(0, false);
    EXPECT_EQ(pick_list(), (std::vector<int>{10, 9, 11, 8, 12, 7, 13, 6, 14}));
    EXPECT_EQ(dg_rw(0x6CA2), 0);
}

// --- the king -------------------------------------------------------------------------------

struct king_case {
    int16_t drag, road, stake_races;
    // 0 means he will race. 1 gets no answer from him at all, and 2 to 5 each have a refusal text
    // of their own, as the challenge test checks.
    int16_t status;
};
// With six or more wins of both kinds, the wins are set against half the stake races, rounded
// down. 12 wins against 25 races meet 12 and give 0; against 26 they fall short of 13 and give 3.
const king_case KING[] = {
    {0, 0, 0, 1},   {2, 0, 5, 1},   {1, 1, 5, 1},   {0, 2, 5, 1},    // two wins or fewer
    {2, 1, 5, 2},   {5, 1, 9, 2},   {5, 2, 9, 3},   {3, 4, 9, 3},    // drag below 6: w < 7
    {0, 6, 9, 4},   {5, 6, 9, 4},   {5, 5, 9, 3},                    // road above 5
    {6, 0, 9, 5},   {6, 5, 40, 5},  {9, 5, 40, 5},                   // drag 6 up, road to 5
    {6, 6, 30, 3},  {6, 6, 20, 0},  {6, 6, 25, 0},  {6, 6, 26, 3},   // against half the races
    {6, 6, 24, 0},  {10, 10, 41, 0}, {10, 10, 42, 3}, {10, 10, 40, 0},
};

TEST_F(Opponents, KingStatusAtItsBoundaries) {
    for (const king_case& k : KING) {
        SCOPED_TRACE("drag " + std::to_string(k.drag) + " road " + std::to_string(k.road) +
                     " of " + std::to_string(k.stake_races));
        dg_ww(0x4972, uint16_t(k.drag));
        dg_ww(0x4974, uint16_t(k.road));
        dg_ww(0x4970, uint16_t(k.stake_races));
        EXPECT_EQ(king_status(), k.status);
    }
}

TEST_F(Opponents, WithEveryRacerOutTheKingRaces) {
    for (int n = 0; n < 21; n++) dg_wb(uint16_t(rec(n) + 11), 255);
    EXPECT_EQ(king_status(), 0);  // whatever the wins
    // One racer still in the game is enough to bring the win rules back, and with no wins they
    // give status 1.
    dg_wb(uint16_t(rec(20) + 11), 1);
    EXPECT_EQ(king_status(), 1);
}

TEST_F(Opponents, KingChanceByStatus) {
    // Status 1 gives 5 percent, status 2 gives 8, statuses 3 to 5 give 12, and status 0 gives 50,
    // or 10 once he has been met. A current model of 25 gives 0 whatever the status.
    struct {
        int16_t drag, road, races;
        bool all_out, king_met;
        int16_t model, chance;
    } cases[] = {
        {0, 0, 0, false, false, 3, 5},   {3, 0, 0, false, false, 3, 8},
        {5, 2, 0, false, false, 3, 12},  {0, 6, 0, false, false, 3, 12},
        {6, 0, 0, false, false, 3, 12},  {6, 6, 20, false, false, 3, 50},
        {6, 6, 20, false, true, 3, 10},  {0, 0, 0, true, false, 3, 50},
        {0, 0, 0, true, true, 3, 10},    {6, 6, 20, false, false, 25, 0},
        {0, 0, 0, false, false, 25, 0},
    };
    for (const auto& c : cases) {
        // The racers marked out by one case have to come back before the next, or his status would
        // stay at 0.
        SetUp();
        dg_ww(0x4972, uint16_t(c.drag));
        dg_ww(0x4974, uint16_t(c.road));
        dg_ww(0x4970, uint16_t(c.races));
        if (c.all_out)
            for (int n = 0; n < 21; n++) dg_wb(uint16_t(rec(n) + 11), 255);
        dg_wb(uint16_t(rec(21) + 11), c.king_met ? 1 : 0);
        dg_ww(0x7648, uint16_t(c.model));
        EXPECT_EQ(king_chance(), c.chance)
            << c.drag << "/" << c.road << "/" << c.races << " out " << c.all_out << " met "
            << c.king_met << " model " << c.model;
    }
}

// --- loading --------------------------------------------------------------------------------

TEST_F(Opponents, LoadingARacerImprovesHisCarWithHisRaces) {
    struct {
        int model;
        uint8_t races, sticker, looks;
        bool mods_23, mod_1;
    } cases[] = {
        {4, 0, 0, 0, true, true},     // too few races: nothing drawn
        {4, 6, 0, 0, true, true},     // a sticker may come
        {5, 6, 3, 0, true, true},     // has one: only after 10 races
        {6, 11, 3, 0, true, true},    // a new one may come
        {7, 9, 0, 8, true, true},     // and body work after 8
        {8, 9, 0, 0, false, true},
        {9, 9, 0, 0, true, false},
    };
    // f is half the class plus one and is the number of winning draws. Class 9 gives 9 / 2 + 1 =
    // 5, while the other models keep class 3 and give 2.
    dg_wb(uint16_t(MODELS + 10 * 4), 9);  // f = 5
    for (auto& c : cases) {
        SCOPED_TRACE("model " + std::to_string(c.model) + " races " + std::to_string(c.races));
        const int n = 2;
        dg_ww(uint16_t(rec(n) + 8), uint16_t(c.model));
        dg_wb(uint16_t(rec(n) + 10), 4);
        dg_wb(uint16_t(rec(n) + 11), 0);
        dg_wb(uint16_t(rec(n) + 12), c.races);
        dg_wb(uint16_t(rec(n) + 14), c.looks);
        dg_wb(uint16_t(rec(n) + 15), c.sticker);
        // Words 3 and 4 of the model's row permit the looks bits 3, and word 1 permits bit 4. A
        // zero word means that no draw is made for it.
        dg_ww(uint16_t(MODS + 10 * c.model + 6), c.mods_23 ? 1 : 0);
        dg_ww(uint16_t(MODS + 10 * c.model + 8), c.mods_23 ? 1 : 0);
        dg_ww(uint16_t(MODS + 10 * c.model + 2), c.mod_1 ? 1 : 0);
        for (int round = 0; round < 12; round++) {
            // The loader writes its results back into the record, so both bytes are put back each
            // round. Otherwise a sticker won in one round would change the rule for the next.
            dg_wb(uint16_t(rec(n) + 14), c.looks);
            dg_wb(uint16_t(rec(n) + 15), c.sticker);
            const int f = dg_rb(uint16_t(MODELS + 10 * c.model)) / 2 + 1;
            const rnd_state s = save_rnd();
            int sticker = c.sticker, looks = c.looks;
            // The order of these tests is part of the rule. The race count is checked before rnd
            // is called, so a racer with too few races uses up no draw. A winning draw may still
            // pick 0, which is no sticker.
            if (sticker != 0) {
                if (c.races > 10 && rnd(40) < f) sticker = rnd(9);
            } else if (c.races > 5 && rnd(20) < f) {
                sticker = rnd(9);
            }
            // Bits are added, never cleared: looks of 8 can become 11, 12 or 15, but the 8 stays.
            if (c.mods_23 && c.races > 8 && rnd(25) < f) looks |= 3;
            if (c.mod_1 && c.races > 8 && rnd(30) < f) looks |= 4;
            restore_rnd(s);

            EXPECT_EQ(opponent_load(n), 902);
            EXPECT_EQ(dg_rb(uint16_t(rec(n) + 15)), sticker);
            EXPECT_EQ(dg_rb(uint16_t(rec(n) + 14)), looks);
            EXPECT_EQ(dg_rb(uint16_t(rec(n) + 11)), 1);  // met
        }
        // Loading publishes the racer through globals: his number, record address, model and model
        // record, a king flag, then tyres, picture and the words from his own record. The tests of
        // names, stakes and challenges rely on them.
        EXPECT_EQ(dg_rsw(0x7F82), n);
        EXPECT_EQ(dg_rw(0x7D84), rec(n));
        EXPECT_EQ(dg_rsw(0x7648), c.model);
        EXPECT_EQ(dg_rw(0x7D7A), uint16_t(MODELS + 10 * c.model - 2));
        EXPECT_EQ(dg_rsw(0x7D40), 0);
        EXPECT_EQ(dg_rsw(0x827E), c.model % 3);  // the tyres: configuration bits 4-5
        EXPECT_EQ(dg_rsw(0x827A), 1300 + c.model);
        EXPECT_EQ(dg_rsw(0x827C), 4);
        EXPECT_EQ(dg_rsw(0x8280), 902);
    }
}

TEST_F(Opponents, TheKingIsLoadedAsHeIs) {
    dg_wb(uint16_t(rec(21) + 11), 0);
    // Thirty races would open the sticker draw for another racer, so an unchanged record shows
    // that the king is left out of the improvements. Even his met byte stays 0.
    dg_wb(uint16_t(rec(21) + 12), 30);
    std::vector<uint8_t> before(18);
    mem_read(DGROUP_SEG, rec(21), before.data(), 18);
    const rnd_state s = save_rnd();
    EXPECT_EQ(opponent_load(21), 921);
    std::vector<uint8_t> after(18);
    mem_read(DGROUP_SEG, rec(21), after.data(), 18);
    EXPECT_EQ(before, after);
    // The king flag, 0 after loading another racer.
    EXPECT_EQ(dg_rsw(0x7D40), 1);
    const rnd_state t = save_rnd();
    EXPECT_TRUE(s.a == t.a && s.b == t.b && s.c == t.c) << "the king draws nothing";
}

TEST_F(Opponents, LoadingANumberOutsideTheTableIsFatal) {
    // 22 and -1 are the nearest numbers outside the table on either side, 21 being the last valid
    // one.
    EXPECT_EXIT(opponent_load(22), ::testing::ExitedWithCode(3), "fatal: opponent 22 is not in");
    EXPECT_EXIT(opponent_load(-1), ::testing::ExitedWithCode(3), "fatal: opponent -1 is not in");
}

// --- showing --------------------------------------------------------------------------------

void put_text(uint16_t at, const char* s) { mem_write(DGROUP_SEG, at, s, std::strlen(s) + 1); }

TEST_F(Opponents, TheNameLineIsCutToItsRoomAndCentred) {
    bob_ui.text_width = width8;
    // Name words are offsets from 0x2C02, not full addresses: 100 here for the racer, and 205 for
    // model 5 from the fixture's 200 + m.
    dg_ww(uint16_t(rec(5) + 6), 100);
    put_text(0x2C02 + 100, "Big Al");
    put_text(0x51F2, " in his ");
    put_text(0x2C02 + 205, "Road Runner V8.");
    opponent_load(5);
    // "Big Al in his Road Runner V8." is 29 characters: 232 pixels. The x
    // is max((end + (room - width) / 2) rounded down to 8, end + 15).
    struct {
        int16_t money_end;
        std::string line;
    } rooms[] = {{80, "Big Al in his Road Runner V8"},   // room 240: 84 -> 80, at least 95
                 {88, "Big Al in his Road Runner V8"},   // room 232: just fits; 88, at least 103
                 {100, "Big Al in his Road Runner"},     // room 220: 200 px; 110 -> 104, at least 115
                 {200, "Big Al in his"},                 // room 120: 104 px; 208, at least 215
                 {300, "Big"}};                          // room 20: one word left, too wide still
    // The lower limit of end + 15 decides in all five. With the money ending at 100, (220 - 200) /
    // 2 = 10 gives 110, rounded down to 104, and 115 is larger.
    const int16_t want_x[] = {95, 103, 115, 215, 315};
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE("money ends at " + std::to_string(rooms[k].money_end));
        // The room is what is left of 320 pixels after the money. The line loses whole words from
        // its end until it fits, but keeps the first one, and the model name's full stop is not in
        // the result.
        dg_ww(0x82C0, uint16_t(rooms[k].money_end));
        char out[128];
        EXPECT_EQ(opponent_name_line(out, sizeof out), want_x[k]);
        EXPECT_EQ(std::string(out), rooms[k].line);
    }
}

TEST_F(Opponents, TheDefaultWidthIsTheFontsAdvance) {
    // a font in free memory: space 3 pixels, 'A' 7, everything else 5
    const uint16_t seg = 0x9000;
    // Each glyph takes nine bytes starting with its advance, and the font covers codes 32 to 122.
    // Only the advances are written, as the width needs nothing else.
    for (int c = 32; c <= 122; c++) mem_wb(seg, uint16_t(9 * (c - 32)), c == 32 ? 3 : c == 'A' ? 7 : 5);
    dg_ww(0x6A2A, seg);
    bob_ui_defaults();
    EXPECT_EQ(bob_ui.text_width("AA b"), 7 + 7 + 3 + 5);
    // Codes 123, 126 and 1 lie on both sides of the font's range. Each counts as a space of 3
    // pixels, so the sum is 9 and no glyph is read outside the table.
    EXPECT_EQ(bob_ui.text_width("{~\x01"), 9);  // outside the font: spaces
}

// State 0 is the carhop away and 1 is at the car. The count is of shows since she last left, and
// called means that the player asked for her.
struct carhop_case {
    const char* what;
    int16_t state, count, called, location, pose;
    bool flag, demo;
};

TEST_F(Opponents, TheCarhopAnswersTheShows) {
    const carhop_case cases[] = {
        {"away, few shows", 0, 1, 0, 2, 3, false, false},
        {"away, counted show", 0, 2, 0, 2, 2, false, false},
        {"away, shows mount", 0, 5, 0, 2, 3, false, false},
        {"called", 0, 3, 1, 2, 3, true, false},
        {"at the car", 1, 5, 1, 2, 3, false, false},
        {"at the car, drive-by", 1, 5, 1, 6, 1, false, true},
        {"jail, demo", 0, 9, 0, 6, 1, true, true},
        {"pose 4 resets", 1, 5, 0, 2, 4, false, false},
    };
    for (const carhop_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 30; round++) {
            // The words are put back each round while the generator runs on, so thirty rounds try
            // the same situation with different draws.
            dg_ww(0x6C84, uint16_t(c.state));
            dg_ww(0x51F0, uint16_t(c.count));
            dg_ww(0x6C88, uint16_t(c.called));
            dg_ww(0x0284, uint16_t(c.location));
            dg_wb(0x5986, c.flag ? 1 : 0);
            dg_ww(0x0610, c.demo ? 1 : 0);
            carhop_moves.clear();
            events.clear();

            // the written rule
            const rnd_state s = save_rnd();
            // Pose 4 sets the state to -1 before anything else. That is not 1, so she cannot
            // leave, yet a count above 2 still gives her the chance to come.
            int state = c.pose == 4 ? -1 : c.state, count = c.count, called = c.called;
            std::vector<int16_t> moves;
            // Counting comes before the test below: a count of 2 shown in pose 2 becomes 3 and
            // earns its draw in the same call.
            if (c.flag || c.pose == 2) count++;
            if (state == 1) {
                if (rnd(100) < (c.pose == 1 ? 20 : 40)) {
                    state = 0, called = 0, count = 0;
                    moves.push_back(0);
                }
            } else if (count > 2) {
                // Called at an ordinary place gives 75 + 5 = 80 percent. Location 6 in the
                // demonstration, not called, gives 8 + 5 + 10 = 23.
                int chance = 75 * called + 8 * c.demo + 5 + (c.location == 6 ? 10 : 0);
                if (rnd(100) < chance) {
                    state = 1;
                    moves.push_back(1);
                    // The second draw is made only after she has come and only with the flag set.
                    // She may then leave at once, which records two moves, but unlike an ordinary
                    // departure it keeps the count and the call.
                    if (c.flag && rnd(100) < 8) {
                        state = 0;
                        moves.push_back(0);
                    }
                }
            }
            restore_rnd(s);

            opponent_show(c.pose);
            EXPECT_EQ(dg_rsw(0x6C84), state);
            EXPECT_EQ(dg_rsw(0x51F0), count);
            EXPECT_EQ(dg_rsw(0x6C88), called);
            EXPECT_EQ(carhop_moves, moves);
            // at a drive-by she answers before the car is drawn
            ASSERT_FALSE(events.empty());
            if (!moves.empty()) {
                // When she moved, the first event tells the order: the carhop comes first in pose
                // 1, and the car in the other poses.
                EXPECT_EQ(events.front() == "car", c.pose != 1);
            }
        }
    }
}

TEST_F(Opponents, SelectSetsTheShowFlagByMode) {
    dg_wb(0x5986, 0);
    opponent_select(4, 3, 1);
    // Mode 1 sets the flag for an ordinary racer and mode 2 clears it. Starting from 0 makes the
    // first change visible.
    EXPECT_EQ(dg_rb(0x5986), 1);
    EXPECT_EQ(dg_rsw(0x7F82), 4);
    opponent_select(4, 3, 2);
    EXPECT_EQ(dg_rb(0x5986), 0);
    opponent_select(21, 3, 2);  // no wins: the king will not race
    EXPECT_EQ(dg_rb(0x5986), 1);
    // Three drag wins lift the king from status 1 to 2. He still refuses to race at that status,
    // but it is enough to clear the flag.
    dg_ww(0x4972, 3);
    opponent_select(21, 3, 2);
    EXPECT_EQ(dg_rb(0x5986), 0);
}

// --- stakes and the answer -------------------------------------------------------------

TEST_F(Opponents, StakeButtons) {
    struct {
        int16_t button, kind, amount, cls;
    } cases[] = {{1, 0, 0, 0},  {2, 1, 10, 1}, {3, 2, 50, 1}, {7, 3, 25, 2}, {8, 4, 100, 2},
                 {9, 5, 0, 3},  {0, -1, 0, 0}, {4, -1, 0, 0}, {10, -1, 0, 0}, {-1, -1, 0, 0}};
    for (auto c : cases) {
        stake_choice s = stake_of_button(c.button);
        EXPECT_EQ(s.kind, c.kind) << "button " << c.button;
        // For a button that is no stake only the kind of -1 has a meaning, so the other two fields
        // are not compared.
        if (c.kind < 0) continue;
        EXPECT_EQ(s.amount, c.amount) << "button " << c.button;
        EXPECT_EQ(s.stake_class, c.cls) << "button " << c.button;
    }
}

TEST_F(Opponents, StakesTheMoneyCovers) {
    struct {
        int32_t money;
        int16_t button;
        bool ok;
    } cases[] = {
        {0, 1, true},    {-1, 1, false}, {0, 9, true},   {-1, 9, false}, {9, 2, false},
        {10, 2, true},   {49, 3, false}, {50, 3, true},  {24, 7, false}, {25, 7, true},
        {99, 8, false},  {100, 8, true}, {-5, 2, false}, {INT32_MAX, 8, true},
    };
    for (auto c : cases) {
        // Limits are tried on both sides: a stake equal to the money is covered. Stakes without an
        // amount, buttons 1 and 9, still need money that is not negative.
        money_set(c.money);
        EXPECT_EQ(stake_affordable(stake_of_button(c.button)), c.ok)
            << "money " << c.money << " button " << c.button;
    }
}

// Strength table: entry k is 10k. Bias table row r (character): three
// words at 0x8BAE + 6r. Acceptance table: class c, column k = 20 + 10c + k.
struct Accept : Opponents {
    void SetUp() override {
        // The base set-up clears the racer records and models, so it has to run before the values
        // below are written.
        Opponents::SetUp();
        for (int k = 0; k < 20; k++) dg_ww(uint16_t(0x7D68 + 2 * k), uint16_t(10 * k));
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++) dg_ww(uint16_t(0x8DD8 + 6 * c + 2 * k), uint16_t(20 + 10 * c + k));
        // racer 3 drives model 5: class 5 (fold 1), engine type 1: strength entry 4 = 40
        dg_ww(uint16_t(rec(3) + 8), 5);
        // A class folds to 0, 1 or 2, and three times that plus the engine gives the strength
        // entry. Class 5 folds to 1 and the engine is 1, so entry 4 gives 40.
        dg_wb(uint16_t(MODELS + 50), 5);
        dg_ww(uint16_t(MODELS + 52), uint16_t(1 << 8));
        dg_wb(uint16_t(rec(3)), 2);  // character row 2
        // accept_figure works on the loaded racer, so racer 3 has to be current. Races and wins
        // are then zero, which leaves the table's figure unadjusted.
        opponent_load(3);
        dg_wb(uint16_t(rec(3) + 12), 0);
        dg_wb(uint16_t(rec(3) + 13), 0);
        // the player: class byte 3 (fold 1), an engine of grade 1: entry 4 too
        dg_wb(uint16_t(CAR + 5), 3);
        // The player's engine grade is found in two steps: the car's word at +8 points to a part
        // record, whose word at +4 numbers an 8-byte catalogue entry with the grade at +2.
        dg_ww(uint16_t(0x4806 + 8 * 7 + 2), 1);  // catalogue 7: grade 1
        dg_ww(uint16_t(CAR + 8), 0x866A);
        dg_ww(uint16_t(0x866A + 4), 7);
    }
    // Writes row 2, at 6 * 2 = 12 bytes into the table, because that is racer 3's character. The
    // three words apply to no stake, money and the cars.
    static void bias(int16_t none, int16_t money, int16_t cars) {
        dg_ww(0x8BAE + 12, uint16_t(none));
        dg_ww(0x8BAE + 14, uint16_t(money));
        dg_ww(0x8BAE + 16, uint16_t(cars));
    }
};

TEST_F(Accept, TheColumnComparesStrengthsWithTheBias) {
    // H = 40. The first column when H + bias is below I, compared unsigned
    // (a bias that makes the sum negative is a huge number), the last when
    // I is below H, else the middle; with no stake J = 20 + column.
    struct {
        int16_t bias;
        int player_class, player_grade;  // I = 10 * (3 * fold(class) + grade)
        int column;
    } cases[] = {
        {0, 3, 1, 1},     // I = 40
        {5, 3, 1, 1},     // 45 not below 40, 40 not below 40
        {-1, 3, 1, 0},    // 39 below 40
        {-40, 3, 1, 0},   // 0 below 40
        {-41, 3, 1, 1},   // 0xFFFF is not below 40
        {0, 3, 0, 2},     // I = 30 below H
        {-10, 3, 0, 2},   // 30 not below 30; 30 below 40
        {-11, 3, 0, 0},   // 29 below 30
        {0, 7, 1, 0},     // class 7 folds to 2: I = 70
        {0, 2, 1, 2},     // class 2 folds to 0: I = 10
    };
    for (auto c : cases) {
        dg_wb(uint16_t(CAR + 5), uint8_t(c.player_class));
        dg_ww(uint16_t(0x4806 + 8 * 7 + 2), uint16_t(c.player_grade));
        bias(c.bias, 0, 0);
        // Button 1 is stake class 0, whose row holds 20, 21 and 22. With no races and no sticker
        // nothing else is added, so the figure names the column directly.
        EXPECT_EQ(accept_figure(stake_of_button(1)), 20 + c.column)
            << "bias " << c.bias << " class " << c.player_class << " grade " << c.player_grade;
    }
}

TEST_F(Accept, EachStakeReadsItsBiasAndRow) {
    // The row comes from the stake class and the column from the bias. 40 - 10 is below 40, so no
    // stake reads 20 and the cars 50, while both money classes stay in the middle at 31 and 41.
    bias(-10, 0, -10);  // no stake and the cars: column 0; money: middle
    EXPECT_EQ(accept_figure(stake_of_button(1)), 20);
    EXPECT_EQ(accept_figure(stake_of_button(2)), 31);
    EXPECT_EQ(accept_figure(stake_of_button(3)), 31);
    EXPECT_EQ(accept_figure(stake_of_button(7)), 41);
    EXPECT_EQ(accept_figure(stake_of_button(8)), 41);
    EXPECT_EQ(accept_figure(stake_of_button(9)), 50);
}

TEST_F(Accept, HisRecordAndTheStickerAndTheDemonstration) {
    bias(0, 0, 0);
    dg_ww(uint16_t(0x8DD8 + 6 * 1 + 2), 40);  // money, middle column: J = 40
    dg_ww(uint16_t(0x8DD8 + 6 * 2 + 2), 30);  // class 2: J = 30
    // Wins less losses, times J, over races is added to J. The sticker follows, and the
    // demonstration last adds a quarter of the sum and 10: 0 wins in 3 with sticker 1 is 10 + 4 =
    // 14, then 14 + 3 + 10 = 27.
    struct {
        uint8_t wins, races;
        int16_t button;
        uint16_t flags;
        bool demo;
        int16_t f;
    } cases[] = {
        {0, 0, 2, 0, false, 40},
        {3, 4, 2, 0, false, 60},        // 40 + 2 * 40 / 4
        {0, 3, 2, 0, false, 10},        // 40 - 3 * 40 / 4
        {0, 1, 7, 0, false, 23},        // 30 - 30 / 4 = 30 - 7 (toward zero)
        {0, 3, 7, 0, false, 8},         // 30 - 90 / 4 = 30 - 22
        {3, 6, 2, 0x0300, false, 44},   // even record: 40 + 4 (sticker 3)
        {3, 6, 2, 0x0800, false, 46},   // sticker 8: + 6
        {5, 5, 2, 0x0800, false, 96},   // 40 + 5 * 40 / 4 + 6
        {3, 4, 2, 0, true, 85},         // 60 + 15 + 10
        {0, 3, 2, 0x0100, true, 27},    // 14 + 3 + 10
    };
    for (auto c : cases) {
        dg_wb(uint16_t(rec(3) + 13), c.wins);
        dg_wb(uint16_t(rec(3) + 12), c.races);
        // The sticker is the high byte of this word on the player's car, so 0x0300 is sticker 3.
        dg_ww(uint16_t(CAR + 36), c.flags);
        dg_ww(0x0610, c.demo ? 1 : 0);
        EXPECT_EQ(accept_figure(stake_of_button(c.button)), c.f)
            << int(c.wins) << "/" << int(c.races) << " flags " << c.flags << " demo " << c.demo;
    }
}

TEST_F(Accept, HeAcceptsWhenTheFigureReachesTheDraw) {
    bias(0, 0, 0);
    for (int16_t j : {0, 1, 50, 98, 99, 100}) {
        // Only this cell matters: button 2 is class 1, and with no bias both strengths are 40,
        // which selects the middle column.
        dg_ww(uint16_t(0x8DD8 + 6 * 1 + 2), uint16_t(j));
        for (int round = 0; round < 30; round++) {
            const rnd_state s = save_rnd();
            // A figure equal to the draw is a yes, so even a figure of 0 can be accepted.
            const bool want = j >= rnd(100);
            restore_rnd(s);
            EXPECT_EQ(opponent_accepts(stake_of_button(2)), want) << "figure " << j;
        }
    }
}

// --- the challenge ---------------------------------------------------------------------

struct Challenge : Accept {
    void SetUp() override {
        Accept::SetUp();
        bias(0, 0, 0);
        // Refusal texts, five for each race kind, then acceptance texts, three for each kind.
        // Numbering them in sequence lets a message show which kind and which draw chose it.
        for (int k = 0; k < 10; k++) dg_ww(uint16_t(0x51FC + 2 * k), uint16_t(7000 + k));
        for (int k = 0; k < 6; k++) dg_ww(uint16_t(0x5210 + 2 * k), uint16_t(7100 + k));
        dg_wdw(0x05FC, 1000);
        dg_ww(0x7EC0, 0);
        // 0xEEEE is no stake's value, so finding it afterwards shows that a challenge without a
        // race left the stored stake alone.
        dg_ww(0x79A2, 0xEEEE);
        dg_ww(0x79A4, 0xEEEE);
    }
    // Puts the same figure in each cell so that the answer does not depend on the stake or on the
    // strengths: 200 is above any draw of rnd(100), and -1 is below it.
    static void figure(int16_t j) {
        for (int c = 0; c < 4; c++)
            for (int k = 0; k < 3; k++) dg_ww(uint16_t(0x8DD8 + 6 * c + 2 * k), uint16_t(j));
    }
};

TEST_F(Challenge, FuelAndTheRaceKind) {
    struct {
        int16_t fuel, answer, last_kind;
        std::vector<uint16_t> msgs;
        int16_t result, kind;
    } cases[] = {
        {6, 1, 0, {5985}, 0, 0},          // no race at all
        {7, 1, 1, {7100}, 2, 0},          // a drag race: the accept words of kind 0
        {16, 2, 0, {5985}, 0, 1},         // a road race needs 17
        {17, 2, 0, {7103}, 2, 1},
        {16, 5, 1, {5985}, 0, 1},         // keeps the last kind, with its fuel rule
        {17, 5, 1, {7103}, 2, 1},
        {30, 0, 0, {4652}, 0, 0},         // cancelled
    };
    for (auto& c : cases) {
        SCOPED_TRACE("fuel " + std::to_string(c.fuel) + " answer " + std::to_string(c.answer));
        messages.clear();
        races_run = 0;
        figure(200);
        dg_ww(uint16_t(CAR + 34), uint16_t(c.fuel));
        dg_ww(0x7EC0, uint16_t(c.last_kind));
        // Answer 1 asks for a drag race, stored as kind 0, and 2 for a road race, stored as kind
        // 1. Answer 5 keeps the kind already in 0x7EC0, and 0 cancels.
        kind_answers = {c.answer};
        stake_answers = {1};
        const rnd_state s = save_rnd();
        // The acceptance draw comes before the choice of words. It is thrown away here, as a
        // figure of 200 passes it, but it must be made for the next draw to match.
        rnd(100);
        const int pick = rnd(3);
        restore_rnd(s);
        EXPECT_EQ(challenge(false), c.result);
        if (c.result == 2) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.msgs[0] + pick);  // 0x5210 + 6 kind + 2 pick
            EXPECT_EQ(races_run, 1);
            EXPECT_EQ(dg_rsw(0x7EC0), c.kind);
        } else {
            EXPECT_EQ(messages, c.msgs);
            EXPECT_EQ(races_run, 0);
        }
    }
}

TEST_F(Challenge, AnAcceptedStakeIsStoredAndTheRaceCostsTime) {
    struct {
        int16_t kind, button, stake_kind, amount;
        int32_t clock;
    } cases[] = {{0, 1, 0, 0, 1092}, {1, 3, 2, 50, 1911}, {0, 8, 4, 100, 1092}, {1, 9, 5, 0, 1911}};
    for (auto c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        figure(200);
        dg_wdw(0x05FC, 1000);
        // The kinds are stored one lower than the dialog's answers.
        kind_answers = {int16_t(c.kind == 0 ? 1 : 2)};
        stake_answers = {c.button};
        races_run = 0;
        EXPECT_EQ(challenge(false), 2);
        EXPECT_EQ(dg_rsw(0x79A2), c.stake_kind);
        EXPECT_EQ(dg_rsw(0x79A4), c.amount);
        EXPECT_EQ(dg_rsw(0x8278), c.button);
        // The clock moves on by 1092 for a drag race and 1911 for a road race, whatever the stake.
        EXPECT_EQ(int32_t(dg_rdw(0x05FC)), 1000 + c.clock);
        EXPECT_EQ(races_run, 1);
    }
}

TEST_F(Challenge, TwoRefusalsInDifferentWordsEndIt) {
    figure(-1);  // below every draw
    for (int16_t kind : {0, 1}) {
        for (int round = 0; round < 20; round++) {
            messages.clear();
            dg_ww(0x7EC0, uint16_t(kind));
            kind_answers = {5};
            // The third answer is there to stay unused: both earlier stakes are refused, and the
            // second refusal ends the challenge.
            stake_answers = {2, 3, 1};
            const rnd_state s = save_rnd();
            // Each refusal takes an acceptance draw and then a choice among five texts. The second
            // choice is drawn again until it differs from the first, without a new acceptance
            // draw.
            rnd(100);
            int first = rnd(5);
            rnd(100);
            int second = rnd(5);
            while (second == first) second = rnd(5);
            restore_rnd(s);
            EXPECT_EQ(challenge(false), 0);
            EXPECT_EQ(messages, (std::vector<uint16_t>{uint16_t(7000 + 5 * kind + first),
                                                       uint16_t(7000 + 5 * kind + second)}));
            EXPECT_EQ(stake_answers.size(), 1u);  // the third button was never asked for
            EXPECT_EQ(races_run, 0);
            EXPECT_EQ(dg_rw(0x79A2), 0xEEEE);
        }
    }
}

TEST_F(Challenge, AStakeBeyondTheMoneyIsRefusedAndAskedAgain) {
    figure(200);
    // 20 covers button 2 at 10 but not button 3 at 50 or button 8 at 100.
    money_set(20);
    kind_answers = {1};
    stake_answers = {3, 8, 2};
    EXPECT_EQ(challenge(false), 2);
    // Two stakes beyond the money do not count as refusals by the racer, or the challenge would
    // have ended before the third. The last message is one of the random acceptance texts, so only
    // its presence is checked.
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], 4891);
    EXPECT_EQ(messages[1], 4891);
    EXPECT_EQ(dg_rsw(0x79A2), 1);
    EXPECT_EQ(dg_rsw(0x79A4), 10);

    // cancelling the stake dialog ends it
    messages.clear();
    kind_answers = {1};
    stake_answers = {0};
    races_run = 0;
    EXPECT_EQ(challenge(false), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(races_run, 0);
}

TEST_F(Challenge, TheKingAnswersByHisStatus) {
    struct {
        int16_t drag, road, races;
        bool road_ok;
        int16_t fuel;
        std::vector<uint16_t> msgs;
        int16_t result, kind, stake;
    } cases[] = {
        {1, 1, 2, false, 100, {}, 0, -1, -1},
        {2, 1, 3, false, 100, {4371}, 0, -1, -1},
        {5, 2, 9, false, 100, {4413}, 0, -1, -1},
        {0, 6, 9, false, 100, {4477}, 0, -1, -1},
        {6, 0, 9, false, 100, {4519}, 0, -1, -1},
        {6, 6, 20, false, 21, {5985}, 0, -1, -1},
        {6, 6, 20, false, 22, {4561}, 2, 0, 0},
        {6, 6, 20, true, 5, {4599}, 2, 1, 5},
    };
    // Loaded once for the whole table, since the king's record is not changed by loading and the
    // cases vary only the wins, the permission and the fuel.
    opponent_load(21);
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.drag) + "/" + std::to_string(c.road) + " fuel " +
                     std::to_string(c.fuel));
        messages.clear();
        races_run = 0;
        // 7 is no race kind, so a 0 or 1 afterwards was written by the challenge itself.
        dg_ww(0x7EC0, 7);
        dg_ww(0x79A2, 0xEEEE);
        dg_ww(0x4972, uint16_t(c.drag));
        dg_ww(0x4974, uint16_t(c.road));
        dg_ww(0x4970, uint16_t(c.races));
        // With the permission set he takes a road race for the cars, and 5 units of fuel do not
        // stop it. Without it he takes a drag race for no stake, which needs at least 22.
        dg_ww(0x4976, c.road_ok ? 1 : 0);
        dg_ww(uint16_t(CAR + 34), uint16_t(c.fuel));
        // No dialog answers are queued, and an empty queue would cancel. A result of 2 thus shows
        // that the king sets the kind and the stake himself.
        EXPECT_EQ(challenge(true), c.result);
        EXPECT_EQ(messages, c.msgs);
        EXPECT_EQ(races_run, c.result == 2 ? 1 : 0);
        if (c.result == 2) {
            EXPECT_EQ(dg_rsw(0x7EC0), c.kind);
            EXPECT_EQ(dg_rsw(0x79A2), c.stake);
            EXPECT_EQ(dg_rsw(0x79A4), 0);
        } else {
            EXPECT_EQ(dg_rw(0x79A2), 0xEEEE);
        }
    }
}

}  // namespace
