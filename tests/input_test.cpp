// The mouse driver and the input waits: motion through the scale, clicks,
// the pointer moved and clicked by the TQ_KEYS script, the script's error
// line, time-outs, keys and clicks ending waits, queued calls firing while
// waiting, the input reset's drain. Demo image, virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/input.h"
#include "platform/gfx.h"
#include "platform/sound.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"

namespace {

using test::MS;
using test::S;

struct Input : test::InputPlatform {
    void SetUp() override {
        InputPlatform::SetUp();
        ASSERT_EQ(mouse_reset(), -1);
        dg_wb(MOUSE_PRESENT, 1);
        const uint16_t scale[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; i++) dg_ww(uint16_t(MOUSE_SCALE + 2 * i), scale[i]);
        dg_wb(CURSOR_KEYS_ON, 1);
        set_cursor(0, 0);
    }
    static void set_cursor(int16_t x, int16_t y) {
        dg_ww(CURSOR_X, uint16_t(x));
        dg_ww(CURSOR_Y, uint16_t(y));
    }
    static int16_t cx() { return dg_rsw(CURSOR_X); }
    static int16_t cy() { return dg_rsw(CURSOR_Y); }
};

TEST_F(Input, MotionGoesThroughTheScaleAndRemembersTheRest) {
    struct step {
        uint16_t shift;
        int16_t mickeys, dx, remainder;
    };
    // one axis at a time, each row after the one before
    const step steps[] = {
        {1, 1, 0, 1},     // half a pixel: nothing yet, remembered
        {1, 1, 1, 0},     // the second mickey moves by one
        {1, -1, 0, -1},
        {1, -2, -1, 0},   // -3 >> 1: the rest is dropped with the move
        {6, 63, 0, 63},   // the race's damped axis
        {6, 1, 1, 0},
        {0xFFFF, 500, 0, 500},  // a shift count beyond the word leaves nothing
    };
    for (const step& s : steps) {
        dg_ww(MOUSE_SCALE + 4, s.shift);
        host_mouse_add_mickeys(float(s.mickeys), 0);
        mouse_poll();
        EXPECT_EQ(dg_rsw(MOUSE_DX), s.dx) << s.mickeys;
        EXPECT_EQ(dg_rsw(MOUSE_SCALE), s.remainder) << s.mickeys;
    }
}

TEST_F(Input, HugeMovesClampToTheWordInsteadOfTurningAround) {
    int16_t dx = 0, dy = 0;
    host_mouse_add_mickeys(1e6f, -1e9f);
    mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, -32767);
    mouse_motion(&dx, &dy);  // the excess was dropped, not queued
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    host_mouse_add_mickeys(2.75f, -0.5f);  // fractions stay for the next call
    mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 2);
    EXPECT_EQ(dy, 0);
    host_mouse_add_mickeys(0.25f, -0.5f);
    mouse_motion(&dx, &dy);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, -1);
}

TEST_F(Input, ScriptedClickIsTheLeftButtonFor150ms) {
    set_cursor(40, 30);
    host_set_script("0.1:l");
    pump_for(110 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 1);
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 1);
    EXPECT_EQ(dg_rdw(BUTTON1_AT), 0x001E0028u);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 4);
    pump_for(150 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 0);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 0);
    // rp/rr hold the right button
    host_set_script("0:rp,0:lp,1:rr,1:lr");
    pump_for(50 * MS);
    EXPECT_EQ(mouse_buttons(), 2);
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 1);
}

// The pointer is moved through the mouse driver to where the script wants
// it, and the click there gives the hotspot's code.
TEST_F(Input, ScriptMovesThePointerAndClicksAHotspot) {
    static std::vector<std::pair<int16_t, int16_t>> asked;
    asked.clear();
    modules.hotspot_query = [](int16_t x, int16_t y) -> uint16_t {
        asked.emplace_back(x, y);
        return x == 120 && y == 80 ? 42 : 0;
    };
    dg_ww(UI_DEPTH, 1);
    set_cursor(10, 190);
    host_set_script("0.2:c120.80");
    testing::internal::CaptureStderr();
    int16_t r = ui_wait(500);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 42);
    EXPECT_EQ(err, "");
    EXPECT_EQ(cx(), 120);
    EXPECT_EQ(cy(), 80);
    // the pointer's moves ask too (for the help line); the click's is last
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked.back(), std::make_pair(int16_t(120), int16_t(80)));
    EXPECT_EQ(dg_rb(CLICK_CODE), 1);
    EXPECT_LT(script_time(), 0.5);
}

