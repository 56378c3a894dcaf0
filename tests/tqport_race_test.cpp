// tqport started straight into a race by the debug entry (TQ_DEBUG_RACE),
// on the demo folder under the virtual clock with a fixed seed: the
// automatic driver (the "auto" switch) finishes a drag race and a road race
// on its own (and wins both); a player scripted with TQ_KEYS wins a drag
// race, and a road race in which he steers through every bend; the same
// player on the road course who never steers leaves the road at the first
// bend and ends at the body shop, where he pays for the repair. Each race
// is seen on the grid, in mid-race and at its end, as golden frames; the
// result is answered as a player would (Enter on the result box and on the
// message after it, a click on the body shop's Pay), and every run then
// ends by itself through the game's own exit, with status 0 and nothing on
// standard error, long before its clock would end it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "golden.h"
#include "modules/race_results.h"
#include "platform/memory.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

// --- scripts ---------------------------------------------------------------------------

using items = test::key_items;
using test::keys_env;
using test::operator+;

// The scripted player's gas and gears: first gear and the gas once the
// lights are green (by 3 s with this seed), then one gear up every 2.5 s to
// the top gear, where the gas is lifted for 0.8 s every 3 s so that the
// revs leave the limit before the engine blows.
items scripted_player(int until) {
    items s = {{4, "1e"}, {4.2, "48p"}, {6, "1e"}, {8.5, "1e"}, {11, "1e"}};
    for (int t = 14; t < until; t += 3) s = s + items{{double(t), "48r"}, {t + 0.8, "48p"}};
    return s;
}

// The road course of seed 1989 driven by the scripted player in the
// Harrow Roadster against Skeeter Voss: the bends as he takes them, each
// steer held until the car points along the road again, keeping it near
// the middle of its lane. (Worked out once against this course and this
// pace of the gas; a change to the drive's timing means working it out
// again.)
const char* const ROAD_1989_STEERING =
    "L40.37-41.71 R41.72-42.01 L42.32-43.81 R43.82-44.26 L44.42-45.91 R45.92-46.66 R47.12-47.71 L47.87-48.01 "
    "R48.17-48.31 R48.47-49.06 R49.52-50.56 L50.72-51.01 R51.17-51.91 L52.07-52.21 R52.52-53.41 L53.57-54.16 "
    "R54.32-54.61 R66.62-67.21 L67.37-67.66 R67.67-68.71 L68.87-69.16 R69.17-70.21 L70.37-70.51 R70.67-71.41 "
    "R71.57-71.71 R71.87-72.16 L72.32-72.46 R72.62-73.36 R73.52-73.66 L73.82-74.11 R75.17-75.46 L75.47-76.06 "
    "R76.37-76.66 L77.72-78.16 R81.77-81.91 L83.42-84.61 R84.77-85.21 L85.22-86.86 L87.02-87.31 R87.32-87.76 "
    "L87.92-89.41 R89.57-90.16 L94.22-94.66 R95.72-95.86 L96.32-96.76 L96.92-97.21 R98.12-98.41 L98.87-99.31 "
    "R99.47-99.76 L99.92-100.66 R102.32-102.61 L102.77-103.36 R104.12-104.26 L104.72-105.16 L105.47-105.76 "
    "R107.42-108.16 R108.32-108.61 R108.92-109.51 L109.67-109.81 R110.12-110.71 L110.87-111.01 R111.17-111.91 "
    "R112.07-112.36 R112.67-113.11 L113.12-115.06 L115.22-115.36 R115.37-115.51 L115.82-116.56 L116.87-117.46 "
    "L117.77-118.66 R118.67-119.11 L119.12-120.91 R120.92-121.96 L122.87-123.46 L123.77-123.91 L124.52-124.96";

const std::string ENTER = "1c";
// Enter on the result box, then on the winner's or loser's message.
items answer_result(double box) { return {{box + 1, ENTER}, {box + 4, ENTER}}; }

// --- the cases -----------------------------------------------------------------------------

struct stop {
    double seconds;      // the run ends there, on the virtual clock, with its last frame
    const char* golden;  // that frame
};

struct race_case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    items player;             // the keys of the race itself
    std::vector<stop> stops;  // the grid, mid-race and the result (the last stop)
    int16_t result_dialog;    // on top at the last stop
    items answers;            // to the result, after the last stop
    bool won;
    int32_t money_after;  // 750 at the debug drive's new game
};

const std::vector<std::string> ROAD = {"TQ_DEBUG_RACE=road", "TQ_SEED=1989", "TQ_DEBUG_MODEL=7", "TQ_DEBUG_OPP=3"};
const std::vector<std::string> DRAG = {"TQ_DEBUG_RACE=drag", "TQ_SEED=1989"};
// The body shop's Pay button (dialog 25 of the demo, "Smashed up! Repairs: $107").
const std::string PAY = "c116.111";
constexpr int32_t REPAIR = 107;

