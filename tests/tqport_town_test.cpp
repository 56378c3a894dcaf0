// The town end to end, with tqport on the demo folder under the virtual
// clock with a fixed seed, as a player plays it: a new game, a car bought
// from the paper, the drive through town to the drive-in, a racer
// challenged to a drag race for $10, the race driven by the automatic
// driver (the "auto" switch), the result and the drive home; a trip to
// the gas station to fill the tank; and a road race, driven by the player,
// that the police stop, the night in jail and the morning after.
//
// Every click lands on the game's own hotspot: each run stops where the
// next click is due, and the hotspot is read from the records of the data
// segment that stop leaves behind (the runs are deterministic, so the full
// run is in the same state there). Golden frames are the last frames of
// such stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_pictures.h"
#include "demo_road.h"
#include "golden.h"
#include "modules/flow_clock.h"
#include "modules/flow_end.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_gas.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/race_track.h"
#include "modules/ui_menu.h"
#include "platform/anim_rect.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

constexpr const char* SEED = "1";

using test::dg_click_on;
using test::dg_dword;
using test::dg_top_dialog;
using test::dg_word;

// --- runs ---------------------------------------------------------------------------------------

struct player {
    test::key_items keys;  // the script so far
    std::string seed = SEED;
    std::vector<std::string> args = {"auto"};  // the program's own driver races
    void at(double seconds, const std::string& action) { keys.push_back({seconds, action}); }
};

// The run ended on the virtual clock at `seconds`, with its last frame.
test::tqport_run stop_at(const player& p, double seconds) {
    char clock[48];
    std::snprintf(clock, sizeof clock, "TQ_VIRTUAL_CLOCK=%g", seconds);
    return test::run_tqport({clock, "TQ_SEED=" + p.seed, "TQ_SNAPSHOT_MS=1000000", test::keys_env(p.keys)}, p.args);
}

::testing::AssertionResult ran(const test::tqport_run& r) {
    if (r.status != 0) return ::testing::AssertionFailure() << "status " << r.status << ": " << r.err;
    if (!r.err.empty()) return ::testing::AssertionFailure() << "standard error: " << r.err;
    if (r.dgroup.size() != 0x10000) return ::testing::AssertionFailure() << "no data segment left";
    if (r.snapshots.empty()) return ::testing::AssertionFailure() << "no frame";
    return ::testing::AssertionSuccess();
}

void expect_frame(const test::tqport_run& r, const char* golden) {
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty()) << golden;
    EXPECT_GOLDEN(golden, frame.data(), w, h);
}

// Dialogs and answers the runs click (the demo's own numbers).
constexpr int16_t DLG_NEWSPAPER = 7, DLG_ADS = 8, DLG_OFFER = 9, DLG_GARAGE = 10;
constexpr int16_t NEWS_CARS = 1, AD_FIRST_CAR = 2, OFFER_BUY = -20, GARAGE_DRIVE_IN = 2, GARAGE_GAS = 15;
constexpr int16_t STAKE_10_BUTTON = 2, STAKE_NOTHING_BUTTON = 1;
constexpr int16_t GARAGE_PAPER = 1, NEWS_PARTS = 2, ADS_NEXT_PAGE = -2, ADS_DONE = -3;
// the sixth car ad (the Comet Deluxe, $720); the second ad of the third
// page of parts (the Single Barrel, $25)
constexpr int16_t AD_COMET_DELUXE = 7, AD_SINGLE_BARREL = 47;
constexpr int16_t ROSIE_DELGADO = 5;
constexpr int16_t TOWN_START_HOME = 10;  // the segment a drive home starts from
constexpr uint8_t KEY_D = 0x20;  // the race kind's "drag race" key

// Game time (clock ticks since the game's start, plus the time the
// game's events added).
int32_t game_time(const std::vector<uint8_t>& dg) {
    return dg_dword(dg, CLOCK_TICKS) + dg_dword(dg, TIME_OFFSET) - dg_dword(dg, GAME_START_TICKS);
}

