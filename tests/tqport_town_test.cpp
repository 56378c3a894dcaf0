// The town end to end, with tqport on the demo folder under the virtual
// clock with a fixed seed, as a player plays it: a new game, a car bought
// from the paper, the drive through town to the drive-in, a racer
// challenged to a drag race for $10, the race driven by the automatic
// driver (the "auto" switch), the result and the drive home; and a trip to
// the gas station to fill the tank.
//
// Every click lands on the game's own hotspot: each run stops where the
// next click is due, and the hotspot is read from the records of the data
// segment that stop leaves behind (the runs are deterministic, so the full
// run is in the same state there). Golden frames are the last frames of
// such stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "golden.h"
#include "modules/flow_clock.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_gas.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/ui_menu.h"
#include "platform/anim_rect.h"
#include "platform/input.h"
#include "platform/timer.h"
#include "test_support.h"
#include "tqport_dgroup.h"

namespace {

constexpr const char* SEED = "1";

using test::dg_click_on;
using test::dg_dword;
using test::dg_top_dialog;
using test::dg_word;

// --- runs ---------------------------------------------------------------------------------------

struct player {
    std::string keys;  // the script so far
    void at(int seconds, const std::string& action) {
        if (!keys.empty()) keys += ",";
        keys += std::to_string(seconds) + ":" + action;
    }
};

// The run ended on the virtual clock at `seconds`, with its last frame.
test::tqport_run stop_at(const player& p, int seconds) {
    return test::run_tqport({"TQ_VIRTUAL_CLOCK=" + std::to_string(seconds), std::string("TQ_SEED=") + SEED,
                             "TQ_SNAPSHOT_MS=1000000", "TQ_KEYS=" + p.keys},
                            {"auto"});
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
constexpr int16_t STAKE_10_BUTTON = 2;
constexpr uint8_t KEY_D = 0x20;  // the race kind's "drag race" key

// The title through its three waits, the name "ANN", the paper's front
// page; the first car of the classifieds (the cheapest) bought; the car
// in the garage. Returns the garage's data segment.
std::vector<uint8_t> buy_the_first_car(player& p) {
    p.keys = "3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c";
    const struct {
        int stop, click;
        int16_t dialog, code;
    } clicks[] = {{19, 20, DLG_NEWSPAPER, NEWS_CARS}, {22, 23, DLG_ADS, AD_FIRST_CAR}, {25, 26, DLG_OFFER, OFFER_BUY}};
    for (const auto& c : clicks) {
        const test::tqport_run r = stop_at(p, c.stop);
        EXPECT_TRUE(ran(r)) << c.stop;
        if (r.dgroup.size() != 0x10000) return {};
        EXPECT_EQ(dg_top_dialog(r.dgroup), c.dialog) << c.stop;
        const std::string click = dg_click_on(r.dgroup, c.dialog, c.code);
        EXPECT_NE(click, "") << "dialog " << c.dialog << " has no answer " << c.code;
        p.at(c.click, click);
    }
    test::tqport_run garage = stop_at(p, 31);
    EXPECT_TRUE(ran(garage));
    if (garage.dgroup.size() != 0x10000) return {};
    EXPECT_EQ(dg_top_dialog(garage.dgroup), DLG_GARAGE);
    EXPECT_NE(dg_word(garage.dgroup, GARAGE_CAR), 0) << "no car bought";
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
    const std::string challenge = dg_click_on(r.dgroup, DIALOG_DRIVEIN, DI_CHALLENGE);
    ASSERT_NE(challenge, "") << "no car on show";
    const int16_t racer = dg_word(r.dgroup, OPP_INDEX);
    expect_frame(r, "town_drivein_car");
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

    // the result box, then the loser's message, then home (Esc leaves the
    // drive-in)
    r = stop_at(p, 109);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(dg_top_dialog(r.dgroup), DIALOG_RESULT);
    expect_frame(r, "town_result");
    p.at(110, "1c");
    p.at(113, "1c");
    p.at(116, "01");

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

}  // namespace
