// Speaker synthesis: one second of emulated time (72.8 timer ticks, 44100
// samples through both filters) per iteration, in a virtual host clock so
// nothing sleeps. The time per iteration divided by one second is the
// share of real time the sound costs. Cases: silence, a 440 Hz tone, the
// speaker's resting carrier (divisor 47, a change every sample) and the
// timer's fastest square wave (divisor 2, 27 changes a sample).
#include <benchmark/benchmark.h>

#include "host/host.h"

namespace {

uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

void BM_SpeakerOneEmulatedSecond(benchmark::State& state) {
    host_set_clock(virtual_now, virtual_sleep);
    host_time_reset();
    host_set_pit_divisor(16384);
    host_pit2_divisor(uint16_t(state.range(0)));
    host_port61(state.range(0) ? 0x03 : 0x00);
    for (auto _ : state) host_busy_wait_ns(1000000000);
    state.counters["s_per_emulated_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    host_port61(0);
    host_time_reset();
    host_set_clock(nullptr, nullptr);
}

}  // namespace

BENCHMARK(BM_SpeakerOneEmulatedSecond)->Arg(0)->Arg(2712)->Arg(47)->Arg(2)->Unit(benchmark::kMicrosecond);