// The jail run's road race as the player drives it (seed 31, from the
// green light at 80.8 s): first gear and the gas, up through the gears as
// the revs reach the top, the gas let off near the limit; the steering
// through the bends from 117 s; once the patrol is out behind him (at
// 172 s), the gas only to keep to about 35 mph, until it passes him.
// Worked out once against this course and this pace of the drive.
const char* const JAIL_RUN_DRIVING =
    "S81.8 G82-95.54 S86.53 S89.68 G95.69-96.59 G96.74-97.64 G98.09-99.59 G99.74-100.49 G100.64-101.69 "
    "G101.84-102.74 G103.19-104.69 G104.84-105.59 G105.74-106.64 G106.79-107.84 G108.29-109.79 "
    "G109.94-110.69 G110.84-111.74 G111.89-112.79 G113.24-114.89 G115.04-115.79 G116.09-122.84 "
    "R117.12-117.26 L117.27-117.41 R117.72-118.76 L118.92-119.36 R119.52-120.11 R120.42-121.16 "
    "L121.17-121.61 R121.92-122.81 L122.82-124.16 G123.29-124.79 R124.32-124.76 L124.92-126.26 "
    "G124.94-125.69 G125.84-126.89 L126.57-127.01 G127.04-127.94 R127.17-127.31 L127.47-129.11 "
    "G128.39-129.89 R129.12-130.01 G130.04-130.79 L130.17-131.06 G131.09-133.04 L132.57-133.01 "
    "L133.17-133.31 G133.19-133.94 G134.09-134.99 G135.14-135.89 G136.19-137.99 G138.44-140.09 "
    "L139.77-140.96 G140.24-141.14 R141.12-141.71 G141.59-143.09 L141.72-143.66 G143.24-143.99 "
    "R143.67-144.41 G144.14-145.19 L144.72-145.91 G145.34-146.24 R146.07-146.66 G146.69-148.19 "
    "L148.32-148.76 G148.34-149.09 G149.24-150.14 G150.29-151.34 R151.62-151.76 G151.79-153.29 "
    "G153.44-154.19 L154.17-154.61 G154.34-155.24 G155.39-156.29 G156.74-158.39 R158.22-158.81 "
    "G158.54-159.29 R159.27-160.16 G159.59-161.39 R160.62-161.21 R161.37-161.81 G161.84-163.49 "
    "R162.12-162.26 R162.57-163.46 L163.47-163.61 G163.64-164.54 R163.92-164.51 R164.67-164.96 "
    "L164.97-165.71 G164.99-166.49 R165.87-166.31 G166.64-167.39 G167.54-168.44 G168.59-169.64 "
    "G170.09-171.59 G176.39-178.04 G178.64-179.84 G180.44-181.49 G182.09-183.29 G183.59-184.34 "
    "G184.79-185.99 G186.44-187.79 G188.24-188.99 G189.29-190.19 G190.49-191.39";

// The title through its three waits, the name "ANN", the paper's front
// page; the car of the classifieds' ad answering `ad` bought; the car in
// the garage. Returns the garage's run (no data segment when it failed).
test::tqport_run buy_a_car(player& p, int16_t ad) {
    p.keys = {{3, "1c"}, {6, "1c"}, {9, "1c"}, {13, "1e"}, {13.5, "31"}, {14, "31"}, {16, "1c"}};
    const struct {
        int stop, click;
        int16_t dialog, code;
    } clicks[] = {{19, 20, DLG_NEWSPAPER, NEWS_CARS}, {22, 23, DLG_ADS, ad}, {25, 26, DLG_OFFER, OFFER_BUY}};
    for (const auto& c : clicks) {
        const test::tqport_run r = stop_at(p, c.stop);
        EXPECT_TRUE(ran(r)) << c.stop;
        if (r.dgroup.size() != 0x10000) return r;
        EXPECT_EQ(dg_top_dialog(r.dgroup), c.dialog) << c.stop;
        const std::string click = dg_click_on(r.dgroup, c.dialog, c.code);
        EXPECT_NE(click, "") << "dialog " << c.dialog << " has no answer " << c.code;
        p.at(c.click, click);
    }
    test::tqport_run garage = stop_at(p, 31);
    EXPECT_TRUE(ran(garage));
    if (garage.dgroup.size() != 0x10000) return garage;
    EXPECT_EQ(dg_top_dialog(garage.dgroup), DLG_GARAGE);
    EXPECT_NE(dg_word(garage.dgroup, GARAGE_CAR), 0) << "no car bought";
    return garage;
}

