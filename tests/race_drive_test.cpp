// The opponent's driving and the police, on a fixture whose tables make the
// numbers easy to follow by hand.
#include <gtest/gtest.h>

#include <limits>

#include <cstring>

#include "host/mem.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "platform/ega.h"
#include "platform/lib.h"
#include "platform/sfx.h"
#include "platform/timer.h"
#include "image_fixture.h"

namespace {

using test::config;
using test::put_double;

// The performance figure is 1 for every car (gain 0, offset 1) and the
// capped figure 120, so that:
//   gear factors  = 12000 / (gear speed word * 120): 3000 for a word of 0
//                   (replaced by 4), 100, 50, 25, 20 for the words 1 2 4 5
//   rise of a band = the engine rate word itself
// Engine grade 0 rates: neutral 1000, gears 1..4 500 400 300 200, so
//   gear 1: rise 200 below 2500 (H / 5 * 2), 500 to 4500, 50 above
//   gear 2: 80, 400, 40; gear 3: 60, 300, 30; neutral 1000 in every band
// Engine grade 1 (the police): 1000, 1000 800 600 400.
// Both engines split their bands at 2500 and 4500; the automatic split is
// 4800 (grade 0) and 4000 (grade 1). Both transmissions top out in gear 3.
// Pace: 120, near 120 * 0.9 = 108, far 120 * 1.1 = 132, police near 90.
constexpr uint16_t CAR = 0x83B0, TYRES = 0x866A;
constexpr int MANUAL_MODEL = 3, AUTO_MODEL = 4;
constexpr int RACER = 3;  // skill 3, aggression 40
constexpr uint16_t S1 = 0x6C62, S2 = 0x6C64, S3 = 0x6C66;  // random seeds

void grade(int cat, int g) { dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * cat + CAT_GRADE), uint8_t(g)); }

int16_t orc(uint16_t f) { return dg_rsw(uint16_t(OPP_RACE_CAR + f)); }
void orc_put(uint16_t f, int v) { dg_ww(uint16_t(OPP_RACE_CAR + f), uint16_t(int16_t(v))); }
int16_t w(uint16_t off) { return dg_rsw(off); }
void put(uint16_t off, int v) { dg_ww(off, uint16_t(int16_t(v))); }

int sprite_swaps;
void count_sprite_swap() { sprite_swaps++; }

struct Drive : ::testing::Test {
    void SetUp() override {
        memset(mem, 0, MEM_SIZE);
        put_double(PERF_GAIN, 0);
        put_double(PERF_OFFSET, 1);
        put_double(PERF_CAP, 120);
        put_double(PERF_SCALE_DIV, 1);
        put_double(PERF_SPEED_NUM, 12000);
        put_double(PERF_RATIO_ZERO, 0);
        put_double(PERF_TUNE_MUL, 4);
        put_double(PERF_TUNE_DIV, 2);
        put_double(PERF_TUNE_BASE, 1);
        put_double(PERF_AUTO_FACTOR, 1);
        put_double(PERF_WEAR_SCALE, 10000);
        put_double(PERF_CLASS_DIV, 1);
        put_double(PACE_NEAR_COEF, 0.9);
        put_double(PACE_FAR_COEF, 1.1);
        put_double(POLICE_NEAR_COEF, 0.75);
        const int speed_words[5] = {0, 1, 2, 4, 5};
        const int rates[2][5] = {{1000, 500, 400, 300, 200}, {1000, 1000, 800, 600, 400}};
        for (int t = 0; t < 2; t++) {
            for (int g = 0; g < 5; g++) {
                dg_ww(uint16_t(GEAR_SPEED_TABLE + 10 * t + 2 * g), uint16_t(speed_words[g]));
                dg_ww(uint16_t(ENGINE_RATE_TABLE + 10 * t + 2 * g), uint16_t(rates[t][g]));
            }
            dg_ww(uint16_t(TOP_GEAR_TABLE + 2 * t), 3);
            dg_ww(uint16_t(ENGINE_BAND_TABLE + 4 * t), 2500);
            dg_ww(uint16_t(ENGINE_BAND_TABLE + 4 * t + 2), 4500);
            dg_ww(uint16_t(AUTO_SPLIT_TABLE + 2 * t), uint16_t(t == 0 ? 4800 : 4000));
        }
        for (int k = 0; k < 5; k++) dg_ww(uint16_t(TIRE_GRIP_TABLE + 2 * k), uint16_t(70 - 5 * k));
        // catalogue: transmission 12 (type 1) and engine 3 (type 1) are grade 1
        grade(12, 1);
        grade(3, 1);
        dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * MANUAL_MODEL + MODEL_CONFIG), config(0, 0, 1, 0, 0, 0));
        dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * AUTO_MODEL + MODEL_CONFIG), config(0, 0, 0, 0, 0, 0));
        dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * POLICE_MODEL + MODEL_CONFIG), config(0, 0, 1, 1, 0, 0));
        dg_ww(POLICE_CONFIG, config(0, 0, 1, 1, 0, 0));
        // the player's car: only its tyres matter here
        dg_ww(GARAGE_CAR, CAR);
        dg_ww(CAR + CAR_TYRES, TYRES);
        dg_ww(TYRES + PART_CATALOGUE_NO, 40);
        dg_ww(TYRES + PART_WEAR, 2500);
        // the racers
        uint16_t r = opp_record(RACER);
        dg_wb(uint16_t(r + OPP_SKILL), 3);
        dg_wb(uint16_t(r + OPP_AGGRESSION), 40);
        r = opp_record(POLICE_DRIVER);
        dg_wb(uint16_t(r + OPP_SKILL), 1);
        dg_wb(uint16_t(r + OPP_AGGRESSION), 20);
        dg_ww(OPP_RECORD, opp_record(RACER));
        put(OPP_CUR_MODEL, MANUAL_MODEL);
        put(RACE_KIND, 1);
        dg_wb(RACING, 1);
        put(AHEAD_LEFT, 1500);
        put(AHEAD_RIGHT, 3300);
        put(ROAD_LEFT, 1500);
        put(ROAD_RIGHT, 3300);
        put(PLAYER_X, 2560);
        dg_wb(PAINT_SAVED, 255);
        dg_wb(PAINT_SAVED + 1, 255);
        seed(1, 2, 3);
        sprite_swaps = 0;
        opp_police_sprites = count_sprite_swap;
    }
    void TearDown() override { opp_police_sprites = [] {}; }

    static void seed(int a, int b, int c) {
        put(S1, a);
        put(S2, b);
        put(S3, c);
    }
    // n more physics steps of the player, then the opponent's frame
    static void steps(int n) {
        dg_ww(PLAYER_RACE_CAR + RC_TICKS, uint16_t(w(PLAYER_RACE_CAR + RC_TICKS) + n));
        opp_ai();
    }
    // The opponent in gear 3 at the shift point of the top gear.
    static void flat_out() {
        orc_put(RC_GEAR, 3);
        orc_put(RC_FACTOR, 25);
        orc_put(RC_RPM, 5400);
        orc_put(RC_SPEED, 216);
        orc_put(RC_BAND_INDEX, 2);
        put(OPP_BAND, 2);
        orc_put(RC_BAND + 2, 5700);
        orc_put(RC_BAND_RISE, 30);
        put(OPP_SHIFT_RPM, 5400);
    }
};

