// The drive loop and the race rules, run in virtual time on the demo image
// started up to the graphics: a scripted player drives drag races against
// an opponent that stands still, the town drive takes itself to the
// drive-in, and the debug entry checks its settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx_support.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/hooks_race.h"
#include "modules/race_bob.h"
#include "modules/race_dash.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_track.h"
#include "platform/ega.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "image_fixture.h"

namespace {

using test::put_double;

constexpr uint16_t CAR = 0x83B0;
constexpr uint16_t ENGINE = 0x866A, TRANS = 0x8672, TYRES = 0x867A;
constexpr int16_t TYRE_CATALOGUE = 41;  // grade 1
// The player's car: neutral's factor is so large that revving in neutral
// never moves it; every gear climbs 40 below 2500 rpm, 100 to 4500, 20
// above, and falls by 10.
constexpr int16_t FACTORS[5] = {6000, 100, 60, 45, 36};
constexpr int FRAME_LIMIT = 20000;

int16_t w(uint16_t off) { return dg_rsw(off); }
void put(uint16_t off, int v) { dg_ww(off, uint16_t(int16_t(v))); }
// Video offset of a screen page's data.
uint16_t page_base(uint32_t page) {
    const uint32_t data = far_rdw(far_add(page, BM_DATA));
    return uint16_t((far_seg(data) - 0xA000) * 16 + far_off(data));
}
int16_t rc(uint16_t f) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + f)); }
void rc_put(uint16_t f, int v) { dg_ww(uint16_t(PLAYER_RACE_CAR + f), uint16_t(int16_t(v))); }

// --- the scripted player, who acts once a frame (as the road is drawn) ----------
enum class plan { wait_for_green, jump_the_start, idle };
plan driver_plan;
int frames;
int8_t shift_request;
std::vector<int16_t> phases;     // each phase as first seen
uint32_t grid_tick, green_tick;  // tick counts when the grid and the green were first seen

int8_t take_shift() {
    int8_t d = shift_request;
    shift_request = 0;
    return d;
}

void note_phase() {
    int16_t p = w(RACE_PHASE);
    if (phases.empty() || phases.back() != p) phases.push_back(p);
    if (p == PHASE_WAITING && grid_tick == 0) grid_tick = dg_rdw(TICK_COUNT);
    if (w(GREEN_FLAG) != 0 && green_tick == 0) green_tick = dg_rdw(TICK_COUNT);
}

void scripted_frame() {
    note_phase();
    if (++frames > FRAME_LIMIT) {
        ADD_FAILURE() << "the drive did not end";
        put(PLAYER_RACE_CAR + RC_END_FLAGS, 0x8000);
        return;
    }
    const bool go = driver_plan == plan::jump_the_start ||
                    (driver_plan == plan::wait_for_green && w(GREEN_FLAG) != 0);
    if (!go) return;
    dg_wb(IN_KEY_DY, 0xFF);  // the gas held
    if (rc(RC_GEAR) == 0 || (rc(RC_RPM) > 5000 && rc(RC_GEAR) < 4)) shift_request = 1;
}

struct Race : ::testing::Test {
    void SetUp() override {
        test::graphics_start();
        perf_tables();
        player_car();
        opponent();
        dg_ww(0x6C62, 7);  // random seeds
        dg_ww(0x6C64, 11);
        dg_ww(0x6C66, 13);
        track_build_all();

        driver_plan = plan::wait_for_green;
        frames = 0;
        shift_request = 0;
        phases.clear();
        grid_tick = green_tick = 0;
        road_draw_frame = scripted_frame;
        race_shift_dir = take_shift;
        drive_ui_defaults();
        put(RACE_KIND, 0);
    }
    void TearDown() override {
        road_draw_frame = [] {};
        race_shift_dir = [] { return int8_t(0); };
        drive_ui_defaults();
        test::graphics_stop();
    }

