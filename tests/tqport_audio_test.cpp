// tqport's sound as a player meets it, headless: with the dummy audio
// device and with no audio driver at all the game runs, and the speaker
// dump (TQ_AUDIO_DUMP) is a valid WAV file after a quit signal. This runs a
// real process, so it waits on the wall clock, with bounds.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
std::string read_text(const std::string& path) {
    auto b = read_all(path);
    return std::string(b.begin(), b.end());
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

size_t count_of(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
}

TEST(TqportAudio, DumpIsAValidWavAfterAQuitSignalWithOrWithoutADevice) {
    test::temp_dir game, out;
    test::run_result made = test::run_program({TQ_MAKE_DEMO_PATH, game.path});
    ASSERT_EQ(made.status, 0) << made.err;
    struct scase {
        const char* driver;
        bool device;
    };
    for (auto c : {scase{"dummy", true}, scase{"no-such-driver", false}}) {
        SCOPED_TRACE(c.driver);
        std::string wav = out.file(std::string(c.driver) + ".wav");
        int pid = test::spawn_program({TQPORT_PATH, "--game-dir", game.path, "--scale", "1"},
                                      {"SDL_VIDEO_DRIVER=dummy", std::string("SDL_AUDIO_DRIVER=") + c.driver,
                                       "TQ_AUDIO_DUMP=" + wav},
                                      out.file("stdout"), out.file("stderr"));
        // running: the dump grows past its header as the ticks render
        std::vector<uint8_t> b;
        for (int waited = 0; waited < 20000 && b.size() < 44 + 2 * 4410; waited += 20) {
            usleep(20000);
            b = read_all(wav);
        }
        ASSERT_GE(b.size(), 44u + 2 * 4410) << "no sound rendered within 20 s";
        kill(pid, SIGTERM);
        EXPECT_EQ(test::wait_program(pid, 20000), 0);
        b = read_all(wav);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        EXPECT_EQ(le32(b, 40), b.size() - 44);
        EXPECT_EQ(b.size() % 2, 0u);
        std::string err = read_text(out.file("stderr"));
        EXPECT_EQ(count_of(err, "audio unavailable: "), c.device ? 0u : 1u) << err;
        if (!c.device) {
            EXPECT_EQ(count_of(err, "\n"), 1u) << err;  // and nothing else
        }
    }
}

}  // namespace