TEST_F(Drive, SetUpFromTheStockCar) {
    opponent_setup();
    const int16_t factors[5] = {3000, 100, 50, 25, 20};
    for (int g = 0; g < 5; g++) EXPECT_EQ(orc(uint16_t(RC_GEAR_FACTOR + 2 * g)), factors[g]) << g;
    EXPECT_EQ(orc(rc_band_word(1, 0, 2)), 200);
    EXPECT_EQ(orc(RC_GEAR), 0);
    EXPECT_EQ(orc(RC_RPM), 1500);
    EXPECT_EQ(orc(RC_FACTOR), 3000);
    EXPECT_EQ(orc(RC_SPEED), 0);  // 1500 / 3000
    EXPECT_EQ(orc(RC_BAND_INDEX), 0);
    EXPECT_EQ(w(OPP_BAND), 0);
    EXPECT_EQ(orc(RC_BAND + 2), 2500);
    EXPECT_EQ(orc(RC_BAND_RISE), 1000);
    EXPECT_EQ(w(OPP_SKILL_NOW), 3);
    EXPECT_EQ(w(OPP_SHIFT_RPM), 4500);  // 4800 - 3 * 100
    EXPECT_EQ(orc(RC_AUTO_A), -1);
    EXPECT_EQ(w(OPP_POWER), 120);
    EXPECT_EQ(w(PACE_NEAR), 108);
    EXPECT_EQ(w(PACE_FAR), 132);
    EXPECT_EQ(w(CATCH_UP), 16);
    EXPECT_EQ(w(FINISH_POS), 1020);
    EXPECT_EQ(w(GEAR_SHOWN), -1);
    EXPECT_EQ(w(OPP_POS), 200);
    EXPECT_EQ(w(OPP_FRAC), 0);
    EXPECT_EQ(w(OPP_X), 2200);  // the left lane: 2400 - 200
    EXPECT_EQ(w(OPP_TARGET_X), 2200);
    EXPECT_EQ(orc(RC_GRIP), 65);  // the player's tyres: wear 2500 is the second fifth
    EXPECT_EQ(orc(RC_BLOWOUT_AT), 0);
    EXPECT_EQ(orc(RC_END_FLAGS), 0);

    put(RACE_KIND, 0);
    opponent_setup();
    EXPECT_EQ(w(FINISH_POS), 380);
}

TEST_F(Drive, SetUpOfAnAutomatic) {
    put(OPP_CUR_MODEL, AUTO_MODEL);
    opponent_setup();
    EXPECT_EQ(orc(RC_AUTOMATIC), 1);
    EXPECT_EQ(orc(RC_AUTO_MODE), 1);
    EXPECT_EQ(w(OPP_SHIFT_RPM), 5300);
    EXPECT_EQ(orc(rc_band_word(2, 1, 1)), 4800);
    EXPECT_EQ(orc(rc_band_word(2, 2, 0)), 4800);
    // it shifts at its upshift point, 4500, well below 5300
    put(TRACK_POS, 194);
    steps(3);
    EXPECT_EQ(orc(RC_GEAR), 1);
    EXPECT_EQ(orc(RC_RPM), 100);
    // in first gear the revs run past 4500 to 4700, into the top band, and
    // it shifts on the same step, from speed 42
    steps(17);
    EXPECT_EQ(orc(RC_GEAR), 2);
    EXPECT_EQ(orc(RC_RPM), 2100);
    EXPECT_EQ(orc(RC_SPEED), 42);
    EXPECT_EQ(w(OPP_SHIFT_RPM), 5300);
}

TEST_F(Drive, WornTyresMayBlowOnTheOpponentToo) {
    dg_ww(TYRES + PART_WEAR, 10000);
    seed(11, 22, 33);
    int16_t r2000 = rnd(2000), r205 = rnd(205);
    seed(11, 22, 33);
    opponent_setup();
    ASSERT_GT(10000 + r2000, 9500);
    // half-way down the road course (200 + 410) plus up to a quarter of it
    EXPECT_EQ(orc(RC_BLOWOUT_AT), 610 + r205);
    EXPECT_EQ(orc(RC_GRIP), 50);  // wear 10000 uses the last fifth

    // tyres at 7999 are never drawn for
    dg_ww(TYRES + PART_WEAR, 7999);
    seed(11, 22, 33);
    opponent_setup();
    EXPECT_EQ(orc(RC_BLOWOUT_AT), 0);
    EXPECT_EQ(w(S1), 11);
}