// Two hotspots side by side, as a lookup sees them: A is x 40 to 99, B x
// 100 to 159 (a right edge is outside), both y 20 to 59; the lookup
// leaves the region it found the pointer in.
uint16_t two_hotspots(int16_t x, int16_t y) {
    auto region = [](int16_t xl, int16_t xh, int16_t yl, int16_t yh, uint16_t code) {
        dg_ww(HOT_REGION, uint16_t(xl));
        dg_ww(HOT_REGION + 2, uint16_t(xh));
        dg_ww(HOT_REGION + 4, uint16_t(yl));
        dg_ww(HOT_REGION + 6, uint16_t(yh));
        dg_ww(HOT_CODE, code);
        return code;
    };
    if (y < 20) return region(0, 319, 0, 20, 0);
    if (y >= 60) return region(0, 319, 60, 199, 0);
    if (x < 40) return region(0, 40, 20, 60, 0);
    if (x < 100) return region(40, 100, 20, 60, 7);
    if (x < 160) return region(100, 160, 20, 60, 8);
    return region(160, 319, 20, 60, 0);
}

// A click on a hotspot's edge gives what the lookup gives there, whichever
// way the pointer came: the region remembered from the hotspot before does
// not reach over its right or bottom edge.
TEST_F(Input, AClickOnAnEdgeIsTheHotspotThereWhicheverWayThePointerCame) {
    struct edge_case {
        const char* came;
        int16_t from_x, from_y, to_x, to_y;
        int16_t code;
    };
    const edge_case cases[] = {
        {"from A onto B's left edge", 90, 40, 100, 40, 8},
        {"from B onto its left edge", 110, 40, 100, 40, 8},
        {"from B onto the right edge", 150, 40, 160, 40, 0},
        {"from A onto its bottom edge", 60, 50, 60, 60, 0},
        {"from above onto A's top row", 60, 10, 60, 20, 7},
        {"from B onto A's last column", 110, 40, 99, 40, 7},
    };
    modules.hotspot_query = two_hotspots;
    dg_ww(UI_DEPTH, 1);
    for (const edge_case& c : cases) {
        host_script_reset();
        set_cursor(c.from_x, c.from_y);
        dg_wb(CURSOR_MOVED, 1);
        ui_wait(2);  // the pointer's help looks it up where it stands
        char script[64];
        snprintf(script, sizeof script, "0:m%d.%d,0.3:l", c.to_x, c.to_y);
        host_set_script(script);
        const uint32_t start = dg_rdw(TICK_COUNT);
        int16_t r = ui_wait(100);
        while (r == 0 && dg_rdw(TICK_COUNT) - start < 200) r = ui_wait(100);
        EXPECT_EQ(cx(), c.to_x) << c.came;
        EXPECT_EQ(r, c.code) << c.came << " at " << cx() << "," << cy();
        ui_wait(30);  // the click's release
    }
    host_script_reset();
}

TEST_F(Input, ThePointerCheckReportsWhereThePointerStayed) {
    // the pointer is never drawn beyond (314, 194), so (400, 300) is never
    // reached; after 3 s the script says so and clicks anyway
    set_cursor(300, 100);
    host_set_script("0:c400.300");
    testing::internal::CaptureStderr();
    while (script_time() < 3.2) ui_wait(10);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "TQ_KEYS: pointer at (314,194), wanted (400,300)\n");
    EXPECT_EQ(dg_rsw(CURSOR_SHOWN_X), 314);
    EXPECT_EQ(dg_rsw(CURSOR_SHOWN_Y), 194);
    EXPECT_EQ(dg_rb(CLICK_CODE), 1);  // the click came after the report
    // without the mouse driver's query there is nothing to ask
    host_set_pointer_query(nullptr);
    host_set_script("0:m1.2");
    testing::internal::CaptureStderr();
    pump_for(50 * MS);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "TQ_KEYS: pointer at (0,0), wanted (1,2) (no pointer query)\n");
}

