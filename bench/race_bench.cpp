// The road state's per-frame advance along the course, on a course built
// from a fixed seed: the cost the drive loop pays for it every frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "host/mem.h"
#include "modules/race_track.h"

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
