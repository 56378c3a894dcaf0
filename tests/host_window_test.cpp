// The window (on SDL's dummy video driver): its size for a scale, Alt+Enter
// switching full screen without reaching the game, and the BMP snapshots of
// presented frames with their interval, in virtual time.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/keymap.h"
#include "test_support.h"

namespace {

// The window tests open SDL in this process: headless drivers, set before
// anything reads the environment (SDL keeps its own copy of it). An
// explicit setting from outside is kept.
const bool headless_drivers = [] {
    setenv("SDL_VIDEO_DRIVER", "dummy", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
    return true;
}();

// SDL scan codes of the keys used here (SDL's own numbering, which the
// window delivers).
constexpr int SC_RETURN = 40, SC_LALT = 226;

TEST(HostWindow, SizeForScale) {
    struct scase {
        int scale, w, h;
    };
    const scase cases[] = {
        {1, 320, 240},
        {2, 640, 480},
        {0, 960, 720},
        {-4, 960, 720},
        // the largest scale the command line lets through: its height is
        // 240 times it, not an overflowed 320 * 3 / 4 product
        {INT_MAX / 320, INT_MAX / 320 * 320, INT_MAX / 320 * 240},
        // larger: the width would not fit, the default size instead
        {INT_MAX / 320 + 1, 960, 720},
        {INT_MAX, 960, 720},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        host_window_size(c.scale, &w, &h);
        EXPECT_EQ(w, c.w) << "scale " << c.scale;
        EXPECT_EQ(h, c.h) << "scale " << c.scale;
    }
}

std::vector<uint8_t> got;
void record_byte(uint8_t b) { got.push_back(b); }

struct Window : ::testing::Test {
    test::temp_dir dir;
    void SetUp() override {
        keymap_reset();
        got.clear();
    }
    void TearDown() override {
        host_set_kbd_handler(nullptr);
        host_shutdown();
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
};

// The picture fills a 4:3 area: a logical presentation of 320 by 240,
// letterboxed, whatever the frame source's size; 320 by 200 would squash it.
TEST_F(Window, PresentationIsFourByThree) {
    ASSERT_TRUE(host_init(dir.path.c_str(), 2, false));
    struct pcase {
        int frame_w, frame_h, w, h;
    };
    const pcase cases[] = {
        {0, 0, 320, 240},  // as host_init leaves it
        {HOST_FRAME_W, HOST_FRAME_H, 320, 240},
        {160, 100, 160, 120},
    };
    for (const auto& c : cases) {
        if (c.frame_w) host_set_frame_source(nullptr, c.frame_w, c.frame_h);
        int w = 0, h = 0;
        bool letterbox = false;
        ASSERT_TRUE(host_logical_presentation(&w, &h, &letterbox));
        EXPECT_EQ(w, c.w) << c.frame_w << "x" << c.frame_h;
        EXPECT_EQ(h, c.h) << c.frame_w << "x" << c.frame_h;
        EXPECT_TRUE(letterbox);
    }
    host_set_frame_source(nullptr, HOST_FRAME_W, HOST_FRAME_H);
}

// A busy wait keeps draining the window's events while it waits: a key
// pressed 5 ms into a 40 ms wait reaches the game within a millisecond, not
// when the wait ends.
namespace busy {
uint64_t vnow, press_at, delivered_at;
uint64_t now() { return vnow; }
void sleep(uint64_t ns, bool) {
    bool before = vnow < press_at;
    vnow += ns;
    if (before && vnow >= press_at) host_queue_key_event(SC_LALT, true, false, false);
}
void key(uint8_t b) {
    if (got.empty()) delivered_at = vnow;
    got.push_back(b);
}
// The host opened on this virtual clock from `at`, with no key to come,
// and the events of the window's opening taken.
bool start(const std::string& dir, uint64_t at) {
    vnow = at;
    press_at = UINT64_MAX;
    host_set_clock(now, sleep);
    host_time_reset();
    if (!host_init(dir.c_str(), 1, false)) return false;
    process_events();
    return true;
}
}  // namespace busy

TEST_F(Window, BusyWaitDeliversKeysWhileItWaits) {
    ASSERT_TRUE(busy::start(dir.path, 1000000000000));
    host_set_kbd_handler(busy::key);
    const uint64_t start = busy::vnow;
    busy::press_at = start + 5000000;
    host_busy_wait_us(40000);
    EXPECT_GE(busy::vnow, start + 39999000);  // the whole wait, to within a microsecond
    ASSERT_EQ(got, std::vector<uint8_t>{0x38});
    EXPECT_LE(busy::delivered_at, busy::press_at + 1000000);
}

// A composed frame the same as the one on the screen is neither uploaded
// nor presented again; a window that lost its picture is drawn again from
// the frame it shows, without a new upload.
namespace same {
uint32_t fill;
bool dirty;
bool source(uint32_t* frame) {
    if (!dirty) return false;
    dirty = false;
    for (int i = 0; i < HOST_FRAME_W * HOST_FRAME_H; i++) frame[i] = fill;
    // one pixel in the last row: a difference anywhere counts
    if (fill == 3) frame[HOST_FRAME_W * HOST_FRAME_H - 1] = 4;
    return true;
}
}  // namespace same

TEST_F(Window, AFrameLikeTheOneShownIsNotPresentedAgain) {
    ASSERT_TRUE(busy::start(dir.path, 2000000000000));
    host_set_frame_source(same::source, HOST_FRAME_W, HOST_FRAME_H);
    struct step {
        uint32_t fill;
        bool dirty, expose;
        int uploaded, drawn;
    };
    const step steps[] = {
        {1, true, false, 1, 1},   // the first frame
        {1, true, false, 1, 1},   // composed again, the same: kept
        {2, true, false, 2, 2},
        {2, false, false, 2, 2},  // nothing composed
        {2, false, true, 2, 3},   // exposed: drawn again, not uploaded
        {3, true, false, 3, 4},   // all 3 but the last pixel
        {3, true, false, 3, 4},
        {1, true, false, 4, 5},
    };
    int k = 0;
    for (const auto& st : steps) {
        same::fill = st.fill;
        same::dirty = st.dirty;
        if (st.expose) host_queue_expose_event();
        busy::vnow += 10000000;  // past the gap between presents
        process_events();
        host_try_present();
        EXPECT_EQ(host_presents().uploaded, st.uploaded) << "step " << k;
        EXPECT_EQ(host_presents().drawn, st.drawn) << "step " << k;
        k++;
    }
    host_set_frame_source(nullptr, HOST_FRAME_W, HOST_FRAME_H);
}

TEST_F(Window, ScaleZeroOpensTheDefaultWindow) {
    ASSERT_TRUE(host_init(dir.path.c_str(), 0, false));
    int w = 0, h = 0;
    bool full = true;
    ASSERT_TRUE(host_window_state(&w, &h, &full));
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_FALSE(full);
}

TEST_F(Window, AltEnterTogglesFullScreenAndNeverReachesTheGame) {
    ASSERT_TRUE(host_init(dir.path.c_str(), 1, false));
    host_set_kbd_handler(record_byte);
    auto full = [] {
        int w, h;
        bool f = false;
        EXPECT_TRUE(host_window_state(&w, &h, &f));
        return f;
    };
    struct step {
        const char* what;
        int sc;
        bool down, alt, repeat;
        bool want_full;
        std::vector<uint8_t> want_bytes;
    };
    const step steps[] = {
        {"Alt+Enter", SC_RETURN, true, true, false, true, {}},
        {"Alt+Enter held: repeats are swallowed", SC_RETURN, true, true, true, true, {}},
        {"Alt+Enter held longer", SC_RETURN, true, true, true, true, {}},
        {"Return alone reaches the game", SC_RETURN, true, false, false, true, {0x1C}},
        {"and its repeats too", SC_RETURN, true, false, true, true, {0x1C}},
        {"Return released", SC_RETURN, false, false, false, true, {0x9C}},
        {"Alt alone reaches the game", SC_LALT, true, true, false, true, {0x38}},
        {"Alt+Enter again: back to a window", SC_RETURN, true, true, false, false, {}},
    };
    for (const auto& s : steps) {
        got.clear();
        host_queue_key_event(s.sc, s.down, s.alt, s.repeat);
        process_events();
        EXPECT_EQ(full(), s.want_full) << s.what;
        EXPECT_EQ(got, s.want_bytes) << s.what;
    }
}

// --- snapshots, in virtual time without a window --------------------------

constexpr uint64_t MS = 1000000;
uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

bool changes;
bool changing_source(uint32_t* frame) {
    frame[0]++;
    return changes;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Snapshots : ::testing::Test {
    test::temp_dir dir;
    void SetUp() override {
        static uint64_t next_start = 7000000 * MS;  // the host clock never goes back
        vnow = next_start;
        next_start += 100000 * MS;
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
        host_set_frame_source(changing_source, HOST_FRAME_W, HOST_FRAME_H);
    }
    void TearDown() override {
        host_set_snapshot_env(nullptr, nullptr);
        host_set_frame_source(nullptr, HOST_FRAME_W, HOST_FRAME_H);
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
    // Pumps for ms of virtual host time; returns how many snapshot files
    // exist, checking that they are numbered without gaps.
    int run_for(uint64_t ms) {
        const uint64_t end = vnow + ms * MS;
        while (vnow < end) host_pump();
        int n = 0;
        char name[32];
        for (;; n++) {
            snprintf(name, sizeof name, "snap%04d.bmp", n);
            if (!exists(dir.file(name))) break;
        }
        snprintf(name, sizeof name, "snap%04d.bmp", n + 1);
        EXPECT_FALSE(exists(dir.file(name))) << "a gap in the numbering";
        return n;
    }
};

TEST_F(Snapshots, IntervalFromTheEnvironment) {
    struct icase {
        const char* ms;
        int files_in_5s;  // taken at once, then every interval
    };
    const icase cases[] = {
        {nullptr, 3},   // 0, 2, 4 s
        {"0", 3},       // 0 keeps the 2 s default
        {"abc", 3},     // so does garbage
        {"500x", 3},
        {"-500", 3},
        {"500", 10},    // 0, 0.5, ... 4.5 s
        {"1000", 5},
    };
    for (const auto& c : cases) {
        test::temp_dir shots;
        host_set_snapshot_env(shots.path.c_str(), c.ms);
        changes = true;
        const uint64_t end = vnow + 5000 * MS - 1;
        while (vnow < end) host_pump();
        int n = 0;
        char name[32];
        for (;; n++) {
            snprintf(name, sizeof name, "snap%04d.bmp", n);
            if (!exists(shots.file(name))) break;
        }
        EXPECT_EQ(n, c.files_in_5s) << (c.ms ? c.ms : "(unset)");
    }
}

TEST_F(Snapshots, OnlyPresentedFramesAreCaptured) {
    host_set_snapshot_env(dir.path.c_str(), "100");
    changes = false;  // nothing changes: nothing is presented
    EXPECT_EQ(run_for(1000), 0);
    changes = true;
    // (the pump sleeps up to a tick, 13.7 ms, past the end of a run)
    EXPECT_EQ(run_for(1), 1);  // the first presented frame at once
    EXPECT_EQ(run_for(70), 1);
    EXPECT_EQ(run_for(40), 2);
    changes = false;
    EXPECT_EQ(run_for(1000), 2);
    host_set_snapshot_env(nullptr, nullptr);  // no folder: nothing written
    changes = true;
    EXPECT_EQ(run_for(1000), 2);
}

TEST_F(Snapshots, AMissingFolderIsMadeAndAFailureIsSaidOnce) {
    const std::string nested = dir.file("shots/deeper");
    host_set_snapshot_env(nested.c_str(), "100");
    changes = true;
    run_for(150);
    EXPECT_TRUE(exists(nested + "/snap0000.bmp"));
    EXPECT_TRUE(exists(nested + "/snap0001.bmp"));

    // a folder that cannot be made: under a plain file
    test::write_file(dir.file("plain"), {1});
    const std::string impossible = dir.file("plain/shots");
    host_set_snapshot_env(impossible.c_str(), "100");
    ::testing::internal::CaptureStderr();
    run_for(1000);  // ten snapshots due, none written
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(exists(impossible + "/snap0000.bmp"));
    const std::string said = "snapshot " + impossible + "/snap0000.bmp not written";
    EXPECT_EQ(err.find(said), 0u) << err;
    EXPECT_EQ(err.find("snapshot ", 1), std::string::npos) << err;
}

TEST_F(Snapshots, AnEmptyFolderSettingWritesNothing) {
    const char* root_snap = "/snap0000.bmp";
    ASSERT_FALSE(exists(root_snap)) << "left over from elsewhere";
    host_set_snapshot_env("", nullptr);
    changes = true;
    EXPECT_EQ(run_for(100), 0);
    bool wrote_to_root = exists(root_snap);
    if (wrote_to_root) remove(root_snap);
    EXPECT_FALSE(wrote_to_root);
}

}  // namespace
