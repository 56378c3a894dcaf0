// The player's physics step, driven step by step.
#include <gtest/gtest.h>

#include <cstring>

#include "host/mem.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/lib.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t CAR = 0x83B0, ENGINE = 0x866A, TRANS = 0x8672;
constexpr int16_t FACTORS[5] = {2400, 100, 60, 45, 36};
// every gear: (0..2500 rise 40), (2500..4500 rise 100), (4500..5700 rise 20), fall 10;
// neutral climbs and falls by 25
constexpr int16_t LO = 2500, HI = 4500;

int16_t rc(uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); }
void rc_put(uint16_t f, int v) { dg_ww(uint16_t(PLAYER_RACE_CAR + f), uint16_t(int16_t(v))); }
int16_t engine_wear() { return dg_rsw(ENGINE + PART_WEAR); }
int16_t trans_wear() { return dg_rsw(TRANS + PART_WEAR); }

int8_t next_shift;
int8_t fake_shift() {
    int8_t d = next_shift;
    next_shift = 0;
    return d;
}

struct Phys : ::testing::Test {
    void SetUp() override {
        memset(mem, 0, MEM_SIZE);
        race_shift_dir = fake_shift;
        next_shift = 0;
        dg_ww(GARAGE_CAR, CAR);
        dg_ww(CAR + CAR_ENGINE, ENGINE);
        dg_ww(CAR + CAR_TRANS, TRANS);
        for (int g = 0; g < 5; g++) {
            rc_put(uint16_t(RC_GEAR_FACTOR + 2 * g), FACTORS[g]);
            const int16_t edges[4] = {0, LO, HI, 5700};
            for (int b = 0; b < 3; b++) {
                rc_put(rc_band_word(g, b, 0), edges[b]);
                rc_put(rc_band_word(g, b, 1), edges[b + 1]);
                rc_put(rc_band_word(g, b, 2), g == 0 ? 25 : b == 0 ? 40 : b == 1 ? 100 : 20);
                rc_put(rc_band_word(g, b, 3), g == 0 ? 25 : 10);
            }
        }
        rc_put(RC_TOP_GEAR, 4);
        rc_put(RC_AUTO_UPSHIFT_RPM, HI);
        in_gear(1, 1500, 0);
        dg_wb(RACING, 1);
        dg_wdw(CLOCK_TICKS, 1);
        dg_ww(TRACK_POS, 200);
        dg_ww(OPP_POS, 100);
        road_set_seg_ptrs(200);
        dg_ww(ROAD_LEFT, 1500);
        dg_ww(ROAD_RIGHT, 3300);
        dg_ww(PLAYER_X, 2560);
        dg_wdw(0x6C62, 0x00010001);  // random seeds
        dg_ww(0x6C66, 1);
    }
    void TearDown() override { race_shift_dir = [] { return int8_t(0); }; }

    // The car in a gear at given revs and speed, its band copy matching.
    static void in_gear(int gear, int rpm, int speed) {
        rc_put(RC_GEAR, gear);
        rc_put(RC_RPM, rpm);
        rc_put(RC_SPEED, speed);
        rc_put(RC_FACTOR, FACTORS[gear]);
        int b = rpm <= LO ? 0 : rpm > HI ? 2 : 1;
        rc_put(RC_BAND_INDEX, b);
        for (int w = 0; w < 4; w++) rc_put(uint16_t(RC_BAND + 2 * w), rc(rc_band_word(gear, b, w)));
        rc_put(RC_GEAR_CHANGED, 0);
    }
    static void gas() { dg_wb(IN_KEY_DY, 0xFF); }
    static void brake() { dg_wb(IN_KEY_DY, 1); }
    static void release() { dg_wb(IN_KEY_DY, 0); }
    // One step, whatever the divider says.
    static void step(int n = 1) {
        for (int i = 0; i < n; i++) {
            dg_wb(PHYS_DIVIDER, 0);
            race_phys_step();
        }
    }
};

TEST_F(Phys, RunsOnOneHookCallInThreeAndNeverNested) {
    for (int i = 0; i < 9; i++) race_phys_step();
    EXPECT_EQ(rc(RC_TICKS), 3);
    dg_wb(PHYS_BUSY, 1);
    step(3);
    EXPECT_EQ(rc(RC_TICKS), 3);
    dg_wb(PHYS_BUSY, 0);
    step();
    EXPECT_EQ(rc(RC_TICKS), 4);
    EXPECT_EQ(dg_rb(PHYS_BUSY), 0);
}

