// The aftermath of a race: for each kind of ending, the player's money,
// cars and parts afterwards, the opponent's fate, the messages and the code
// for the drive-in; the record chains checked after every case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_results.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "test_support.h"
#include "image_fixture.h"

namespace {

using test::config;

using test::chains_intact;

// Start of the model records, 10 bytes apart: class in byte 0, configuration word at +2. A model's
// value is the word just before its record, so model 1's value sits at 0x7D88 + 10 - 2 = 0x7D90.
constexpr uint16_t MODELS = 0x7D88;
// The two END words are bit flags. The cases below use 0x01 for a lost run, with 0x80 added for a
// false start, 0x04 for the engine, 0x10 for the transmission, 0x20 for a crash and 0x40 for a
// police stop.
constexpr uint16_t PLAYER_END = 0x799C, OPP_END = 0x7A9E, SPEED = 0x78E0;
constexpr uint16_t TABLE = 0x7FF8;
constexpr int OPP = 3;
// Address of a racer's 18-byte record; racer 3 is at 0x7FF8 + 54 = 0x802E. The fields used here
// are the model at +8, paint at +10, status at +11, modifications at +14, sticker at +15 and the
// mark of a lost car at +16.
uint16_t opp_rec(int n) { return uint16_t(TABLE + 18 * n); }

struct rnd_state {
    uint16_t a, b, c;
};
// Saving and restoring these three words lets a test make the same draw that race_results will
// make, and so know a random price beforehand.
rnd_state save_rnd() { return {dg_rw(0x6C62), dg_rw(0x6C64), dg_rw(0x6C66)}; }
void restore_rnd(rnd_state s) {
    dg_ww(0x6C62, s.a);
    dg_ww(0x6C64, s.b);
    dg_ww(0x6C66, s.c);
}

// Catalogue entry k costs 100 + 10k: engines 0-8, transmissions 9-21,
// carburettors 22-24, intakes 25-33, tyres 40-43.
void put_catalogue() {
    // Entries are 8 bytes long with the price in the first word. Entry 41 is at 0x4806 + 328 =
    // 0x494E and costs 510.
    auto entry = [](int k, int grade, int category) {
        uint16_t e = uint16_t(0x4806 + 8 * k);
        dg_ww(e, uint16_t(100 + 10 * k));
        dg_wb(uint16_t(e + 2), uint8_t(grade));
        dg_wb(uint16_t(e + 3), 0x0F);
        dg_wb(uint16_t(e + 4), uint8_t(category));
        dg_ww(uint16_t(e + 6), uint16_t(1000 + k));
    };
    // Grades rise by one every three entries for engines, transmissions and intakes, and with each
    // entry for carburettors and tyres. Transmission 21 has grade (21 - 9) / 3 = 4.
    for (int k = 0; k <= 8; k++) entry(k, k / 3, 0);
    for (int k = 9; k <= 21; k++) entry(k, (k - 9) / 3, 1);
    for (int k = 22; k <= 24; k++) entry(k, k - 22, 2);
    for (int k = 25; k <= 33; k++) entry(k, (k - 25) / 3, 3);
    for (int k = 40; k <= 43; k++) entry(k, k - 40, 4);
}

// What the aftermath showed.
std::vector<uint16_t> messages;
// Message number and its height on the screen, kept apart from plain messages so that a test can
// tell which of the two calls was used.
std::vector<std::pair<uint16_t, int16_t>> placed;
std::vector<std::string> ticket_lines;
// First argument of the repair question, and whether the player was said to be able to pay.
std::vector<std::pair<int16_t, bool>> repairs;
int boxes, clanks, sirens, tickets;
std::vector<bool> crashes;
// What rec_repair returns. Set it after SetUp, which puts it back to 0.
int16_t repair_answer;

void rec_box() { boxes++; }
void rec_message(uint16_t m) { messages.push_back(m); }
void rec_message_at(uint16_t m, int16_t y) { placed.push_back({m, y}); }
void rec_siren() { sirens++; }
void rec_ticket(uint16_t, uint16_t) { tickets++; }
void rec_print(const char* t) { ticket_lines.push_back(t); }
void rec_clank() { clanks++; }
void rec_crash(bool wreck) { crashes.push_back(wreck); }
int16_t rec_repair(int16_t d, bool can_pay) {
    repairs.push_back({d, can_pay});
    return repair_answer;
}

// The closing zero is copied too, so a text of n letters takes n + 1 bytes; neighbouring texts
// must leave room for it.
void put_text(uint16_t at, const char* s) { mem_write(DGROUP_SEG, at, s, std::strlen(s) + 1); }
std::string text_at(uint16_t at) {
    char b[128];
    dg_text(at, b, sizeof b);
    return b;
}
// Writes the eight bytes of a double as two 32-bit halves, low half first.
void put_real(uint16_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    dg_wdw(at, uint32_t(bits));
    dg_wdw(uint16_t(at + 4), uint32_t(bits >> 32));
}

// The player's car: model 2 (class 4), worth 5000, with transmission 9
// (190), engine 0 (100), intake 28 (380), two carburettors 22 (320 each)
// and tyres 41 (510).
constexpr int16_t CAR_WORTH = 5000;

// Builds a complete small world in the data segment: catalogue, models, one car, one opponent and
// a plain drag race. Tests then change a few words, call race_results and read the same memory
// back.
struct Results : ::testing::Test {
    uint16_t car = 0;