TEST_F(Input, WaitForTicksOrInput) {
    // nothing comes: the deadline passes at its tick
    uint32_t start = ticks();
    EXPECT_EQ(wait_ticks_or_input(20), UI_DEADLINE);
    EXPECT_EQ(ticks(), start + 21);
    EXPECT_EQ(dg_rdw(INPUT_DEADLINE), 0u);
    EXPECT_EQ(dg_rw(KEY_WAIT_MODE), 0);
    // a key first: 1003 with the key
    host_set_script("0:30");
    start = ticks();
    EXPECT_EQ(wait_ticks_or_input(20), UI_KEY_OR_CLICK);
    EXPECT_EQ(dg_rw(WAIT_KEY), 'B');
    EXPECT_LT(ticks(), start + 3);
    // a click first: 1003 with no key
    host_set_script(std::string("0:l").c_str());
    dg_ww(WAIT_KEY, 0x55);
    EXPECT_EQ(wait_ticks_or_input(20), UI_KEY_OR_CLICK);
    EXPECT_EQ(dg_rw(WAIT_KEY), 0);
}

TEST_F(Input, QueuedCallsFireWhileWaiting) {
    static std::vector<std::pair<int16_t, uint32_t>> fired;
    fired.clear();
    modules.anim_step = [](int16_t a) { fired.emplace_back(a, dg_rdw(TICK_COUNT)); };
    dg_ww(0x8EF6, 10);  // anim_priority
    const uint32_t start = ticks();
    tq_schedule_call(7, 5);
    tq_schedule_call(8, 20);
    tq_schedule_call(9, 60);
    EXPECT_EQ(ui_wait(40), 0);
    EXPECT_EQ(ticks(), start + 40);  // the ticks ran out
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], std::make_pair(int16_t(7), start + 5));
    EXPECT_EQ(fired[1], std::make_pair(int16_t(8), start + 20));
}

TEST_F(Input, KeyCodesInTheWait) {
    struct kcase {
        uint8_t key;
        int16_t result;
        bool ends;
    };
    const kcase cases[] = {
        {0xCE, 0, true},     // a menu command: signed byte plus 50
        {0x81, -77, true},
        {0xA6, 0, false},    // the music key: the wait goes on, the music toggled
        {'A', 0, false},     // a key outside key mode is ignored
    };
    dg_ww(SND_CHANNEL_NO, 1);  // the music's channel is the current one
    for (const auto& c : cases) {
        dg_ww(MUSIC_ON, 1);
        dg_wb(KEY_CODE, c.key);
        uint32_t start = ticks();
        EXPECT_EQ(ui_wait(10), c.result) << int(c.key);
        EXPECT_EQ(ticks() - start < 10, c.ends) << int(c.key);
        EXPECT_EQ(dg_rw(MUSIC_ON), c.key == KEY_MENU_MUSIC ? 0 : 1) << int(c.key);
    }
    // with an effect's channel current the music key leaves the music alone
    dg_ww(SND_CHANNEL_NO, 2);
    dg_ww(MUSIC_ON, 1);
    dg_wb(KEY_CODE, KEY_MENU_MUSIC);
    ui_wait(10);
    EXPECT_EQ(dg_rw(MUSIC_ON), 1);
    dg_ww(SND_CHANNEL_NO, 1);
}

TEST_F(Input, AClickWhileAMessageShowsDismissesIt) {
    dg_ww(MSG_SHOWING, 1);
    dg_ww(WAIT_KEY, 5);
    dg_wb(BUTTON2_CODE, KEY_CLASS_BUTTON2);
    EXPECT_EQ(ui_wait(10), UI_KEY_OR_CLICK);
    EXPECT_EQ(dg_rw(WAIT_KEY), 0);
    EXPECT_EQ(dg_rb(BUTTON2_CODE), 0);
}

// A screen clears what the last one left: both buttons' clicks, a key not
// read, and the hotspot under the pointer (looked up afresh, not from the
// cache): a click on the old screen is not taken on the new one.
TEST_F(Input, ClickClearForgetsClicksKeysAndTheHotspot) {
    dg_wb(BUTTON1_CODE, KEY_CLASS_BUTTON1);
    dg_wb(BUTTON2_CODE, KEY_CLASS_BUTTON2);
    dg_wb(KEY_CODE, 'A');
    dg_ww(HOT_CODE, 7);
    dg_ww(HOT_REGION + 2, 3);
    dg_wb(CURSOR_MOVED, 0);
    click_clear();
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 0);
    EXPECT_EQ(dg_rb(BUTTON2_CODE), 0);
    EXPECT_EQ(key_read(), 0);
    EXPECT_EQ(dg_rsw(HOT_CODE), HOT_NONE);
    EXPECT_EQ(dg_rw(HOT_REGION + 2), 0xFFFF);
    EXPECT_EQ(dg_rb(CURSOR_MOVED), 1);
}