TEST_F(Phys, StandingStartInFirstGear) {
    gas();
    // 40 a step up to 2500: the 26th step leaves the lowest band at 2540
    step(26);
    EXPECT_EQ(rc(RC_RPM), 2540);
    EXPECT_EQ(rc(RC_BAND_INDEX), 1);
    EXPECT_EQ(rc(RC_BAND_RISE), 100);
    EXPECT_EQ(rc(RC_SPEED), 25);
    // then 100 a step to 4540, the top band
    step(20);
    EXPECT_EQ(rc(RC_RPM), 4540);
    EXPECT_EQ(rc(RC_BAND_INDEX), 2);
    EXPECT_EQ(rc(RC_SPEED), 45);
    EXPECT_EQ(rc(RC_TICKS), 46);
    // speed summed before each step: 0, 15, 15, 16, ... (rpm 1500 + 40k)
    uint32_t sum = 0;
    for (int k = 0; k < 46; k++) sum += uint32_t((k <= 26 ? 1500 + 40 * k : 2540 + 100 * (k - 26)) / 100);
    EXPECT_EQ(dg_rdw(SPEED_SUM), sum - 15);  // the first step adds the speed of the start, 0
    EXPECT_EQ(rc(RC_GEAR), 1);
    EXPECT_EQ(engine_wear(), 0);  // never above 5000
}

TEST_F(Phys, ShiftingUpAndDownRecomputesTheRevs) {
    in_gear(1, 4540, 45);
    next_shift = 1;
    step();  // off the gas: 4530, then second gear at 60 x 45
    EXPECT_EQ(rc(RC_GEAR), 2);
    EXPECT_EQ(rc(RC_GEAR_CHANGED), 1);
    EXPECT_EQ(rc(RC_FACTOR), 60);
    EXPECT_EQ(rc(RC_RPM), 2700);
    EXPECT_EQ(rc(RC_BAND_INDEX), 1);
    EXPECT_EQ(rc(RC_BAND_RISE), 100);
    EXPECT_EQ(rc(RC_SPEED), 45);
    EXPECT_EQ(trans_wear(), 3);

    in_gear(2, 3000, 50);
    next_shift = -1;
    step();
    EXPECT_EQ(rc(RC_GEAR), 1);
    EXPECT_EQ(rc(RC_RPM), 5000);
    EXPECT_EQ(rc(RC_BAND_INDEX), 2);
    EXPECT_EQ(trans_wear(), 6);

    // above 5000 a change wears the transmission 15 (and the revs 1 more)
    in_gear(1, 5200, 52);
    next_shift = 1;
    step();
    EXPECT_EQ(rc(RC_GEAR), 2);
    EXPECT_EQ(trans_wear(), 6 + 1 + 15);
    // never above the top gear, never below neutral
    in_gear(4, 3000, 83);
    next_shift = 1;
    step();
    EXPECT_EQ(rc(RC_GEAR), 4);
    in_gear(0, 1500, 0);
    next_shift = -1;
    step();
    EXPECT_EQ(rc(RC_GEAR), 0);
}

TEST_F(Phys, ClickAndAFreshButtonPressAskForAShift) {
    in_gear(1, 3000, 30);
    dg_wb(IN_CLICK, 1);
    step();  // no keyboard direction, middle band: one up
    EXPECT_EQ(rc(RC_GEAR), 2);
    EXPECT_EQ(dg_rb(IN_CLICK), 0);
    in_gear(1, 3000, 30);
    dg_wb(IN_BUTTON, 1);
    step();
    EXPECT_EQ(rc(RC_GEAR), 2);
    in_gear(1, 3000, 30);
    step();  // still held: no new shift
    EXPECT_EQ(rc(RC_GEAR), 1);
    // braking while asking: one down; from neutral with the gas as well: up
    dg_wb(IN_BUTTON, 0);
    step();
    in_gear(3, 3000, 66);
    brake();
    dg_wb(IN_CLICK, 1);
    step();
    EXPECT_EQ(rc(RC_GEAR), 2);
}

