// The town outside the drive-in on the demo image, under the virtual
// clock: the gas station's answers against the fuel, the money, the time
// its waits take and the way home; the trip's fuel and what the drive
// leaves behind; the night in jail with the cars going by, and the
// morning; golden frames of the pump running and of a car passing the
// cell window.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "gfx_support.h"
#include "demo_town.h"
#include "golden.h"
#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/garage_car.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/race_bob.h"
#include "modules/race_gas.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "modules/ui_anim.h"
#include "modules/ui_menu.h"
#include "platform/drv_ega.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/timer.h"

namespace {

constexpr int16_t MODEL = 9;
constexpr uint16_t RND_SEEDS = 0x6C62;

// --- the scripted player ---------------------------------------------------------------------
// Each wait takes the next answer; a time-out moves the clock past the
// deadline the scene set, as waiting would.
std::deque<int16_t> answers;
std::vector<int32_t> waited;  // the ticks each wait allowed
std::vector<uint16_t> messages;
std::vector<int16_t> walkers;  // the attendant's walks, by direction
std::vector<int16_t> home_from;  // LOCATION when the trip home began
std::vector<int16_t> poses;
int dances;
// a frame grabbed at wait number grab_at
int grab_at = -1, waits;
std::vector<uint32_t> grabbed;

uint16_t view_base() { return video_off(far_rdw(far_add(view_page(), BM_DATA))); }

int16_t scripted_wait() {
    const uint32_t now = dg_rdw(TICK_COUNT), deadline = dg_rdw(INPUT_DEADLINE);
    waited.push_back(int32_t(deadline - now));
    if (waits++ == grab_at) grabbed = test::page_frame(view_base());
    if (answers.empty()) return GAS_LEAVE;  // the script ran out: leave
    const int16_t a = answers.front();
    answers.pop_front();
    if (a == UI_DEADLINE) dg_wdw(TICK_COUNT, deadline + 1);
    return a;
}

struct TownScene : ::testing::Test {
    uint16_t car = 0;

    void SetUp() override {
        test::graphics_start();
        car = car_new(MODEL, 800, 0);
        ASSERT_NE(car, 0);
        dg_ww(GARAGE_CAR, car);
        answers.clear();
        waited.clear();
        messages.clear();
        walkers.clear();
        home_from.clear();
        poses.clear();
        dances = 0;
        grab_at = -1;
        waits = 0;
        grabbed.clear();
        dg_ww(RND_SEEDS, 7);
        dg_ww(RND_SEEDS + 2, 11);
        dg_ww(RND_SEEDS + 4, 13);
        town_ui_defaults();
        town_ui.wait = scripted_wait;
        town_ui.message = [](uint16_t m) { messages.push_back(m); };
        town_ui.walker = [](int16_t direction) { walkers.push_back(direction); };
        town_ui.trip_home = [] { home_from.push_back(dg_rsw(LOCATION)); };
        town_ui.dancing_girl = [] { dances++; };
    }
    void TearDown() override {
        town_ui_defaults();
        bob_ui_defaults();
        opp_top_speed = car_max_speed;
        test::graphics_stop();
    }

