// The demonstration (the "demo" switch) left to play by itself for an
// emulated hour on the demo folder under the virtual clock: no fault and
// no message on the way, the run ends at the clock's end, not before,
// presenting all along, and it gets on with the game: past the entry
// form, a car bought, races run against the town's drivers. The virtual
// clock jumps to the next tick whenever the game would wait, so the hour
// takes the seconds of its work (about 20 s on a busy machine); a program
// of its own, labelled "long" (ctest -L long runs it alone, ctest -LE long
// leaves it out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "test_support.h"

namespace {

int word(const std::vector<uint8_t>& dg, uint16_t at) { return dg[at] | dg[uint16_t(at + 1)] << 8; }

// Stake races the town's drivers (and the king) ran against the player.
int races_run(const std::vector<uint8_t>& dg) {
    int n = 0;
    for (int k = 0; k <= OPP_KING; k++) n += dg[uint16_t(opp_record(k) + OPP_RACES)];
    return n;
}

TEST(TqportDemoHour, TheDemonstrationPlaysAnHourWithoutAFault) {
    test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=3600", "TQ_SEED=23", "TQ_SNAPSHOT_MS=60000"}, {"demo"}, "", 900000);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no fatal error, no message of the game, no script line
    // a snapshot a minute while the picture changes (the pointer, the
    // colours), and the last one at the hour: a run cut short by an exit
    // of the game, or a game that stopped presenting, has far fewer
    EXPECT_GE(r.snapshots.size(), 55u);
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    // it signed the entry form (the demonstration stood there for the
    // whole hour once), bought a car and raced the town several times: a
    // demonstration stuck on any one screen runs none
    EXPECT_NE(word(r.dgroup, GARAGE_CAR) | word(r.dgroup, STORED_CARS), 0) << "no car bought";
    EXPECT_GE(races_run(r.dgroup), 3) << "the demonstration did not race";
}

// Other seeds take other ways through the garage, the classifieds, the gas
// station and the drive-in; a quarter of an hour each.
TEST(TqportDemoHour, OtherSeedsRaceToo) {
    for (const char* seed : {"TQ_SEED=1", "TQ_SEED=1989"}) {
        test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=900", seed, "TQ_SNAPSHOT_MS=60000"}, {"demo"}, "", 600000);
        ASSERT_EQ(r.status, 0) << seed << ": " << r.err;
        EXPECT_EQ(r.err, "") << seed;
        ASSERT_EQ(r.dgroup.size(), 0x10000u) << seed;
        EXPECT_GE(races_run(r.dgroup), 1) << seed << ": the demonstration did not race";
    }
}

}  // namespace