// Revs and shifts of the manual, with the player six segments back (no
// pace limit there) on a straight road. Worked out step by step:
//   neutral climbs 1000 a step: 2500, 3500 (band 1), 4500 = the shift point
//   gear 1 from speed 1: rpm 100, +200 to 2500, 2700 (band 1), +500 to 4200,
//     then 4700 held to 4500: gear 2 at 50 * 42 = 2100
//   gear 2: +80 to 2500, 2580 (band 1), +400 to 4180, then 4500: gear 3 (the
//     top) at 25 * 83 = 2075, shift point 5400
//   gear 3: +60 to 2555 (band 1), +300 to 4355, 4655 (band 2), +30 to 5400
TEST_F(Drive, RevsAndShiftsOfAManual) {
    opponent_setup();
    put(TRACK_POS, 194);
    struct point {
        int step, gear, rpm, speed, band, shift;
    };
    const point points[] = {
        {1, 0, 2500, 0, 0, 4500},   {2, 0, 3500, 1, 1, 4500},   {3, 1, 100, 1, 0, 4500},
        {15, 1, 2500, 25, 0, 4500}, {16, 1, 2700, 27, 1, 4500}, {19, 1, 4200, 42, 1, 4500},
        {20, 2, 2100, 42, 0, 4500}, {25, 2, 2500, 50, 0, 4500}, {26, 2, 2580, 51, 1, 4500},
        {30, 2, 4180, 83, 1, 4500}, {31, 3, 2075, 83, 0, 5400}, {38, 3, 2495, 99, 0, 5400},
        {39, 3, 2555, 102, 1, 5400}, {45, 3, 4355, 174, 1, 5400}, {46, 3, 4655, 186, 2, 5400},
        {70, 3, 5375, 215, 2, 5400}, {71, 3, 5400, 216, 2, 5400}, {90, 3, 5400, 216, 2, 5400},
    };
    int done = 0;
    for (const point& p : points) {
        steps(p.step - done);  // several physics steps in one frame, as they come
        done = p.step;
        EXPECT_EQ(orc(RC_GEAR), p.gear) << "step " << p.step;
        EXPECT_EQ(orc(RC_RPM), p.rpm) << "step " << p.step;
        EXPECT_EQ(orc(RC_SPEED), p.speed) << "step " << p.step;
        EXPECT_EQ(orc(RC_BAND_INDEX), p.band) << "step " << p.step;
        EXPECT_EQ(w(OPP_BAND), p.band) << "step " << p.step;
        EXPECT_EQ(w(OPP_SHIFT_RPM), p.shift) << "step " << p.step;
    }
    // a frame without a new physics step moves nothing
    orc_put(RC_RPM, 5000);
    steps(0);
    EXPECT_EQ(orc(RC_RPM), 5000);
    EXPECT_EQ(w(OPP_TICK_MARK), 90);
}

TEST_F(Drive, PaceAgainstThePlayersPosition) {
    // The opponent at 216 (gear 3, 5400). A limit L is met in the first gear
    // whose middle band ends above L * factor: gear 2 below 90, gear 3 below
    // 180, above that the top band of gear 3.
    struct pace_case {
        const char* name;
        int kind, king, opp, player, player_speed, pace_near;
        int speed, gear, rpm, band;
    };
    const pace_case cases[] = {
        {"alongside: the player's speed + 16", 1, 0, 300, 300, 100, 108, 116, 3, 2900, 1},
        {"alongside: raised to pace_near", 1, 0, 304, 300, 100, 130, 130, 3, 3250, 1},
        {"alongside, behind by 4", 1, 0, 296, 300, 60, 0, 76, 2, 3800, 1},
        {"alongside before segment 30: not raised", 1, 0, 21, 25, 100, 130, 116, 3, 2900, 1},
        {"alongside, just below its speed", 1, 0, 300, 300, 199, 108, 215, 3, 5375, 2},
        {"alongside, the player fast: no limit", 1, 0, 300, 300, 210, 108, 216, 3, 5400, 2},
        {"road, far ahead, player at 96", 1, 0, 313, 300, 96, 108, 108, 3, 2700, 1},
        {"road, far ahead, player at 97", 1, 0, 313, 300, 97, 108, 132, 3, 3300, 1},
        {"road, far ahead of the player: the king", 1, 1, 320, 300, 50, 108, 216, 3, 5400, 2},
        {"drag, far ahead, player slow", 0, 0, 313, 300, 50, 108, 108, 3, 2700, 1},
        {"drag, far ahead, player at 97", 0, 0, 313, 300, 97, 108, 132, 3, 3300, 1},
        {"drag, far ahead: the king", 0, 1, 313, 300, 50, 108, 132, 3, 3300, 1},
        {"5 ahead: no limit", 1, 0, 305, 300, 0, 108, 216, 3, 5400, 2},
        {"12 ahead: no limit", 1, 0, 312, 300, 0, 108, 216, 3, 5400, 2},
        {"5 behind: no limit", 1, 0, 295, 300, 0, 108, 216, 3, 5400, 2},
        {"a limit of 60", 1, 0, 300, 300, 44, 0, 60, 2, 3000, 1},
    };
    for (const pace_case& c : cases) {
        SetUp();
        opponent_setup();
        flat_out();
        put(RACE_KIND, c.kind);
        put(KING_RACE, c.king);
        put(OPP_POS, c.opp);
        put(TRACK_POS, c.player);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, uint16_t(c.player_speed));
        put(PACE_NEAR, c.pace_near);
        steps(1);
        EXPECT_EQ(orc(RC_SPEED), c.speed) << c.name;
        EXPECT_EQ(orc(RC_GEAR), c.gear) << c.name;
        EXPECT_EQ(orc(RC_RPM), c.rpm) << c.name;
        EXPECT_EQ(orc(RC_BAND_INDEX), c.band) << c.name;
        EXPECT_EQ(w(OPP_BAND), c.band) << c.name;
    }
}