    // Every car's figure is 1 and its top speed 120 (gain 0, offset 1);
    // with no engine rates the opponent's stock car never revs: it stands
    // still on the line.
    static void perf_tables() {
        for (uint16_t o = 0x54B2; o < 0x5570; o++) dg_wb(o, 0);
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
        put_double(RACE_TIME_DIV, 6.0);     // six physics steps a second
        put_double(DISTANCE_SCALE, 100.0);  // percent
        for (int k = 0; k < 44; k++) dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * k + CAT_GRADE), 0);
        dg_wb(uint16_t(PART_CATALOGUE + CAT_BYTES * TYRE_CATALOGUE + CAT_GRADE), 1);
        for (int m = 0; m < MODEL_COUNT; m++) {
            dg_wb(uint16_t(MODEL_TABLE + MODEL_BYTES * m + MODEL_CLASS), 0);
            dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * m + MODEL_CONFIG), uint16_t(test::config(1, 0, 1, 0, 0, 0)));
        }
    }

    // The player's car with its engine, transmission and tyres, and its
    // race record filled as the set-up would.
    static void player_car() {
        put(GARAGE_CAR, CAR);
        put(CAR + CAR_ENGINE, ENGINE);
        put(CAR + CAR_TRANS, TRANS);
        put(CAR + CAR_TYRES, TYRES);
        for (uint16_t p : {ENGINE, TRANS, TYRES}) put(p + PART_WEAR, 0);
        put(TYRES + PART_CATALOGUE_NO, TYRE_CATALOGUE);
        dg_wb(CAR + CAR_TUNE, 0);
        for (int g = 0; g < 5; g++) {
            rc_put(uint16_t(RC_GEAR_FACTOR + 2 * g), FACTORS[g]);
            const int16_t edges[4] = {0, 2500, 4500, 5700};
            for (int b = 0; b < 3; b++) {
                rc_put(rc_band_word(g, b, 0), edges[b]);
                rc_put(rc_band_word(g, b, 1), edges[b + 1]);
                rc_put(rc_band_word(g, b, 2), g == 0 ? 25 : b == 0 ? 40 : b == 1 ? 100 : 20);
                rc_put(rc_band_word(g, b, 3), g == 0 ? 25 : 10);
            }
        }
        rc_put(RC_RESET_FACTOR, FACTORS[0]);
        rc_put(RC_TOP_GEAR, 4);
        rc_put(RC_AUTOMATIC, 0);
        rc_put(RC_AUTO_MODE, 0);
        put(AUTO_DRIVE, 0);
        put(DEMO_RUNNING, 0);
    }

    static void opponent() {
        put(OPP_CUR_MODEL, 0);
        put(OPP_RECORD, opp_record(0));
        put(KING_RACE, 0);
    }

    static int16_t opp_end() { return w(OPP_RACE_CAR + RC_END_FLAGS); }
};

// Moving before the green ends the race at once with a false start: the
// lights never went green and the car never got far.
TEST_F(Race, JumpingTheStartEndsInTheWaitingPhase) {
    driver_plan = plan::jump_the_start;
    race_start();
    EXPECT_EQ(rc(RC_END_FLAGS), END_FALSE_START);
    EXPECT_EQ(w(GREEN_FLAG), 0);
    EXPECT_EQ(phases, (std::vector<int16_t>{PHASE_NOT_STARTED, PHASE_WAITING}));
    EXPECT_LT(w(TRACK_POS), START_LINE + 3);
    EXPECT_EQ(w(FINISH_DONE), 0);
}

// The boxes shown after a race save what lies under them from the draw page
// and put it back on both pages. With the dashboard's own screen the race
// ends on its last picture on both pages of the double-buffered screen, so
// nothing of the scene before the race (here a pattern left on the back
// page, as the drive-in leaves its scene there) is under a box.
TEST_F(Race, TheRaceEndsOnItsPictureOnBothPages) {
    constexpr uint16_t FRONT = 0x0000, BACK = 0x2000;
    dash_register();
    gfx_screen_mode(0);
    gfx_screen_mode(1);
    test::video_pattern(BACK, 5);  // the scene before the race
    driver_plan = plan::jump_the_start;
    race_start();
    ASSERT_EQ(rc(RC_END_FLAGS), END_FALSE_START);
    EXPECT_EQ(page_base(draw_page()), BACK);
    EXPECT_EQ(page_base(view_page()), FRONT);
    const std::vector<uint32_t> shown = test::page_frame(FRONT), drawn = test::page_frame(BACK);
    int differ = 0, first = -1;
    for (size_t i = 0; i < shown.size(); i++)
        if (shown[i] != drawn[i]) {
            if (first < 0) first = int(i);
            differ++;
        }
    EXPECT_EQ(differ, 0) << "first at x " << first % EGA_W << ", y " << first / EGA_W;
    // the dashboard's rows on the back page are the dashboard, not the scene
    int scene = 0;
    for (int y = 100; y < 190; y++)
        for (int x = 0; x < EGA_W; x++) scene += test::video_pixel(BACK, x, y) == (((x + 2 * y) / 12 + 5) & 15);
    EXPECT_LT(scene, 90 * EGA_W / 4);
}

