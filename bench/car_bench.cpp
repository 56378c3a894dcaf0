// Composing and drawing one car frame: the garage car with every piece it
// can take (modifications, big engine, sticker, driver, wheels, ends), as
// the garage redraws it after a job; and the composition alone, and the
// four shifted frames of a moving car.
#include <benchmark/benchmark.h>

#include "gfx_support.h"
#include "host/mem.h"
#include "modules/garage_draw.h"
#include "platform/anim_rect.h"
#include "platform/memory.h"

namespace {

constexpr int16_t MODEL = 12;  // a long muscle car taking two modifications
constexpr uint8_t LOOKS = LOOKS_MOD1 | LOOKS_MOD2 | LOOKS_MOD3 | LOOKS_BIG_ENGINE;

void start() {
    static bool started;
    if (started) return;
    started = true;
    test::graphics_start();
    dg_ww(LOCATION, 1);
    dg_ww(DRIVER_PIC, 1204);
}

void BM_CarComposeOneFrame(benchmark::State& state) {
    start();
    const int16_t n = int16_t(state.range(0));
    for (auto _ : state) {
        uint32_t frames[CAR_FRAMES_MAX] = {};
        benchmark::DoNotOptimize(car_compose(frames, MODEL, LOOKS, 3, 1, TYRE_PICTURES, true, n));
        arena_reset_stacks();
    }
}
BENCHMARK(BM_CarComposeOneFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_CarDrawInPlace(benchmark::State& state) {
    start();
    for (auto _ : state) car_draw(CAR_REDRAW, MODEL, LOOKS, 3, 1, GARAGE_BASELINE, 0, TYRE_PICTURES);
}
BENCHMARK(BM_CarDrawInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace
