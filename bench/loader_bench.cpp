// Loading the demo TQ.EXE, next to a plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_folder.h"
#include "host/mem.h"

namespace {

// The static lambda runs once, so the folder is written on the first call and later calls return
// the same path. A write error is only printed here, and the path is still returned.
const std::string& demo_exe() {
    static std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "tq-bench-demo").string();
        std::string err = demo::write_demo_folder(dir);
        if (!err.empty()) fprintf(stderr, "%s\n", err.c_str());
        return dir + "/TQ.EXE";
    }();
    return path;
}

void BM_ReadFile(benchmark::State& state) {
    // One fread takes up to 1 MiB (1048576 bytes), so a file within that size is read whole in a
    // single call.
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        FILE* f = fopen(demo_exe().c_str(), "rb");
        size_t n = fread(buf.data(), 1, buf.size(), f);
        fclose(f);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadFile);

void BM_MemLoadExe(benchmark::State& state) {
    char msg[256];
    for (auto _ : state) {
        bool ok = mem_load_exe(demo_exe().c_str(), msg, sizeof msg);
        if (!ok) state.SkipWithError(msg);
        // Keeping one byte of the memory image observable ties the load's result to the loop.
        benchmark::DoNotOptimize(mem[0x10000]);
    }
}
BENCHMARK(BM_MemLoadExe);

}  // namespace