// The first car of the classifieds (the cheapest), seen in the garage.
std::vector<uint8_t> buy_the_first_car(player& p) {
    const test::tqport_run garage = buy_a_car(p, AD_FIRST_CAR);
    if (garage.dgroup.size() != 0x10000) return {};
    expect_frame(garage, "town_garage_car");
    return garage.dgroup;
}

TEST(TqportTown, ADragRaceForTenDollarsAtTheDriveInAndHome) {
    player p;
    const std::vector<uint8_t> garage = buy_the_first_car(p);
    ASSERT_FALSE(garage.empty());
    const int32_t money_before = dg_dword(garage, MONEY);
    const int32_t time_before = dg_dword(garage, TIME_OFFSET);
    p.at(32, dg_click_on(garage, DLG_GARAGE, GARAGE_DRIVE_IN));

    // the drive through town
    test::tqport_run r = stop_at(p, 40);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_DRIVE_IN);
    EXPECT_EQ(r.dgroup[RACING], 0) << "a town drive, not a race";
    expect_frame(r, "town_drive");

    // at the drive-in a racer's car on show: his hotspot answers a challenge
    r = stop_at(p, 50);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DIALOG_DRIVEIN);
    EXPECT_GT(int8_t(r.dgroup[CURSOR_KEYS_ON]), 0) << "the pointer is shown at the drive-in";
    EXPECT_EQ(r.dgroup[CURSOR_STATE], 1);
    const std::string challenge = dg_click_on(r.dgroup, DIALOG_DRIVEIN, DI_CHALLENGE);
    ASSERT_NE(challenge, "") << "no car on show";
    const int16_t racer = dg_word(r.dgroup, OPP_INDEX);
    expect_frame(r, "town_drivein_car");
    const std::vector<uint8_t> drive_in_palette(r.dgroup.begin() + PAL_SHADOW, r.dgroup.begin() + PAL_SHADOW + 16);
    p.at(50, challenge);
    p.at(52, "20");  // a drag race (the key D)
    static_assert(KEY_D == 0x20);

    // the stake: $10
    r = stop_at(p, 53);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DLG_STAKE);
    expect_frame(r, "town_stake");
    p.at(54, dg_click_on(r.dgroup, DLG_STAKE, STAKE_10_BUTTON));

    // he takes it: the race against him, on the grid
    r = stop_at(p, 60);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(r.dgroup[RACING], 1);
    EXPECT_EQ(dg_word(r.dgroup, RACE_KIND), 0) << "a drag race";
    EXPECT_EQ(dg_word(r.dgroup, STAKE_KIND), 1);
    EXPECT_EQ(dg_word(r.dgroup, STAKE_AMOUNT), 10);
    EXPECT_EQ(dg_word(r.dgroup, OPP_INDEX), racer);
    expect_frame(r, "town_race_grid");
    // after the name form's palette, the player's paint and the racer's,
    // every colour of the dashboard shows as the demo's palette has it
    // (the dashboard's own colours, as in a race without a new game)
    {
        const demo::demo_picture dash = demo::demo_picture_by_number(demo::PIC_DASH);
        bool used[16] = {};
        for (uint8_t v : dash.pixels) used[v & 15] = true;
        for (int c = 0; c < 16; c++) {
            if (used[c]) {
                EXPECT_EQ(r.dgroup[PAL_SHADOW + c], c) << "the dashboard's colour " << c;
            }
        }
    }

    // the result box, then the loser's message, then home (Esc leaves the
    // drive-in)
    r = stop_at(p, 109);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DIALOG_RESULT);
    expect_frame(r, "town_result");
    // the colours the racer's paint took for the race are the drive-in's
    // again (its sign's letters among them)
    for (int c : {PAINT_REG_A, PAINT_REG_B})
        EXPECT_EQ(r.dgroup[PAL_SHADOW + c], drive_in_palette[size_t(c)]) << "colour " << c;
    p.at(110, "1c");
    p.at(113, "1c");
    p.at(116, "01");

    // the drive home through town
    r = stop_at(p, 121);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_GARAGE);
    EXPECT_EQ(r.dgroup[RACING], 0) << "a town drive, not a race";
    EXPECT_EQ(dg_top_dialog(r.dgroup), 0);
    EXPECT_GT(dg_word(r.dgroup, TRACK_POS), TOWN_START_HOME);
    expect_frame(r, "town_drive_home");

    r = stop_at(p, 145);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DLG_GARAGE);
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_GARAGE);
    expect_frame(r, "town_garage_home");
    // the money changed by the stake, the way the race went
    const int32_t stake = 10 * (dg_word(r.dgroup, PLAYER_WON) != 0 ? 1 : -1);
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), money_before + stake);
    // the racer keeps the books of the race for money
    const uint16_t rec = uint16_t(OPP_TABLE + OPP_BYTES * racer);
    EXPECT_EQ(r.dgroup[uint16_t(rec + OPP_RACES)], 1);
    EXPECT_EQ(r.dgroup[uint16_t(rec + OPP_WINS)], dg_word(r.dgroup, PLAYER_WON) != 0 ? 0 : 1);
    EXPECT_EQ(dg_word(r.dgroup, STAKE_RACES), 1);
    // two trips of an hour each and the drag race's time, at the least
    EXPECT_GE(dg_dword(r.dgroup, TIME_OFFSET) - time_before, 2 * 546 + 1092);
}

