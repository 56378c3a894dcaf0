// One tick of the general timer handler, with no demo, music or pointer
// steering active: the cost every emulated tick adds to the pump.
#include <benchmark/benchmark.h>

#include "exepack.h"
#include "host/mem.h"
#include "host/modules.h"
#include "load_image.h"
#include "platform/timer.h"

static void BM_TimerIsrIdle(benchmark::State& state) {
    demo::exepack_options opt;
    opt.long_header = true;
    auto file = demo::exepack_file(demo::demo_image(), opt);
    char msg[256];
    if (!mem_load_exe_bytes("TQ.EXE", file.data(), file.size(), msg, sizeof msg)) {
        state.SkipWithError(msg);
        return;
    }
    modules_init();
    for (auto _ : state) timer_isr();
    benchmark::DoNotOptimize(dg_rdw(TICK_COUNT));
}
BENCHMARK(BM_TimerIsrIdle);
