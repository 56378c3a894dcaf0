// The animation engine: slots, wait steps on the timer queue, the pump
// display's countdown, drawing and capture, and programs that would run
// away.
#include <gtest/gtest.h>

#include <vector>

#include "gfx_support.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/ui_anim.h"
#include "platform/anim_rect.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"

namespace {

struct step {
    uint8_t op, mode;
    int16_t a1, a2;
};

struct Anim : ::testing::Test {
    void SetUp() override {
        test::graphics_start();
        anim_register_hook();
        // every slot free and every animation idle, as the start-up leaves them
        for (int s = 0; s < ANIM_SLOT_COUNT; s++) dg_ww(anim_slot(s), 0xFFFF);
        for (int n = 0; n < ANIM_STEP_COUNT; n++) put(n, {0, 0, -1, 0});
        for (int a = 0; a < ANIM_COUNT; a++) dg_ww(uint16_t(ANIM_INDEX + 2 * a), 0);
        dg_ww(PUMP_COUNT, 0xFFFF);
    }
    void TearDown() override { test::graphics_stop(); }

    static void put(int n, step s) {
        dg_wb(uint16_t(anim_step(n) + STEP_OP), s.op);
        dg_wb(uint16_t(anim_step(n) + STEP_POS_MODE), s.mode);
        dg_ww(uint16_t(anim_step(n) + STEP_ARG1), uint16_t(s.a1));
        dg_ww(uint16_t(anim_step(n) + STEP_ARG2), uint16_t(s.a2));
    }
    // Animation a's header at step h, its program after it.
    static void program(int16_t a, int h, std::vector<step> steps) {
        dg_ww(uint16_t(ANIM_INDEX + 2 * a), uint16_t(h));
        put(h, {0, 0, -1, 0});
        for (size_t i = 0; i < steps.size(); i++) put(h + 1 + int(i), steps[i]);
    }
    static int slot_next(int s) { return dg_rsw(uint16_t(anim_slot(s) + SLOT_NEXT)); }
    static int pending(int s) { return dg_rsw(uint16_t(anim_slot(s) + SLOT_PENDING)); }
    // The timer's count moved to t, and every call due by then performed.
    static void run_to(uint32_t t) {
        dg_wdw(TICK_COUNT, t);
        while (tq_fire_due()) {
        }
    }
    static uint16_t draw_base() { return video_off(far_rdw(far_add(draw_page(), BM_DATA))); }
};

TEST_F(Anim, FiveRunAtOnceAndASixthIsRefused) {
    // six animations, each waiting 10 ticks and jumping back to its wait
    for (int16_t a = 0; a < 6; a++) program(a, 3 * a, {{OP_WAIT, 0, 10, int16_t(3 * a + 1)}});
    for (int16_t a = 0; a < 5; a++) EXPECT_EQ(anim_start(a), a);
    const std::vector<uint8_t> before(&mem[lin(DGROUP_SEG, ANIM_SLOTS)],
                                      &mem[lin(DGROUP_SEG, ANIM_SLOTS)] + 5 * ANIM_SLOT_BYTES);
    EXPECT_EQ(anim_start(5), 5);
    EXPECT_EQ(anim_active(5), 0);
    EXPECT_EQ(dg_rsw(uint16_t(anim_step(15) + STEP_ARG1)), -1);
    const std::vector<uint8_t> after(&mem[lin(DGROUP_SEG, ANIM_SLOTS)],
                                     &mem[lin(DGROUP_SEG, ANIM_SLOTS)] + 5 * ANIM_SLOT_BYTES);
    EXPECT_EQ(before, after);
    for (int16_t a = 0; a < 5; a++) {
        EXPECT_EQ(anim_active(a), 1);
        EXPECT_EQ(dg_rsw(uint16_t(anim_step(3 * a) + STEP_ARG1)), a) << "header names the slot";
        EXPECT_EQ(pending(a), 1);
    }
    // a stopped one frees its slot for the next start, and its call is void
    anim_stop(2);
    EXPECT_EQ(dg_rsw(anim_slot(2)), -1);
    EXPECT_EQ(anim_start(5), 2);
    anim_stop(2);  // stopping one that no longer runs changes nothing
    EXPECT_EQ(anim_active(5), 1);
}

TEST_F(Anim, WaitsResumeAtTheirTicks) {
    // 1: wait 5; 2: wait 7 resuming at 4; 3: never run; 4: size 9x9, wait 3 then stop
    program(1, 0, {{OP_WAIT, 0, 5, 0}, {OP_WAIT, 0, 7, 4}, {OP_STOP, 0, 0, 0},
                   {OP_SIZE, 0, 9, 9}, {OP_WAIT, 0, 3, 0}, {OP_STOP, 0, 0, 0}});
    const uint32_t t0 = 1000;
    dg_wdw(TICK_COUNT, t0);
    ASSERT_EQ(anim_start(1), 0);
    EXPECT_EQ(slot_next(0), 2) << "resumes after the wait";
    const struct {
        uint32_t at;
        int next;  // -1: the animation has ended
    } timeline[] = {{t0 + 4, 2}, {t0 + 5, 4}, {t0 + 11, 4}, {t0 + 12, 6}, {t0 + 14, 6}, {t0 + 15, -1}};
    for (const auto& c : timeline) {
        run_to(c.at);
        if (c.next < 0) {
            EXPECT_EQ(anim_active(1), 0) << "tick " << c.at - t0;
        } else {
            ASSERT_EQ(anim_active(1), 1) << "tick " << c.at - t0;
            EXPECT_EQ(slot_next(0), c.next) << "tick " << c.at - t0;
            EXPECT_EQ(pending(0), 1);
        }
    }
    EXPECT_EQ(dg_rsw(uint16_t(anim_slot(0) + SLOT_RECT)), 9);
}

TEST_F(Anim, AWaitAfterAJumpResumesByTheStepCount) {
    // The count grows by one a step whatever the jumps do: after jumping
    // from step 1 to step 10 the wait at step 10 resumes at step 3.
    program(1, 0, {{OP_JUMP, 0, 10, 0}});
    put(10, {OP_WAIT, 0, 4, 0});
    ASSERT_EQ(anim_start(1), 0);
    EXPECT_EQ(slot_next(0), 3);
}

TEST_F(Anim, StoppedCallsAreNotPerformed) {
    program(1, 0, {{OP_WAIT, 0, 5, 0}, {OP_SIZE, 0, 33, 33}, {OP_STOP, 0, 0, 0}});
    dg_wdw(TICK_COUNT, 0);
    ASSERT_EQ(anim_start(1), 0);
    anim_stop(1);
    EXPECT_EQ(dg_rdw(uint16_t(anim_slot(0) + SLOT_PICTURE)), 0u);
    run_to(10);
    EXPECT_NE(dg_rsw(uint16_t(anim_slot(0) + SLOT_RECT)), 33);
}

TEST_F(Anim, PumpCountdownBlinksAndStops) {
    // the pump display: set the count to 3, then one countdown step a wait
    program(ANIM_PUMP, 0, {{OP_END, 0, 3, 0}, {OP_WAIT, 0, 4, 3}, {OP_END, 0, 0, 0}, {OP_JUMP, 0, 2, 0}});
    dg_wdw(TICK_COUNT, 0);
    ASSERT_EQ(anim_start(ANIM_PUMP), 0);
    EXPECT_EQ(dg_rsw(PUMP_COUNT), 3);
    const uint16_t base = draw_base();
    const struct {
        int count, mark51, mark48;  // after the burst; -1 where not drawn
    } bursts[] = {{2, 0, -1}, {1, 4, -1}, {0, 0, 0}};
    uint32_t t = 0;
    for (const auto& b : bursts) {
        for (int x = 48; x < 53; x++) test::video_set_pixel(base, x, 111, 9);
        run_to(t += 4);
        ASSERT_TRUE(anim_active(ANIM_PUMP));
        EXPECT_EQ(dg_rsw(PUMP_COUNT), b.count);
        EXPECT_EQ(test::video_pixel(base, 51, 111), b.mark51);
        EXPECT_EQ(test::video_pixel(base, 52, 111), b.mark51);
        EXPECT_EQ(test::video_pixel(base, 48, 111), b.mark48 < 0 ? 9 : b.mark48);
        EXPECT_EQ(test::video_pixel(base, 50, 111), 9);
    }
    run_to(t += 4);
    EXPECT_FALSE(anim_active(ANIM_PUMP));
    EXPECT_EQ(dg_rsw(PUMP_COUNT), -1);
}

TEST_F(Anim, CaptureThenStopRestoresTheScreen) {
    // A 16x8 picture of two 8x8 cells: cell 0 all transparent, cell 1 a
    // solid square. Capturing lays the screen behind both; drawing cell 1
    // shows the square, drawing cell 0 afterwards puts the screen back.
    uint32_t pic = test::art_bitmap({"........EEEEEEEE", "........EEEEEEEE", "........EEEEEEEE",
                                     "........EEEEEEEE", "........EEEEEEEE", "........EEEEEEEE",
                                     "........EEEEEEEE", "........EEEEEEEE"},
                                    true);
    const uint16_t base = draw_base();
    // the view window is the whole page being drawn
    dg_wfar(VIEW_BITMAP, draw_page());
    dg_ww(VIEW_LEFT, 0);
    dg_ww(VIEW_TOP, 0);
    dg_ww(VIEW_HEIGHT, SCREEN_H);
    test::video_pattern(base, 5);
    const std::vector<uint32_t> clean = test::page_frame(base);
    // the first burst only waits, so the picture can be handed to the slot
    // where a picture step would have put it
    dg_wdw(TICK_COUNT, 0);
    program(1, 0, {{OP_SIZE, 0, 8, 8}, {OP_WAIT, 0, 1, 0}, {OP_PLACE, POS_DEST, 40, 20},
                   {OP_CAPTURE, 0, 0, 0}, {OP_PLACE, POS_SOURCE, 8, 0}, {OP_BLIT_MASKED, 0, 0, 0},
                   {OP_WAIT, 0, 2, 0}, {OP_BLIT, POS_SOURCE, 0, 0}, {OP_END, 0, 0, 0}});
    ASSERT_EQ(anim_start(1), 0);
    dg_wdw(uint16_t(anim_slot(0) + SLOT_PICTURE), pic);
    run_to(1);
    int square = 0;
    for (int y = 20; y < 28; y++)
        for (int x = 40; x < 48; x++) square += test::video_pixel(base, x, y) == 14;
    EXPECT_EQ(square, 64);
    run_to(3);
    EXPECT_FALSE(anim_active(1));
    EXPECT_EQ(test::page_frame(base), clean);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), 0) << "the pointer's level as it was";
}