// The tank filled at the pump: the counter turning, a dollar a step, the
// tank kept at 170 on leaving, and the trip home.
TEST(TqportTown, FillingTheTankAtTheGasStation) {
    player p;
    const std::vector<uint8_t> garage = buy_the_first_car(p);
    ASSERT_FALSE(garage.empty());
    const uint16_t car = uint16_t(dg_word(garage, GARAGE_CAR));
    const int16_t fuel_before = dg_word(garage, uint16_t(car + CAR_FUEL));
    const int32_t money_before = dg_dword(garage, MONEY);
    ASSERT_LT(fuel_before, 140) << "the station sends a full tank home";
    p.at(32, dg_click_on(garage, DLG_GARAGE, GARAGE_GAS));

    test::tqport_run r = stop_at(p, 45);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), GAS_DIALOG);
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_GAS_STATION);
    const int16_t fuel_there = dg_word(r.dgroup, uint16_t(car + CAR_FUEL));
    EXPECT_EQ(fuel_there, fuel_before - TRIP_FUEL);
    // the pointer is there to click the pump and the way out with
    EXPECT_GT(int8_t(r.dgroup[CURSOR_KEYS_ON]), 0);
    EXPECT_EQ(r.dgroup[CURSOR_STATE], 1);
    p.at(45, dg_click_on(r.dgroup, GAS_DIALOG, GAS_PUMP));

    // pumping: two steps of the tank's five by now
    r = stop_at(p, 48);
    ASSERT_TRUE(ran(r));
    const int16_t steps = gas_steps_needed(fuel_there);
    EXPECT_EQ(steps, 5);
    EXPECT_GT(dg_word(r.dgroup, uint16_t(car + CAR_FUEL)), fuel_there);
    expect_frame(r, "town_gas_pumping");
    p.at(53, dg_click_on(r.dgroup, GAS_DIALOG, GAS_LEAVE));

    r = stop_at(p, 70);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DLG_GARAGE);
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_GARAGE);
    // all five steps at a dollar each; the tank kept at 170, less the trip
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), money_before - steps * GAS_STEP_PRICE);
    EXPECT_EQ(dg_word(r.dgroup, uint16_t(car + CAR_FUEL)), GAS_TANK_MAX - TRIP_FUEL);
}