    int16_t fuel() const { return dg_rsw(uint16_t(car + CAR_FUEL)); }
    void set_fuel(int16_t f) const { dg_ww(uint16_t(car + CAR_FUEL), uint16_t(f)); }
};

// --- the gas station -----------------------------------------------------------------------

TEST(GasRules, StepsTheTankTakes) {
    const struct {
        int16_t fuel, steps;
    } cases[] = {{0, 6}, {70, 4}, {130, 2}, {159, 1}, {160, 1}, {161, 0}, {170, 0}, {171, 0}, {300, 0}, {-30, 7}};
    for (const auto& c : cases) EXPECT_EQ(gas_steps_needed(c.fuel), c.steps) << "fuel " << c.fuel;
    EXPECT_FALSE(gas_fee_due(PUMP_IDLE));
    EXPECT_FALSE(gas_fee_due(PUMP_RUNNING));
    EXPECT_FALSE(gas_fee_due(PUMP_STOPPED));
    EXPECT_TRUE(gas_fee_due(PUMP_ATTENDANT));
    EXPECT_TRUE(gas_fee_due(PUMP_SERVED));
}

struct gas_case {
    const char* name;
    int16_t fuel;
    int32_t money;
    std::vector<int16_t> script;
    int16_t fuel_after;
    int32_t money_after;
    std::vector<uint16_t> messages;
    std::vector<int32_t> waits;  // the ticks of each wait, in order
    bool walker;
};

constexpr int16_t T = UI_DEADLINE;

std::vector<int16_t> timeouts(int n, std::vector<int16_t> then) {
    std::vector<int16_t> v(size_t(n), T);
    v.insert(v.end(), then.begin(), then.end());
    return v;
}
std::vector<int32_t> ticks(int n, int32_t each, std::vector<int32_t> then) {
    std::vector<int32_t> v(size_t(n), each);
    v.insert(v.end(), then.begin(), then.end());
    return v;
}

TEST_F(TownScene, GasStationAnswers) {
    const gas_case cases[] = {
        // 160 takes one step: 30 more for 1, the pump stops by itself; the
        // tank keeps 170 of the 190
        {"one step from 160", 160, 100, {GAS_PUMP, T, GAS_LEAVE}, 170, 99, {}, {20, 76, 20}, false},
        // a full tank: nothing to pump
        {"none at 171", 171, 100, {GAS_PUMP, GAS_LEAVE}, 170, 100, {MSG_GAS_CANNOT}, {20, 20}, false},
        {"no money", 70, 0, {GAS_PUMP, GAS_LEAVE}, 70, 0, {MSG_GAS_CANNOT}, {20, 20}, false},
        // two dollars buy two steps of the four, then the pump stops
        {"money runs out", 70, 2, {GAS_PUMP, T, T, T, GAS_LEAVE}, 130, 0, {}, {20, 76, 76, 20, 20}, false},
        // stopped with steps left and money enough
        {"stopped early", 70, 100, {GAS_PUMP, T, GAS_PUMP, GAS_LEAVE}, 100, 99, {MSG_GAS_STOPPED}, {20, 76, 76, 20},
         false},
        // filled up: the tank at 190 keeps 170
        {"filled up", 70, 100, {GAS_PUMP, T, T, T, T, GAS_LEAVE}, 170, 96, {}, {20, 76, 76, 76, 76, 20}, false},
        {"the office", 70, 100, {GAS_ASK, GAS_LEAVE}, 70, 100, {MSG_GAS_ASK}, {20, 20}, false},
        // thirty-nine idle time-outs: the attendant stays in his office
        {"39 waits", 100, 50, timeouts(39, {GAS_LEAVE}), 100, 50, {}, ticks(40, 20, {}), false},
        // the fortieth brings him: three steps at 2, then his fee of 10
        {"the attendant", 100, 50, timeouts(43, {GAS_LEAVE}), 170, 50 - 6 - 10, {MSG_GAS_ATTENDANT},
         ticks(40, 20, {76, 76, 76, 20}), true},
        // his three steps cost 6, and his fee takes the 7 left
        {"fee takes the rest", 100, 13, timeouts(43, {GAS_LEAVE}), 170, 0, {MSG_GAS_ATTENDANT},
         ticks(40, 20, {76, 76, 76, 20}), true},
        // nobody comes to a broke player
        {"attendant, broke", 100, 0, timeouts(40, {GAS_LEAVE}), 100, 0, {}, ticks(41, 20, {}), false},
        // answers the dialog does not give leave the station at once
        {"stray answer", 70, 100, {GAS_PUMP, 7}, 70, 100, {}, {20, 76}, false},
        {"a plain wait's end", 70, 100, {0}, 70, 100, {}, {20}, false},
    };
    for (const gas_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_fuel(c.fuel);
        money_set(c.money);
        dg_ww(LOCATION, 1);
        answers.assign(c.script.begin(), c.script.end());
        waited.clear();
        messages.clear();
        walkers.clear();
        home_from.clear();
        const uint32_t clock = dg_rdw(TIME_OFFSET);
        gas_station();
        EXPECT_EQ(fuel(), c.fuel_after);
        EXPECT_EQ(money_get(), c.money_after);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(waited, c.waits);
        // he walks out to the pump when he comes, and back when paid
        const std::vector<int16_t> out_and_back = {ATTENDANT_OUT, ATTENDANT_BACK};
        EXPECT_EQ(walkers, c.walker ? out_and_back : std::vector<int16_t>{});
        EXPECT_TRUE(answers.empty()) << "answers left: " << answers.size();
        // the trip home starts from the garage's place, and the station
        // adds no game time of its own (the trips do)
        EXPECT_EQ(home_from, std::vector<int16_t>{LOCATION_GARAGE});
        EXPECT_EQ(dg_rsw(LOCATION), LOCATION_GARAGE);
        EXPECT_EQ(dg_rdw(TIME_OFFSET), clock);
        EXPECT_FALSE(anim_active(ANIM_PUMP)) << "the counter stops with the pump";
    }
}

TEST_F(TownScene, GasStationWithoutACarGoesHome) {
    dg_ww(GARAGE_CAR, 0);
    answers = {GAS_PUMP};
    gas_station();
    EXPECT_EQ(waited.size(), 0u);
    EXPECT_EQ(home_from, std::vector<int16_t>{LOCATION_GARAGE});
}

TEST_F(TownScene, PumpHotspotFollowsThePump) {
    ASSERT_TRUE(gas_hotspot_set(GAS_PUMP, 10, 20, 30, 40));
    const uint16_t rec = ui_record(uint16_t(ui_root(GAS_DIALOG) + 1));
    EXPECT_EQ(dg_rsw(uint16_t(rec + R_CODE)), GAS_PUMP);
    EXPECT_EQ(dg_rsw(uint16_t(rec + R_X0)), 10);
    EXPECT_EQ(dg_rsw(uint16_t(rec + R_Y1)), 60);
    EXPECT_FALSE(gas_hotspot_set(99, 0, 0, 1, 1));
    // a dialog whose hotspots never end is walked no further than the table
    const uint16_t root = ui_root(GAS_DIALOG);
    for (uint16_t i = uint16_t(root + 1); i < UI_RECORD_COUNT; i++) dg_ww(ui_record(i), UK_HOTSPOT);
    EXPECT_FALSE(gas_hotspot_set(99, 0, 0, 1, 1));
}

// The pump running over the player's car, the nozzle in the filler, after
// the first step.
TEST_F(TownScene, GasStationPumpingGolden) {
    set_fuel(40);
    money_set(20);
    answers = {GAS_PUMP, T, T, GAS_LEAVE};
    grab_at = 3;
    gas_station();
    ASSERT_FALSE(grabbed.empty());
    EXPECT_EQ(fuel(), 100) << "two steps of five";
    EXPECT_EQ(money_get(), 18);
    EXPECT_GOLDEN("gas_station_pumping", grabbed.data(), EGA_W, EGA_H);
}

// --- the attendant and the pump in front of the car -------------------------------------------

std::vector<int16_t> step_xs;
std::vector<std::vector<uint32_t>> step_shots;

// The station as the scene shows it, without a car; each step of a motion
// noted with the page shown.
struct Station : TownScene {
    std::vector<uint32_t> scene;
    void SetUp() override {
        TownScene::SetUp();
        dg_ww(LOCATION, LOCATION_GAS_STATION);
        show_picture(PIC_GAS_STATION, 0);
        gas_draw_pump(PUMP_IDLE);
        drv_copy_page(draw_page(), view_page());
        scene = rows(PAGE_OFFSET[0]);
        step_xs.clear();
        step_shots.clear();
        car_frame_observer = [](int16_t, int16_t x) {
            step_xs.push_back(x);
            step_shots.push_back(test::page_frame(ega_get_start()));
        };
    }
    void TearDown() override {
        car_frame_observer = nullptr;
        TownScene::TearDown();
    }
    // the 190 rows of the scene
    static std::vector<uint32_t> rows(uint16_t base) {
        std::vector<uint32_t> f = test::page_frame(base);
        f.resize(size_t(EGA_W) * 190);
        return f;
    }
};

// Out from his office door to the pump and back: every step seen, only in
// his band of the lot, and the scene as it was afterwards on both pages.
TEST_F(Station, TheAttendantWalksOutAndBackLeavingTheSceneAsItWas) {
    const struct {
        int16_t direction, from, to;
    } walks[] = {{ATTENDANT_OUT, ATTENDANT_X_OFFICE, ATTENDANT_X_PUMP},
                 {ATTENDANT_BACK, ATTENDANT_X_PUMP, ATTENDANT_X_OFFICE}};
    for (const auto& wk : walks) {
        SCOPED_TRACE(wk.direction);
        step_xs.clear();
        step_shots.clear();
        gas_attendant_walk(wk.direction);
        ASSERT_EQ(step_xs.size(), size_t(ATTENDANT_STEP_COUNT));
        EXPECT_EQ(step_xs.front(), wk.from);
        EXPECT_EQ(step_xs.back(), wk.to);
        EXPECT_EQ(dg_rsw(uint16_t(WALK_ANIM + ANIM_X)), wk.to) << "where the walk ends";
        for (size_t i = 1; i < step_xs.size(); i++)
            EXPECT_TRUE(wk.to > wk.from ? step_xs[i] >= step_xs[i - 1] : step_xs[i] <= step_xs[i - 1]) << "step " << i;
        // half way he is seen, in his rows only
        const std::vector<uint32_t>& mid = step_shots[step_shots.size() / 2];
        int changed = 0, y0 = 1000, y1 = -1;
        for (int y = 0; y < 190; y++)
            for (int x = 0; x < EGA_W; x++)
                if (mid[size_t(y * EGA_W + x)] != scene[size_t(y * EGA_W + x)]) {
                    changed++;
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        EXPECT_GT(changed, 100);
        EXPECT_GE(y0, ATTENDANT_Y);
        EXPECT_LT(y1, ATTENDANT_Y + 41);
        EXPECT_EQ(ega_get_start(), 0);
        EXPECT_EQ(rows(PAGE_OFFSET[0]), scene);
        EXPECT_EQ(rows(PAGE_OFFSET[1]), scene);
    }
    // a direction the walks do not have: nothing moves
    step_xs.clear();
    gas_attendant_walk(2);
    EXPECT_TRUE(step_xs.empty());
    EXPECT_EQ(rows(PAGE_OFFSET[0]), scene);
}

// A car driving in passes behind the pump: at the station the pump's body
// stays on every frame where the car covers it; in another scene the car
// covers it.
TEST_F(Station, ThePumpStaysInFrontOfACarDrivingInGolden) {
    // the pump's body, inside its picture's frame
    const int bx0 = PUMP_X + 5, bx1 = PUMP_X + 26, by0 = PUMP_Y + 15, by1 = PUMP_Y + 62;
    for (const int16_t scene_no : {GAS_SCENE, int16_t(0)}) {
        SCOPED_TRACE(scene_no);
        show_picture(PIC_GAS_STATION, 0);
        gas_draw_pump(PUMP_IDLE);
        drv_copy_page(draw_page(), view_page());
        step_xs.clear();
        step_shots.clear();
        set_paint_palette(dg_rb(uint16_t(car + CAR_COLOUR)));
        car_draw(CAR_DRIVE_IN, MODEL, 0, 0, 1, GAS_BASELINE, scene_no, 0);
        // the frames where the car is over the pump's body: its left end
        // past the pump, its right end not yet
        int over = 0, body_kept = 0;
        size_t golden_at = 0;
        for (size_t i = 0; i < step_xs.size(); i++) {
            if (step_xs[i] > bx0 - 40 || step_xs[i] < bx1 - 140) continue;
            const std::vector<uint32_t>& f = step_shots[i];
            over++;
            bool kept = true;
            for (int y = by0; y <= by1; y++)
                for (int x = bx0; x <= bx1; x++) kept = kept && f[size_t(y * EGA_W + x)] == scene[size_t(y * EGA_W + x)];
            body_kept += kept;
            // and the car is there: right of the pump, on the car's rows
            bool car_seen = false;
            for (int y = GAS_BASELINE - 20; y < GAS_BASELINE; y++)
                car_seen = car_seen || f[size_t(y * EGA_W + bx1 + 8)] != scene[size_t(y * EGA_W + bx1 + 8)];
            EXPECT_TRUE(car_seen) << "step " << i << " at x " << step_xs[i];
            golden_at = i;
        }
        ASSERT_GT(over, 2);
        EXPECT_EQ(body_kept, scene_no == GAS_SCENE ? over : 0);
        if (scene_no == GAS_SCENE) EXPECT_GOLDEN("gas_pump_in_front", step_shots[golden_at].data(), EGA_W, EGA_H);
    }
}

// --- the trip ------------------------------------------------------------------------------

int frames_drawn;

struct Trip : TownScene {
    void SetUp() override {
        TownScene::SetUp();
        track_build_all();
        frames_drawn = 0;
        // the drive is over at its first frame: the player asked to quit
        road_draw_frame = [] {
            if (frames_drawn++ > 0) dg_ww(QUIT_REQUEST, 1);
        };
        for (int g = 0; g < 5; g++) {
            dg_ww(uint16_t(TOWN_ACCEL_TABLE + 2 * g), 300);
            dg_ww(uint16_t(TOWN_GEAR_TABLE + 2 * g), 100);
        }
    }
    void TearDown() override {
        road_draw_frame = [] {};
        TownScene::TearDown();
    }
};

TEST_F(Trip, FuelOfATrip) {
    const struct {
        int16_t location, fuel, after;
        bool drove;
    } cases[] = {{LOCATION_DRIVE_IN, 2, 0, true}, {LOCATION_GAS_STATION, 3, 1, true}, {LOCATION_GARAGE, 100, 98, true},
                 {LOCATION_DRIVE_IN, 0, 0, true}, {LOCATION_NONE, 50, 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuel);
        set_fuel(c.fuel);
        dg_ww(LOCATION, uint16_t(c.location));
        frames_drawn = 0;
        drive_to();
        EXPECT_EQ(fuel(), c.after);
        EXPECT_EQ(frames_drawn > 0, c.drove);
    }
}

// The drive leaves the sound quiet, the green flags clear, the flag of
// the automatic set for the dashboard and the pointer where it was.
TEST_F(Trip, WhatTheDriveLeavesBehind) {
    set_fuel(50);
    dg_ww(LOCATION, LOCATION_DRIVE_IN);
    dg_ww(CURSOR_X, 123);
    dg_ww(CURSOR_Y, 45);
    dg_ww(GREEN_FLAG, 1);
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC), 1);
    siren_set(1);
    squeal_set(1);
    drive_to();
    EXPECT_GT(frames_drawn, 0);
    EXPECT_EQ(dg_rw(SIREN_ON), 0);
    EXPECT_EQ(dg_rw(SQUEAL), 0);
    EXPECT_EQ(dg_rw(GREEN_FLAG), 0);
    EXPECT_EQ(dg_rw(DRIVE_AUTOMATIC), 1);
    EXPECT_EQ(dg_rsw(CURSOR_X), 123);
    EXPECT_EQ(dg_rsw(CURSOR_Y), 45);
    EXPECT_EQ(dg_rdw(CURSOR_SAVED), 0u) << "kept once, for the next drive to keep again";
    // a second drive keeps the place anew
    dg_ww(CURSOR_X, 7);
    drive_to();
    EXPECT_EQ(dg_rsw(CURSOR_X), 7);
}

// --- the jail -------------------------------------------------------------------------------

int16_t same_speed(int16_t) { return 100; }

struct Jail : TownScene {
    void SetUp() override {
        TownScene::SetUp();
        for (int n = 0; n < OPP_COUNT; n++) {
            const uint16_t r = opp_record(n);
            for (uint16_t f = 0; f < OPP_BYTES; f++) dg_wb(uint16_t(r + f), 0);
            dg_ww(uint16_t(r + OPP_MODEL), uint16_t(n % MODEL_COUNT));
            dg_wb(uint16_t(r + OPP_PAINT), uint8_t(n % 6));
        }
        dg_ww(LAST_OPPONENT, 0xFFFF);
        dg_ww(DEMO_RUNNING, 0);
        dg_wdw(TIME_OFFSET, 0);
        dg_wdw(GAME_START_TICKS, dg_rdw(CLOCK_TICKS));
        dg_ww(GAME_END_FLAGS, 0);
        opp_top_speed = same_speed;
        bob_ui_defaults();
        // the car on show as the drive-in's screens draw it
        bob_ui.car_draw = [](int16_t pose, uint8_t looks, uint8_t sticker) {
            poses.push_back(pose);
            car_draw(CAR_SHOW, dg_rsw(OPP_CUR_MODEL), looks, sticker, 0, 163, 0, uint16_t(TYRE_PICTURES));
        };
    }
};

TEST_F(Jail, NightWithCarsGoingByEndsInTheMorning) {
    dg_wdw(TIME_OFFSET, 1000);  // the night begins 1000 ticks into the day
    answers = {T, T, 3, T, JAIL_LEAVE};
    jail();
    // 140 ticks to the first car, 280 between the others; answer 3 (the
    // drive-in's look under the hood) has nothing to do in a cell
    EXPECT_EQ(waited, (std::vector<int32_t>{140, 280, 280, 280, 280}));
    EXPECT_EQ(poses, (std::vector<int16_t>{POSE_STAYS, POSE_DRIVE_BY, POSE_DRIVE_BY}));
    EXPECT_EQ(dg_rsw(LOCATION), LOCATION_GARAGE);
    EXPECT_NE(dg_rw(GAME_END_FLAGS) & END_JAIL, 0);
    // the morning is the start of the next day
    EXPECT_EQ(game_ticks(), GAME_DAY);
    EXPECT_TRUE(home_from.empty()) << "no drive home from the jail";
}

TEST_F(Jail, TheCarhopIsAwayWhenTheNightBegins) {
    dg_ww(CARHOP_STATE, CARHOP_AT_CAR);
    dg_ww(CARHOP_CALLED, 1);
    answers = {JAIL_LEAVE};
    jail();
    EXPECT_EQ(dg_rsw(CARHOP_STATE), CARHOP_AWAY);
    EXPECT_EQ(dg_rsw(CARHOP_CALLED), 0);
    EXPECT_TRUE(poses.empty());
}

