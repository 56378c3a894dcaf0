// tqport run as a process on the virtual clock: a scripted run ends by
// itself with status 0 after its emulated seconds, with a last snapshot,
// and two runs of the same script and seed write the same frames and the
// same messages.
#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"

namespace {

TEST(TqportScript, VirtualClockRunsEndByThemselvesAndRepeatExactly) {
    const std::vector<std::string> env = {
        "TQ_VIRTUAL_CLOCK=5", "TQ_SEED=1989", "TQ_SNAPSHOT_MS=500",
        // keys, a pointer check the title never satisfies, a click
        "TQ_KEYS=0.5:1e+30,1:c100.50,4.5:l,4.8:e048p"};
    test::tqport_run a = test::run_tqport(env), b = test::run_tqport(env);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // nobody moves the pointer from where the start-up put it: after 3 s
    // the script says where it is
    EXPECT_EQ(a.err, "TQ_KEYS: pointer at (158,128), wanted (100,50)\n");
    EXPECT_EQ(a.err, b.err);
    // the title's frames as they change, then the last picture at the end
    ASSERT_GE(a.snapshots.size(), 2u);
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    for (size_t i = 0; i < a.snapshots.size(); i++) EXPECT_TRUE(a.snapshots[i] == b.snapshots[i]) << i;
    EXPECT_GT(a.snapshots[1].size(), 320u * 200u);
}

TEST(TqportScript, ABadScriptItemEndsTheScriptWithALine) {
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=1", "TQ_KEYS=0.1:1c,0.2:zz,0.3:1c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "TQ_KEYS: cannot read \"zz,0.3:1c\", script ended\n");
}

// TQ_KEYS=@FILE reads the script from a file, up to its first line break;
// a file that is not there or is no file is said once, and the game plays
// on without a script. A motion item whose numbers cannot be read ends the
// script as any such item does.
TEST(TqportScript, AScriptFromAFile) {
    test::temp_dir dir;
    std::ofstream(dir.file("keys.txt")) << "0.1:M4.-6,0.2:M3\n0.3:1c";
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=1", "TQ_KEYS=@" + dir.file("keys.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "TQ_KEYS: cannot read \"M3\", script ended\n") << "the script was not the file's first line";
    for (const std::string& bad : {dir.file("none.txt"), dir.path}) {
        r = test::run_tqport({"TQ_VIRTUAL_CLOCK=1", "TQ_KEYS=@" + bad});
        EXPECT_EQ(r.status, 0) << bad;
        EXPECT_EQ(r.err, "TQ_KEYS: cannot read " + bad + "\n");
    }
}

// A fraction of a second is a clock; what is not a number of seconds ends
// the run as a bad setting instead of letting it run on the wall clock.
TEST(TqportScript, TheVirtualClockTakesFractionsAndRefusesTheRest) {
    const test::tqport_run half = test::run_tqport({"TQ_VIRTUAL_CLOCK=1.5"});
    EXPECT_EQ(half.status, 0) << half.err;
    EXPECT_EQ(half.err, "");
    for (const char* bad : {"abc", "0", "-3", "2s", "1e300"}) {
        const test::tqport_run r = test::run_tqport({std::string("TQ_VIRTUAL_CLOCK=") + bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_EQ(r.err, "TQ_VIRTUAL_CLOCK must be a number of seconds above 0\n") << bad;
    }
}

}  // namespace