// Left standing by the pump, the player is served by the attendant, who
// walks out of the office to the pump over the scene. The scene was kept
// for his walk with the pointer drawn on it, and put back after it: a
// second pointer stayed standing where the pointer had been when he came
// out. After his walk, with the pointer gone elsewhere, that place is the
// gas station's again.
TEST(TqportTown, TheAttendantLeavesNoPointerBehind) {
    player p;
    const std::vector<uint8_t> garage = buy_a_car(p, AD_FIRST_CAR).dgroup;
    ASSERT_EQ(garage.size(), 0x10000u);
    p.at(32, dg_click_on(garage, DLG_GARAGE, GARAGE_GAS));
    // at the station, the pointer in a corner, then in the sky
    p.at(45, "m10.185");
    const test::tqport_run clear = stop_at(p, 46);
    ASSERT_TRUE(ran(clear));
    ASSERT_EQ(dg_top_dialog(clear.dgroup), GAS_DIALOG);
    constexpr int SKY_X = 100, SKY_Y = 20;
    p.at(46.5, "m" + std::to_string(SKY_X) + "." + std::to_string(SKY_Y));
    // the attendant's word, answered with the pointer where it is; he
    // walks out, and the pointer goes back to its corner
    p.at(59, "1c");
    p.at(64, "m10.185");
    const test::tqport_run served = stop_at(p, 70);
    ASSERT_TRUE(ran(served));
    EXPECT_EQ(dg_top_dialog(served.dgroup), GAS_DIALOG);
    EXPECT_LT(dg_dword(served.dgroup, MONEY), dg_dword(clear.dgroup, MONEY)) << "the attendant did not fill up";
    expect_frame(served, "town_gas_attendant_served");
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> was = test::snapshot_pixels(clear.snapshots.back(), &w, &h);
    const std::vector<uint32_t> now = test::snapshot_pixels(served.snapshots.back(), &w2, &h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int differ = 0;
    for (int y = SKY_Y - 2; y < SKY_Y + 20; y++)
        for (int x = SKY_X - 2; x < SKY_X + 14; x++) differ += was[size_t(y * w + x)] != now[size_t(y * w + x)];
    EXPECT_EQ(differ, 0) << "a pointer left in the sky";
}

// A road race at the drive-in with the police behind the player, who has
// no money left for the fine: a new game (seed 31), the Comet Deluxe
// bought for $720 and a carburettor for $25, which leaves $5; at the
// drive-in Rosie Delgado's challenge taken, a road race for nothing. The
// player drives it himself (no "auto"): he pulls away from her, the patrol
// comes out behind him, and he slows down until it passes him. The ticket
// he cannot pay takes all his money and sends him to jail, where he sees
// the cars of the town go by; Esc ends the night. The morning after is the
// next day, an hour's drive from its start, and the game is over: the hall
// of fame and the game-over menu.
TEST(TqportTown, ARoadRaceStoppedByThePoliceEndsInJailAndTheNextMorning) {
    player p;
    p.seed = "31";
    p.args = {};
    test::tqport_run r = buy_a_car(p, AD_COMET_DELUXE);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), 750 - 720);
    const uint16_t car = uint16_t(dg_word(r.dgroup, GARAGE_CAR));

    // the paper's parts, two pages on: the Single Barrel bought; the
    // classifieds left and the drive to the drive-in
    const struct {
        double stop, click;
        int16_t dialog, code;
    } clicks[] = {{31, 32, DLG_GARAGE, GARAGE_PAPER},   {35, 35, DLG_NEWSPAPER, NEWS_PARTS},
                  {38, 38, DLG_ADS, ADS_NEXT_PAGE},    {41, 41, DLG_ADS, ADS_NEXT_PAGE},
                  {44, 44, DLG_ADS, AD_SINGLE_BARREL}, {47, 47, DLG_OFFER, OFFER_BUY},
                  {50, 50, DLG_ADS, ADS_DONE},         {54, 54, DLG_GARAGE, GARAGE_DRIVE_IN},
                  {72, 72, DIALOG_DRIVEIN, DI_CHALLENGE}};
    for (const auto& c : clicks) {
        r = stop_at(p, c.stop);
        ASSERT_TRUE(ran(r)) << c.stop;
        ASSERT_EQ(dg_top_dialog(r.dgroup), c.dialog) << c.stop;
        const std::string click = dg_click_on(r.dgroup, c.dialog, c.code);
        ASSERT_NE(click, "") << "dialog " << c.dialog << " has no answer " << c.code << " at " << c.stop;
        p.at(c.click, click);
    }
    EXPECT_EQ(dg_word(r.dgroup, OPP_INDEX), ROSIE_DELGADO);
    p.at(74, "13");  // a road race (the key R)
    r = stop_at(p, 75);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), 5);
    ASSERT_EQ(dg_top_dialog(r.dgroup), DLG_STAKE);
    p.at(76, dg_click_on(r.dgroup, DLG_STAKE, STAKE_NOTHING_BUTTON));

    // the race, on the grid; the patrol waits further down the road
    r = stop_at(p, 80);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(r.dgroup[RACING], 1);
    EXPECT_EQ(dg_word(r.dgroup, RACE_KIND), 1) << "a road race";
    EXPECT_EQ(dg_word(r.dgroup, POLICE_STATE), POLICE_AHEAD);
    p.keys = p.keys + test::driving(JAIL_RUN_DRIVING);

    // the patrol out behind him, he well ahead of her
    r = stop_at(p, 175);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_word(r.dgroup, POLICE_STATE), POLICE_COMING);
    EXPECT_GE(dg_word(r.dgroup, TRACK_POS) - dg_word(r.dgroup, OPP_POS), 5);

    // caught: the ticket, and no cash for the fine
    r = stop_at(p, 191.9);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_word(r.dgroup, uint16_t(PLAYER_RACE_CAR + RC_END_FLAGS)) & END_POLICE, END_POLICE);
    expect_frame(r, "town_police_ticket");

    // the night in jail: all the money gone, the game's end marked, a car
    // cruising by
    r = stop_at(p, 200);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_JAIL);
    EXPECT_EQ(dg_top_dialog(r.dgroup), TOWN_DIALOG);
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), 0);
    EXPECT_EQ(dg_word(r.dgroup, GAME_END_FLAGS), END_JAIL);
    const int32_t night = game_time(r.dgroup);
    expect_frame(r, "town_jail_night");
    p.at(205, "01");  // Esc: the night is over

    // the next morning the game is over: the hall of fame, then the
    // game-over menu, the end flags cleared; still no money, the car kept
    r = stop_at(p, 215);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DLG_GAME_OVER);
    EXPECT_EQ(dg_word(r.dgroup, GAME_END_FLAGS), 0);
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_GARAGE);
    EXPECT_EQ(dg_dword(r.dgroup, MONEY), 0);
    EXPECT_EQ(uint16_t(dg_word(r.dgroup, GARAGE_CAR)), car);
    const int32_t morning = game_time(r.dgroup);
    EXPECT_EQ(morning / GAME_DAY, night / GAME_DAY + 1);
    // the day's start, the trip home and the seconds since
    EXPECT_GE(morning % GAME_DAY, GAME_HOUR);
    EXPECT_LT(morning % GAME_DAY, 2 * GAME_HOUR);
    expect_frame(r, "town_jail_game_over");
}

