// tqport started straight into a race by the debug entry (TQ_DEBUG_RACE),
// on the demo folder under the virtual clock with a fixed seed: the
// automatic driver (the "auto" switch) finishes a drag race and a road race
// on its own (and wins both); a player scripted with TQ_KEYS wins a drag
// race, and the same player on the road course, who never steers, leaves
// the road at the first bend and ends at the body shop. Each race is seen
// on the grid, in mid-race and at its end, as golden frames; every run ends
// by itself, with status 0 and nothing on standard error, long before its
// clock would end it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "test_support.h"

namespace {

struct stop {
    int seconds;         // the run ends there, on the virtual clock, with its last frame
    const char* golden;  // that frame
};

struct race_case {
    const char* name;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::vector<stop> stops;  // the grid and mid-race
    const char* end_golden;   // the last frame of the whole race
    int clock;                // the whole run's clock: well past the race's end
};

// The scripted player: first gear and the gas once the lights are green
// (by 3 s with this seed), then one gear up every 2.5 s to the top gear,
// where the gas is lifted for 0.8 s every 3 s so that the revs leave the
// limit before the engine blows.
std::string scripted_player(int until) {
    std::string keys = "TQ_KEYS=4:1e,4.2:48p,6:1e,8.5:1e,11:1e";
    for (int t = 14; t < until; t += 3) keys += "," + std::to_string(t) + ":48r," + std::to_string(t) + ".8:48p";
    return keys;
}

const race_case RACES[] = {
    {"automatic drag race",
     {"TQ_DEBUG_RACE=drag", "TQ_SEED=1989"},
     {"auto"},
     {{2, "race_auto_drag_grid"}, {12, "race_auto_drag_mid"}},
     "race_auto_drag_end",
     120},
    {"automatic road race",
     {"TQ_DEBUG_RACE=road", "TQ_SEED=1989", "TQ_DEBUG_MODEL=7", "TQ_DEBUG_OPP=3"},
     {"auto"},
     {{2, "race_auto_road_grid"}, {60, "race_auto_road_mid"}},
     "race_auto_road_end",
     400},
    {"scripted drag race",
     {"TQ_DEBUG_RACE=drag", "TQ_SEED=1989", scripted_player(60)},
     {},
     {{5, "race_keys_drag_start"}, {10, "race_keys_drag_mid"}},
     "race_keys_drag_end",
     120},
    {"scripted road race",
     {"TQ_DEBUG_RACE=road", "TQ_SEED=1989", "TQ_DEBUG_MODEL=7", "TQ_DEBUG_OPP=3", scripted_player(60)},
     {},
     {{20, "race_keys_road_mid"}},
     "race_keys_road_end",
     400},
};

std::vector<std::string> with(std::vector<std::string> env, const std::string& more) {
    env.push_back(more);
    return env;
}

void expect_last_frame(const test::tqport_run& r, const char* golden) {
    ASSERT_FALSE(r.snapshots.empty()) << golden;
    int w = 0, h = 0;
    std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty()) << golden;
    EXPECT_GOLDEN(golden, frame.data(), w, h);
}

TEST(TqportRace, DebugRacesRunFromTheGridToTheirEnd) {
    for (const race_case& c : RACES) {
        SCOPED_TRACE(c.name);
        for (const stop& s : c.stops) {
            test::tqport_run r = test::run_tqport(
                with(with(c.env, "TQ_VIRTUAL_CLOCK=" + std::to_string(s.seconds)), "TQ_SNAPSHOT_MS=1000000"),
                c.args);
            ASSERT_EQ(r.status, 0) << s.golden << ": " << r.err;
            EXPECT_EQ(r.err, "") << s.golden;
            expect_last_frame(r, s.golden);
        }
        // The whole race, a snapshot every second: the program ends by itself
        // after the race, so the snapshots stop long before the clock's end.
        test::tqport_run r =
            test::run_tqport(with(with(c.env, "TQ_VIRTUAL_CLOCK=" + std::to_string(c.clock)), "TQ_SNAPSHOT_MS=1000"),
                             c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_LT(r.snapshots.size(), size_t(c.clock) * 3 / 4);
        expect_last_frame(r, c.end_golden);
    }
}

}  // namespace
