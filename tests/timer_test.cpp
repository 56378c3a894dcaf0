// Tick handlers, the timer queue and the platform's start and exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "demo_folder.h"
#include "test_support.h"

namespace {

constexpr uint16_t CURSOR_X = 0x472A, CURSOR_Y = 0x472C, CURSOR_MOVED = 0x6C4A,
                   CURSOR_KEYS_ON = 0x4733, CURSOR_KEY_DX = 0x472E, CURSOR_KEY_DY = 0x472F,
                   CURSOR_GOAL_X = 0x06AE, CURSOR_GOAL_Y = 0x06B0, DEMO_FAST = 0x06A6;

int race_steps, demo_steps;
std::vector<int16_t> fired;

struct Timer : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        modules_init();
        race_steps = demo_steps = 0;
        fired.clear();
        modules.race_step = [] { race_steps++; };
        modules.demo_step = [] { demo_steps++; };
        modules.anim_step = [](int16_t a) { fired.push_back(a); };
        dg_ww(0x8EF6, 10);  // anim_priority
    }
    uint32_t bios() const { return uint32_t(lin_rw(BIOS_TICKS_LINEAR)) | uint32_t(lin_rw(BIOS_TICKS_LINEAR + 2)) << 16; }
    void advance(int n) {
        for (int i = 0; i < n; i++) timer_isr();
    }
    // passes of the input wait until nothing more is due
    static void fire_all() {
        for (int i = 0; i < 100 && tq_fire_due(); i++) {}
    }
};

TEST_F(Timer, FourHundredTicksMakeAHundredSlowTicks) {
    advance(400);
    EXPECT_EQ(dg_rdw(TICK_COUNT), 400u);
    EXPECT_EQ(dg_rdw(CLOCK_TICKS), 100u);
    EXPECT_EQ(bios(), 100u);
}

TEST_F(Timer, RaceHookRunsOnEveryFourthTickUnlessPaused) {
    dg_wb(RACING, 1);
    for (int i = 0; i < 12; i++) race_isr();
    EXPECT_EQ(race_steps, 3);
    EXPECT_EQ(dg_rdw(TICK_COUNT), 12u);
    dg_ww(RACE_PAUSED, 1);
    for (int i = 0; i < 8; i++) race_isr();
    EXPECT_EQ(race_steps, 3);
    EXPECT_EQ(dg_rdw(CLOCK_TICKS), 5u);
    dg_ww(RACE_PAUSED, 0);
    dg_wb(RACING, 0);
    for (int i = 0; i < 8; i++) race_isr();
    EXPECT_EQ(race_steps, 3);
}

// The race hook runs on the tick on which tick_divider was 0 (the slow
// tick), never on the three between.
TEST_F(Timer, RaceHookRunsOnTheSlowTick) {
    static std::vector<uint32_t> at;
    at.clear();
    modules.race_step = [] { at.push_back(dg_rdw(TICK_COUNT)); };
    dg_wb(RACING, 1);
    dg_wb(TICK_DIVIDER, 2);  // ticks 1 and 2 count it down; tick 3 is slow
    for (int i = 0; i < 12; i++) race_isr();
    EXPECT_EQ(at, (std::vector<uint32_t>{3, 7, 11}));
    EXPECT_EQ(dg_rdw(CLOCK_TICKS), 3u);
}

uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

// What the game receives for a press and release of an SDL scan code.
std::vector<uint8_t> key_bytes(int sdl_scancode) {
    uint8_t out[2 * KEY_EVENT_MAX_BYTES];
    int n = key_event(sdl_scancode, true, out);
    n += key_event(sdl_scancode, false, out + n);
    return std::vector<uint8_t>(out, out + n);
}