TEST_F(Input, TheQuitKeyAndTheDemosEscEndTheProgram) {
    EXPECT_EXIT(
        {
            dg_wb(KEY_CODE, KEY_QUIT);
            ui_wait(10);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            modules.fatal_message = [](uint16_t) -> uint16_t { return 1; };
            dg_ww(DEMO_RUNNING, 1);
            kbd_isr(0x01);
            ui_wait(10);
            fprintf(stderr, "still waiting\n");
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(Input, ThePointerStaysOnTheScreen) {
    set_cursor(300, 100);
    host_mouse_add_mickeys(200, 400);  // 100 and 200 pixels
    ui_wait(3);
    EXPECT_EQ(cx(), CURSOR_X_MAX);
    EXPECT_EQ(cy(), CURSOR_Y_MAX);
    EXPECT_EQ(dg_rsw(CURSOR_SHOWN_X), CURSOR_X_MAX);
    EXPECT_EQ(dg_rb(CURSOR_MOVED), 0);
    host_mouse_add_mickeys(-1000, -1000);
    ui_wait(3);
    EXPECT_EQ(cx(), 0);
    EXPECT_EQ(cy(), 0);
}

TEST_F(Input, InputResetDrainsKeysUntilTenQuietTicks) {
    // keys every 0.1 s (7 ticks apart) for half a second
    host_set_script("0:1e,0.1:1e,0.2:1e,0.3:1e,0.4:1e");
    dg_wb(BUTTON_STATE, 5);
    dg_wb(CURSOR_KEY_DX, 1);
    tq_schedule_call(3, 100);
    dg_wdw(INPUT_DEADLINE, 12345);
    dg_ww(MOUSE_SCALE, 3);  // the motion's remainders
    dg_ww(MOUSE_SCALE + 2, 5);
    input_reset();
    // no deadline is left for the next wait, no part of a past move, and
    // no call is due any more
    EXPECT_EQ(dg_rdw(INPUT_DEADLINE), 0u);
    ASSERT_EQ(dg_rb(MOUSE_PRESENT), 1);
    EXPECT_EQ(dg_rw(MOUSE_SCALE), 0);
    EXPECT_EQ(dg_rw(MOUSE_SCALE + 2), 0);
    EXPECT_EQ(dg_rdw(TQ_FIRST_DUE), uint32_t(TQ_NONE_DUE));
    EXPECT_GE(script_time(), 0.4 + 10 * 0.01373);
    EXPECT_LT(script_time(), 0.4 + 12 * 0.01373);
    EXPECT_EQ(key_read(), 0);
    EXPECT_EQ(dg_rb(BUTTON_STATE), 0);
    EXPECT_EQ(dg_rb(CURSOR_KEY_DX), 0);
    EXPECT_EQ(dg_rsw(TQ_FIRST), -1);  // the queue is empty again
    EXPECT_EQ(dg_rsw(TQ_FREE), 0);
}

// The click that left the last screen may still be held when the next
// one resets the input: it is not a new click there, and the next press
// is.
TEST_F(Input, AButtonHeldThroughTheResetIsNotANewClick) {
    set_cursor(40, 30);
    host_set_script("0:lp,0.5:lr,0.8:lp");
    pump_for(50 * MS);
    input_reset();  // drains for ten quiet ticks: the button is still down
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 0);
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 1);
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 0) << "the held button came back as a click";
    pump_for(400 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 0);
    pump_for(300 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 1) << "the next press is a click";
}

// The click that started the wait is still held when it begins (the
// calendar's): the wait goes on until the button is let go and pressed
// again, or the ticks run out.
TEST_F(Input, AButtonHeldIntoTheClickWaitDoesNotEndIt) {
    struct item {
        double at;  // seconds after the press, which is held into the wait at 0.1
        const char* action;
    };
    struct held_case {
        std::vector<item> script;
        double ends_at;  // seconds; 0 for the ticks running out
    };
    const held_case cases[] = {
        {{{0, "lp"}, {0.4, "lr"}}, 0},
        {{{0, "lp"}, {0.4, "lr"}, {0.7, "lp"}, {0.9, "lr"}}, 0.7},
        {{{0, "lp"}, {0.4, "lr"}, {0.7, "1c"}}, 0.7},  // Enter
    };
    for (const held_case& c : cases) {
        host_script_reset();
        const double t0 = script_time();
        std::string script;
        for (const item& i : c.script)
            script += (script.empty() ? "" : ",") + std::to_string(t0 + i.at) + ":" + i.action;
        host_set_script(script.c_str());
        pump_for(100 * MS);
        mouse_poll();  // the click, taken by the screen before
        ASSERT_EQ(dg_rw(MOUSE_LEFT), 1) << script;
        dg_wb(BUTTON1_CODE, 0);
        wait_click_or_key(100);  // 1.37 s
        const double ended = script_time() - t0;
        if (c.ends_at == 0) EXPECT_GT(ended, 1.4) << script;
        else EXPECT_NEAR(ended, c.ends_at, 0.05) << script;
        pump_for(400 * MS);
        mouse_poll();
    }
    host_script_reset();
}

