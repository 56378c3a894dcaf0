// tqport on the demo folder under the virtual clock: the demonstration
// plays by itself for minutes without a fault, and Esc ends it with the
// game's own message, shown in the fatal-message dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "test_support.h"

namespace {

TEST(TqportFlow, TheDemonstrationRunsForMinutesWithoutAFault) {
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=180", "TQ_SEED=7"}, {"demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("fatal"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
}

TEST(TqportFlow, EscEndsTheDemonstrationWithItsMessage) {
    // Esc at 40 s; the message waits for a key the demonstration lets
    // through (0x32), and the program ends with status 0 long before the
    // clock's end
    test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=600", "TQ_SEED=7", "TQ_KEYS=40:01,41:32", "TQ_SNAPSHOT_MS=1000"}, {"demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("fatal"), std::string::npos) << r.err;
    // one snapshot a second until the end at 41 s, and no more
    EXPECT_LE(r.snapshots.size(), 43u);
}

}  // namespace

namespace {

// Title: Enter through its three waits; the name "ANN" and Enter; the
// newspaper's front page and Enter (to the garage); Esc opens the garage's
// menu; Q quits.
const char* const WALK = "TQ_KEYS=3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01,28:10";

TEST(TqportFlow, FromTheTitleThroughANewGameToTheGarageAndOut) {
    // each stop ends the run on the virtual clock with its last frame
    const struct {
        const char* seconds;
        const char* golden;
    } stops[] = {{"2", "flow_title"},     {"15", "flow_name"},     {"18", "flow_newspaper"},
                 {"22", "flow_garage"},     {"26", "flow_quit_menu"}};
    for (const auto& s : stops) {
        test::tqport_run r = test::run_tqport(
            {std::string("TQ_VIRTUAL_CLOCK=") + s.seconds, "TQ_SEED=1989", "TQ_SNAPSHOT_MS=1000000", WALK});
        ASSERT_EQ(r.status, 0) << s.golden << ": " << r.err;
        EXPECT_EQ(r.err, "") << s.golden;
        ASSERT_FALSE(r.snapshots.empty()) << s.golden;
        int w = 0, h = 0;
        std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
        ASSERT_FALSE(frame.empty()) << s.golden;
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
    // the whole walk: Q in the menu ends the program with status 0 long
    // before the clock would (one snapshot a second until then)
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=600", "TQ_SEED=1989", "TQ_SNAPSHOT_MS=1000", WALK});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_LE(r.snapshots.size(), 30u);
}

}  // namespace