TEST_F(Jail, StrayAnswerEndsTheNight) {
    answers = {T, -3};
    jail();
    EXPECT_EQ(waited.size(), 2u);
    EXPECT_EQ(poses.size(), 1u);
    EXPECT_EQ(dg_rsw(LOCATION), LOCATION_GARAGE);
    EXPECT_EQ(day_index(), 1);
}

TEST_F(Jail, SomeNightsTheGirlDances) {
    // over many cars about six in a hundred come after a dance
    answers.assign(600, T);
    answers.push_back(JAIL_LEAVE);
    jail();
    EXPECT_EQ(poses.size(), 600u);
    EXPECT_GE(dances, 15);
    EXPECT_LE(dances, 70);
}

// A car drives by the cell window and the bars stand in front of it.
TEST_F(Jail, CarPassingTheWindowGolden) {
    answers = {T, JAIL_LEAVE};
    grab_at = 1;
    jail();
    ASSERT_FALSE(grabbed.empty());
    EXPECT_EQ(poses.size(), 1u);
    EXPECT_GOLDEN("jail_car_passing", grabbed.data(), EGA_W, EGA_H);
}

// The pieces come from whatever bitmap the image names; one that names no
// bitmap, or a rectangle outside both, is drawn no further than the
// bitmaps reach.
TEST_F(Jail, PiecesFromTheImageAreBounded) {
    answers = {JAIL_LEAVE};
    jail();  // the cell drawn, the backdrop kept
    const uint16_t base = view_base();
    const int bar_x = demo::JAIL_BAR_X, bar_y = 100;
    const int bar = test::video_pixel(base, bar_x + 2, bar_y);
    EXPECT_EQ(bar, 15) << "the bar's highlight";
    // paint over the bar, then put the pieces back
    for (int y = 90; y < 110; y++)
        for (int x = 40; x < 72; x++) test::video_set_pixel(base, x, y, 13);
    jail_pieces_draw(view_page());
    EXPECT_EQ(test::video_pixel(base, bar_x + 2, bar_y), bar);
    EXPECT_EQ(test::video_pixel(base, bar_x + 12, bar_y), 13) << "only the pieces are drawn";

    // damaged pieces: a pointer to nothing, a pointer to garbage, a
    // rectangle far outside, a negative size
    const uint16_t p0 = JAIL_PIECES;
    dg_ww(p0, 0x0100);
    dg_wdw(0x0100, 0);
    dg_ww(uint16_t(p0 + JAIL_PIECE_BYTES), 0x0104);
    dg_wdw(0x0104, 0xFFFFFFF0u);
    const uint16_t p2 = uint16_t(p0 + 2 * JAIL_PIECE_BYTES);
    dg_ww(uint16_t(p2 + 2), 30000);
    dg_ww(uint16_t(p2 + 4), 30000);
    dg_ww(uint16_t(p2 + 10), uint16_t(-500));
    const uint16_t p3 = uint16_t(p0 + 3 * JAIL_PIECE_BYTES);
    dg_ww(uint16_t(p3 + 2), uint16_t(-6));
    for (int y = 90; y < 110; y++)
        for (int x = 40; x < 320; x++) test::video_set_pixel(base, x, y, 13);
    jail_pieces_draw(view_page());
    jail_pieces_draw(draw_page());
    // the four sound pieces are drawn, the damaged ones leave the page alone
    for (int k = 0; k < JAIL_PIECE_COUNT; k++)
        EXPECT_EQ(test::video_pixel(base, bar_x + demo::JAIL_BAR_STEP * k + 2, bar_y) == bar, k >= 4) << "piece " << k;
}

}  // namespace