const race_case RACES[] = {
    {"automatic drag race",
     DRAG,
     {"auto"},
     {},
     {{2, "race_auto_drag_grid"}, {12, "race_auto_drag_mid"}, {49, "race_auto_drag_end"}},
     DIALOG_RESULT,
     answer_result(49),
     true,
     750},
    {"automatic road race",
     ROAD,
     {"auto"},
     {},
     {{2, "race_auto_road_grid"}, {60, "race_auto_road_mid"}, {193, "race_auto_road_end"}},
     DIALOG_RESULT,
     answer_result(193),
     true,
     750},
    {"scripted drag race",
     DRAG,
     {},
     scripted_player(60),
     {{5, "race_keys_drag_start"}, {10, "race_keys_drag_mid"}, {61, "race_keys_drag_end"}},
     DIALOG_RESULT,
     answer_result(61),
     true,
     750},
    {"scripted road race, steered",
     ROAD,
     {},
     scripted_player(142) + test::driving(ROAD_1989_STEERING),
     {{2, "race_steered_road_grid"}, {88, "race_steered_road_mid"}, {143, "race_steered_road_end"}},
     DIALOG_RESULT,
     answer_result(143),
     true,
     750},
    {"scripted road race, never steered",
     ROAD,
     {},
     scripted_player(60),
     {{20, "race_keys_road_mid"}, {61, "race_keys_road_end"}},
     DIALOG_REPAIR_HEAVY,
     {{62, PAY}},
     false,
     750 - REPAIR},
};

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string>& more) {
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

void expect_last_frame(const test::tqport_run& r, const char* golden) {
    ASSERT_FALSE(r.snapshots.empty()) << golden;
    int w = 0, h = 0;
    std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty()) << golden;
    EXPECT_GOLDEN(golden, frame.data(), w, h);
}

std::string clock_env(double seconds) {
    char t[48];
    std::snprintf(t, sizeof t, "TQ_VIRTUAL_CLOCK=%g", seconds);
    return t;
}

TEST(TqportRace, DebugRacesRunFromTheGridToTheirEnd) {
    for (const race_case& c : RACES) {
        SCOPED_TRACE(c.name);
        const std::string keys = keys_env(c.player + c.answers);
        for (const stop& s : c.stops) {
            test::tqport_run r =
                test::run_tqport(with(c.env, {clock_env(s.seconds), "TQ_SNAPSHOT_MS=1000000", keys}), c.args);
            ASSERT_EQ(r.status, 0) << s.golden << ": " << r.err;
            EXPECT_EQ(r.err, "") << s.golden;
            ASSERT_EQ(r.dgroup.size(), 0x10000u) << s.golden;
            EXPECT_FALSE(test::dg_ended_by_the_game(r.dgroup)) << s.golden << ": over before its stop";
            expect_last_frame(r, s.golden);
        }
        const test::tqport_run result = test::run_tqport(
            with(c.env, {clock_env(c.stops.back().seconds), "TQ_SNAPSHOT_MS=1000000", keys}), c.args);
        ASSERT_EQ(result.dgroup.size(), 0x10000u);
        EXPECT_EQ(test::dg_top_dialog(result.dgroup), c.result_dialog) << "the result waits for its answer";
        EXPECT_EQ(test::dg_word(result.dgroup, PLAYER_WON), c.won ? 1 : 0);

        // The whole race, answered: the program ends by itself a moment
        // after the last answer, through its own exit, while the clock has
        // far longer to run.
        const double last_answer = c.answers.back().at, clock = 3 * last_answer;
        test::tqport_run r = test::run_tqport(with(c.env, {clock_env(clock), "TQ_SNAPSHOT_MS=1000", keys}), c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.dgroup.size(), 0x10000u);
        EXPECT_TRUE(test::dg_ended_by_the_game(r.dgroup)) << "the run went on until its clock ran out";
        EXPECT_LT(test::dg_seconds_run(r.dgroup), last_answer + 5);
        EXPECT_GT(test::dg_seconds_run(r.dgroup), c.stops.back().seconds - 1);
        EXPECT_EQ(test::dg_dword(r.dgroup, MONEY), c.money_after);
    }
}

// The body shop's bill after the crash of the race never steered: every
// way of paying pays, and the car is driven home. P and Enter are the
// dialog's keys; the Pay button takes a click of any length, down to a
// press and a release a pump apart.
TEST(TqportRace, TheBodyShopIsPaidByKeyAndByAnyClick) {
    const struct {
        const char* how;
        test::key_items answer;
    } ways[] = {
        {"the Pay button", {{62, PAY}}},
        {"P", {{62, "19"}}},
        {"Enter", {{62, "1c"}}},
        {"a click of no length on Pay", {{61.5, "m116.111"}, {62, "lp"}, {62, "lr"}}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        const std::string keys = keys_env(scripted_player(60) + w.answer);
        const test::tqport_run r = test::run_tqport(with(ROAD, {clock_env(180), "TQ_SNAPSHOT_MS=1000000", keys}), {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(r.dgroup.size(), 0x10000u);
        EXPECT_TRUE(test::dg_ended_by_the_game(r.dgroup)) << "the bill was not answered";
        EXPECT_EQ(test::dg_dword(r.dgroup, MONEY), 750 - REPAIR) << "the repair was not paid";
    }
}

}  // namespace