// Steering left in a race turns the dashboard's wheel to its turned-left
// picture: the drive's set-up leaves the wheel's picture numbers as the
// program file holds them, and the wheel drawn while the car steers left
// is not the straight one.
std::vector<uint32_t> wheel_straight, wheel_left;
std::vector<uint32_t> wheel_area() {
    // with two display pages the dashboard is at the top of its own page
    const uint16_t base = page_base(dg_rfar(DASH_PAGE));
    const int top = WHEEL_Y - (w(VIDEO_MODE) == VIDEO_MODE_EGA ? DASH_TOP : 0);
    std::vector<uint32_t> px;
    for (int y = top; y < top + 38; y++)
        for (int x = WHEEL_X; x < WHEEL_X + 112; x++) px.push_back(uint32_t(test::video_pixel(base, x, y)));
    return px;
}
TEST_F(Race, SteeringLeftShowsTheTurnedWheel) {
    const int16_t numbers[3] = {w(WHEEL_PIC_NUMBERS), w(WHEEL_PIC_NUMBERS + 2), w(WHEEL_PIC_NUMBERS + 4)};
    ASSERT_NE(numbers[1], numbers[0]);
    dash_register();
    drive_ui.frame_end = host_wait_vretrace;  // the scripted frame does not wait
    gfx_screen_mode(0);
    gfx_screen_mode(1);
    wheel_straight.clear();
    wheel_left.clear();
    road_draw_frame = [] {
        scripted_frame();
        // the wheel as the last frame left it
        if (w(WHEEL_SHOWN) == 0 && wheel_straight.empty()) wheel_straight = wheel_area();
        if (w(WHEEL_SHOWN) == 1 && wheel_left.empty()) wheel_left = wheel_area();
        if (w(GREEN_FLAG) != 0) dg_wb(IN_KEY_DX, 0xFF);  // left held
    };
    race_start();
    for (int i = 0; i < 3; i++) EXPECT_EQ(w(uint16_t(WHEEL_PIC_NUMBERS + 2 * i)), numbers[i]) << i;
    ASSERT_FALSE(wheel_straight.empty());
    ASSERT_FALSE(wheel_left.empty()) << "the wheel never turned left";
    int differ = 0;
    for (size_t i = 0; i < wheel_left.size(); i++) differ += wheel_left[i] != wheel_straight[i];
    // more than the knob's 5 by 5 dot moved
    EXPECT_GT(differ, 2 * KNOB_SIZE * KNOB_SIZE);
}

// A drag race against a car that stays on the line: the phases run in
// order, the lights turn green 110 to 212 ticks after the grid, the player
// wins and the opponent is marked as the loser once the player has
// stopped past the finish; the statistics come from his steps.
TEST_F(Race, WinningADragRaceAgainstAStillCar) {
    race_start();
    EXPECT_EQ(phases, (std::vector<int16_t>{PHASE_NOT_STARTED, PHASE_WAITING, PHASE_GREEN, PHASE_MOVING}));
    ASSERT_GT(green_tick, grid_tick);
    EXPECT_GE(green_tick - grid_tick, uint32_t(GRID_WAIT));
    EXPECT_LE(green_tick - grid_tick, uint32_t(GRID_WAIT + GRID_RANDOM_WAIT - 1 + 2));  // +2: frame granularity

    EXPECT_EQ(rc(RC_END_FLAGS), 0);
    EXPECT_EQ(opp_end(), END_BEHIND);
    EXPECT_EQ(w(PLAYER_FIRST), 1);
    EXPECT_EQ(w(FINISH_DONE), 1);
    EXPECT_GE(w(TRACK_POS), DRAG_FINISH);
    EXPECT_EQ(rc(RC_SPEED), 0);
    EXPECT_EQ(w(OPP_POS), START_LINE);
    // the car ended its race at its last step (the stop copies the count)
    EXPECT_EQ(rc(RC_END_TICK), rc(RC_TICKS));
    // race time: the steps at the finish over six; the opponent never left
    // the line, so the share of his distance is no number and stores 0
    float t;
    uint32_t bits = dg_rdw(RACE_TIME);
    memcpy(&t, &bits, 4);
    EXPECT_GT(t, 5.0f);
    EXPECT_LT(t, 120.0f);
    EXPECT_NEAR(double(t) * 6.0, std::round(double(t) * 6.0), 1e-3);
    EXPECT_EQ(w(DISTANCE_PCT), 0);
    EXPECT_GT(w(AVG_SPEED), 0);
    EXPECT_LT(w(AVG_SPEED), 120);
}

