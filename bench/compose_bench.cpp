// A full composition of the four planes into the 320 by 200 frame, next to
// a plain memcpy of the same 256000-byte frame as the yardstick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "platform/ega.h"
#include "platform/vga.h"

namespace {

void fill_planes() {
    uint32_t s = 1;
    for (int p = 0; p < 4; p++)
        for (uint32_t i = 0; i < VGA_PLANE_SIZE; i++) {
            s = s * 1103515245u + 12345u;
            ega_plane(p)[i] = uint8_t(s >> 16);
        }
}

void BM_compose_full(benchmark::State& state) {
    ega_init();
    host_set_frame_source(nullptr, EGA_W, EGA_H);
    fill_planes();
    ega_set_start(0x2000);
    ega_set_line_compare(100);
    std::vector<uint32_t> frame(EGA_W * EGA_H);
    for (auto _ : state) {
        ega_touch();
        benchmark::DoNotOptimize(compose(frame.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size() * 4));
}
BENCHMARK(BM_compose_full);

// The same on each composition path the processor has (0 tables, 1 SSSE3,
// 2 AVX2, 3 AVX-512).
void BM_compose_path(benchmark::State& state) {
    if (ega_compose_path(int(state.range(0))) != state.range(0)) {
        state.SkipWithError("path not available on this processor");
        ega_compose_path(EGA_COMPOSE_AVX512);
        return;
    }
    BM_compose_full(state);
    ega_compose_path(EGA_COMPOSE_AVX512);
}
BENCHMARK(BM_compose_path)->DenseRange(EGA_COMPOSE_TABLES, EGA_COMPOSE_AVX512);

void BM_memcpy_frame(benchmark::State& state) {
    std::vector<uint32_t> src(EGA_W * EGA_H, 0x00AA5500), dst(EGA_W * EGA_H);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size() * 4));
}
BENCHMARK(BM_memcpy_frame);

// The clean case every pump meets while nothing changes.
void BM_compose_clean(benchmark::State& state) {
    ega_init();
    host_set_frame_source(nullptr, EGA_W, EGA_H);
    std::vector<uint32_t> frame(EGA_W * EGA_H);
    compose(frame.data());
    for (auto _ : state) benchmark::DoNotOptimize(compose(frame.data()));
}
BENCHMARK(BM_compose_clean);

}  // namespace
