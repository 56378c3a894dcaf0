// tqport as a player starts it, headless: on the demo folder it opens its
// window (SDL's dummy video driver), presents the composed screen, writes a
// snapshot, and ends with status 0 when it is asked to quit by a signal.
// This runs a real process, so it waits on the wall clock, with bounds
// wide enough for a busy machine (a passing run ends as soon as the
// snapshot is there and the program has quit). The program is started with
// the signals at their defaults, so a run of the tests as a background job
// (which ignores SIGINT) asks it to quit as a terminal would.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "test_support.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A BMP counts as written once the size in its header is all there.
bool complete_bmp(const std::vector<uint8_t>& b) { return b.size() >= 54 && b[0] == 'B' && le32(b, 2) == b.size(); }

constexpr int WAIT_MS = 90000;

TEST(TqportWindow, SnapshotThenQuitOnSignal) {
    test::temp_dir game, shots, logs;
    test::run_result made = test::run_program({TQ_MAKE_DEMO_PATH, game.path});
    ASSERT_EQ(made.status, 0) << made.err;
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        std::string snap = shots.file("snap0000.bmp");
        unlink(snap.c_str());
        int pid = test::spawn_program({TQPORT_PATH, "--game-dir", game.path, "--scale", "1"},
                                      {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy", "TQ_SNAPSHOT_DIR=" + shots.path},
                                      logs.file("out"), logs.file("err"));
        std::vector<uint8_t> bmp;
        for (int waited = 0; waited < WAIT_MS && !complete_bmp(bmp); waited += 20) {
            usleep(20000);
            bmp = read_all(snap);
        }
        kill(pid, sig);
        int status = test::wait_program(pid, WAIT_MS);
        EXPECT_EQ(status, 0) << read_all(logs.file("err")).size() << " bytes on stderr";
        ASSERT_TRUE(complete_bmp(bmp)) << "no snapshot within " << WAIT_MS / 1000 << " s";
        EXPECT_EQ(le32(bmp, 18), 320u);                     // width
        EXPECT_EQ(int32_t(le32(bmp, 22)) < 0 ? -int32_t(le32(bmp, 22)) : int32_t(le32(bmp, 22)), 200);
        // freshly cleared video memory through the mode's palette: black
        uint32_t offset = le32(bmp, 10);
        bool all_black = true;
        for (size_t i = offset; i < bmp.size(); i++) all_black &= bmp[i] == 0;
        EXPECT_TRUE(all_black);
        EXPECT_EQ(read_all(logs.file("err")).size(), 0u);
    }
}

}  // namespace