    // The tables of cases call this again for each row, so it must reset whatever a race can
    // change. Such a call also replaces the car, and addresses of parts read before it are stale.
    void SetUp() override {
        test::load_demo_image();
        mem_pools_init();
        put_catalogue();
        dg_ww(0x5126, 1);
        dg_ww(0x5128, 2);
        dg_ww(0x512A, 3);
        for (int c = 0; c < 5; c++) dg_ww(uint16_t(0x4966 + 2 * c), uint16_t(9000 - 1000 * c));
        // Models start in class 9, and three are then lowered: model 0 to class 2, model 1 to 7,
        // model 2 to 4. Below the opponent's class 7 that leaves just models 0 and 2, which makes
        // his replacement car predictable.
        for (int m = 0; m < 25; m++) {
            dg_wb(uint16_t(MODELS + 10 * m), 9);
            dg_ww(uint16_t(MODELS + 10 * m + 2), config(0, 0, 0, 0, 0, 0));
            dg_ww(uint16_t(MODELS + 10 * m + 4), 300);
        }
        dg_wb(uint16_t(MODELS + 0), 2);
        dg_ww(uint16_t(MODELS + 2), config(1, 2, 1, 2, 0, 1));
        dg_wb(uint16_t(MODELS + 10), 7);
        dg_ww(uint16_t(MODELS + 12), config(2, 0, 3, 1, 2, 2));
        dg_wb(uint16_t(MODELS + 20), 4);
        dg_ww(uint16_t(MODELS + 22), config(0, 1, 0, 0, 1, 0));
        // value words: the word before each model's record
        dg_ww(uint16_t(MODELS - 2), 1111);       // model 0
        dg_ww(uint16_t(MODELS + 10 - 2), 2222);  // model 1
        dg_ww(0x0610, 0);
        // This is the price word of catalogue entry 40 (0x4806 + 320 = 0x4946), so it must be
        // written after put_catalogue, which leaves 500 there.
        dg_ww(0x4946, 60);  // new tyres' value
        // Messages for a win, indexed by the kind of stake: kind 2 shows 8002, and kind 5, the
        // cars, shows 8005.
        for (int k = 0; k < 6; k++) dg_ww(uint16_t(0x53C8 + 2 * k), uint16_t(8000 + k));
        // Share of the car's worth paid for a damaged car that is sold: 5000 * 0.25 = 1250.
        put_real(0x6964, 0.25);
        // the performance model's coefficients and gear table, for the won
        // car's set-up: every coefficient 1, every gear factor 10
        for (uint16_t off = 0x6988; off <= 0x6A10; off += 8) put_real(off, 1.0);
        for (int k = 0; k < 25; k++) dg_ww(uint16_t(0x54DC + 2 * k), 10);

        car = car_new(2, CAR_WORTH, 0);
        ASSERT_NE(car, 0);
        // The tests rely on the new car being the current one, whose address is held at 0x7EB0.
        ASSERT_EQ(dg_rw(0x7EB0), car);
        money_set(500);

        // the opponent: racer 3 in model 1, class 7
        mem_fill(DGROUP_SEG, TABLE, 0, 22 * 18);
        dg_ww(uint16_t(opp_rec(OPP) + 8), 1);
        dg_wb(uint16_t(opp_rec(OPP) + 10), 3);   // paint
        dg_wb(uint16_t(opp_rec(OPP) + 11), 1);
        dg_wb(uint16_t(opp_rec(OPP) + 14), 0x05);  // modifications 3 and 1
        dg_wb(uint16_t(opp_rec(OPP) + 15), 6);     // sticker
        // The opponent is recorded three ways: his number, the address of his record and, at
        // 0x7648, his model. A test that changes his model must change it in the record and at
        // 0x7648.
        dg_ww(0x7F82, OPP);
        dg_ww(0x7D84, opp_rec(OPP));
        dg_ww(0x7648, 1);
        dg_ww(0x7D40, 0);

        dg_ww(0x7EC0, 0);  // a drag race
        dg_ww(0x79A2, 0);
        dg_ww(0x79A4, 0);
        dg_ww(PLAYER_END, 0);
        dg_ww(OPP_END, 0);
        dg_ww(SPEED, 0);
        dg_wb(0x787C, 0);
        dg_wdw(0x8BC4, 0);

        results_ui_defaults();
        // The functions are given by position, so their order must follow the fields of
        // results_ui.
        results_ui = {rec_box, rec_message, rec_message_at, rec_siren, rec_ticket,
                      rec_print, rec_clank, rec_crash, rec_repair};
        messages.clear();
        placed.clear();
        ticket_lines.clear();
        repairs.clear();
        crashes.clear();
        boxes = clanks = sirens = tickets = 0;
        repair_answer = 0;
        // A fixed random state makes the draws repeat from run to run.
        dg_ww(0x6C62, 11);
        dg_ww(0x6C64, 222);
        dg_ww(0x6C66, 3333);
    }
    // Takes the recorders out again, so that later tests do not go on filling these lists.
    void TearDown() override { results_ui_defaults(); }