// Entering the race puts race_isr on the clock, damps the vertical mouse
// motion and turns the race key bindings on; leaving puts timer_isr back,
// undoes the damping and turns the bindings off: in the menus a bound key
// is itself again.
TEST_F(Timer, RaceEnterAndLeaveSwitchTheTickHandler) {
    constexpr int SC_W = 26;
    keymap_reset();
    ASSERT_TRUE(keymap_parse("gas=0x11"));  // gas on W
    EXPECT_EQ(key_bytes(SC_W), (std::vector<uint8_t>{0x11, 0x91}));
    vnow = 5000000000;
    host_set_clock(virtual_now, virtual_sleep);
    host_time_reset();
    host_set_pit_divisor(0x4000);
    constexpr uint16_t MOUSE_PRESENT = 0x05F2, MOUSE_SCALE = 0x05E6;
    dg_wb(MOUSE_PRESENT, 1);
    dg_wb(RACING, 1);
    for (uint16_t o : {0x4736, 0x4732, 0x0609}) dg_wb(o, 0x55);
    dg_ww(0x4730, 0x5555);
    dg_ww(0x060A, 0x5555);
    dg_wdw(0x78E2, 0x55555555);
    race_isr_enter();
    for (uint16_t o : {0x4736, 0x4732, 0x0609}) EXPECT_EQ(dg_rb(o), 0) << o;
    EXPECT_EQ(dg_rw(0x4730), 0);
    EXPECT_EQ(dg_rw(0x060A), 0);
    EXPECT_EQ(dg_rdw(0x78E2), 0u);
    const uint16_t race_scale[4] = {0, 0, 1, 6};
    for (int i = 0; i < 4; i++) EXPECT_EQ(dg_rw(uint16_t(MOUSE_SCALE + 2 * i)), race_scale[i]) << i;
    EXPECT_EQ(key_bytes(SC_W), (std::vector<uint8_t>{0x48, 0xC8}));
    // eight ticks of 16384 input clocks (13.73 ms each): two slow ones
    host_busy_wait_ns(110000000);
    EXPECT_EQ(dg_rdw(TICK_COUNT), 8u);
    EXPECT_EQ(race_steps, 2);
    race_isr_leave();
    const uint16_t normal_scale[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; i++) EXPECT_EQ(dg_rw(uint16_t(MOUSE_SCALE + 2 * i)), normal_scale[i]) << i;
    EXPECT_EQ(key_bytes(SC_W), (std::vector<uint8_t>{0x11, 0x91}));
    keymap_reset();
    dg_ww(DEMO_RUNNING, 1);
    host_busy_wait_ns(110000000);
    EXPECT_EQ(dg_rdw(TICK_COUNT), 16u);
    EXPECT_EQ(race_steps, 2);
    EXPECT_EQ(demo_steps, 0);  // tick 16 is not a multiple of 128
    host_time_reset();
    host_set_clock(nullptr, nullptr);
}

// The joystick steers where it leaves its dead zone; a key's direction
// stays on the axis where it is centred.
TEST_F(Timer, JoystickSteersOutsideItsDeadZone) {
    dg_wb(CURSOR_KEYS_ON, 1);
    dg_wb(0x471D, 1);                      // joy_present
    dg_ww(0x4722, uint16_t(-20));          // joy_left
    dg_ww(0x4724, 20);                     // joy_right
    dg_ww(0x4726, uint16_t(-20));          // joy_up
    dg_ww(0x4728, 20);                     // joy_down
    struct row { int16_t jx, jy; int8_t kx, ky; int16_t dx, dy; };
    const row rows[] = {
        {-21, 0, 0, 0, -4, 0},   // left of the dead zone
        {21, 21, 0, 0, 4, 3},    // right and down
        {-20, 20, 0, 0, 0, 0},   // on the limits: centred, no key: nothing
        {0, -30, 1, 0, 4, -3},   // key right, stick up
        {30, 0, -1, 1, 4, 3},    // the stick overrides the key's x only
    };
    for (const row& r : rows) {
        dg_ww(CURSOR_X, 100);
        dg_ww(CURSOR_Y, 100);
        dg_wb(CURSOR_MOVED, 0);
        dg_ww(0x4718, uint16_t(r.jx));
        dg_ww(0x471A, uint16_t(r.jy));
        dg_wb(CURSOR_KEY_DX, uint8_t(r.kx));
        dg_wb(CURSOR_KEY_DY, uint8_t(r.ky));
        advance(1);
        EXPECT_EQ(dg_rsw(CURSOR_X), 100 + r.dx) << r.jx << "," << r.jy;
        EXPECT_EQ(dg_rsw(CURSOR_Y), 100 + r.dy) << r.jx << "," << r.jy;
        EXPECT_EQ(dg_rb(CURSOR_MOVED), r.dx || r.dy ? 1 : 0) << r.jx << "," << r.jy;
    }
    // in the demo the stick is not read
    dg_ww(DEMO_RUNNING, 1);
    dg_ww(0x4718, uint16_t(-50));
    dg_wb(CURSOR_KEY_DX, 0);
    dg_wb(CURSOR_KEY_DY, 0);
    dg_ww(CURSOR_X, 100);
    advance(1);
    EXPECT_EQ(dg_rsw(CURSOR_X), 100);
}

