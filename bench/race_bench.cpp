// The road state's per-frame advance along the course, on a course built
// from a fixed seed: the cost the drive loop pays for it every frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "host/mem.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/timer.h"

static void BM_RoadAdvanceSegment(benchmark::State& state) {
    memset(mem, 0, MEM_SIZE);
    dg_ww(0x6C62, 1);  // random seeds
    dg_ww(0x6C64, 1);
    dg_ww(0x6C66, 1);
    track_build_all();
    int16_t pos = START_LINE;
    for (auto _ : state) {
        dg_ww(TRACK_POS, uint16_t(pos));
        dg_ww(TRACK_FRAC, 9);
        road_advance_segment();
        pos = int16_t(pos < 1000 ? pos + 1 : START_LINE);
    }
    benchmark::DoNotOptimize(dg_rsw(ROAD_LEFT));
}
BENCHMARK(BM_RoadAdvanceSegment);

// One physics step of a car at full throttle in the middle band of second
// gear on a plain road: inputs, revs, band, speed, steering and edge test.
static void BM_RacePhysStep(benchmark::State& state) {
    memset(mem, 0, MEM_SIZE);
    constexpr uint16_t REC = PLAYER_RACE_CAR;
    dg_ww(GARAGE_CAR, 0x83B0);
    dg_ww(0x83B0 + CAR_ENGINE, 0x866A);
    dg_ww(0x83B0 + CAR_TRANS, 0x8672);
    for (int g = 0; g < 5; g++) {
        dg_ww(uint16_t(REC + RC_GEAR_FACTOR + 2 * g), uint16_t(100 - 10 * g));
        for (int b = 0; b < 3; b++) {
            dg_ww(uint16_t(REC + rc_band_word(g, b, 0)), uint16_t(b * 2000));
            dg_ww(uint16_t(REC + rc_band_word(g, b, 1)), uint16_t(b * 2000 + 2000));
        }
    }
    dg_ww(REC + RC_TOP_GEAR, 4);
    dg_wb(0x8ACA, 1);  // racing
    dg_wb(IN_KEY_DY, 0xFF);
    dg_ww(PLAYER_X, 2560);
    dg_ww(ROAD_LEFT, 1500);
    dg_ww(ROAD_RIGHT, 3300);
    road_set_seg_ptrs(250);
    for (auto _ : state) {
        dg_ww(REC + RC_GEAR, 2);
        dg_ww(REC + RC_FACTOR, 80);
        dg_ww(REC + RC_RPM, 3000);
        dg_ww(REC + RC_BAND_RISE, 50);
        dg_wb(PHYS_DIVIDER, 0);
        race_phys_step();
    }
    benchmark::DoNotOptimize(dg_rsw(REC + RC_SPEED));
}
BENCHMARK(BM_RacePhysStep);

// One frame of the opponent on a straight: one physics step (pace test and
// engine climb in the middle band of third gear) and the move along the
// course with the lane choice, the player close by.
static void BM_OpponentStep(benchmark::State& state) {
    memset(mem, 0, MEM_SIZE);
    constexpr uint16_t REC = OPP_RACE_CAR;
    const int16_t factors[5] = {3000, 100, 50, 25, 20};
    for (int g = 0; g < 5; g++) {
        dg_ww(uint16_t(REC + RC_GEAR_FACTOR + 2 * g), uint16_t(factors[g]));
        const int16_t edges[4] = {0, 2500, 4500, 5700};
        for (int b = 0; b < 3; b++) {
            dg_ww(uint16_t(REC + rc_band_word(g, b, 0)), uint16_t(edges[b]));
            dg_ww(uint16_t(REC + rc_band_word(g, b, 1)), uint16_t(edges[b + 1]));
            dg_ww(uint16_t(REC + rc_band_word(g, b, 2)), uint16_t(b == 1 ? 300 : 60));
        }
    }
    dg_ww(REC + RC_TOP_GEAR, 4);
    dg_wb(RACING, 1);
    dg_ww(RACE_KIND, 1);
    dg_ww(FINISH_POS, ROAD_FINISH);
    dg_ww(PACE_NEAR, 108);
    dg_ww(PACE_FAR, 132);
    dg_ww(CATCH_UP, 16);
    dg_ww(OPP_SHIFT_RPM, 5400);
    dg_ww(AHEAD_LEFT, 1500);
    dg_ww(AHEAD_RIGHT, 3300);
    dg_ww(PLAYER_X, 2560);
    dg_ww(TRACK_POS, 400);
    dg_ww(PLAYER_RACE_CAR + RC_SPEED, 100);
    int16_t ticks = 0;
    for (auto _ : state) {
        dg_ww(OPP_POS, 406);
        dg_ww(OPP_FRAC, 0);
        dg_ww(REC + RC_GEAR, 3);
        dg_ww(REC + RC_FACTOR, 25);
        dg_ww(REC + RC_RPM, 3000);
        dg_ww(REC + RC_SPEED, 120);
        dg_ww(REC + RC_BAND_INDEX, 1);
        dg_ww(REC + RC_BAND + 2, 4500);
        dg_ww(REC + RC_BAND_RISE, 300);
        dg_ww(PLAYER_RACE_CAR + RC_TICKS, uint16_t(++ticks));
        opp_ai();
        opp_advance_steer();
    }
    benchmark::DoNotOptimize(dg_rsw(OPP_X));
}
BENCHMARK(BM_OpponentStep);