// A click whose release and the next press both fall between two polls
// (the game drawing, a bolt falling) is a click of its own: the button is
// down at both polls, but pressed anew.
TEST_F(Input, APressAgainBetweenTwoPollsIsANewClick) {
    set_cursor(40, 30);
    host_set_script("0:lp,0.1:lr,0.2:lp,0.3:lr");
    pump_for(50 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 1);
    dg_wb(BUTTON1_CODE, 0);  // taken
    pump_for(200 * MS);      // let go and pressed again, no poll between
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 1);
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 1) << "the second click was taken for the first one held";
    dg_wb(BUTTON1_CODE, 0);
    mouse_poll();  // still held: no click
    EXPECT_EQ(dg_rb(BUTTON1_CODE), 0);
    pump_for(200 * MS);
    mouse_poll();
    EXPECT_EQ(dg_rw(MOUSE_LEFT), 0);
}

TEST_F(Input, WaitForAClickOrKey) {
    struct wcase {
        const char* script;
        bool ends_early;
    };
    const wcase cases[] = {
        {"0:1c", true},    // Enter
        {"0:01", true},    // Esc
        {"0:l", true},     // the mouse button
        {"0:39", true},    // the button key
        {"0:32", false},   // M: the music key, the wait goes on
        {"0:1e", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        host_set_script(c.script);
        dg_ww(MUSIC_ON, 1);
        uint32_t start = ticks();
        wait_click_or_key(30);
        EXPECT_EQ(ticks() - start < 30, c.ends_early) << (c.script ? c.script : "nothing");
        // M toggles the music (off here), nothing else touches it
        const bool m = c.script && std::string(c.script) == "0:32";
        EXPECT_EQ(dg_rw(MUSIC_ON), m ? 0 : 1) << (c.script ? c.script : "nothing");
        pump_for(200 * MS);  // let a scripted click end
    }
}

// The waits turn the three colours every 16th tick, only while the flag
// is set, the music on and the speaker gated on.
TEST_F(Input, ColourCyclingRunsInTheWaitsWhileTheMusicPlays) {
    const struct {
        uint8_t on, music, gated;
        bool turns;
    } cases[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.on) * 100 + c.music * 10 + c.gated);
        for (int i = 0; i < 3; i++) dg_wb(uint16_t(PAL_CYCLE + i), uint8_t(1 + i));
        dg_wb(PAL_CYCLE_ON, c.on);
        dg_ww(MUSIC_ON, c.music);
        dg_wb(SPK_ENABLED, c.gated);
        ui_wait(20);  // one or two 16th ticks
        const bool turned = dg_rb(PAL_CYCLE) != 1;
        EXPECT_EQ(turned, c.turns);
        if (turned) {
            // the shadow of register 6 follows the first byte
            const uint8_t first = dg_rb(PAL_CYCLE);
            const uint8_t shadow = dg_rb(PAL_SHADOW + 6);
            ega_set_palreg(6, first);
            EXPECT_EQ(dg_rb(PAL_SHADOW + 6), shadow);
        }
    }
    dg_wb(PAL_CYCLE_ON, 0);
    dg_ww(MUSIC_ON, 0);
}

TEST_F(Input, ColourCyclingTurnsTheThreeColours) {
    const uint8_t before[3] = {dg_rb(PAL_CYCLE), dg_rb(PAL_CYCLE + 1), dg_rb(PAL_CYCLE + 2)};
    pal_cycle_rotate();
    EXPECT_EQ(dg_rb(PAL_CYCLE), before[2]);
    EXPECT_EQ(dg_rb(PAL_CYCLE + 1), before[0]);
    EXPECT_EQ(dg_rb(PAL_CYCLE + 2), before[1]);
    pal_cycle_rotate();
    pal_cycle_rotate();
    for (int i = 0; i < 3; i++) EXPECT_EQ(dg_rb(uint16_t(PAL_CYCLE + i)), before[i]) << i;
}

}  // namespace