    // Kind 0 is no stake, 1 to 4 are sums of money and 5 is the cars themselves, for which the
    // amount stays 0.
    void stake(int16_t kind, int16_t amount) {
        dg_ww(0x79A2, uint16_t(kind));
        dg_ww(0x79A4, uint16_t(amount));
    }
    // Entry 43 and value 77 differ from the bought tyres' 40 and 60, so a test can see which set
    // was fitted.
    void spare_tyres() { spare_add(43, 77); }
    // Address of the part in a slot of the car, or 0 when it is empty. Slot 6 is the transmission,
    // 8 the engine, 10 the intake and 18 the tyres. In the part itself, wear is at +2 and the
    // catalogue number at +4.
    uint16_t slot(uint16_t s) const { return dg_rw(uint16_t(car + s)); }
    int16_t value() const { return dg_rsw(car); }
};

int parts_used() { return dg_rsw(0x7EBC); }

// --- wins -----------------------------------------------------------------------------------

TEST_F(Results, WinningTakesTheMoneyStake) {
    // Without the king the message follows the stake. Against him it follows the kind of race
    // instead: 5309 for kind 0 and 5334 for kind 1.
    struct {
        int16_t kind, amount, race_kind;
        bool king;
        uint16_t msg;
    } cases[] = {
        {0, 0, 0, false, 8000},  {1, 10, 0, false, 8001}, {2, 50, 1, false, 8002},
        {3, 25, 0, false, 8003}, {4, 100, 1, false, 8004}, {0, 0, 0, true, 5309},
        {0, 0, 1, true, 5334},
    };
    for (auto c : cases) {
        SCOPED_TRACE("stake " + std::to_string(c.kind) + (c.king ? " king" : ""));
        SetUp();
        stake(c.kind, c.amount);
        dg_ww(0x7EC0, uint16_t(c.race_kind));
        dg_ww(0x7D40, c.king ? 1 : 0);
        // The opponent's flag set and the player's clear make a win.
        dg_ww(OPP_END, 0x01);
        dg_ww(PLAYER_END, 0);
        EXPECT_EQ(race_results(), 3);
        EXPECT_EQ(dg_rsw(0x7676), 1);
        EXPECT_EQ(money_get(), 500 + c.amount);
        EXPECT_EQ(messages, std::vector<uint16_t>{c.msg});
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(dg_rw(0x7EB0), car);
        EXPECT_TRUE(chains_intact());
    }
}

TEST_F(Results, AWinWithABlownTyreBuysTyresOrGoesHome) {
    struct {
        int32_t money;
        bool spare;
        int16_t result;
        // Bought tyres cost 50, paid after the stake is won: 500 + 10 - 50 = 460. With 30 the
        // player has 40, too little, so the money goes to 0 and the result is 2. A debt of 20
        // shrinks to 10 and the tyres take nothing more. New tyres are fitted even then.
        int32_t money_after;
    } cases[] = {{500, true, 1, 510}, {500, false, 1, 460}, {50, false, 1, 10},
                 {30, false, 2, 0}, {-20, false, 2, -10}};
    for (auto c : cases) {
        SCOPED_TRACE("money " + std::to_string(c.money) + (c.spare ? " spare" : ""));
        SetUp();
        if (c.spare) spare_tyres();
        money_set(c.money);
        stake(1, 10);
        dg_ww(OPP_END, 0x01);
        dg_wb(0x787C, 1);
        const int16_t before = value();
        EXPECT_EQ(race_results(), c.result);
        EXPECT_EQ(money_get(), c.money_after);  // the stake of 10 comes first
        const uint16_t tyres = slot(18);
        ASSERT_NE(tyres, 0);
        EXPECT_EQ(dg_rsw(uint16_t(tyres + 4)), c.spare ? 43 : 40);
        // the old tyres' 510 out, the new ones' value in
        EXPECT_EQ(value(), before - 510 + (c.spare ? 77 : 60));
        EXPECT_EQ(dg_rw(0x7EB8), 0);  // no spares left behind
        EXPECT_EQ(dg_rsw(PLAYER_END), 8);
        EXPECT_TRUE(chains_intact());
    }
}

// The opponent's model is of class 7 and the player's of class 4, so the won car becomes the
// current one.
TEST_F(Results, WinningTheCarsOfAHigherClass) {
    dg_ww(0x78E0 + 0x20, 1);  // the old car's record: an automatic
    dg_wb(uint16_t(opp_rec(OPP) + 14), 0x07);  // all three body modifications
    stake(5, 0);
    dg_ww(OPP_END, 0x01);
    EXPECT_EQ(race_results(), 1);
    const uint16_t won = dg_rw(0x7EB0);
    ASSERT_NE(won, car);
    EXPECT_EQ(dg_rsw(uint16_t(won + 2)), 1);
    EXPECT_EQ(dg_rsw(won), 2222);
    EXPECT_EQ(dg_rb(uint16_t(won + 4)), 3);
    // sticker 6 in bits 8-12; looks bit 0 (modification 3) as bit 15, bit 1
    // (2) as 14, bit 2 (1) as 13
    EXPECT_EQ(dg_rw(uint16_t(won + 36)), 0x0600 | 0x8000 | 0x4000 | 0x2000);
    const uint16_t tyres = dg_rw(uint16_t(won + 18));
    // A won car comes with used tyres; their wear is random, hence a range rather than a number.
    EXPECT_GE(dg_rsw(uint16_t(tyres + 2)), 0);
    EXPECT_LT(dg_rsw(uint16_t(tyres + 2)), 500);
    EXPECT_EQ(dg_rw(0x78E0 + 0x20), 0);  // set up for the won car's gearbox
    EXPECT_EQ(dg_rw(0x7EB2), car);  // the old car heads the others
    EXPECT_EQ(dg_rw(uint16_t(car + 38)), 0);
    EXPECT_EQ(messages, std::vector<uint16_t>{8005});
    EXPECT_EQ(money_get(), 500);
    EXPECT_TRUE(chains_intact());

    // the racer gets a car of a lower class (models 0 and 2), and is marked
    const int16_t m = dg_rsw(uint16_t(opp_rec(OPP) + 8));
    // Which of the two models he gets is left to chance.
    EXPECT_TRUE(m == 0 || m == 2) << m;
    EXPECT_EQ(dg_rb(uint16_t(opp_rec(OPP) + 16)), 1);
    EXPECT_EQ(dg_rb(uint16_t(opp_rec(OPP) + 11)), 0);
}

// Model 0 has class 2, below the player's 4, so the prize goes to the head of the other cars and
// the current car stays.
TEST_F(Results, WinningTheCarsOfALowerClassKeepsTheCurrentCar) {
    dg_ww(uint16_t(opp_rec(OPP) + 8), 0);
    dg_ww(0x7648, 0);
    stake(5, 0);
    dg_ww(OPP_END, 0x01);
    EXPECT_EQ(race_results(), 1);
    EXPECT_EQ(dg_rw(0x7EB0), car);
    const uint16_t won = dg_rw(0x7EB2);
    ASSERT_NE(won, 0);
    EXPECT_EQ(dg_rsw(uint16_t(won + 2)), 0);
    EXPECT_EQ(dg_rsw(won), 1111);
    EXPECT_TRUE(chains_intact());
    // no model has a class below 2: he leaves the game
    EXPECT_EQ(dg_rb(uint16_t(opp_rec(OPP) + 11)), 255);
}

// Three reasons why the racer gets no replacement car. The first two take him out with status 255;
// the demonstration's racer keeps his status of 1.
TEST_F(Results, TheLoserOfTheCarsLeavesOrStays) {
    struct {
        const char* what;
        int n;
        bool lost_before, demo;
        uint8_t status;
    } cases[] = {
        {"lost a car before", OPP, true, false, 255},
        {"the king", 21, false, false, 255},
        {"the demonstration's racer", OPP, false, true, 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        dg_ww(uint16_t(opp_rec(c.n) + 8), 1);
        dg_wb(uint16_t(opp_rec(c.n) + 11), 1);
        dg_wb(uint16_t(opp_rec(c.n) + 16), c.lost_before ? 1 : 0);
        dg_ww(0x7F82, uint16_t(c.n));
        dg_ww(0x7D40, c.n == 21 ? 1 : 0);
        dg_ww(0x0610, c.demo ? 1 : 0);
        // The number is written in all three rows, so what sets the demonstration's row apart is
        // the flag at 0x0610.
        dg_ww(0x4FF4, uint16_t(c.n));
        stake(5, 0);
        dg_ww(OPP_END, 0x01);
        race_results();
        EXPECT_EQ(dg_rb(uint16_t(opp_rec(c.n) + 11)), c.status);
        EXPECT_EQ(dg_rsw(uint16_t(opp_rec(c.n) + 8)), 1);  // his model as it was
        EXPECT_TRUE(chains_intact());
    }
}

// --- losses -----------------------------------------------------------------------------

TEST_F(Results, APlainLossPaysTheStake) {
    struct {
        int16_t kind, amount, race_kind;
        bool king;
        uint16_t msg;
        int16_t result;
        int32_t money;
    } cases[] = {
        {0, 0, 0, false, 5159, 3, 500},   {1, 10, 0, false, 5159, 3, 490},
        {2, 50, 1, false, 5159, 3, 450},  {3, 25, 0, false, 5159, 3, 475},
        {4, 100, 0, false, 5159, 3, 400}, {0, 0, 0, true, 5200, 3, 500},
        {0, 0, 1, true, 5228, 3, 500},    {5, 0, 1, true, 5228, 2, 500},
        {5, 0, 0, false, 5178, 2, 500},
    };
    for (auto c : cases) {
        SCOPED_TRACE("stake " + std::to_string(c.kind) + (c.king ? " king" : ""));
        SetUp();
        stake(c.kind, c.amount);
        dg_ww(0x7EC0, uint16_t(c.race_kind));
        dg_ww(0x7D40, c.king ? 1 : 0);
        dg_ww(PLAYER_END, 0x01);
        const int used = parts_used();
        EXPECT_EQ(race_results(), c.result);
        EXPECT_EQ(dg_rsw(0x7676), 0);
        EXPECT_EQ(money_get(), c.money);
        EXPECT_EQ(messages, std::vector<uint16_t>{c.msg});
        EXPECT_EQ(boxes, 1);
        if (c.kind == 5) {
            EXPECT_EQ(dg_rw(0x7EB0), 0);
            // The car's six parts go with it: transmission, engine, intake, two carburettors and
            // tyres.
            EXPECT_EQ(parts_used(), used - 6);
            EXPECT_EQ(dg_rsw(0x7EB6), 0);
        } else {
            EXPECT_EQ(dg_rw(0x7EB0), car);
            EXPECT_EQ(parts_used(), used);
        }
        EXPECT_TRUE(chains_intact());
    }
}

// Although 100 was staked the money stays at 500, and the result box is not shown.
TEST_F(Results, AFalseStartCostsNothing) {
    stake(4, 100);
    dg_ww(PLAYER_END, 0x81);
    EXPECT_EQ(race_results(), 3);
    EXPECT_EQ(money_get(), 500);
    EXPECT_EQ(messages, std::vector<uint16_t>{60594});
    EXPECT_EQ(boxes, 0);
}

TEST_F(Results, BrokenEnginesAndTransmissionsLoseTheirParts) {
    struct {
        uint16_t flags;
        int16_t kind, amount;
        bool engine_lost, trans_lost;
        uint16_t msg;
    } cases[] = {
        {0x05, 1, 10, true, false, 59852},
        {0x15, 0, 0, true, false, 59852},
        {0x11, 2, 50, false, true, 59896},
        {0x05, 5, 0, false, false, 59715},  // the car went with the race
        {0x11, 5, 0, false, false, 59784},
    };
    for (auto c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " stake " + std::to_string(c.kind));
        SetUp();
        stake(c.kind, c.amount);
        dg_ww(PLAYER_END, c.flags);
        const int used = parts_used();
        const uint16_t trans = slot(6);
        EXPECT_EQ(race_results(), 2);
        EXPECT_EQ(clanks, 1);
        EXPECT_EQ(placed, (std::vector<std::pair<uint16_t, int16_t>>{{c.msg, 73}}));
        EXPECT_EQ(money_get(), 500 - c.amount);
        EXPECT_TRUE(chains_intact());
        if (c.kind == 5) {
            EXPECT_EQ(dg_rw(0x7EB0), 0);
            EXPECT_EQ(parts_used(), used - 6);
            continue;
        }
        if (c.engine_lost) {
            // The engine takes the intake and carburettors with it: slots 8 to 16 are emptied and
            // bytes 22 to 31 cleared. The car's value falls to 5000 - 100 - 380 - 640 = 3880, and
            // four parts are freed.
            for (uint16_t s = 8; s <= 16; s += 2) EXPECT_EQ(slot(s), 0) << "slot " << s;
            for (int b = 22; b <= 31; b++) EXPECT_EQ(dg_rb(uint16_t(car + b)), 0) << "byte " << b;
            EXPECT_EQ(slot(6), trans);
            EXPECT_EQ(dg_rb(uint16_t(car + 20)), 3);
            EXPECT_EQ(value(), CAR_WORTH - 100 - 380 - 320 - 320);
            EXPECT_EQ(parts_used(), used - 4);
        }
        // The mirror case: slot 6 and its bytes 20 and 21 are cleared while the engine keeps its
        // own, and the value falls by 190 to 4810.
        if (c.trans_lost) {
            EXPECT_EQ(slot(6), 0);
            EXPECT_EQ(dg_rb(uint16_t(car + 20)), 0);
            EXPECT_EQ(dg_rb(uint16_t(car + 21)), 0);
            EXPECT_NE(slot(8), 0);
            EXPECT_EQ(dg_rb(uint16_t(car + 22)), 3);
            EXPECT_EQ(value(), CAR_WORTH - 190);
            EXPECT_EQ(parts_used(), used - 1);
        }
        EXPECT_EQ(dg_rw(0x7EB8), 0);  // lost, not kept as spares
    }
}

// --- crashes ----------------------------------------------------------------------------

TEST_F(Results, AWreckPaysATenthOfItsValue) {
    put_text(0x4115, "Scrap: $      ");
    dg_ww(PLAYER_END, 0x21);
    dg_ww(SPEED, 95);
    stake(2, 50);
    const int used = parts_used();
    EXPECT_EQ(race_results(), 2);
    EXPECT_EQ(dg_rw(0x7EB0), 0);
    EXPECT_EQ(parts_used(), used - 6);
    // The stake goes out and the scrap comes in: 500 - 50 + 500 + 19 = 969. The text shows the
    // scrap alone, 519.
    EXPECT_EQ(money_get(), 500 - 50 + CAR_WORTH / 10 + 19);
    EXPECT_EQ(text_at(0x4115), "Scrap: $519");
    EXPECT_EQ(messages, std::vector<uint16_t>{5395});
    EXPECT_EQ(crashes, std::vector<bool>{true});
    EXPECT_TRUE(chains_intact());
}

TEST_F(Results, TheWrecksAmountStaysInsideItsText) {
    // "$" at the end of its line: nothing is written over the next line
    const char lines[] = "Scrap $\0next";
    mem_write(DGROUP_SEG, 0x4115, lines, sizeof lines);
    dg_ww(PLAYER_END, 0x21);
    dg_ww(SPEED, 120);
    race_results();
    EXPECT_EQ(text_at(0x4115), "Scrap $");
    EXPECT_EQ(text_at(0x4115 + 8), "next");
}

// The wreck's message with a placeholder longer than the amount: the
// message's next line follows the amount, and no line of the placeholder's
// last digits comes between (its box showed "$519", "00" and lost the
// line about the car).
TEST_F(Results, TheWrecksAmountLeavesNoLineOfDigits) {
    const char lines[] = "Scrap: $000000\0Car gone.\0";  // and the empty line's zero
    mem_write(DGROUP_SEG, 0x4115, lines, sizeof lines);
    dg_wb(uint16_t(0x4115 + sizeof lines), 0);
    dg_ww(PLAYER_END, 0x21);
    dg_ww(SPEED, 95);
    stake(2, 50);
    EXPECT_EQ(race_results(), 2);
    EXPECT_EQ(text_at(0x4115), "Scrap: $519");
    // "Scrap: $519" is 11 letters, so its zero is at 11 and the next line must move up to 12. That
    // line's nine letters and zero end at 21, and the empty line that closes the message is at 22.
    EXPECT_EQ(text_at(0x4115 + 12), "Car gone.");
    EXPECT_EQ(dg_rb(0x4115 + 22), 0) << "the message ends after its two lines";
}

// Speeds from 31 to 60 are light damage and those from 61 up to 90 here are heavy. Answer 1 pays,
// 2 sells the car for a quarter of its worth, and another answer such as 7 is handed back with
// nothing changed. Answer 1 with too little money gives 2, but money and car are kept.
TEST_F(Results, ARepairIsPaidOrTheWreckSold) {
    struct {
        int16_t speed;
        int32_t money;
        // A player with 99 cannot pay whatever is drawn, since a repair starts at 100.
        int16_t answer;
        bool blown, spare;
        int16_t result;
    } cases[] = {
        {90, 500, 1, false, false, 1},  {61, 500, 1, false, false, 1}, {60, 500, 1, false, false, 1},
        {31, 500, 1, true, true, 1},    {75, 500, 2, false, false, 2}, {45, 500, 2, false, false, 2},
        {75, 99, 1, false, false, 2},   {45, 99, 2, false, false, 2},  {75, 500, 7, false, false, 7},
    };
    for (auto c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " answer " + std::to_string(c.answer));
        SetUp();
        put_text(0x2AB2, "Fix: $     ");
        put_text(0x2B09, "Fix: $     ");
        if (c.spare) spare_tyres();
        money_set(c.money);
        dg_ww(PLAYER_END, 0x21);
        dg_ww(SPEED, uint16_t(c.speed));
        dg_wb(0x787C, c.blown ? 1 : 0);
        repair_answer = c.answer;
        const bool heavy = c.speed > 60;
        const rnd_state s = save_rnd();
        // Makes the draw race_results is expected to make, with the same limit and from the same
        // state. The state must be put back before the race is settled, or the two costs would
        // differ.
        const int cost = 100 + rnd(heavy ? 40 : 20);
        restore_rnd(s);
        const int used = parts_used();

        EXPECT_EQ(race_results(), c.result);
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].first, heavy ? 25 : 26);
        EXPECT_EQ(repairs[0].second, c.money >= cost);
        // Both words are set to 10 or 14 by whether the player can pay, whichever of the two
        // questions is asked.
        EXPECT_EQ(dg_rsw(0x20C2), c.money >= cost ? 10 : 14);
        EXPECT_EQ(dg_rsw(0x2140), c.money >= cost ? 10 : 14);
        EXPECT_EQ(text_at(heavy ? 0x2AB2 : 0x2B09), "Fix: $" + std::to_string(cost));
        EXPECT_EQ(crashes, std::vector<bool>{false});
        if (c.answer == 1 && c.money >= cost) {
            EXPECT_EQ(money_get(), c.money - cost);
            EXPECT_EQ(dg_rw(0x7EB0), car);
            if (c.blown) {
                EXPECT_EQ(dg_rsw(uint16_t(slot(18) + 4)), 43);
            }
        } else if (c.answer == 2) {
            EXPECT_EQ(money_get(), c.money + CAR_WORTH / 4);
            EXPECT_EQ(dg_rw(0x7EB0), 0);
            EXPECT_EQ(parts_used(), used - 6);
        } else {
            EXPECT_EQ(money_get(), c.money);
            EXPECT_EQ(dg_rw(0x7EB0), car);
        }
        EXPECT_TRUE(chains_intact());
    }
}