// An opponent who crosses the line while the player is at segment 290 has
// won: the finish is recorded with the player behind, at half the distance,
// and the player is marked as the loser once he has stopped past the finish.
int16_t pos_at_opponents_finish;
TEST_F(Race, FinishingSecond) {
    pos_at_opponents_finish = 0;
    road_draw_frame = [] {
        scripted_frame();
        if (w(TRACK_POS) >= 290 && pos_at_opponents_finish == 0) {
            pos_at_opponents_finish = w(TRACK_POS);
            put(OPP_POS, DRAG_FINISH);
        }
    };
    race_start();
    ASSERT_GE(pos_at_opponents_finish, 290);
    EXPECT_EQ(w(PLAYER_FIRST), 0);
    EXPECT_EQ(rc(RC_END_FLAGS), END_BEHIND);
    EXPECT_EQ(opp_end(), 0);
    EXPECT_GE(w(TRACK_POS), DRAG_FINISH);
    // the share of the opponent's 180 segments the player had covered when
    // he crossed (the player may have moved on by a segment in that frame)
    const int pct = (pos_at_opponents_finish - START_LINE) * 100 / 180;
    EXPECT_GE(w(DISTANCE_PCT), pct);
    EXPECT_LE(w(DISTANCE_PCT), pct + 1);
}

// After a race that got off the line the grade-1 tyres wear by 200 and a
// random number below 300, and the tune has drifted only within -7..3.
TEST_F(Race, TheRaceWearsTheTyres) {
    put(TYRES + PART_WEAR, 1000);
    race_start();
    const int16_t wear = w(TYRES + PART_WEAR);
    EXPECT_GE(wear, 1200);
    EXPECT_LT(wear, 1500);
    const int tune = int8_t(dg_rb(CAR + CAR_TUNE));
    EXPECT_GE(tune, -7);
    EXPECT_LE(tune, 3);
    // a false start stays on the line: no wear
    put(TYRES + PART_WEAR, 1000);
    driver_plan = plan::jump_the_start;
    frames = 0;
    phases.clear();
    race_start();
    EXPECT_EQ(w(TYRES + PART_WEAR), 1000);
    // a road race wears them by 400 and a random number below 300 (here
    // one the car leaves by the shoulder at segment 210), with eight seeds
    put(RACE_KIND, 1);
    road_draw_frame = [] {
        scripted_frame();
        if (w(TRACK_POS) >= START_LINE + 10) put(PLAYER_RACE_CAR + RC_END_FLAGS, END_CRASH);
    };
    int above_a_drag = 0;
    for (int16_t k = 1; k <= 8; k++) {
        dg_ww(0x6C62, uint16_t(1237 * k));
        dg_ww(0x6C64, uint16_t(311 * k + 5));
        dg_ww(0x6C66, uint16_t(97 * k + 3));
        put(TYRES + PART_WEAR, 1000);
        driver_plan = plan::wait_for_green;
        frames = 0;
        phases.clear();
        race_start();
        ASSERT_GT(w(TRACK_POS), START_LINE);
        const int16_t road_wear = w(TYRES + PART_WEAR);
        EXPECT_GE(road_wear, 1400) << k;
        EXPECT_LT(road_wear, 1700) << k;
        above_a_drag += road_wear >= 1500;
    }
    EXPECT_GT(above_a_drag, 0);
}

