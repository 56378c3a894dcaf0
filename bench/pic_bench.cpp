// Pictures: decoding the full-screen title picture beside a plain copy of
// the bytes it decodes to, and loading one picture from the archive beside
// reading the same bytes from the file with the C library.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "demo_pictures.h"
#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "pic_codec.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "test_support.h"

namespace {

// In real-mode addressing these start at 0x90000 and 0x80000, 64 KiB apart, so output written from
// offset 0 of the lower segment ends before the packed source.
constexpr uint16_t SRC_SEG = 0x9000, DST_SEG = 0x8000;

demo::demo_picture title() { return demo::demo_picture_by_number(1); }

// Leaves the packed stream at SRC_SEG:0 and its 16 code bytes at SRC_SEG:0xFF00. The stream must
// stay within 65280 bytes, or the codes would overwrite its tail. The unpacked bytes go back
// through planar, for the callers' sizes and the copy.
void prepare_decode(benchmark::State& state, std::vector<uint8_t>* planar) {
    test::load_demo_image();
    demo::demo_picture p = title();
    *planar = demo::pic_planar(p.pixels, p.width, p.height, p.mask_mode);
    demo::packed_picture packed = demo::pic_encode(*planar, demo::demo_unpack_runs());
    mem_write(SRC_SEG, 0, packed.stream.data(), packed.stream.size());
    mem_write(SRC_SEG, 0xFF00, packed.codes.data(), 16);
    state.counters["stream_bytes"] = double(packed.stream.size());
    state.SetLabel(std::to_string(planar->size()) + " bytes out");
}

void BM_DecodeFullScreenPicture(benchmark::State& state) {
    std::vector<uint8_t> planar;
    prepare_decode(state, &planar);
    // Encoded again from the same bytes only to learn the length of the stream that prepare_decode
    // already put in memory.
    demo::packed_picture packed = demo::pic_encode(planar, demo::demo_unpack_runs());
    uint16_t len = uint16_t(packed.stream.size());
    for (auto _ : state) {
        uint16_t n = pic_unpack(far_ptr(SRC_SEG, 0), far_ptr(DST_SEG, 0), len, far_ptr(SRC_SEG, 0xFF00), 16,
                                uint16_t(planar.size()));
        benchmark::DoNotOptimize(n);
    }
    // The rate counts bytes produced, not packed bytes read, so it compares directly with the
    // memcpy below.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(planar.size()));
}
BENCHMARK(BM_DecodeFullScreenPicture);

void BM_MemcpyOfADecodedPicture(benchmark::State& state) {
    std::vector<uint8_t> planar;
    prepare_decode(state, &planar);
    for (auto _ : state) {
        memcpy(&mem[lin(DST_SEG, 0)], planar.data(), planar.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(planar.size()));
}
BENCHMARK(BM_MemcpyOfADecodedPicture);

// The demo folder's archives opened as at start-up; the garage picture.
struct archive_setup {
    // Members are destroyed after the destructor body, so the folder outlives the closing of its
    // files.
    test::temp_dir dir;
    uint32_t entry = 0;
    long offset = 0;
    uint16_t size = 0;
    // The order matters: both archives are written and the game folder set before lib_open_all,
    // and the directories are read before the entry and LIB2_COUNT are used.
    archive_setup() {
        test::load_demo_image();
        dos_files_reset();
        dos_init();
        modules_init();
        mem_pools_init();
        arena_init();
        dg_ww(VIDEO_MODE, uint16_t(VIDEO_MODE_EGA));
        demo::demo_archives a = demo::build_demo_archives();
        test::write_file(dir.file("LIB1"), a.lib1);
        test::write_file(dir.file("LIB2"), a.lib2);
        host_set_game_dir(dir.path.c_str());
        lib_open_all(2, 2);
        lib_read_dir(1);
        lib_read_dir(2);
        entry = pic_entry(1032);
        size = far_rw(far_add(entry, PE_SIZE));
        // File position of the packed bytes: a 2-byte head, 30 bytes per directory record, then
        // the entry's offset within the data. With 40 records and an offset of 500 that is 2 +
        // 1200 + 500 = 1702.
        offset = long(2 + 30 * dg_rw(LIB2_COUNT) + far_rdw(far_add(entry, PE_OFFSET)));
    }
    ~archive_setup() {
        dos_files_reset();
        host_set_game_dir(nullptr);
    }
};

void BM_LoadOnePictureFromTheArchive(benchmark::State& state) {
    archive_setup s;
    uint32_t buffer = far_alloc(18000, true);
    for (auto _ : state) {
        // Marks the picture as not loaded, so that each pass reads the archive again.
        far_wdw(far_add(s.entry, PE_LOADED), 0);
        benchmark::DoNotOptimize(pic_load(1032, 0, buffer));
    }
    // PE_SIZE holds one less than the byte count: 999 means 1000 bytes. The sum is done in int, so
    // 65535 gives 65536 without wrapping.
    state.SetBytesProcessed(int64_t(state.iterations()) * (s.size + 1));
    state.SetLabel(std::to_string(s.size + 1) + " bytes");
}
BENCHMARK(BM_LoadOnePictureFromTheArchive);

void BM_ReadTheSameBytesWithStdio(benchmark::State& state) {
    archive_setup s;
    FILE* f = fopen(s.dir.file("LIB2").c_str(), "rb");
    std::vector<uint8_t> buf(size_t(s.size) + 1);
    for (auto _ : state) {
        // Each read moves the file position on, so every pass seeks back to the picture's first
        // byte.
        fseek(f, s.offset, SEEK_SET);
        benchmark::DoNotOptimize(fread(buf.data(), 1, buf.size(), f));
    }
    fclose(f);
    state.SetBytesProcessed(int64_t(state.iterations()) * (s.size + 1));
}
BENCHMARK(BM_ReadTheSameBytesWithStdio);

}  // namespace