// A hand on the mouse during the drive through town pushes it far up and
// to the left; at the drive-in, where the pointer is not drawn, the $10
// button is reached by motion alone, counted from the screen's corner, and
// clicked: the pointer stayed on the screen all the while, so the click
// lands on the button and the race is on.
TEST(TqportTown, APointerPushedOffTheScreenStaysOnItAndClicks) {
    player p;
    const std::vector<uint8_t> garage = buy_the_first_car(p);
    ASSERT_FALSE(garage.empty());
    p.at(32, dg_click_on(garage, DLG_GARAGE, GARAGE_DRIVE_IN));
    for (int k = 0; k < 40; k++) p.at(34 + 0.1 * k, "M-200.-200");
    p.at(50, dg_click_on(stop_at(p, 50).dgroup, DIALOG_DRIVEIN, DI_CHALLENGE));
    p.at(52, "20");  // a drag race (the key D)
    test::tqport_run r = stop_at(p, 53);
    ASSERT_TRUE(ran(r));
    ASSERT_EQ(dg_top_dialog(r.dgroup), DLG_STAKE);
    // the button's middle, as motion from where the challenge's click left
    // the pointer, after a push into the corner
    const std::string button = dg_click_on(r.dgroup, DLG_STAKE, STAKE_10_BUTTON);
    int bx = 0, by = 0;
    ASSERT_EQ(std::sscanf(button.c_str(), "c%d.%d", &bx, &by), 2) << button;
    p.at(53.2, "M-2000.-2000");
    p.at(53.4, "M" + std::to_string(2 * bx) + "." + std::to_string(2 * by));
    p.at(54, "lp");
    p.at(54.1, "lr");
    r = stop_at(p, 60);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(r.dgroup[RACING], 1) << "the click missed the button";
    EXPECT_EQ(dg_word(r.dgroup, STAKE_AMOUNT), 10);
}

}  // namespace