// The automatic's position follows the shift: down to 1 (and in 1 the
// gear is neutral), up to 2; a shift asked for without a direction turns
// 1 into 2 and 2 into 1.
TEST_F(Phys, AutomaticsPositionFollowsTheShift) {
    rc_put(RC_AUTOMATIC, 1);
    const struct {
        int gear, mode, rpm, speed;
        int8_t dir;
        bool click, gas;
        int gear_after, mode_after;
    } cases[] = {
        {2, 2, 3000, 50, -1, false, false, 0, 1},
        {0, 1, 1500, 0, 1, false, false, 1, 2},
        {2, 2, 3000, 50, 0, true, false, 0, 1},
        {0, 1, 1500, 0, 0, true, true, 1, 2},   // the gas in the lowest band: up, and into 2
        {0, 1, 1500, 0, 0, true, false, 0, 1},  // without it: down, and neutral is position 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gear * 1000 + c.mode * 100 + c.dir * 10 + c.click * 2 + c.gas);
        in_gear(c.gear, c.rpm, c.speed);
        rc_put(RC_AUTO_MODE, c.mode);
        next_shift = c.dir;
        dg_wb(IN_CLICK, c.click ? 1 : 0);
        if (c.gas)
            gas();
        else
            release();
        step();
        EXPECT_EQ(rc(RC_GEAR), c.gear_after);
        EXPECT_EQ(rc(RC_AUTO_MODE), c.mode_after);
    }
}

// Asked for a shift with the brake held: one gear down, but from neutral
// with the gas held too (here the program's driver's, behind the rival)
// one gear up.
TEST_F(Phys, BrakeAndGasFromNeutralShiftUp) {
    dg_ww(AUTO_DRIVE, 1);
    dg_ww(OPP_POS, 300);
    for (auto [gear, after] : {std::pair{0, 1}, {3, 2}}) {
        in_gear(gear, 1500 + 500 * gear, 10 * gear);
        brake();
        dg_wb(IN_CLICK, 1);
        step();
        EXPECT_EQ(rc(RC_GEAR), after) << gear;
    }
}

// The over-rev count: it grows at the limit and starts again whenever the
// revs are below it, with the gas or without, and in neutral at idle.
TEST_F(Phys, TheOverRevCountStartsAgainBelowTheLimit) {
    const struct {
        bool gas;
        int gear, rpm, count_after;
    } cases[] = {
        {true, 4, 3000, 0},     // the gas, well below
        {true, 4, 5690, 6},     // the gas, over: held at 5700
        {false, 0, 1400, 0},    // idling in neutral
        {false, 4, 5705, 0},    // falling below the limit
        {false, 4, 5720, 5},    // falling, still at it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        in_gear(c.gear, c.rpm, c.gear ? c.rpm / FACTORS[c.gear] : 0);
        dg_ww(OVERREV_COUNT, 5);
        if (c.gas)
            gas();
        else
            release();
        step();
        EXPECT_EQ(dg_rsw(OVERREV_COUNT), c.count_after);
        EXPECT_EQ(rc(RC_END_FLAGS), 0);
    }
}

TEST_F(Phys, OverRevvingBlowsTheEngine) {
    struct {
        int wear, blows_on;
    } cases[] = {{0, 16}, {9000, 7}, {5500, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wear);
        SetUp();
        dg_ww(ENGINE + PART_WEAR, uint16_t(c.wear));
        in_gear(4, 5700, 158);
        gas();
        for (int s = 1; s < c.blows_on; s++) {
            step();
            ASSERT_EQ(rc(RC_END_FLAGS), 0) << "step " << s;
            ASSERT_EQ(rc(RC_RPM), 5700);
        }
        step();
        EXPECT_EQ(rc(RC_END_FLAGS), END_ENGINE);
        EXPECT_EQ(rc(RC_BAND_RISE), 0);
        EXPECT_EQ(rc(RC_BAND_FALL), 0);
        EXPECT_EQ(rc(RC_END_TICK), c.blows_on);
        // the engine and transmission wore by one each step above 5000
        EXPECT_EQ(engine_wear(), c.wear + c.blows_on);
        EXPECT_EQ(trans_wear(), c.blows_on);
    }
}

TEST_F(Phys, AutomaticIsHeldBelowTheLimit) {
    rc_put(RC_AUTOMATIC, 1);
    rc_put(RC_AUTO_MODE, 1);
    in_gear(0, 5600, 0);
    rc_put(RC_BAND_RISE, 50);
    gas();
    for (int i = 0; i < 30; i++) {
        step();
        ASSERT_LE(rc(RC_RPM), 5690);
        ASSERT_EQ(dg_rsw(OVERREV_COUNT), 0);
    }
    EXPECT_EQ(rc(RC_END_FLAGS), 0);
}

TEST_F(Phys, WornOutPartsEndTheRace) {
    // the engine wears one more on every sixteenth clock count
    dg_ww(ENGINE + PART_WEAR, 9899);
    dg_wdw(CLOCK_TICKS, 0x30);
    step();
    EXPECT_EQ(rc(RC_END_FLAGS), END_ENGINE);
    // a transmission worn out by a change
    SetUp();
    dg_ww(TRANS + PART_WEAR, 9890);
    in_gear(1, 5200, 52);
    next_shift = 1;
    step();
    EXPECT_EQ(rc(RC_END_FLAGS), END_TRANSMISSION);
}