TEST_F(Drive, BendsLimitTheSpeedOnceOnTheWayIn) {
    opponent_setup();
    flat_out();
    for (int s = 301; s < 320; s++) course_put(ROAD_HEADING, s, int16_t(3 * (s - 300)));
    put(OPP_POS, 300);
    put(TRACK_POS, 290);  // behind the opponent: 120 - 40
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 80);
    EXPECT_EQ(orc(RC_GEAR), 2);
    EXPECT_EQ(orc(RC_RPM), 4000);
    EXPECT_EQ(w(BEND_LATCH), 1);
    // later steps in the bend do nothing, not even the engine
    orc_put(RC_SPEED, 150);
    steps(5);
    EXPECT_EQ(orc(RC_SPEED), 150);
    EXPECT_EQ(orc(RC_RPM), 4000);
    // a straight clears the latch and the engine runs again
    put(OPP_POS, 295);
    steps(1);
    EXPECT_EQ(w(BEND_LATCH), 0);
    EXPECT_EQ(orc(RC_RPM), 4400);  // gear 2, band 1: +400
    // the next bend, with the player ahead: 120 - 40 / 2
    flat_out();
    put(OPP_POS, 300);
    put(TRACK_POS, 310);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 100);
    EXPECT_EQ(orc(RC_RPM), 2500);
    EXPECT_EQ(orc(RC_BAND_INDEX), 1);
}

TEST_F(Drive, AfterTheFinishItSlowsDown) {
    opponent_setup();
    flat_out();
    orc_put(RC_SPEED, 100);
    put(OPP_POS, 1025);
    // the player close behind (4 back): 10 a frame, however many steps ran
    put(TRACK_POS, 1021);
    steps(3);
    EXPECT_EQ(orc(RC_SPEED), 90);
    steps(0);
    EXPECT_EQ(orc(RC_SPEED), 80);
    // more than 5 back: 5 a frame
    put(TRACK_POS, 1019);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 75);
    orc_put(RC_SPEED, 3);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 0);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 0);
}

TEST_F(Drive, GearForASpeed) {
    struct gear_case {
        int speed, gear, rpm, band, rise;
    };
    // band 0 below 2500 and band 1 below 4500 in the first gear that fits
    const gear_case cases[] = {
        {0, 1, 0, 0, 200},     {20, 1, 2000, 0, 200}, {25, 1, 2500, 1, 500},  {44, 1, 4400, 1, 500},
        {45, 2, 2250, 0, 80},  {89, 2, 4450, 1, 400}, {90, 3, 2250, 0, 60},   {179, 3, 4475, 1, 300},
        {180, 3, 4500, 2, 30}, {230, 3, 5750, 2, 30},
    };
    opponent_setup();
    for (const gear_case& c : cases) {
        opp_gear(int16_t(c.speed), OPP_RACE_CAR);
        EXPECT_EQ(orc(RC_GEAR), c.gear) << c.speed;
        EXPECT_EQ(orc(RC_FACTOR), c.gear == 1 ? 100 : c.gear == 2 ? 50 : 25) << c.speed;
        EXPECT_EQ(orc(RC_RPM), c.rpm) << c.speed;
        EXPECT_EQ(orc(RC_BAND_INDEX), c.band) << c.speed;
        EXPECT_EQ(w(OPP_BAND), c.band) << c.speed;
        EXPECT_EQ(orc(RC_BAND_RISE), c.rise) << c.speed;
        // and the band's upper limit with its rise
        EXPECT_EQ(orc(RC_BAND + 2), orc(rc_band_word(c.gear, c.band, 1))) << c.speed;
        EXPECT_EQ(orc(RC_SPEED), c.speed) << c.speed;
    }
    // a zero gear factor is the run time's divide error
    orc_put(RC_GEAR_FACTOR + 2, 0);
    EXPECT_EXIT(opp_gear(10, OPP_RACE_CAR), ::testing::ExitedWithCode(3), "R6003");
    // so is the set-up's own start in neutral when a figure of the program
    // file is no number: the set-up stores its factors as 0
    test::put_double(PERF_SPEED_NUM, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EXIT(opponent_setup(), ::testing::ExitedWithCode(3), "R6003");
}

TEST_F(Drive, StepTable) {
    const int16_t table[][2] = {{-5, 0}, {0, 0},   {1, 1},    {13, 1},   {14, 2},   {97, 7},
                                {98, 8}, {101, 8}, {102, 9},  {129, 15}, {130, 16}, {5000, 16}};
    for (auto& t : table) EXPECT_EQ(speed_to_step(t[0]), t[1]) << t[0];
}

TEST_F(Drive, AdvanceAlongTheCourse) {
    opponent_setup();
    orc_put(RC_SPEED, 100);  // 8 eighths a frame
    put(OPP_FRAC, 5);
    put(TRACK_POS, 150);  // far behind: the middle of the road
    opp_advance_steer();
    EXPECT_EQ(w(OPP_POS), 201);
    EXPECT_EQ(w(OPP_FRAC), 5);
    EXPECT_EQ(w(OPP_STEP), 8);
    orc_put(RC_SPEED, -3);
    opp_advance_steer();
    EXPECT_EQ(w(OPP_POS), 201);
    EXPECT_EQ(w(OPP_STEP), 0);
}

TEST_F(Drive, TheLoserIsMarkedOnceThePlayerHasStopped) {
    for (int first = 0; first < 2; first++) {
        SetUp();
        opponent_setup();
        put(OPP_POS, 1020);
        put(TRACK_POS, 1018);
        put(FINISH_DONE, 1);
        put(PLAYER_FIRST, first);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, 5);
        opp_advance_steer();
        EXPECT_EQ(w(PLAYER_END_FLAGS) | w(OPP_END_FLAGS), 0);
        dg_ww(PLAYER_RACE_CAR + RC_TICKS, 777);
        dg_ww(PLAYER_RACE_CAR + RC_BAND_RISE, 300);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, 0);
        opp_advance_steer();
        EXPECT_EQ(w(first ? OPP_END_FLAGS : PLAYER_END_FLAGS), END_BEHIND) << first;
        EXPECT_EQ(w(first ? PLAYER_END_FLAGS : OPP_END_FLAGS), 0) << first;
        EXPECT_EQ(w(PLAYER_RACE_CAR + RC_BAND_RISE), 0);
        EXPECT_EQ(w(PLAYER_RACE_CAR + RC_END_TICK), 777);
    }
}