// Contact with the opponent: ramming him ends the player's race with 0x03
// (assigned), unless a police chase is on.
TEST_F(Race, RammingTheOpponentEndsTheRace) {
    phys_reset(PLAYER_RACE_CAR);
    opponent_setup();
    dg_wb(RACING, 1);
    road_race_init();
    put(OPP_POS, START_LINE + 1);  // close by: the police have not caught him
    struct { int16_t police; int16_t flags; } cases[] = {
        {POLICE_NONE, END_RAMMED}, {POLICE_AHEAD, END_RAMMED}, {POLICE_CHASING, 0}};
    for (auto c : cases) {
        put(PLAYER_RACE_CAR + RC_END_FLAGS, 0);
        put(POLICE_STATE, c.police);
        put(POLICE_AT, 2000);
        put(CONTACT_FLAG, 1);
        put(RAM_FLAG, 1);
        race_step();
        EXPECT_EQ(rc(RC_END_FLAGS), c.flags) << c.police;
    }
}

// The finish: the player is first when at or ahead of the opponent, to
// the eighth of a segment; a dead heat is his.
TEST_F(Race, ADeadHeatAtTheFinishIsThePlayers) {
    const struct {
        int16_t pos, frac, opp_pos, opp_frac, first;
    } cases[] = {{DRAG_FINISH, 3, DRAG_FINISH, 3, 1}, {DRAG_FINISH, 3, DRAG_FINISH, 4, 0},
                 {DRAG_FINISH, 4, DRAG_FINISH, 3, 1}, {DRAG_FINISH, 7, DRAG_FINISH + 1, 0, 0},
                 {DRAG_FINISH + 1, 0, DRAG_FINISH, 7, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frac * 10 + c.opp_frac);
        phys_reset(PLAYER_RACE_CAR);
        opponent_setup();
        dg_wb(RACING, 1);
        road_race_init();
        put(CONTACT_FLAG, 0);
        put(TRACK_POS, c.pos);
        put(TRACK_FRAC, c.frac);
        road_set_seg_ptrs(c.pos);
        put(OPP_POS, c.opp_pos);
        put(OPP_FRAC, c.opp_frac);
        put(FINISH_DONE, 0);
        rc_put(RC_TICKS, 100);  // the steps of the race so far
        race_step();
        ASSERT_EQ(w(FINISH_DONE), 1);
        EXPECT_EQ(w(PLAYER_FIRST), c.first);
    }
}

// The tyres squeal once the steering is past 11 either way and go quiet
// only once it is back below 10.
TEST_F(Race, TheTyresSquealPastElevenUntilBelowTen) {
    phys_reset(PLAYER_RACE_CAR);
    opponent_setup();
    dg_wb(RACING, 1);
    road_race_init();
    put(CONTACT_FLAG, 0);
    put(SQUEAL, 0);
    const struct {
        int16_t steer, squeal;
    } steps[] = {{11, 0}, {12, 1}, {11, 1}, {10, 1}, {9, 0}, {-11, 0}, {-12, 1}, {-10, 1}, {-9, 0}};
    for (const auto& s : steps) {
        rc_put(RC_STEER, s.steer);
        race_step();
        EXPECT_EQ(w(SQUEAL), s.squeal) << s.steer;
    }
}

// The finish statistics: the time over the image's divisor, and a zero
// divisor ends with the run time's division error.
TEST_F(Race, ZeroTimeDivisorIsTheDivisionError) {
    put_double(RACE_TIME_DIV, 0.0);
    EXPECT_EXIT(race_start(), ::testing::ExitedWithCode(3), "R6003");
}