TEST_F(Phys, ShiftingUnderGasAboveFiveThousandMayBreakAManual) {
    int broke = 0, held = 0;
    for (int16_t s = 1; s < 400 && (broke == 0 || held == 0); s++) {
        SetUp();
        dg_ww(TRANS + PART_WEAR, 5000);
        dg_ww(0x6C62, uint16_t(s));
        dg_ww(0x6C64, uint16_t(s * 7));
        dg_ww(0x6C66, uint16_t(s * 13));
        // the draw the change will make: wear is 5000 + 1 + 15 by then
        uint8_t saved[6];
        for (int i = 0; i < 6; i++) saved[i] = dg_rb(uint16_t(0x6C62 + i));
        bool breaks = rnd(3277) < 5016 / 100 + 100;
        for (int i = 0; i < 6; i++) dg_wb(uint16_t(0x6C62 + i), saved[i]);
        in_gear(1, 5200, 52);
        gas();
        next_shift = 1;
        step();
        EXPECT_EQ(rc(RC_END_FLAGS), breaks ? END_TRANSMISSION : 0) << s;
        (breaks ? broke : held)++;
    }
    EXPECT_GT(broke, 0);
    EXPECT_GT(held, 0);
}

TEST_F(Phys, StallingEndsInNeutral) {
    in_gear(1, 1500, 0);
    step();
    EXPECT_EQ(rc(RC_GEAR), 0);
    EXPECT_EQ(rc(RC_RPM), 1505);
    EXPECT_EQ(trans_wear(), 3);
    // an automatic in drive stalls into position 1
    rc_put(RC_AUTOMATIC, 1);
    rc_put(RC_AUTO_MODE, 2);
    in_gear(2, 1500, 2);
    step();
    EXPECT_EQ(rc(RC_GEAR), 0);
    EXPECT_EQ(rc(RC_AUTO_MODE), 1);
}

TEST_F(Phys, CoastingAndBraking) {
    in_gear(0, 3000, 50);
    step();
    EXPECT_EQ(rc(RC_SPEED), 49);
    EXPECT_EQ(rc(RC_RPM), 1500 + 30 * 49);
    in_gear(3, 4500, 100);
    brake();
    step();
    EXPECT_EQ(rc(RC_SPEED), 92);  // 100 - 2 - 100 / 16
    EXPECT_EQ(rc(RC_RPM), 92 * 45);
    in_gear(2, 1600, 10);
    step();
    EXPECT_EQ(rc(RC_SPEED), 8);
    EXPECT_EQ(rc(RC_RPM), 1500);  // never below idle
    // on the shoulder the car slows as if braking, above 8
    release();
    dg_ww(PLAYER_X, 1450);
    dg_ww(OFF_ROAD, 1);  // from the previous step's edge test
    in_gear(2, 4000, 66);
    step();
    EXPECT_EQ(dg_rsw(OFF_ROAD), 1);
    EXPECT_EQ(rc(RC_SPEED), 60);
    // at 9 still, at 8 no more: the speed follows the revs again
    in_gear(2, 3000, 9);
    step();
    EXPECT_EQ(rc(RC_SPEED), 7);
    in_gear(2, 3000, 8);
    step();
    EXPECT_EQ(rc(RC_SPEED), (3000 - 10) / 60);
}

TEST_F(Phys, PastTheFinishTheCarBrakes) {
    dg_ww(TRACK_POS, 381);
    in_gear(2, 3600, 60);
    gas();
    step();
    EXPECT_EQ(rc(RC_SPEED), 45 - 2 - 2);
    // a road race goes on to 1020
    dg_ww(RACE_KIND, 1);
    in_gear(2, 3600, 60);
    step();
    EXPECT_EQ(rc(RC_SPEED), 61);
    // forced braking after a bump
    dg_ww(FORCED_BRAKE, 2);
    in_gear(2, 3600, 60);
    step();
    EXPECT_EQ(dg_rsw(FORCED_BRAKE), 1);
    EXPECT_EQ(rc(RC_SPEED), 60 - 2 - 3);
}

