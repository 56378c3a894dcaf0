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

int32_t dword(const std::vector<uint8_t>& dg, uint16_t at) {
    return int32_t(uint32_t(word(dg, at)) | uint32_t(word(dg, uint16_t(at + 2))) << 16);
}

// What a player watching would have seen: the demonstration's $10000 of a
// new game spent on the car and its parts and moved by the races, the
// races for money booked on both sides (the player's count of stake races
// is the racers' count of races against him), a car in the garage with
// its engine and tyres in, and the workshop visited: the spare part it
// gives itself on the screen that needs one is in the spares.
void expect_a_played_game(const std::vector<uint8_t>& dg) {
    const int32_t money = dword(dg, MONEY);
    EXPECT_LT(money, 10000) << "the money never moved";
    EXPECT_GT(money, 0);
    EXPECT_EQ(word(dg, STAKE_RACES), races_run(dg));
    const uint16_t car = uint16_t(word(dg, GARAGE_CAR));
    ASSERT_NE(car, 0) << "no car in the garage";
    EXPECT_NE(word(dg, uint16_t(car + CAR_ENGINE)), 0);
    EXPECT_NE(word(dg, uint16_t(car + CAR_TYRES)), 0);
    EXPECT_NE(word(dg, SPARE_PARTS), 0) << "the workshop was never visited";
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
    expect_a_played_game(r.dgroup);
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
        SCOPED_TRACE(seed);
        const int32_t money = dword(r.dgroup, MONEY);
        EXPECT_LT(money, 10000) << "the money never moved";
        EXPECT_EQ(word(r.dgroup, STAKE_RACES), races_run(r.dgroup));
    }
}

}  // namespace
