// The dashboard: golden frames at rest, at speed, in each gear and with
// the clock of an automatic; save-under that leaves no trail however often
// an instrument moves; the needles' indices.
#include <gtest/gtest.h>

#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "road_fixture.h"

namespace {

struct Dash : ::testing::Test {
    void (*frame_before)() = road_draw_frame;
    void SetUp() override { test::graphics_start(); }
    void TearDown() override {
        road_draw_frame = frame_before;  // the other tests drive without drawing
        test::graphics_stop();
    }
};

void set_gear(int16_t g) {
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_GEAR), uint16_t(g));
    shifter_knob(road_test::dash(), dg_rw(SHIFT_RECORD));
    gear_label(g);
}

TEST_F(Dash, AtRestAndAtSpeed) {
    road_test::race_screen_setup();
    EXPECT_GOLDEN("dash_rest", road_test::screen().data(), EGA_W, EGA_H);
    int16_t speed = needle_update(92, 0, 0);
    int16_t rpm = needle_update(4700, 800, 1);
    EXPECT_EQ(speed, 92);
    EXPECT_EQ(rpm, 4700);
    set_gear(3);
    wheel_draw(-14, 0, road_test::dash());
    EXPECT_GOLDEN("dash_speed", road_test::screen().data(), EGA_W, EGA_H);
}

// The shifter in each gear, side by side in one frame.
TEST_F(Dash, EachGear) {
    road_test::race_screen_setup();
    std::vector<uint32_t> strip(EGA_W * 80, 0);
    for (int16_t g = 0; g <= 4; g++) {
        set_gear(g);
        EXPECT_EQ(dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_GEAR_CHANGED)), 0);
        std::vector<uint32_t> f = road_test::screen();
        for (int y = 0; y < 80; y++)
            for (int x = 0; x < 60; x++) strip[size_t(y * EGA_W + g * 64 + x)] = f[size_t((SHIFTER_Y - 2 + y) * EGA_W + SHIFTER_X - 2 + x)];
    }
    EXPECT_GOLDEN("dash_gears", strip.data(), EGA_W, 80);
}

TEST_F(Dash, AutomaticShowsTheClock) {
    road_test::race_screen_setup(true);
    clock_draw_at(9, 40);
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_AUTO_MODE), 2);
    shifter_knob(road_test::dash(), dg_rw(SHIFT_RECORD));
    EXPECT_GOLDEN("dash_automatic", road_test::screen().data(), EGA_W, EGA_H);
}

// Every moving part, moved many times and brought back, leaves the
// dashboard exactly as it was.
TEST_F(Dash, SaveUnderLeavesNoTrails) {
    road_test::race_screen_setup();
    const std::vector<uint8_t> start = road_test::dash_rows();
    uint32_t rng = 99;
    auto next = [&rng](int n) {
        rng = rng * 1103515245u + 12345u;
        return int((rng >> 16) % unsigned(n));
    };
    int16_t speed = 0, rpm = 800, steer = 0, gear = 0;
    for (int i = 0; i < 400; i++) {
        switch (next(4)) {
        case 0: speed = needle_update(int16_t(next(160) - 10), speed, 0); break;
        case 1: rpm = needle_update(int16_t(next(6500)), rpm, 1); break;
        case 2: {
            int16_t s = int16_t(next(49) - 24);
            wheel_draw(s, steer, road_test::dash());
            steer = s;
            break;
        }
        default:
            gear = int16_t(next(5));
            dg_ww(uint16_t(PLAYER_RACE_CAR + RC_GEAR), uint16_t(gear));
            shifter_knob(road_test::dash(), dg_rw(SHIFT_RECORD));
            break;
        }
    }
    needle_update(0, speed, 0);
    needle_update(800, rpm, 1);
    wheel_draw(0, steer, road_test::dash());
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_GEAR), 0);
    shifter_knob(road_test::dash(), dg_rw(SHIFT_RECORD));
    EXPECT_EQ(road_test::dash_rows(), start);
}

TEST_F(Dash, NeedleIndicesAreBounded) {
    struct idx_case {
        int16_t value, which, index;
    } cases[] = {{0, 0, 0}, {130, 0, 130}, {200, 0, 130}, {-5, 0, 0}, {4300, 1, 100}, {42, 1, 0}, {9000, 1, 130}, {-800, 1, 0}};
    for (const idx_case& c : cases) EXPECT_EQ(needle_index(c.value, c.which), c.index) << c.value;
}

TEST_F(Dash, HostileInstrumentDataStaysOnTheDashboard) {
    road_test::race_screen_setup();
    // needle tables pointing anywhere, a gear outside the labels and the
    // layout, knob positions at the page's edge
    const uint16_t seg = dg_rw(NEEDLE_SEG_VAR);
    for (int i = 0; i < 2 * NEEDLE_VALUES; i++) mem_wb(seg, uint16_t(i), uint8_t(i * 77));
    for (int i = 0; i < 2 * NEEDLE_VALUES; i++) mem_wb(seg, uint16_t(NEEDLE_OUTER + i), uint8_t(i * 131));
    for (int s = -STEER_MAX; s <= STEER_MAX; s++) dg_wb(uint16_t(KNOB_POSITIONS + 2 * s), 255);
    // the race page's rows and the pages below are not the dashboard's
    std::vector<uint8_t> race = road_test::race_page_outside_view();
    int16_t speed = 0;
    for (int16_t v = -50; v < 200; v += 7) speed = needle_update(v, speed, 0);
    for (int16_t s = -40; s <= 40; s += 3) wheel_draw(s, int16_t(s - 3), road_test::dash());
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_GEAR), 77);
    shifter_knob(road_test::dash(), dg_rw(SHIFT_RECORD));
    gear_label(-3);
    gear_label(300);
    EXPECT_EQ(road_test::race_page_outside_view(), race);
}

}  // namespace
