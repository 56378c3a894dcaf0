// The demonstration (the "demo" switch) left to play by itself for an
// emulated hour on the demo folder under the virtual clock: no fault and
// no message on the way, and the run ends at the clock's end, not before,
// presenting all along. The virtual clock jumps to the next tick whenever
// the game would wait, so the hour takes the seconds of its work (about
// 20 s on a busy machine); a program of its own, labelled "long"
// (ctest -L long runs it alone, ctest -LE long leaves it out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(TqportDemoHour, TheDemonstrationPlaysAnHourWithoutAFault) {
    test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=3600", "TQ_SEED=23", "TQ_SNAPSHOT_MS=60000"}, {"demo"}, "", 900000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no fatal error, no message of the game, no script line
    // a snapshot a minute while the picture changes (the pointer, the
    // colours), and the last one at the hour: a run cut short by an exit
    // of the game, or a game that stopped presenting, has far fewer
    EXPECT_GE(r.snapshots.size(), 55u);
}

}  // namespace
