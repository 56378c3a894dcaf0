// One road frame on the demo folder's race screen, mid road race on a bend
// with the rival ahead: drawn into the planes, and drawn, shown and
// composed into the frame the player sees. The counter frame_budget_% is
// the share of the frame time (9 ticks of the race's 72.8 Hz timer,
// 123.6 ms) one frame takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "gfx_support.h"
#include "road_fixture.h"

namespace {

constexpr double FRAME_SECONDS = 9.0 * 16384.0 / 1193182.0;

void start_race_screen() {
    static bool started;
    if (started) return;
    started = true;
    test::graphics_start();
    road_test::race_screen_setup();
    road_test::level(540, 660);
    road_test::bend_at(560, 3);
    road_test::place_player(566, 3, 2300, 18);
    road_test::opponent_at(570, 4, 2700);
}

// Seconds of one frame against the frame time, in per cent.
double budget_share(std::chrono::steady_clock::time_point since, benchmark::IterationCount n) {
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - since;
    return n ? 100.0 * took.count() / double(n) / FRAME_SECONDS : 0.0;
}

void BM_RoadFrameDraw(benchmark::State& state) {
    start_race_screen();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) road_draw_view();
    state.counters["frame_budget_%"] = budget_share(t0, state.iterations());
}
BENCHMARK(BM_RoadFrameDraw)->Unit(benchmark::kMicrosecond);

void BM_RoadFrameComposed(benchmark::State& state) {
    start_race_screen();
    std::vector<uint32_t> frame(EGA_W * EGA_H);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        road_draw_view();
        ega_touch();
        compose(frame.data());
    }
    state.counters["frame_budget_%"] = budget_share(t0, state.iterations());
    benchmark::DoNotOptimize(frame.data());
}
BENCHMARK(BM_RoadFrameComposed)->Unit(benchmark::kMicrosecond);

}  // namespace
