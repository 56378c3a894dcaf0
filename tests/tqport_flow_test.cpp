// tqport on the demo folder under the virtual clock: the demonstration
// plays by itself for minutes without a fault, and Esc ends it with the
// game's own message.
#include <gtest/gtest.h>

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
    EXPECT_EQ(r.err, "message: The demo is over.\n");
    // one snapshot a second until the end at 41 s, and no more
    EXPECT_LE(r.snapshots.size(), 43u);
}

}  // namespace