// Up to speed 30 a crash needs no repair; a blown tyre then changes the message and the result,
// and costs 50 for new tyres. When the car was staked it is gone, so no repair is offered at any
// speed, and the speed just picks the message.
TEST_F(Results, SlowCrashesAndTheStakedCar) {
    struct {
        uint16_t flags;
        int16_t speed, kind;
        bool blown;
        uint16_t msg;
        int16_t result;
        bool car_kept;
    } cases[] = {
        {0x21, 30, 0, false, 5473, 1, true},
        {0x21, 30, 0, true, 5520, 2, true},
        {0x01, 0, 0, true, 5520, 2, true},  // a loss with a blown tyre counts as a crash
        {0x03, 10, 1, false, 5473, 1, true},
        {0x21, 95, 5, false, 5720, 2, false},
        {0x21, 40, 5, true, 5878, 2, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags) + " speed " + std::to_string(c.speed));
        SetUp();
        stake(c.kind, c.kind == 1 ? 10 : 0);
        dg_ww(PLAYER_END, c.flags);
        dg_ww(SPEED, uint16_t(c.speed));
        dg_wb(0x787C, c.blown ? 1 : 0);
        EXPECT_EQ(race_results(), c.result);
        EXPECT_EQ(messages, std::vector<uint16_t>{c.msg});
        EXPECT_TRUE(repairs.empty());
        EXPECT_EQ(dg_rw(0x7EB0), c.car_kept ? car : 0);
        if (c.car_kept && c.blown) {
            EXPECT_EQ(dg_rsw(uint16_t(slot(18) + 4)), 40);
            EXPECT_EQ(money_get(), 450);
        }
        EXPECT_TRUE(chains_intact());
    }
}