// Lanes on a road whose middle four segments ahead is 2400: the left lane
// 2200, the right 2700. The opponent moves an eighth of the way each frame
// (arithmetic shift: -170 >> 3 = -22).
TEST_F(Drive, LaneChoice) {
    enum { STRAIGHT, LEFT_BEND, RIGHT_BEND };
    struct lane_case {
        const char* name;
        int d, road, narrowed, side, lane_switch;
        int opp_step_speed, player_step, pose, opp_x;
        int target, new_side, new_switch, bump, x_after;
    };
    // opp_step_speed 84 gives 7 eighths, which stay within the segment
    const lane_case cases[] = {
        {"far ahead: the middle", 13, STRAIGHT, 0, 0, 0, 84, 8, 8, 2200, 2400, 0, 1, 0, 2225},
        {"far ahead, a left bend coming", 20, LEFT_BEND, 0, 0, 0, 84, 8, 8, 2200, 2400, 1, 1, 0, 2225},
        {"ahead, straight, right lane", 8, STRAIGHT, 0, 0, 0, 84, 8, 8, 2400, 2700, 0, 0, 1, 2437},
        {"ahead, straight, left lane", 12, STRAIGHT, 0, 1, 0, 84, 8, 8, 2400, 2200, 1, 0, 1, 2375},
        {"ahead, a narrowing", 7, STRAIGHT, 1, 0, 0, 84, 8, 8, 2700, 2400, 0, 0, 1, 2662},
        {"ahead, a right bend: inside", 10, RIGHT_BEND, 0, 1, 0, 84, 8, 8, 2400, 2700, 0, 0, 1, 2437},
        {"ahead, a left bend: inside", 9, LEFT_BEND, 1, 0, 0, 84, 8, 8, 2400, 2200, 1, 0, 1, 2375},
        {"just behind (-4)", -4, STRAIGHT, 0, 1, 0, 84, 8, 8, 2400, 2200, 1, 0, 1, 2375},
        {"just behind (-5)", -5, STRAIGHT, 0, 0, 0, 84, 8, 8, 2400, 2700, 0, 0, 1, 2437},
        {"close: one lane change", 5, STRAIGHT, 0, 1, 1, 84, 8, 8, 2200, 2700, 0, 0, 0, 2262},
        {"close: the change used", 3, STRAIGHT, 0, 1, 0, 84, 8, 8, 2200, 1234, 1, 0, 0, 2079},
        {"close, a narrowing", 6, STRAIGHT, 1, 1, 1, 84, 8, 8, 2200, 2400, 1, 1, 0, 2225},
        {"close, a left bend", 4, LEFT_BEND, 0, 0, 1, 84, 8, 8, 2700, 2200, 1, 1, 0, 2637},
        {"far behind: the middle", -6, STRAIGHT, 0, 1, 0, 84, 8, 8, 2200, 2400, 1, 1, 0, 2225},
        {"beside, the player as fast", 0, STRAIGHT, 0, 1, 0, 84, 7, 3, 2400, 2230, 1, 0, 0, 2378},
        {"beside, alongside already", 2, STRAIGHT, 0, 1, 0, 84, 8, 2, 2400, 1234, 1, 0, 0, 2254},
        {"beside, faster, alongside on the left", -3, STRAIGHT, 0, 1, 0, 84, 5, 0, 2300, 2230, 1, 0, 0, 2291},
        {"beside, faster, alongside on the right", 0, STRAIGHT, 0, 1, 0, 84, 5, 2, 2600, 3090, 1, 0, 0, 2661},
        {"beside, faster, another pose", 1, STRAIGHT, 0, 1, 0, 84, 5, 4, 2600, 1234, 1, 0, 0, 2429},
    };
    for (const lane_case& c : cases) {
        SetUp();
        opponent_setup();
        const int tpos = 400, opos = tpos + c.d;
        if (c.road != STRAIGHT)
            for (int s = tpos + 5; s < tpos + 40; s++)
                course_put(ROAD_HEADING, s, int16_t((c.road == LEFT_BEND ? 3 : -3) * (s - tpos - 4)));
        if (c.narrowed) course_put(ROAD_FLAGS, opos + 4, int16_t(RF_NARROW_RIGHT));
        put(TRACK_POS, tpos);
        put(OPP_POS, opos);
        put(OPP_LANE_SIDE, c.side);
        put(OPP_START_FLAG, c.lane_switch);
        put(OPP_BUMP_FLAG, 0);
        put(OPP_TARGET_X, 1234);
        put(OPP_X, c.opp_x);
        put(OPP_PASSING, c.pose);
        put(TRACK_STEP, c.player_step);
        orc_put(RC_SPEED, c.opp_step_speed);
        opp_advance_steer();
        EXPECT_EQ(w(OPP_POS), opos) << c.name;
        EXPECT_EQ(w(OPP_STEP), 7) << c.name;
        EXPECT_EQ(w(OPP_TARGET_X), c.target) << c.name;
        EXPECT_EQ(w(OPP_LANE_SIDE), c.new_side) << c.name;
        EXPECT_EQ(w(OPP_START_FLAG), c.new_switch) << c.name;
        EXPECT_EQ(w(OPP_BUMP_FLAG), c.bump) << c.name;
        EXPECT_EQ(w(OPP_X), c.x_after) << c.name;
    }
}

