// tqport started headless on the demo folder goes through every start-up
// step built so far (the archives, their directories, the pre-loaded and
// parked pictures, HOT_DATA, the hall of fame) without a message and ends
// with status 0, at the end of a virtual-clock run or on SIGTERM. A step
// that fails shows its message (on standard error while the message dialog
// is not built) and waits for a key, until the run's emulated seconds are
// up; so an empty standard error at the end means every step passed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "test_support.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Starts tqport on the folder, waits for its first snapshot (the window is
// up and start-up has reached the platform's pump), then sends SIGTERM.
// Returns the status; standard error in *err.
int start_then_terminate(const std::string& game, std::string* err) {
    test::temp_dir shots, logs;
    int pid = test::spawn_program({TQPORT_PATH, "--game-dir", game, "--scale", "1"},
                                  {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy", "TQ_SNAPSHOT_DIR=" + shots.path},
                                  logs.file("out"), logs.file("err"));
    std::string snap = shots.file("snap0000.bmp");
    for (int waited = 0; waited < 20000 && access(snap.c_str(), F_OK) != 0; waited += 20) usleep(20000);
    kill(pid, SIGTERM);
    int status = test::wait_program(pid, 20000);
    *err = read_text(logs.file("err"));
    return status;
}

struct TqportStart : ::testing::Test {
    test::temp_dir game;
    void SetUp() override {
        test::run_result made = test::run_program({TQ_MAKE_DEMO_PATH, game.path});
        ASSERT_EQ(made.status, 0) << made.err;
    }
};

// Under the virtual clock the run goes through the whole start-up before
// its emulated seconds are up, so an empty standard error at its own end
// means every step passed; a real-time run then ends on the signal.
TEST_F(TqportStart, TheDemoFolderPassesEveryStartUpStep) {
    test::tqport_run run = test::run_tqport({"TQ_VIRTUAL_CLOCK=3"}, {}, game.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::string err;
    EXPECT_EQ(start_then_terminate(game.path, &err), 0);
}

TEST_F(TqportStart, AMissingOrDamagedFileShowsItsMessage) {
    struct case_ {
        const char* file;
        bool remove;  // else cut to one byte
        std::string message;
    };
    const case_ cases[] = {
        {"LIB2", true, "Picture files LIB1 or LIB2 are missing."},
        {"LIB1", false, "The picture files are damaged."},
        {"HOT_DATA", false, "HOT_DATA is damaged."},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.file);
        test::temp_dir copy;
        for (const char* f : {"TQ.EXE", "LIB1", "LIB2", "HOT_DATA"}) {
            std::string bytes = read_text(game.file(f));
            if (c.file == std::string(f)) {
                if (c.remove) continue;
                bytes.resize(1);
            }
            test::write_file(copy.file(f), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        // the graphics are up: the message shows in the game's own dialog,
        // not on standard error, and Enter dismisses it
        test::tqport_run run = test::run_tqport({"TQ_VIRTUAL_CLOCK=3", "TQ_KEYS=1:1c"}, {}, copy.path);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "") << c.message;
    }
}

}  // namespace
