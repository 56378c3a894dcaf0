// The gears as a player meets them in a race started by the debug entry,
// on the demo folder under the virtual clock with a fixed seed: a car
// stands in neutral on the grid (an automatic in its first position), and
// the gas held there only revs. An automatic's dashboard has the clock
// where a manual's has the tachometer, whose needle is never moved for an
// automatic. Once the lights are green and the revs of a car in neutral
// reach the top, the status line names the gear keys as they are bound,
// until a gear is in.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden.h"
#include "modules/race_dash.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

using items = test::key_items;

std::string clock_env(double seconds) { return "TQ_VIRTUAL_CLOCK=" + std::to_string(seconds); }

std::vector<uint32_t> last_frame(const test::tqport_run& r, int* w, int* h) {
    if (r.snapshots.empty()) return {};
    return test::snapshot_pixels(r.snapshots.back(), w, h);
}

test::tqport_run race_until(const std::vector<std::string>& env, const items& keys, double seconds,
                            const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = env;
    all.push_back(clock_env(seconds));
    all.push_back("TQ_SNAPSHOT_MS=1000000");
    all.push_back(test::keys_env(keys));
    return test::run_tqport(all, args);
}

const std::vector<std::string> AUTOMATIC = {"TQ_DEBUG_RACE=drag", "TQ_SEED=1989", "TQ_DEBUG_MODEL=0"};
const std::vector<std::string> THREE_SPEED = {"TQ_DEBUG_RACE=drag", "TQ_SEED=1989", "TQ_DEBUG_MODEL=5"};

TEST(TqportRaceGears, AnAutomaticShowsTheClockInADebugRace) {
    const test::tqport_run r = race_until(AUTOMATIC, {}, 2);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    EXPECT_EQ(test::dg_word(r.dgroup, PLAYER_RACE_CAR + RC_AUTOMATIC), 1);
    EXPECT_EQ(test::dg_word(r.dgroup, AUTOMATIC_CAR), 1) << "the dashboard was not told";
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = last_frame(r, &w, &h);
    ASSERT_FALSE(frame.empty());
    EXPECT_GOLDEN("race_gears_automatic_grid", frame.data(), w, h);
}

struct hint_case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    items keys;          // the gas held in neutral from after the green, then a gear
    double stuck_at;     // revs at the top in neutral: the hint is on
    double in_gear_at;   // a gear is in: the hint is gone
    const char* golden;  // the frame at stuck_at
};

// The gas from 4.2 s (the lights are green by 3 s with this seed); the
// automatic's revs stop at the top at about 7 s, the manual's reach the
// limit by 7 s and would blow the engine at about 9.5 s.
const hint_case HINTS[] = {
    {"automatic", AUTOMATIC, {}, {{4.2, "48p"}, {9, "1e"}, {12, "48r"}}, 8.5, 10, "race_gears_hint_automatic"},
    {"three-speed", THREE_SPEED, {}, {{4.2, "48p"}, {8, "1e"}, {12, "48r"}}, 7.7, 9, "race_gears_hint_manual"},
    {"three-speed, gears on W and X",
     THREE_SPEED,
     {"--keys", "gear_up=0x11,gear_down=0x2D"},
     // a script's keys reach the game as its own codes, past the bindings
     {{4.2, "48p"}, {8, "1e"}, {12, "48r"}},
     7.7,
     9,
     "race_gears_hint_bound"},
};

// The status line: the last rows of the 200-row screen.
std::vector<uint32_t> status_rows(const std::vector<uint32_t>& frame, int w, int h) {
    const int rows = 8 * h / 200;
    return std::vector<uint32_t>(frame.end() - rows * w, frame.end());
}

TEST(TqportRaceGears, GasHeldInNeutralNamesTheGearKeysUntilAGearIsIn) {
    for (const hint_case& c : HINTS) {
        SCOPED_TRACE(c.name);
        const test::tqport_run before = race_until(c.env, {}, c.stuck_at, c.args);
        const test::tqport_run stuck = race_until(c.env, c.keys, c.stuck_at, c.args);
        const test::tqport_run moving = race_until(c.env, c.keys, c.in_gear_at, c.args);
        ASSERT_EQ(stuck.status, 0) << stuck.err;
        ASSERT_EQ(moving.status, 0) << moving.err;
        ASSERT_EQ(stuck.dgroup.size(), 0x10000u);
        ASSERT_EQ(moving.dgroup.size(), 0x10000u);
        EXPECT_EQ(test::dg_word(stuck.dgroup, PLAYER_RACE_CAR + RC_GEAR), 0);
        EXPECT_EQ(test::dg_word(stuck.dgroup, PLAYER_RACE_CAR + RC_END_FLAGS), 0) << "the engine went first";
        EXPECT_EQ(test::dg_word(moving.dgroup, PLAYER_RACE_CAR + RC_GEAR), 1);

        int w = 0, h = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
        const std::vector<uint32_t> idle = last_frame(before, &w, &h);
        const std::vector<uint32_t> hint = last_frame(stuck, &w2, &h2);
        const std::vector<uint32_t> gone = last_frame(moving, &w3, &h3);
        ASSERT_FALSE(idle.empty());
        ASSERT_FALSE(hint.empty());
        ASSERT_FALSE(gone.empty());
        EXPECT_GOLDEN(c.golden, hint.data(), w2, h2);
        EXPECT_NE(status_rows(hint, w2, h2), status_rows(idle, w, h)) << "no hint on the status line";
        // In gear the line is the race's own again: the gear's label, no hint.
        const std::vector<uint32_t> gone_rows = status_rows(gone, w3, h3);
        const std::vector<uint32_t> idle_rows = status_rows(idle, w, h);
        int differ = 0;  // right of the gear label's first two cells
        for (size_t i = 0; i < gone_rows.size(); i++)
            if (int(i % size_t(w)) >= 16 * w / 320 && gone_rows[i] != idle_rows[i]) differ++;
        EXPECT_EQ(differ, 0) << "the hint stayed after the gear went in";
    }
}

// A drag race driven by hand in a real window (recorded with TQ_RECORD,
// seed 1): the stock Comet Deluxe of the debug race against Dusty Malone,
// first gear at the green with the gas held, second and third at about
// three quarters of the tachometer, then the gas lifted for a moment every
// two seconds so that the engine never sits at the limit. It wins.
TEST(TqportRaceGears, ADragRaceDrivenByHandIsWon) {
    std::ifstream in(TQ_RECORDINGS_DIR "/drag_won_by_hand.keys");
    ASSERT_TRUE(in) << "the recorded session";
    std::string keys((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!keys.empty() && (keys.back() == '\n' || keys.back() == '\r')) keys.pop_back();
    const test::tqport_run r = test::run_tqport(
        {"TQ_DEBUG_RACE=drag", "TQ_SEED=1", "TQ_DEBUG_MODEL=5", clock_env(48), "TQ_SNAPSHOT_MS=1000000", "TQ_KEYS=" + keys});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    EXPECT_EQ(test::dg_word(r.dgroup, PLAYER_WON), 1);
    EXPECT_EQ(test::dg_top_dialog(r.dgroup), DIALOG_RESULT) << "the result box waits for its answer";
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = last_frame(r, &w, &h);
    ASSERT_FALSE(frame.empty());
    EXPECT_GOLDEN("race_gears_won_by_hand", frame.data(), w, h);
}

}  // namespace