TEST_F(Timer, DemoStepsAndPointerGlide) {
    dg_ww(DEMO_RUNNING, 1);
    advance(256);
    EXPECT_EQ(demo_steps, 2);  // every 128 ticks
    dg_wb(DEMO_FAST, 1);
    advance(32);
    EXPECT_EQ(demo_steps, 4);  // every 16
    dg_ww(CURSOR_X, 10);
    dg_ww(CURSOR_Y, 10);
    dg_ww(CURSOR_GOAL_X, 12);
    dg_ww(CURSOR_GOAL_Y, 9);
    advance(3);
    EXPECT_EQ(dg_rw(CURSOR_X), 12);
    EXPECT_EQ(dg_rw(CURSOR_Y), 9);
    EXPECT_EQ(dg_rb(CURSOR_MOVED), 1);
}

TEST_F(Timer, KeysSteerThePointerByTheImagesSteps) {
    dg_wb(CURSOR_KEYS_ON, 1);
    dg_ww(CURSOR_X, 100);
    dg_ww(CURSOR_Y, 100);
    dg_wb(CURSOR_KEY_DX, 0xFF);
    dg_wb(CURSOR_KEY_DY, 1);
    advance(2);
    EXPECT_EQ(dg_rw(CURSOR_X), 92);   // step -4 twice
    EXPECT_EQ(dg_rw(CURSOR_Y), 106);  // step 3 twice
    dg_ww(0x4740, 1);  // key directions ignored
    advance(1);
    EXPECT_EQ(dg_rw(CURSOR_X), 92);
    dg_ww(0x4740, 0);
    dg_wb(CURSOR_KEYS_ON, 0x80);  // negative: not steerable
    advance(1);
    EXPECT_EQ(dg_rw(CURSOR_X), 92);
}

TEST_F(Timer, SameTickCallsFireByPriorityThenInsertionOrder) {
    dg_ww(0x8EF6, 10);
    tq_schedule_call(1, 5);
    dg_ww(0x8EF6, 5);
    tq_schedule_call(2, 5);
    dg_ww(0x8EF6, 10);
    tq_schedule_call(3, 5);
    tq_schedule_call(4, 2);
    tq_schedule_call(5, 0);  // goes last, behind everything already queued
    EXPECT_EQ(tq_insert(1, 1), -1);  // five records, all taken
    tq_fire_due();
    EXPECT_TRUE(fired.empty());
    advance(2);
    fire_all();
    EXPECT_EQ(fired, (std::vector<int16_t>{4}));
    advance(3);
    fire_all();
    EXPECT_EQ(fired, (std::vector<int16_t>{4, 1, 3, 2, 5}));
    EXPECT_EQ(dg_rsw(TQ_FIRST), -1);
    EXPECT_EQ(int32_t(dg_rdw(TQ_FIRST_DUE)), TQ_NONE_DUE);
    // every record is back on the free list
    for (int i = 0; i < 5; i++) EXPECT_GE(tq_insert(1, 1), 0);
}

TEST_F(Timer, FullQueueChangesNothing) {
    for (int i = 0; i < 5; i++) tq_insert(int16_t(i + 1), 1);
    std::vector<uint8_t> before(&mem[DGROUP_LINEAR + TQ_FIRST], &mem[DGROUP_LINEAR + TQ_RECORDS + 90]);
    EXPECT_EQ(tq_insert(3, 7), -1);
    std::vector<uint8_t> after(&mem[DGROUP_LINEAR + TQ_FIRST], &mem[DGROUP_LINEAR + TQ_RECORDS + 90]);
    EXPECT_EQ(before, after);
}

