// TQ_RECORD: a session played through the window (key and button events
// pushed into SDL's queue, as the window delivers them) is written as a
// TQ_KEYS script; replayed on the same virtual clock, a small stand-in game
// sees every key at the same pump and tick, and every press at the same
// pointer position, and its presented frames (the snapshots) are the same.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/keymap.h"
#include "test_support.h"

namespace {

constexpr uint64_t MS = 1000000;
uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

// The stand-in game: a keyboard handler and a mouse driver that note what
// arrives with the pump and the tick it arrived at, and a frame drawn
// from that note.
struct {
    uint64_t pump;
    int mickeys_x, mickeys_y;
    uint8_t buttons;
    std::vector<std::string> seen;
    size_t drawn;
} game;

std::string at_pump(const char* what) {
    char s[96];
    snprintf(s, sizeof s, "pump %llu tick %llu: %s", (unsigned long long)game.pump,
             (unsigned long long)host_time().ticks_run, what);
    return s;
}
void take_byte(uint8_t b) {
    char s[16];
    snprintf(s, sizeof s, "byte %02x", b);
    game.seen.push_back(at_pump(s));
}
bool pointer_at(int16_t* x, int16_t* y) {
    *x = int16_t(game.mickeys_x / 2);
    *y = int16_t(game.mickeys_y / 2);
    return true;
}
bool draw(uint32_t* frame) {
    if (game.drawn == game.seen.size()) return false;
    game.drawn = game.seen.size();
    for (int i = 0; i < HOST_FRAME_W * HOST_FRAME_H; i++) frame[i] = 0;
    // one row per thing seen, its text's bytes as pixels
    for (size_t r = 0; r < game.seen.size() && r < HOST_FRAME_H; r++)
        for (size_t c = 0; c < game.seen[r].size() && c < HOST_FRAME_W; c++)
            frame[r * HOST_FRAME_W + c] = uint32_t(uint8_t(game.seen[r][c])) * 0x010101u;
    return true;
}
// The game's loop: pump, then read the mouse as the driver does.
void game_frame() {
    host_pump();
    game.pump++;
    int16_t dx = 0, dy = 0;
    host_mouse_mickeys(&dx, &dy);
    game.mickeys_x += dx;
    game.mickeys_y += dy;
    uint8_t b = 0;
    host_mouse_read(&b);
    if (b != game.buttons) {
        char s[64];
        int16_t x, y;
        pointer_at(&x, &y);
        snprintf(s, sizeof s, "buttons %d at (%d,%d)", b, x, y);
        game.seen.push_back(at_pump(s));
        game.buttons = b;
    }
}

void push_button(bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = down;
    SDL_PushEvent(&e);
}
void push_motion(float dx, float dy) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

// Each run starts on the clock a virtual minute after the last, as the
// real clock only goes forward (the pump remembers when it last presented);
// everything the game and the script see counts from the clock's base.
void start_clock() {
    static uint64_t next_start = 60000 * MS;
    vnow = next_start;
    next_start += 60000 * MS;
    host_set_clock(virtual_now, virtual_sleep);
    host_time_reset();
}

struct timed {
    uint64_t ms;
    std::function<void()> act;
};

struct run_out {
    std::vector<std::string> seen;
    std::vector<std::string> snapshots;
};

struct Record : ::testing::Test {
    test::temp_dir dir;
    void SetUp() override {
        keymap_reset();
        host_input_reset();
        host_script_reset();
        host_set_script(nullptr);
        ASSERT_TRUE(host_init(dir.path.c_str(), 3, false));
    }
    void TearDown() override {
        host_record_start(nullptr);
        host_set_frame_source(nullptr, HOST_FRAME_W, HOST_FRAME_H);
        host_set_snapshot_env(nullptr, nullptr);
        host_set_kbd_handler(nullptr);
        host_shutdown();
        host_script_reset();
        host_input_reset();
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }

    // One run of a second of the stand-in game from the same start: the
    // events pushed at their times (the recording), or none (the replay).
    run_out play(const std::vector<timed>& events, const std::string& snap_dir) {
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
        game = {};
        start_clock();
        host_set_kbd_handler(take_byte);
        host_set_pointer_query(pointer_at);
        host_set_frame_source(draw, HOST_FRAME_W, HOST_FRAME_H);
        host_set_snapshot_env(snap_dir.c_str(), "1");
        const uint64_t start = vnow;
        size_t next = 0;
        while (vnow - start < 1000 * MS) {
            while (next < events.size() && vnow - start >= events[next].ms * MS) events[next++].act();
            game_frame();
        }
        run_out out{game.seen, {}};
        for (int i = 0;; i++) {
            char name[32];
            snprintf(name, sizeof name, "/snap%04d.bmp", i);
            std::ifstream in(snap_dir + name, std::ios::binary);
            if (!in) break;
            std::stringstream ss;
            ss << in.rdbuf();
            out.snapshots.push_back(ss.str());
        }
        host_set_snapshot_env(nullptr, nullptr);
        return out;
    }

    std::string record(const std::vector<timed>& events, run_out* out) {
        const std::string file = dir.path + "/session.txt";
        host_record_start(file.c_str());
        *out = play(events, dir.path + "/recorded");
        host_record_start(nullptr);
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        return text;
    }