// --- the police --------------------------------------------------------------------------

TEST_F(Results, ThePoliceFineByTheSpeed) {
    struct {
        int16_t speed;
        int32_t money;
        bool blown, spare;
        int16_t result;
        int32_t money_after;
        int16_t fine;
    } cases[] = {
        {50, 500, false, false, 3, 480, 20},  {51, 500, false, false, 3, 450, 50},
        {80, 500, false, false, 3, 450, 50},  {81, 500, false, false, 3, 425, 75},
        {80, 500, true, false, 3, 400, 50},   // the tyres paid in full
        {80, 100, true, false, 3, 0, 50},
        {80, 99, true, false, 4, 0, 50},      // the tyres paid, 49 left for 50
        {80, 30, true, false, 4, 0, 70},      // 50 + the 20 the tyres lacked
        {80, 500, true, true, 3, 450, 50},    // a spare: no shortfall
        {20, 19, false, false, 4, 0, 20},     {20, 20, false, false, 3, 0, 20},
        {20, -5, false, false, 4, 0, 20},
    };
    for (auto c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " money " + std::to_string(c.money));
        SetUp();
        put_text(0x547B, "Fine $%d");
        put_text(0x54A1, "J");  // one letter: the next text follows at 0x54A3
        put_text(0x54A3, "Paid.");
        if (c.spare) spare_tyres();
        money_set(c.money);
        stake(4, 100);  // the stake is not touched by a police stop
        dg_ww(PLAYER_END, 0x41);
        dg_ww(SPEED, uint16_t(c.speed));
        dg_wb(0x787C, c.blown ? 1 : 0);
        EXPECT_EQ(race_results(), c.result);
        EXPECT_EQ(money_get(), c.money_after);
        EXPECT_EQ(sirens, 1);
        EXPECT_EQ(tickets, 1);
        // The first line carries the fine with any shortfall included; the second depends on
        // whether it could be paid.
        const std::vector<std::string> lines = {"Fine $" + std::to_string(c.fine),
                                                c.result == 4 ? "J" : "Paid."};
        EXPECT_EQ(ticket_lines, lines);
        EXPECT_EQ(messages, c.result == 4 ? std::vector<uint16_t>{6035} : std::vector<uint16_t>{});
        EXPECT_EQ(dg_rw(0x7EB0), car);
        EXPECT_TRUE(chains_intact());
    }
}