// The town drives: the car drives itself from its place's start, shifting
// up as the revs pass 4500, and stops on the destination's mark (the drive
// home at 44, the drive-in at 108, the gas station at 156).
TEST_F(Race, TownDrivesStopOnTheirMarks) {
    for (auto [place, mark] : {std::pair{1, 44}, {2, 108}, {3, 156}}) {
        SCOPED_TRACE(place);
        put(TOWN_ACCEL_TABLE, 0);  // first the word phase 0 takes
        for (int g = 0; g < 5; g++) {
            put(uint16_t(TOWN_ACCEL_TABLE + 2 * g), 300);
            put(uint16_t(TOWN_GEAR_TABLE + 2 * g), g == 0 ? 100 : 150 - 20 * g);
        }
        put(LOCATION, place);
        phys_reset(PLAYER_RACE_CAR);
        dg_wb(RACING, 0);
        put(RACE_PHASE, 0);
        phases.clear();
        int16_t r = race_run();
        EXPECT_EQ(r, PHASE_WAITING);
        const int16_t pos = w(TRACK_POS);
        EXPECT_TRUE(((course_word(SCENERY_LEFT, pos) | course_word(SCENERY_RIGHT, pos)) & SC_POST) != 0) << pos;
        EXPECT_EQ(pos, mark);
        EXPECT_GT(rc(RC_GEAR), 1);
        EXPECT_EQ(phases.front(), PHASE_NOT_STARTED);
    }
}

// The town drive divides the revs by the gear's word of the town gear
// table: a zero word, in the first gear or in one the car shifts into on
// the way, ends with the run time's division error. The drive itself comes
// through each gear without it.
TEST_F(Race, ZeroTownGearWordIsTheDivisionError) {
    auto town_drive = [this](int zero_gear) {
        for (int g = 0; g < 5; g++) {
            put(uint16_t(TOWN_ACCEL_TABLE + 2 * g), 300);
            put(uint16_t(TOWN_GEAR_TABLE + 2 * g), g == zero_gear ? 0 : g == 0 ? 100 : 150 - 20 * g);
        }
        put(LOCATION, 2);
        phys_reset(PLAYER_RACE_CAR);
        dg_wb(RACING, 0);
        put(RACE_PHASE, 0);
        race_run();
        return rc(RC_GEAR);
    };
    // gear 0 is never driven in town: its word is not a divisor
    EXPECT_GE(town_drive(0), 2);
    for (int gear : {1, 2}) {
        SCOPED_TRACE(gear);
        EXPECT_EXIT(town_drive(gear), ::testing::ExitedWithCode(3), "R6003");
    }
}

// Esc (with or without bit 2) ends a town drive where it is.
TEST_F(Race, EscEndsATownDrive) {
    for (int g = 0; g < 5; g++) {
        put(uint16_t(TOWN_ACCEL_TABLE + 2 * g), 300);
        put(uint16_t(TOWN_GEAR_TABLE + 2 * g), 100);
    }
    put(LOCATION, 2);
    phys_reset(PLAYER_RACE_CAR);
    dg_wb(RACING, 0);
    put(RACE_PHASE, 0);
    put(QUIT_REQUEST, 0);
    road_draw_frame = [] {
        note_phase();
        if (++frames == 30) dg_wb(KEY_CODE, 0x1F);  // Esc with bit 2 set
    };
    race_run();
    EXPECT_EQ(w(QUIT_REQUEST), 1);
    EXPECT_LT(w(TRACK_POS), 80);
}

// The registered race hook runs the physics step on every twelfth timer
// tick of the race interrupt: a standing start in first gear with the gas
// held gains 40 rpm a step below 2500 and 100 above, and the speed follows
// the revs through first gear's factor of 100.
TEST_F(Race, PhysicsRunsOnEveryTwelfthTickOfTheRace) {
    modules_init();
    race_shift_dir = take_shift;
    phys_reset(PLAYER_RACE_CAR);
    dg_wb(RACING, 1);
    road_race_init();
    rc_put(RC_GEAR, 1);
    rc_put(RC_FACTOR, FACTORS[1]);
    rc_put(RC_GEAR_CHANGED, 1);
    for (int k = 0; k < 4; k++) rc_put(uint16_t(RC_BAND + 2 * k), rc(rc_band_word(1, 0, k)));
    dg_wb(IN_KEY_DY, 0xFF);
    race_isr_enter();
    const uint32_t t0 = dg_rdw(TICK_COUNT);
    // rpm after n steps from 1500: +40 until past 2500, then +100
    int rpm = 1500, steps = 0;
    while (dg_rdw(TICK_COUNT) - t0 < 12 * 40) {
        host_busy_wait_ns(1000000);
        const int now = int(dg_rdw(TICK_COUNT) - t0) / 12 + ((dg_rdw(TICK_COUNT) - t0) % 12 != 0);
        while (steps < now) {
            rpm += rpm <= 2500 ? 40 : rpm <= 4500 ? 100 : 20;
            if (rpm > 5700) rpm = 5700;
            steps++;
        }
    }
    race_isr_leave();
    EXPECT_EQ(rc(RC_TICKS), steps);
    EXPECT_EQ(rc(RC_RPM), rpm);
    EXPECT_EQ(rc(RC_SPEED), rpm / FACTORS[1]);
}