TEST_F(Timer, CancelledCallsStayQueuedButDoNotFire) {
    tq_schedule_call(7, 3);
    tq_schedule_call(8, 3);
    tq_schedule_call(7, 4);
    tq_cancel_call(7);
    advance(4);
    fire_all();
    EXPECT_EQ(fired, (std::vector<int16_t>{8}));
    EXPECT_EQ(dg_rsw(TQ_FIRST), -1);
}

TEST_F(Timer, RemoveFromTheMiddleKeepsBothEnds) {
    int16_t a = tq_insert(1, 1), b = tq_insert(2, 1), c = tq_insert(3, 1);
    tq_remove(b);
    EXPECT_EQ(dg_rsw(TQ_FIRST), a);
    EXPECT_EQ(dg_rsw(TQ_LAST), c);
    tq_remove(a);
    EXPECT_EQ(dg_rsw(TQ_FIRST), c);
    EXPECT_EQ(dg_rdw(TQ_FIRST_DUE), 3u);
    EXPECT_EQ(dg_rsw(TQ_FREE), a);
    int16_t d = tq_insert(4, 1);  // behind c
    EXPECT_EQ(d, a);
    tq_remove(d);
    EXPECT_EQ(dg_rsw(TQ_LAST), c);
    EXPECT_EQ(dg_rsw(int16_t(TQ_RECORDS + 18 * c + TQ_LATER)), -1);
    tq_remove(c);
    EXPECT_EQ(dg_rsw(TQ_FIRST), -1);
    EXPECT_EQ(dg_rsw(TQ_LAST), -1);
    EXPECT_EQ(int32_t(dg_rdw(TQ_FIRST_DUE)), TQ_NONE_DUE);
}

// The input wait runs one due call per pass: an animation that schedules
// itself again with no delay runs once per pass, as long as it likes.
TEST_F(Timer, OneDueCallPerPass) {
    modules.anim_step = [](int16_t a) {
        fired.push_back(a);
        tq_schedule_call(a, 0);
    };
    modules.fatal_message = [](uint16_t) -> uint16_t {
        fprintf(stderr, "taken for corrupt memory\n");
        abort();
    };
    tq_schedule_call(9, 1);
    EXPECT_FALSE(tq_fire_due());
    advance(1);
    for (int pass = 1; pass <= 5000; pass++) {
        ASSERT_TRUE(tq_fire_due());
        ASSERT_EQ(fired.size(), size_t(pass));
    }
}

TEST_F(Timer, ACircularQueueIsCorruptMemory) {
    tq_insert(5, 1);
    tq_insert(6, 1);
    // the last record's earlier link points back at itself
    int16_t last = dg_rsw(TQ_LAST);
    dg_ww(uint16_t(TQ_RECORDS + 18 * last + TQ_EARLIER), uint16_t(last));
    dg_wdw(uint16_t(TQ_RECORDS + 18 * last + TQ_DUE), 1000);
    EXPECT_EXIT(
        {
            modules.fatal_message = [](uint16_t) -> uint16_t {
                fprintf(stderr, "message shown\n");
                return 1;
            };
            tq_insert(3, 1);
        },
        ::testing::ExitedWithCode(0), "message shown");
}

TEST_F(Timer, ExitDuringTheDemoShowsTheEndText) {
    EXPECT_EXIT(
        {
            dg_ww(DEMO_RUNNING, 98);
            modules.fatal_message = [](uint16_t t) -> uint16_t {
                char b[64];
                dg_text(t, b, sizeof b);
                fprintf(stderr, "shown: %s demo_running %d\n", b, dg_rsw(DEMO_RUNNING));
                return 1;
            };
            platform_exit();
        },
        ::testing::ExitedWithCode(0), "shown: The demo is over. demo_running 0");
}