// --- money at its limits -----------------------------------------------------------------

TEST_F(Results, MoneyStopsAtItsLimits) {
    money_set(INT32_MAX - 30);
    stake(4, 100);
    dg_ww(OPP_END, 0x01);
    race_results();
    EXPECT_EQ(money_get(), INT32_MAX);

    SetUp();
    money_set(INT32_MIN + 20);
    stake(2, 50);
    dg_ww(PLAYER_END, 0x01);
    race_results();
    EXPECT_EQ(money_get(), INT32_MIN);

    SetUp();
    money_set(INT32_MAX - 5);
    // 5000 * 1e12 is far beyond 32 bits, so the limit has to be applied before the price becomes
    // an integer. Speed 70 brings up the repair question, and answer 2 sells the car.
    put_real(0x6964, 1e12);  // a wreck worth more than money can hold
    dg_ww(PLAYER_END, 0x21);
    dg_ww(SPEED, 70);
    repair_answer = 2;
    race_results();
    EXPECT_EQ(money_get(), INT32_MAX);
}

// --- before the settling -------------------------------------------------------------

TEST_F(Results, FuelWearAndTheRaceStateAreSettledFirst) {
    struct {
        // A race of kind 0 burns 5 units of fuel and one of kind 1 burns 15, never going below 0:
        // 40 becomes 35 or 25.
        int16_t race_kind, fuel, fuel_after;
    } cases[] = {{0, 40, 35}, {0, 5, 0}, {0, 6, 1}, {1, 40, 25}, {1, 15, 0}, {1, 16, 1}};
    for (auto c : cases) {
        SetUp();
        dg_ww(0x7EC0, uint16_t(c.race_kind));
        dg_ww(uint16_t(car + 34), uint16_t(c.fuel));
        dg_ww(PLAYER_END, 0x01);
        race_results();
        EXPECT_EQ(dg_rsw(uint16_t(car + 34)), c.fuel_after) << c.race_kind << " " << c.fuel;
    }
    SetUp();
    // Wear of transmission, engine and tyres is capped at 9900. The engine starts exactly at the
    // cap, so it also shows that the race adds nothing beyond it.
    dg_ww(uint16_t(slot(6) + 2), 9950);
    dg_ww(uint16_t(slot(8) + 2), 9900);
    dg_ww(uint16_t(slot(18) + 2), 12000);
    dg_ww(uint16_t(slot(10) + 2), 9999);
    dg_wdw(0x82BC, 123456);
    dg_ww(0x53E6, 1);
    dg_wb(0x47CD, 1);
    dg_wb(0x4732, 1);
    dg_ww(0x78E0 + 0x20, 1);  // an automatic in drive
    dg_ww(0x78E0 + 0x24, 2);
    dg_ww(PLAYER_END, 0x01);
    race_results();
    EXPECT_EQ(dg_rsw(uint16_t(slot(6) + 2)), 9900);
    EXPECT_EQ(dg_rsw(uint16_t(slot(8) + 2)), 9900);
    EXPECT_EQ(dg_rsw(uint16_t(slot(18) + 2)), 9900);
    EXPECT_EQ(dg_rsw(uint16_t(slot(10) + 2)), 9999);  // the intake is not capped
    EXPECT_EQ(dg_rdw(0x82BC), 0u);
    EXPECT_EQ(dg_rw(0x53E6), 0);
    EXPECT_EQ(dg_rb(0x47CD), 0);
    EXPECT_EQ(dg_rb(0x4732), 0);
    // The automatic was left in gear 2 and is put back to 1.
    EXPECT_EQ(dg_rsw(0x78E0 + 0x24), 1);
}

