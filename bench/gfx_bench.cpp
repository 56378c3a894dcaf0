// The driver's movers on a started demo image: a full-screen blit from a
// memory bitmap, a 64 by 32 masked sprite at a sub-byte x, and a screen of
// text, each beside a memcpy of the bytes it moves as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <stdexcept>
#include <vector>

#include "demo_folder.h"
#include "exepack.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "load_image.h"
#include "platform/blit.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timer.h"

namespace {

uint64_t vnow;
uint64_t advancing_now() { return vnow += 20000; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

void start_graphics() {
    static bool started;
    if (started) return;
    started = true;
    host_set_clock(advancing_now, virtual_sleep);
    host_time_reset();
    demo::exepack_options opt;
    opt.long_header = true;
    std::vector<uint8_t> file = demo::exepack_file(demo::demo_image(), opt);
    char msg[256];
    if (!mem_load_exe_bytes("TQ.EXE", file.data(), file.size(), msg, sizeof msg)) throw std::runtime_error(msg);
    // the start-up opens the picture archives: a demo folder of its own
    static char dir[] = "/tmp/tqbench-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp failed");
    std::string err = demo::write_demo_folder(dir);
    if (!err.empty()) throw std::runtime_error(err);
    host_set_game_dir(dir);
    modules_init();
    const char* argv[] = {"tqport"};
    platform_main_init(1, argv);
    timer_restore();
}

// A bitmap filled with a pattern (and a mask of transparent stripes).
uint32_t pattern_bitmap(int16_t w, int16_t h, bool mask) {
    uint32_t bm = arena_bitmap(w, h, mask, 3);  // high linear: kept for the run
    if (!bm) throw std::runtime_error("no memory for the bitmap");
    const uint32_t data = far_rdw(far_add(bm, BM_DATA));
    const unsigned size = far_rw(far_add(bm, BM_SIZE)) + (mask ? far_rw(far_add(bm, BM_SIZE)) / 4 : 0);
    for (unsigned i = 0; i < size; i++) far_wb(far_add(data, int32_t(i)), uint8_t(i * 37 ^ (i >> 3)));
    return bm;
}

void bench_memcpy(benchmark::State& state, size_t n) {
    std::vector<uint8_t> a(n, 0x5A), b(n);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// A bitmap drawn on the front page at r, straight or as a masked sprite;
// the bytes moved are the four planes (and the mask) of the rectangle.
void bench_draw(benchmark::State& state, uint32_t bm, blit_rect r, bool masked) {
    for (auto _ : state)
        if (masked) bitmap_blit_masked_shift(bm, FRONT_PAGE, &r, 0);
        else drv_blit(bm, FRONT_PAGE, &r, 1);
    state.SetBytesProcessed(int64_t(state.iterations()) * (r.w / 8) * r.h * (masked ? 5 : 4));
}

// 320 by 200, four planes of 8000 bytes
void BM_blit_full_screen(benchmark::State& state) {
    start_graphics();
    static const uint32_t bm = pattern_bitmap(320, 200, false);
    bench_draw(state, bm, {320, 200, 0, 0, 0, 0}, false);
}
BENCHMARK(BM_blit_full_screen);
BENCHMARK_CAPTURE(bench_memcpy, full_screen, size_t(32000));

// four planes and a mask of 8 by 32 bytes, drawn at x 101 (shift 5)
void BM_sprite_64x32_masked_shifted(benchmark::State& state) {
    start_graphics();
    static const uint32_t bm = pattern_bitmap(64, 32, true);
    bench_draw(state, bm, {64, 32, 0, 0, 101, 50}, true);
}
BENCHMARK(BM_sprite_64x32_masked_shifted);
BENCHMARK_CAPTURE(bench_memcpy, sprite_64x32, size_t(1280));

// 25 lines of 53 characters: the whole screen, 32000 plane bytes
void BM_text_screen(benchmark::State& state) {
    start_graphics();
    static const uint32_t line = arena_alloc(64, 3);
    const char* s = "Comet 88 for sale, $1200. Runs well, new tires. Call!";
    mem_write(far_seg(line), far_off(line), s, strlen(s) + 1);
    for (auto _ : state)
        for (int16_t y = 0; y < 200; y += 8) drv_draw_text(FRONT_PAGE, 1, y, line);
    state.SetBytesProcessed(int64_t(state.iterations()) * 32000);
}
BENCHMARK(BM_text_screen);

}  // namespace