TEST_F(Phys, SteeringTargetClampsAndTheWheelReturns) {
    in_gear(2, 3000, 50);
    dg_wb(IN_KEY_DX, 1);
    const int16_t targets[] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 24, 24};
    for (int16_t t : targets) {
        step();
        EXPECT_EQ(rc(RC_STEER_TARGET), t);
        EXPECT_EQ(rc(RC_STEER), t - ((t >> 2) + 1));
    }
    dg_wb(IN_KEY_DX, 0);
    for (int sgn : {1, -1}) {
        rc_put(RC_STEER, 24 * sgn);
        for (int16_t s : {17, 12, 8, 5, 3, 2, 1, 0, 0}) {
            step();
            EXPECT_EQ(rc(RC_STEER), s * sgn);
            EXPECT_EQ(rc(RC_STEER_TARGET), 0);
        }
    }
    // steering back towards the centre drops the target at once
    rc_put(RC_STEER_TARGET, 10);
    dg_wb(IN_KEY_DX, 0xFF);
    step();
    EXPECT_EQ(rc(RC_STEER_TARGET), 0);
}

TEST_F(Phys, JoystickAndMouseDrive) {
    static int reads, polls;
    reads = polls = 0;
    race_joy_read = [] {
        reads++;
        dg_ww(IN_JOY_X, uint16_t(-100));
        dg_ww(IN_JOY_Y, uint16_t(-90));
    };
    race_mouse_poll = [] { polls++; };
    dg_wb(IN_JOY_PRESENT, 1);
    dg_ww(IN_JOY_LEFT, uint16_t(-50));
    dg_ww(IN_JOY_RIGHT, 50);
    dg_ww(IN_JOY_UP, uint16_t(-50));
    dg_ww(IN_JOY_DOWN, 50);
    in_gear(1, 2000, 20);
    step();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(rc(RC_RPM), 2040);  // the stick forward is the gas
    EXPECT_EQ(rc(RC_STEER_TARGET), -2);
    EXPECT_EQ(dg_rsw(IN_PEDAL_ACC), -1);
    EXPECT_EQ(dg_rb(IN_CURSOR_MOVED), 1);
    // in the demo no device is read
    dg_ww(DEMO_RUNNING, 1);
    dg_wb(IN_MOUSE_PRESENT, 1);
    step();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(polls, 0);
    dg_ww(DEMO_RUNNING, 0);
    dg_wb(IN_JOY_PRESENT, 0);
    dg_ww(IN_MOUSE_RIGHT, 2);
    in_gear(1, 2000, 20);
    step();
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(rc(RC_RPM), 2040);  // the right button is the gas
    dg_ww(IN_MOUSE_RIGHT, 0);
    dg_ww(IN_MOUSE_DY, 3);
    in_gear(3, 3000, 66);
    step();
    EXPECT_EQ(rc(RC_SPEED), 66 - 2 - 4);  // pulling back brakes
    race_joy_read = [] {};
    race_mouse_poll = [] {};
}

TEST_F(Phys, AutomaticDriverShiftPoints) {
    dg_ww(AUTO_DRIVE, 1);
    // near the limit with the green light: upshift, gas on
    in_gear(1, 5650, 56);
    dg_ww(GREEN_SHOWN, 1);
    step();
    EXPECT_EQ(dg_rsw(AUTO_UPSHIFTS), 1);
    EXPECT_EQ(rc(RC_GEAR), 2);
    EXPECT_EQ(rc(RC_RPM), 60 * 56);
    // before the green light it waits
    dg_ww(GREEN_SHOWN, 0);
    in_gear(1, 5650, 56);
    step();
    EXPECT_EQ(rc(RC_GEAR), 1);
    EXPECT_EQ(rc(RC_RPM), 5640);  // no gas
    // behind the opponent it holds the gas
    dg_ww(GREEN_SHOWN, 1);
    dg_ww(OPP_POS, 205);
    in_gear(2, 3000, 50);
    step();
    EXPECT_EQ(rc(RC_RPM), 3100);
    // ahead of it, and before segment 320, it lifts; below 2000 it changes down
    dg_ww(OPP_POS, 190);
    in_gear(3, 1900, 42);
    step();
    EXPECT_EQ(rc(RC_GEAR), 2);
    // beyond 320 on the drag strip the gas goes down again
    dg_ww(TRACK_POS, 321);
    road_set_seg_ptrs(321);
    in_gear(2, 3000, 50);
    step();
    EXPECT_EQ(rc(RC_RPM), 3100);
}

TEST_F(Phys, LeavingTheRoadEndsTheRace) {
    dg_ww(PLAYER_X, 1200);
    in_gear(2, 3000, 50);
    step();
    EXPECT_EQ(rc(RC_END_FLAGS), END_CRASH);
    EXPECT_EQ(rc(RC_STEER), 0);
}

}  // namespace