// A faster opponent coming up behind the player (pose 9 and up) passes
// where there is room, or falls in behind him at his speed.
TEST_F(Drive, PassingASlowerCar) {
    struct pass_case {
        const char* name;
        int road_left, road_right, opp_x;
        int target, side, pos_after, speed_after;
    };
    // the player at 2560 in segment 400 doing 60 (gear 2, 3000 rpm); the
    // opponent at 84 beside him, in the same segment
    const pass_case cases[] = {
        {"room on the left, close: falls in one behind", 1500, 3300, 2400, 2230, 1, 399, 60},
        {"room on the left, well left: passes", 1500, 3300, 2200, 2230, 1, 400, 84},
        {"only room on the right, close: two behind", 2000, 3300, 2600, 3190, 0, 398, 60},
        {"only room on the right, well right: passes", 2000, 3300, 3200, 3190, 0, 400, 84},
        {"no room: two behind", 2000, 2800, 2500, 1234, 1, 398, 60},
    };
    for (const pass_case& c : cases) {
        SetUp();
        opponent_setup();
        put(TRACK_POS, 400);
        put(OPP_POS, 400);
        put(ROAD_LEFT, c.road_left);
        put(ROAD_RIGHT, c.road_right);
        put(OPP_LANE_SIDE, 1);
        put(OPP_TARGET_X, 1234);
        put(OPP_X, c.opp_x);
        put(OPP_PASSING, 10);
        put(TRACK_STEP, 5);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, 60);
        opp_gear(84, OPP_RACE_CAR);
        opp_advance_steer();
        EXPECT_EQ(w(OPP_TARGET_X), c.target) << c.name;
        EXPECT_EQ(w(OPP_LANE_SIDE), c.side) << c.name;
        EXPECT_EQ(w(OPP_POS), c.pos_after) << c.name;
        EXPECT_EQ(orc(RC_SPEED), c.speed_after) << c.name;
        if (c.speed_after == 60) {
            EXPECT_EQ(orc(RC_GEAR), 2) << c.name;
            EXPECT_EQ(orc(RC_RPM), 3000) << c.name;
        }
    }
}

// A whole road race with the player at a steady 100 and the opponent
// driving itself: its pace follows the player's position throughout.
TEST_F(Drive, SimulatedRaceHoldsThePace) {
    opponent_setup();
    put(TRACK_POS, 200);
    put(TRACK_FRAC, 0);
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 100);
    // Alongside (-4..4) the limit is 100 + 16 = 116; 13 or more ahead it is
    // pace_far, 132, the player being above 96; in between there is none.
    int shifts = 0, frames = 0, near_limits = 0, far_limits = 0, free_frames = 0;
    int16_t last_gear = 0;
    for (; frames < 2000 && w(OPP_POS) < 1020; frames++) {
        const int16_t rpm_before = orc(RC_RPM), rise_before = orc(RC_BAND_RISE);
        const int16_t before = orc(RC_SPEED);
        const int d = w(OPP_POS) - w(TRACK_POS);
        steps(1);
        const int16_t speed = orc(RC_SPEED);
        const int limit = d >= -4 && d <= 4 ? 116 : d >= 13 ? 132 : 0;
        if (limit && before > limit) {
            EXPECT_EQ(speed, limit) << frames;
            (limit == 116 ? near_limits : far_limits)++;
        } else if (orc(RC_GEAR) != last_gear) {
            // every shift is one gear up, from the fixed point, 4500
            EXPECT_EQ(orc(RC_GEAR), last_gear + 1) << frames;
            EXPECT_GE(rpm_before + rise_before, 4500) << frames;
            EXPECT_LT(rpm_before, 4500) << frames;
            shifts++;
        } else {
            // the engine only ever climbs
            EXPECT_GE(speed, before) << frames;
            EXPECT_GE(orc(RC_RPM), rpm_before) << frames;
            if (!limit) free_frames++;
        }
        last_gear = orc(RC_GEAR);
        opp_advance_steer();
        // the player: 100 is 8 eighths a frame
        int16_t frac = int16_t(w(TRACK_FRAC) + 8);
        put(TRACK_POS, w(TRACK_POS) + frac / 8);
        put(TRACK_FRAC, frac % 8);
        put(TRACK_STEP, 8);
    }
    EXPECT_EQ(shifts, 3);  // neutral to the top gear, 3
    EXPECT_GT(near_limits, 0);
    EXPECT_GT(far_limits, 0);
    EXPECT_GT(free_frames, 0);
    EXPECT_GE(w(OPP_POS), 1020);
    EXPECT_LT(frames, 2000);
}

// --- the police -------------------------------------------------------------------------

TEST_F(Drive, APatrolOnlyOnTheRoadAndNotAgainstTheKing) {
    int patrols = 0;
    for (int s = 1; s <= 40; s++) {
        seed(s, 7, 9);
        int16_t r4 = rnd(4);
        const uint16_t after_one[3] = {dg_rw(S1), dg_rw(S2), dg_rw(S3)};
        int16_t r255 = rnd(255);
        seed(s, 7, 9);
        police_plan();
        if (r4 == 0) {
            patrols++;
            EXPECT_EQ(w(POLICE_STATE), POLICE_AHEAD) << s;
            EXPECT_EQ(w(POLICE_AT), 510 + r255) << s;
        } else {
            // one draw only, and no patrol
            EXPECT_EQ(w(POLICE_STATE), POLICE_NONE) << s;
            EXPECT_EQ(dg_rw(S1), after_one[0]) << s;
            EXPECT_EQ(dg_rw(S2), after_one[1]) << s;
            EXPECT_EQ(dg_rw(S3), after_one[2]) << s;
        }
    }
    EXPECT_GT(patrols, 0);
    EXPECT_LT(patrols, 40);
    // a drag race and the king draw nothing
    for (int king = 0; king < 2; king++) {
        put(RACE_KIND, king ? 1 : 0);
        put(KING_RACE, king);
        seed(5, 6, 7);
        put(POLICE_STATE, 3);
        police_plan();
        EXPECT_EQ(w(POLICE_STATE), POLICE_NONE);
        EXPECT_EQ(w(S1), 5);
        EXPECT_EQ(w(S2), 6);
        EXPECT_EQ(w(S3), 7);
    }
}