// --- the result box ----------------------------------------------------------------------

TEST_F(Results, TheResultBoxLines) {
    put_text(0x53E8, "You won in %.2f s at %d mph");
    put_text(0x542D, "You lost: %.1f s, %d%% of the way");
    put_text(0x5451, "Average %d mph");
    // Seventeen letters and a zero fill the 18 bytes from 0x541B exactly up to the losing text at
    // 0x542D.
    const char won2[18] = "What a race!!!!!!";
    mem_write(DGROUP_SEG, 0x541B, won2, 18);
    // The nearest float lies slightly above 12.345, so two decimals give 12.35 while one decimal
    // gives 12.3.
    const float t = 12.345f;
    uint32_t bits;
    std::memcpy(&bits, &t, 4);
    dg_wdw(0x8BC4, bits);
    dg_ww(0x7644, 87);
    dg_ww(0x82C8, 64);

    dg_ww(0x7676, 1);
    race_msg();
    EXPECT_EQ(text_at(0x2B3F), "You won in 12.35 s at 87 mph");
    EXPECT_EQ(text_at(0x2B72), "What a race!!!!!!");
    EXPECT_EQ(boxes, 1);

    // The same time and speed now go through the losing texts: the first line takes the time and
    // the 64 percent, and the speed moves to the second.
    dg_ww(0x7676, 0);
    race_msg();
    EXPECT_EQ(text_at(0x2B3F), "You lost: 12.3 s, 64% of the way");
    EXPECT_EQ(text_at(0x2B72), "Average 87 mph");

    // the lines stop at 50 and 63 characters
    put_text(0x542D, "%.1f xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx%d");
    // This text starts 36 bytes after the last one and overwrites its tail. The first line's
    // format thus reads "%.1f ", 31 x's, and then runs on into this text. It still takes one real
    // and one whole number and is still longer than 50 characters.
    put_text(0x5451, "%d yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy");
    // A non-zero byte where the closing zero belongs, so the check below proves that race_msg
    // writes it. Fifty letters and that zero reach exactly to the second line, 0x2B3F + 51 =
    // 0x2B72.
    dg_wb(0x2B3F + 50, 0x55);
    race_msg();
    EXPECT_EQ(text_at(0x2B3F).size(), 50u);
    EXPECT_EQ(text_at(0x2B72).size(), 63u);
    EXPECT_EQ(dg_rb(0x2B3F + 50), 0);
    EXPECT_EQ(boxes, 3);
}

}  // namespace