    run_out replay(const std::string& script) {
        host_input_reset();
        host_set_script(script.c_str());
        run_out out = play({}, dir.path + "/replayed");
        host_script_reset();
        return out;
    }
};

auto key = [](SDL_Scancode sc, bool down) { return [=] { host_queue_key_event(sc, down, false, false); }; };

TEST_F(Record, KeysAndAClickReplayAtTheSamePumpsAndFrames) {
    const std::vector<timed> session = {
        {100, key(SDL_SCANCODE_RETURN, true)},  {180, key(SDL_SCANCODE_RETURN, false)},
        {250, key(SDL_SCANCODE_RIGHT, true)},   {300, key(SDL_SCANCODE_RIGHT, false)},
        {400, [] { push_button(true); }},       {520, [] { push_button(false); }},
        // two keys in one pump, then Pause (six bytes on press)
        {600, key(SDL_SCANCODE_A, true)},       {600, key(SDL_SCANCODE_S, true)},
        {700, key(SDL_SCANCODE_S, false)},      {700, key(SDL_SCANCODE_A, false)},
        {800, key(SDL_SCANCODE_PAUSE, true)},   {810, key(SDL_SCANCODE_PAUSE, false)},
    };
    run_out rec;
    const std::string script = record(session, &rec);
    // the recording reached the game as the window's events would have
    std::vector<std::string> bytes;
    for (const std::string& s : rec.seen) bytes.push_back(s.substr(s.find(": ") + 2));
    const std::vector<std::string> want = {
        "byte 1c", "byte 9c", "byte e0", "byte 4d", "byte e0", "byte cd", "buttons 1 at (0,0)",
        "buttons 0 at (0,0)", "byte 1e", "byte 1f", "byte 9f", "byte 9e",
        "byte e1", "byte 1d", "byte 45", "byte e1", "byte 9d", "byte c5"};
    EXPECT_EQ(bytes, want);
    // written in the script's own words
    for (const char* item : {":1cp,", ":1cr,", ":e04dp,", ":e04dr,", ":lp,", ":lr,", ":1ep,", ":1fp,",
                             ":e1+1d+45+e1+9d+c5p"})
        EXPECT_NE(script.find(item), std::string::npos) << item << " in " << script;

    run_out again = replay(script);
    EXPECT_EQ(again.seen, rec.seen);
    ASSERT_GE(rec.snapshots.size(), 10u);
    ASSERT_EQ(again.snapshots.size(), rec.snapshots.size());
    for (size_t i = 0; i < rec.snapshots.size(); i++) EXPECT_TRUE(again.snapshots[i] == rec.snapshots[i]) << i;
}

TEST_F(Record, AClickAfterAMoveLandsWhereThePointerWas) {
    const std::vector<timed> session = {
        {100, [] { push_motion(30, 18); }},  // 10 by 5 game pixels in a 960 by 720 window
        {300, [] { push_button(true); }},
        {400, [] { push_button(false); }},
        {600, key(SDL_SCANCODE_SPACE, true)},
        {650, key(SDL_SCANCODE_SPACE, false)},
    };
    run_out rec;
    const std::string script = record(session, &rec);
    // the pointer's way is written as the mickeys the driver was given
    EXPECT_NE(script.find(":M20.10,"), std::string::npos) << script;
    EXPECT_EQ(script.find(":m"), std::string::npos) << "no pointer check is needed: " << script;
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_NE(rec.seen[0].find("buttons 1 at (10,5)"), std::string::npos) << rec.seen[0];
    // the replay moves the pointer the same way at the same pumps: the
    // press, the release and the later keys come at the same pumps and
    // ticks, and the frames are the same
    run_out again = replay(script);
    EXPECT_EQ(again.seen, rec.seen);
    ASSERT_EQ(again.snapshots.size(), rec.snapshots.size());
    for (size_t i = 0; i < rec.snapshots.size(); i++) EXPECT_TRUE(again.snapshots[i] == rec.snapshots[i]) << i;
}

// A hand's way across the window during a second: motion events of
// fractions of a pixel and of many pixels, some between two pumps, with
// clicks among them; recorded and replayed, every move reaches the game
// at the same pump.
TEST_F(Record, APointersWholeWayReplaysAtTheSamePumps) {
    std::vector<timed> session;
    for (int i = 0; i < 90; i++) {
        const float dx = float((i * 7) % 13) - 5.5f, dy = float((i * 5) % 11) * 0.4f - 2.0f;
        session.push_back({uint64_t(20 + 10 * i), [=] { push_motion(dx, dy); }});
        if (i % 3 == 0) session.push_back({uint64_t(20 + 10 * i), [=] { push_motion(0.3f, -0.2f); }});
    }
    for (uint64_t at : {250u, 610u}) {
        session.push_back({at, [] { push_button(true); }});
        session.push_back({at + 40, [] { push_button(false); }});
    }
    std::stable_sort(session.begin(), session.end(), [](const timed& a, const timed& b) { return a.ms < b.ms; });
    run_out rec;
    const std::string script = record(session, &rec);
    ASSERT_NE(script.find(":M"), std::string::npos) << script;
    run_out again = replay(script);
    EXPECT_EQ(again.seen, rec.seen);
    int16_t x = 0, y = 0;
    pointer_at(&x, &y);
    EXPECT_NE(x, 0) << "the pointer moved";
    ASSERT_EQ(again.snapshots.size(), rec.snapshots.size());
    for (size_t i = 0; i < rec.snapshots.size(); i++) EXPECT_TRUE(again.snapshots[i] == rec.snapshots[i]) << i;
}

// A press let go again before the game next reads the buttons (both
// events in one pump) is seen as a press once, then as up.
TEST_F(Record, AClickShorterThanAPumpIsStillAClick) {
    const std::vector<timed> session = {{300, [] { push_button(true); }}, {300, [] { push_button(false); }},
                                        {600, [] { push_button(true); }}, {600, [] { push_button(false); }}};
    run_out plain = play(session, dir.path + "/plain");
    std::vector<std::string> buttons;
    for (const std::string& s : plain.seen) buttons.push_back(s.substr(s.find(": ") + 2));
    const std::vector<std::string> want = {"buttons 1 at (0,0)", "buttons 0 at (0,0)", "buttons 1 at (0,0)",
                                           "buttons 0 at (0,0)"};
    EXPECT_EQ(buttons, want);
    // recorded, the two clicks replay as they were played
    run_out rec;
    const std::string script = record(session, &rec);
    run_out again = replay(script);
    EXPECT_EQ(again.seen, rec.seen);
    EXPECT_EQ(rec.seen.size(), 4u) << script;
}

TEST_F(Record, TheFileIsCompleteAfterEachItem) {
    // a crash keeps what was played: the items are on disk as they happen
    const std::string file = dir.path + "/partial.txt";
    host_record_start(file.c_str());
    game = {};
    start_clock();
    host_set_kbd_handler(take_byte);
    host_queue_key_event(SDL_SCANCODE_ESCAPE, true, false, false);
    for (int i = 0; i < 3; i++) game_frame();
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "0:1p");
}

}  // namespace