TEST_F(Anim, HostileProgramsAreStopped) {
    const struct {
        const char* what;
        std::vector<step> steps;
    } cases[] = {
        {"jump to itself", {{OP_JUMP, 0, 1, 0}}},
        {"loop of two without a wait", {{OP_SIZE, 0, 1, 1}, {OP_JUMP, 0, 1, 0}}},
        {"jump past the table", {{OP_JUMP, 0, 999, 0}}},
        {"jump below it", {{OP_JUMP, 0, -5, 0}}},
        {"wait resuming outside", {{OP_WAIT, 0, 1, 30000}}},
        {"capture with an empty cell", {{OP_SIZE, 0, 0, 0}, {OP_CAPTURE, 0, 0, 0}, {OP_STOP, 0, 0, 0}}},
        {"runs off the end", {{OP_SIZE, 0, 1, 1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        program(1, ANIM_STEP_COUNT - 1 - int(c.steps.size()), c.steps);
        // the program sits at the table's end, so running on leaves it
        dg_wdw(TICK_COUNT, 0);
        const int8_t level = int8_t(dg_rb(CURSOR_KEYS_ON));
        anim_start(1);
        run_to(5);
        EXPECT_FALSE(anim_active(1)) << c.what;
        EXPECT_EQ(dg_rsw(anim_slot(0)), -1) << c.what;
        EXPECT_EQ(int8_t(dg_rb(CURSOR_KEYS_ON)), level) << c.what;
        TearDown();
    }
    SetUp();
    // a directory entry outside the table never starts
    dg_ww(uint16_t(ANIM_INDEX + 2 * 3), 500);
    EXPECT_EQ(anim_start(3), ANIM_SLOT_COUNT);
    EXPECT_EQ(anim_start(-1), ANIM_SLOT_COUNT);
    EXPECT_EQ(anim_start(ANIM_COUNT), ANIM_SLOT_COUNT);
    anim_stop(ANIM_COUNT + 7);
    anim_tick(-3);
}

TEST_F(Anim, PlayWaitReturnsAfterTheEnd) {
    program(1, 0, {{OP_WAIT, 0, 3, 0}, {OP_WAIT, 0, 3, 0}, {OP_SIZE, 0, 77, 0}, {OP_END, 0, 0, 0}});
    sfx_play_wait(1);
    EXPECT_FALSE(anim_active(1));
    EXPECT_EQ(dg_rsw(uint16_t(anim_slot(0) + SLOT_RECT)), 77);
}

// With the timer queue full (its size is the image's) a wait step's call
// is not queued and not counted: the animation stays at the step with
// nothing pending, and the wait for it ends with the animation stopped
// instead of waiting for ever.
TEST_F(Anim, AWaitTheFullQueueCannotTakeEndsThePlayWait) {
    program(1, 0, {{OP_WAIT, 0, 3, 0}, {OP_SIZE, 0, 77, 0}, {OP_END, 0, 0, 0}});
    int taken = 0;
    while (tq_insert(30000, 0) >= 0) taken++;
    ASSERT_GT(taken, 0);
    ASSERT_EQ(anim_start(1), 0);
    EXPECT_EQ(pending(0), 0);
    EXPECT_TRUE(anim_active(1));
    anim_stop(1);
    const uint32_t before = dg_rdw(TICK_COUNT);
    sfx_play_wait(1);
    EXPECT_FALSE(anim_active(1));
    EXPECT_NE(dg_rsw(uint16_t(anim_slot(0) + SLOT_RECT)), 77) << "the steps after the wait ran";
    EXPECT_LT(dg_rdw(TICK_COUNT) - before, 100u);
}

}  // namespace