// The DOS switches: each sets its own word and no other; "1" is the whole
// word, so "10" is not it.
TEST(PlatformStart, SwitchesSetTheirOwnWords) {
    struct scase {
        std::vector<const char*> words;
        uint16_t mouse_wanted, demo_switch, auto_drive, nouemem;
        int16_t archive_mode;
    };
    const scase cases[] = {
        {{}, 1, 0, 0, 0, 2},
        {{"auto"}, 1, 0, 1, 0, 2},
        {{"AUTO"}, 1, 0, 1, 0, 2},
        {{"demo"}, 1, 1, 0, 0, 2},
        {{"nomouse"}, 0, 0, 0, 0, 2},
        {{"nouemem"}, 1, 0, 0, 1, 2},
        {{"1"}, 1, 0, 0, 0, 1},
        {{"10"}, 1, 0, 0, 0, 2},
        {{"autox", "demo1", "1x"}, 1, 0, 0, 0, 2},
    };
    vnow = 9000000000;
    host_set_clock(virtual_now, virtual_sleep);  // the start-up pumps once
    test::temp_dir game;  // the start-up opens the archives and HOT_DATA
    ASSERT_EQ(demo::write_demo_folder(game.path), "");
    host_set_game_dir(game.path.c_str());
    for (const auto& c : cases) {
        std::string what;
        for (const char* w : c.words) what += std::string(w) + " ";
        SCOPED_TRACE(what);
        test::load_demo_image();
        dos_files_reset();
        host_time_reset();
        modules_init();
        std::vector<const char*> argv = {"tqport"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        platform_main_init(int(argv.size()), argv.data());
        EXPECT_EQ(dg_rw(0x0262), c.mouse_wanted);
        EXPECT_EQ(dg_rw(0x8BCE), c.demo_switch);
        EXPECT_EQ(dg_rw(0x0612), c.auto_drive);
        EXPECT_EQ(dg_rw(0x0280), c.nouemem);
        EXPECT_EQ(platform_archive_mode(), c.archive_mode);
        timer_restore();
    }
    dos_files_reset();
    host_set_game_dir(nullptr);
    host_time_reset();
    host_set_clock(nullptr, nullptr);
}

// The demo folder's start-up reaches the end of every step that exists.
TEST(PlatformStart, DemoImageStartsUp) {
    test::temp_dir game;
    ASSERT_EQ(demo::write_demo_folder(game.path), "");
    host_set_game_dir(game.path.c_str());
    test::load_demo_image();
    dos_files_reset();
    host_time_reset();
    modules_init();
    const char* argv[] = {"tqport", "NoMouse", "demo", "10", "1"};
    platform_main_init(5, argv);
    EXPECT_EQ(dg_rw(0x0262), 0);   // mouse_wanted
    EXPECT_EQ(dg_rw(0x8BCE), 1);   // demo_switch
    EXPECT_EQ(platform_archive_mode(), 1);
    EXPECT_EQ(lin_rb(0x0410) & 0x30, 0x20);
    EXPECT_EQ(dg_rw(0x0044), 1);   // platform_on
    EXPECT_EQ(dg_rw(0x0048), 1);   // video_active
    EXPECT_EQ(dg_rw(0x8ACC), 20);
    EXPECT_EQ(host_time().pit_div, 16384u);
    EXPECT_EQ(dg_rdw(0x7AAA), 0xF000FEA5u);
    uint32_t arena = dg_rfar(0x6CD0), work = dg_rfar(0x7564);
    EXPECT_EQ(far_seg(arena), 0x5E97);
    EXPECT_NE(work, 0u);
    EXPECT_EQ(mem_rw(far_seg(work), uint16_t(far_off(work) - 2)), 18000);
    EXPECT_EQ(dg_rw(0x8BC8) + dg_rw(0x8DD2), 277);  // both archives open
    EXPECT_EQ(dg_rw(0x70E2), 1);                    // pictures pre-loaded, HOT_DATA read
    timer_restore();
    dos_files_reset();
    host_set_game_dir(nullptr);
    EXPECT_EQ(host_time().pit_div, 65536u);
    EXPECT_EQ(dg_rw(0x0044), 0);
}

}  // namespace