TEST_F(Drive, ThePatrolStaysHomeWhenThePlayerIsNotClear) {
    opponent_setup();
    put(POLICE_STATE, POLICE_AHEAD);
    put(POLICE_AT, 600);
    put(OPP_POS, 596);
    put(TRACK_POS, 599);
    EXPECT_FALSE(police_step());
    EXPECT_EQ(w(POLICE_STATE), POLICE_AHEAD);
    put(TRACK_POS, 600);  // only 4 ahead
    EXPECT_FALSE(police_step());
    EXPECT_EQ(w(POLICE_STATE), POLICE_NONE);
    EXPECT_EQ(dg_rw(OPP_RECORD), opp_record(RACER));
    EXPECT_EQ(sprite_swaps, 0);
}

TEST_F(Drive, ThePoliceTakeTheOpponentsPlaceAndChase) {
    opponent_setup();
    put(VIDEO_MODE, -2);
    dg_wb(PALETTE_ON, 1);
    dg_wb(PAL_SHADOW + 12, 6);
    dg_wb(PAL_SHADOW + 3, 2);
    dg_wb(PAINT_PAIRS + 2 * POLICE_PAINT, 9);
    dg_wb(PAINT_PAIRS + 2 * POLICE_PAINT + 1, 4);
    put(POLICE_STATE, POLICE_AHEAD);
    put(POLICE_AT, 600);
    put(OPP_POS, 595);
    orc_put(RC_SPEED, 80);
    put(TRACK_POS, 601);
    EXPECT_FALSE(police_step());
    EXPECT_EQ(w(POLICE_STATE), POLICE_COMING);
    // the police car: racer 10's skill, the stock car of the configuration
    // (engine grade 1: gear 2's middle band climbs 800), at the opponent's speed
    EXPECT_EQ(dg_rw(OPP_RECORD), 0x80AC);
    EXPECT_EQ(w(OPP_SKILL_NOW), 1);
    EXPECT_EQ(orc(RC_SPEED), 80);
    EXPECT_EQ(orc(RC_GEAR), 2);
    EXPECT_EQ(orc(RC_RPM), 4000);
    EXPECT_EQ(orc(RC_BAND_RISE), 800);
    EXPECT_EQ(orc(RC_AUTO_SPLIT), 4000);
    EXPECT_EQ(w(OPP_POWER), 120);
    EXPECT_EQ(w(PACE_NEAR), 90);
    EXPECT_EQ(w(PACE_FAR), 132);
    EXPECT_EQ(sprite_swaps, 1);
    // its paint: registers 12 and 3, the colours they had saved
    EXPECT_EQ(ega_get_palette_reg(12), 0x19);
    EXPECT_EQ(ega_get_palette_reg(3), 4);
    EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 9);
    EXPECT_EQ(dg_rb(PAL_SHADOW + 3), 4);
    EXPECT_EQ(dg_rb(PAINT_SAVED), 6);
    EXPECT_EQ(dg_rb(PAINT_SAVED + 1), 2);
    EXPECT_EQ(w(OPP_POS), 595);  // where the opponent was

    // the siren starts once it is within 15 segments
    put(TRACK_POS, 611);
    EXPECT_FALSE(police_step());
    EXPECT_EQ(w(POLICE_STATE), POLICE_COMING);
    EXPECT_EQ(w(SIREN_ON), 0);
    put(TRACK_POS, 610);
    EXPECT_FALSE(police_step());
    EXPECT_EQ(w(POLICE_STATE), POLICE_CHASING);
    EXPECT_EQ(w(SIREN_ON), 1);

    // caught once the player falls more than 2 behind it
    dg_ww(PLAYER_RACE_CAR + RC_TICKS, 321);
    dg_ww(PLAYER_RACE_CAR + RC_BAND_RISE, 200);
    dg_ww(PLAYER_RACE_CAR + RC_STEER, 7);
    put(OPP_POS, 612);
    put(TRACK_POS, 610);
    EXPECT_FALSE(police_step());
    put(TRACK_POS, 609);
    EXPECT_TRUE(police_step());
    EXPECT_EQ(w(PLAYER_END_FLAGS), END_POLICE);
    EXPECT_EQ(w(PLAYER_RACE_CAR + RC_BAND_RISE), 0);
    EXPECT_EQ(w(PLAYER_RACE_CAR + RC_STEER), 0);
    EXPECT_EQ(w(PLAYER_RACE_CAR + RC_END_TICK), 321);
    // the frame's end of the race stops the siren
    race_ends_check();
    EXPECT_EQ(w(PLAYER_END_FLAGS), END_POLICE);
    EXPECT_EQ(w(SIREN_ON), 0);
}