// --- the debug entry's settings ----------------------------------------------------

struct env_case {
    const char* model;
    const char* opp;
    bool ok;
    int16_t model_out, opp_out;
};

TEST(RaceDebug, SettingsAreCheckedBeforeAnythingStarts) {
    const env_case cases[] = {
        {nullptr, nullptr, true, 5, 0}, {"", "", true, 5, 0},     {"0", "21", true, 0, 21},
        {"24", "0", true, 24, 0},       {"25", nullptr, false},   {nullptr, "22", false},
        {"-1", nullptr, false},         {"5x", nullptr, false},   {nullptr, " 3", false},
        {"99999999999", nullptr, false},
    };
    for (const env_case& c : cases) {
        int16_t m = -1, o = -1;
        bool ok = debug_setting(c.model, 0, 24, DEBUG_MODEL_DEFAULT, &m) &&
                  debug_setting(c.opp, 0, 21, DEBUG_OPP_DEFAULT, &o);
        EXPECT_EQ(ok, c.ok) << (c.model ? c.model : "-") << " " << (c.opp ? c.opp : "-");
        if (c.ok) {
            EXPECT_EQ(m, c.model_out);
            EXPECT_EQ(o, c.opp_out);
        }
    }
}

TEST(RaceDebug, UnsetMeansNoDebugDrive) {
    unsetenv("TQ_DEBUG_RACE");
    EXPECT_EQ(race_debug_main(), 0);
    setenv("TQ_DEBUG_RACE", "", 1);
    EXPECT_EQ(race_debug_main(), 0);
    unsetenv("TQ_DEBUG_RACE");
}

TEST(RaceDebug, OutOfRangeSettingsExitWithStatusTwo) {
    setenv("TQ_DEBUG_RACE", "drag", 1);
    setenv("TQ_DEBUG_MODEL", "25", 1);
    EXPECT_EXIT(race_debug_main(), ::testing::ExitedWithCode(2), "TQ_DEBUG_MODEL must be a model number from 0 to 24");
    setenv("TQ_DEBUG_MODEL", "3", 1);
    setenv("TQ_DEBUG_OPP", "22", 1);
    EXPECT_EXIT(race_debug_main(), ::testing::ExitedWithCode(2), "TQ_DEBUG_OPP must be an opponent number from 0 to 21");
    unsetenv("TQ_DEBUG_RACE");
    unsetenv("TQ_DEBUG_MODEL");
    unsetenv("TQ_DEBUG_OPP");
}

// "road" with no opponent given races opponent 0 on the road course, then
// the program ends with status 0.
TEST_F(Race, DebugRoadRaceAgainstOpponentZero) {
    setenv("TQ_DEBUG_RACE", "road", 1);
    unsetenv("TQ_DEBUG_OPP");
    unsetenv("TQ_DEBUG_MODEL");
    put(opp_record(0) + OPP_MODEL, 7);
    // the image's model table cannot fill a town, so the new game is
    // scripted: the drive must still start one before the race
    debug_race_ui.new_game = [] { fputs("new game\n", stderr); };
    road_draw_frame = [] {
        if (frames++ == 0)
            fprintf(stderr, "kind %d finish %d opponent %d model %d\n", w(RACE_KIND), w(FINISH_POS),
                    w(OPP_INDEX), w(OPP_CUR_MODEL));
        // stop at once: a false start ends the race
        rc_put(RC_SPEED, 5);
    };
    EXPECT_EXIT(race_debug_main(), ::testing::ExitedWithCode(0),
                "new game\\s+kind 1 finish 1020 opponent 0 model 7");
    debug_race_ui_defaults();
    unsetenv("TQ_DEBUG_RACE");
}

}  // namespace