TEST_F(Drive, ThePoliceCarKeepsWithinThirtyTwoOfThePlayer) {
    opponent_setup();
    put(POLICE_STATE, POLICE_CHASING);
    put(OPP_POS, 590);
    put(TRACK_POS, 600);  // the police 10 behind: no pace limit
    flat_out();
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 60);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 92);
    EXPECT_EQ(orc(RC_GEAR), 3);  // 92 * 25 = 2300, band 0
    EXPECT_EQ(orc(RC_RPM), 2300);
    // each step that starts above 92 ends at 92; a step from 92 may gain
    // what one step of the engine gives (at most 12 in this gear)
    int clamps = 0;
    for (int k = 0; k < 50; k++) {
        int16_t before = orc(RC_SPEED);
        steps(1);
        if (before > 92) {
            EXPECT_EQ(orc(RC_SPEED), 92) << k;
            clamps++;
        } else {
            EXPECT_LE(orc(RC_SPEED), before + 12) << k;
        }
    }
    EXPECT_GT(clamps, 10);
    // at 50 the player may be outrun
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 50);
    steps(60);
    EXPECT_GT(orc(RC_SPEED), 82);
    // before the chase (a patrol still ahead) there is no such limit
    put(POLICE_STATE, POLICE_AHEAD);
    flat_out();
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 60);
    steps(1);
    EXPECT_EQ(orc(RC_SPEED), 216);
}

TEST_F(Drive, EndsOfTheRaceWithAndWithoutThePolice) {
    struct end_case {
        const char* name;
        int state, player_flags, opp_flags;
        int player_after, siren_after;
    };
    const end_case cases[] = {
        {"crash during the chase: the police stop him", POLICE_CHASING, END_CRASH, 0,
         END_CRASH | END_POLICE, 0},
        {"blown engine with the police coming", POLICE_COMING, END_ENGINE, 0, END_ENGINE | END_POLICE, 0},
        {"crash, no police", POLICE_NONE, END_CRASH, 0, END_CRASH, 1},
        {"crash, a patrol still ahead", POLICE_AHEAD, END_CRASH, 0, END_CRASH, 1},
        {"the police car's race ends", POLICE_CHASING, 0, END_BEHIND, 0, 0},
        {"the opponent's race ends", POLICE_NONE, 0, END_BEHIND, 0, 1},
        {"nothing ended", POLICE_CHASING, 0, 0, 0, 1},
    };
    for (const end_case& c : cases) {
        SetUp();
        put(POLICE_STATE, c.state);
        put(SIREN_ON, 1);
        put(PLAYER_END_FLAGS, c.player_flags);
        put(OPP_END_FLAGS, c.opp_flags);
        dg_ww(PLAYER_RACE_CAR + RC_BAND_RISE, 50);
        orc_put(RC_BAND_RISE, 60);
        orc_put(RC_TICKS, 44);
        race_ends_check();
        EXPECT_EQ(w(PLAYER_END_FLAGS), c.player_after) << c.name;
        EXPECT_EQ(w(SIREN_ON), c.siren_after) << c.name;
        EXPECT_EQ(w(PLAYER_RACE_CAR + RC_BAND_RISE), c.player_flags ? 0 : 50) << c.name;
        EXPECT_EQ(orc(RC_BAND_RISE), c.opp_flags ? 0 : 60) << c.name;
        EXPECT_EQ(orc(RC_END_TICK), c.opp_flags ? 44 : 0) << c.name;
        EXPECT_EQ(w(OPP_END_FLAGS), c.opp_flags) << c.name;
    }
}

TEST_F(Drive, PaintOnlyOnTheDisplaysThatShowIt) {
    auto pairs = [] {
        dg_wb(PAINT_PAIRS + 2 * 2, 3);
        dg_wb(PAINT_PAIRS + 2 * 2 + 1, 13);
        dg_wb(PAINT_PAIRS + 2 * 4, 7);
        dg_wb(PAINT_PAIRS + 2 * 4 + 1, 8);
    };
    pairs();
    for (int16_t mode : {0, -1, -4, 1}) {
        put(VIDEO_MODE, mode);
        dg_wb(PALETTE_ON, 1);
        dg_wb(PAL_SHADOW + 12, 6);
        opp_palette_set(2);
        EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 6) << mode;
        EXPECT_EQ(dg_rb(PAINT_SAVED), 255) << mode;
    }
    for (int16_t mode : {-6, -2}) {
        SetUp();
        pairs();
        put(VIDEO_MODE, mode);
        dg_wb(PALETTE_ON, 1);
        dg_wb(PAL_SHADOW + 12, 6);
        dg_wb(PAL_SHADOW + 3, 2);
        ega_set_palette_reg(12, 6);
        ega_set_palette_reg(3, 2);
        // nothing saved: nothing to restore
        opp_palette_set(-1);
        EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 6) << mode;
        EXPECT_EQ(ega_get_palette_reg(12), 6) << mode;
        opp_palette_set(2);
        EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 3) << mode;
        EXPECT_EQ(dg_rb(PAL_SHADOW + 3), 13) << mode;
        EXPECT_EQ(ega_get_palette_reg(12), 3) << mode;
        EXPECT_EQ(ega_get_palette_reg(3), 0x1D) << mode;
        // a second paint keeps the first saved colours
        opp_palette_set(4);
        EXPECT_EQ(ega_get_palette_reg(12), 7) << mode;
        EXPECT_EQ(ega_get_palette_reg(3), 0x18) << mode;
        EXPECT_EQ(dg_rb(PAINT_SAVED), 6) << mode;
        EXPECT_EQ(dg_rb(PAINT_SAVED + 1), 2) << mode;
        // with the palette black only the values are kept
        dg_wb(PALETTE_ON, 0);
        opp_palette_set(2);
        EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 3) << mode;
        EXPECT_EQ(ega_get_palette_reg(12), 7) << mode;
        dg_wb(PALETTE_ON, 1);
        opp_palette_set(-1);
        EXPECT_EQ(dg_rb(PAL_SHADOW + 12), 6) << mode;
        EXPECT_EQ(dg_rb(PAL_SHADOW + 3), 2) << mode;
        EXPECT_EQ(ega_get_palette_reg(12), 6) << mode;
        EXPECT_EQ(ega_get_palette_reg(3), 2) << mode;
        EXPECT_EQ(dg_rb(PAINT_SAVED), 255) << mode;
        EXPECT_EQ(dg_rb(PAINT_SAVED + 1), 255) << mode;
    }
}

}  // namespace
