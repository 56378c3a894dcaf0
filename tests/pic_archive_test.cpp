// Pictures: the run-length decoder against the demo builder's encoder, the
// archives of the demo folder read and decoded through the whole load
// path, parking in video memory, and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <random>

#include "demo_cars.h"
#include "demo_opponents.h"
#include "demo_drivein.h"
#include "demo_pictures.h"
#include "demo_road.h"
#include "demo_walkers.h"
#include "demo_shop.h"
#include "demo_town.h"
#include "host/mem.h"
#include "lib_archive.h"
#include "pic_codec.h"
#include "pic_support.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/vga.h"

namespace {

// scratch places in a far segment of the image that nothing else uses here
constexpr uint16_t SCRATCH_SEG = 0x9000;
// The code list sits at 0xFF00 in the same segment as the stream, so a stream must stay under
// 0xFF00 (65280) bytes or the two overlap. The output has the segment at 0x8000 to itself.
constexpr uint32_t SRC = far_ptr(SCRATCH_SEG, 0x0000), DST = far_ptr(0x8000, 0x0000),
                   CODES = far_ptr(SCRATCH_SEG, 0xFF00);

// Decodes a packed picture with the game's decoder into DST; the output.
std::vector<uint8_t> decode(const demo::packed_picture& p, uint16_t capacity) {
    // The stream is copied before the codes: the codes must land intact even if the stream's bytes
    // change from call to call.
    mem_write(SCRATCH_SEG, 0, p.stream.data(), p.stream.size());
    mem_write(SCRATCH_SEG, 0xFF00, p.codes.data(), 16);
    // The whole output segment is filled with 0xEE first, so a byte written past the end of the
    // output can be told from an untouched one.
    mem_fill(0x8000, 0, 0xEE, 0x10000);
    // The decoder returns the number of bytes it wrote. The vector takes that length, so comparing
    // vectors checks the length as well as the bytes.
    uint16_t n = pic_unpack(SRC, DST, uint16_t(p.stream.size()), CODES, 16, capacity);
    std::vector<uint8_t> out(n);
    mem_read(0x8000, 0, out.data(), n);
    return out;
}

// The decoder reads its run table from the image at UNPACK_TABLE, and some tests below write over
// it, hence an image loaded for each test.
struct Codec : ::testing::Test {
    void SetUp() override { test::load_demo_image(); }
};

TEST_F(Codec, EncodeThenDecodeGivesTheDataBackInEveryMaskMode) {
    // A fixed seed gives the same noise picture on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    struct case_ {
        const char* name;
        int w, h;
        std::vector<uint8_t> pixels;
    };
    std::vector<case_> cases;
    // Builds a picture of one byte a pixel. The & 15 keeps the 16 colours of four planes, so a
    // drawing function may return any integer, as the noise does.
    auto make = [&](const char* name, int w, int h, auto colour) {
        case_ c{name, w, h, std::vector<uint8_t>(size_t(w * h))};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) c.pixels[size_t(y * w + x)] = uint8_t(colour(x, y) & 15);
        cases.push_back(std::move(c));
    };
    // One colour over 320x200 gives the longest runs: 32000 bytes in four planes, while a count
    // byte reaches 256 at most, so at least 125 runs are needed to cover them.
    make("black", 320, 200, [](int, int) { return 0; });
    make("white", 320, 200, [](int, int) { return 15; });
    // Colours 5 (0101) and 10 (1010) are complements, so in each plane a row is 16 equal bytes of
    // 0x55 or 0xAA: runs that the 0x00 and 0xFF forms cannot take.
    make("checker runs", 128, 40, [](int x, int y) { return (x + y) & 1 ? 5 : 10; });
    make("stripes of one plane", 75, 19, [](int x, int) { return x % 4 == 0 ? 1 : 0; });
    make("noise", 96, 50, [&](int, int) { return int(rng()); });
    // 17 pixels need three bytes a row with one bit used in the last; the 75-pixel stripes
    // likewise end in a partly used byte.
    make("odd width bands", 17, 33, [](int x, int y) { return (x / 3 + y / 5) % 16; });
    for (const case_& c : cases) {
        for (uint8_t mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            std::vector<uint8_t> planar = demo::pic_planar(c.pixels, c.w, c.h, mode);
            // The encoder is handed the demo's runs while the decoder looks them up in the image.
            // Both must hold the same lengths and values, or the coded bytes expand to something
            // else.
            demo::packed_picture p = demo::pic_encode(planar, demo::demo_unpack_runs());
            EXPECT_EQ(decode(p, uint16_t(planar.size())), planar);
        }
    }
}

TEST_F(Codec, EveryDemoPictureRoundTrips) {
    for (const demo::demo_picture& pic : demo::demo_pictures()) {
        SCOPED_TRACE(pic.number);
        std::vector<uint8_t> planar = demo::pic_planar(pic.pixels, pic.width, pic.height, pic.mask_mode);
        demo::packed_picture p = demo::pic_encode(planar, demo::demo_unpack_runs());
        // A stream with 2 bytes added has to stay below 18000, the record size that the
        // damaged-archive cases below expect to be refused.
        ASSERT_LT(p.stream.size() + 2, 18000u);
        ASSERT_EQ(decode(p, uint16_t(planar.size())), planar);
    }
}

TEST_F(Codec, CodeBytesStandForTheirRunsAndZeroAndFFRunsTakeACount) {
    uint8_t len[16] = {}, val[16] = {};
    // The other positions stand for a single 0x77, a byte found nowhere in the first expected
    // output, so a lookup at a wrong position shows at once.
    for (int k = 0; k < 16; k++) len[k] = 1, val[k] = 0x77;
    len[2] = 5;
    val[2] = 0x0F;
    // The table is 16 run lengths followed by the 16 values they repeat; a code's position in the
    // picture's list picks the entry in both.
    mem_write(DGROUP_SEG, UNPACK_TABLE, len, 16);
    mem_write(DGROUP_SEG, UNPACK_TABLE + 16, val, 16);
    demo::packed_picture p;
    p.codes.fill(0x10);
    p.codes[2] = 0x41;  // position 3
    // Traced: 0x41 is at index 2, so five 0x0F; 0x00 0x04 is a zero run of count + 1, so five
    // zeros; 0x42 is no code and stands for itself; 0xFF 0x01 is two 0xFF. That makes 13 bytes.
    p.stream = {0x41, 0x00, 0x04, 0x42, 0xFF, 0x01};
    EXPECT_EQ(decode(p, 100), (std::vector<uint8_t>{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0x42, 0xFF, 0xFF}));
    // a value listed twice stands for the later position
    p.codes[9] = 0x41;
    // Index 9 now wins over index 2, so 0x41 gives one 0x77. The five zeros that follow are cut to
    // two by the capacity of 3.
    EXPECT_EQ(decode(p, 3), (std::vector<uint8_t>{0x77, 0, 0}));
}

TEST_F(Codec, OutputStopsAtTheCapacityAndAtARunWithoutItsCount) {
    demo::packed_picture p;
    // A list of zeros holds no usable code: a 0x00 in the stream still begins a counted run and is
    // not looked up.
    p.codes.fill(0);
    // Each pair 0xFF 0xFF is a run of 255 + 1 = 256 bytes. With a capacity of 300 the second run
    // stops after 44 and the 0x12 is not reached.
    p.stream = {0xFF, 0xFF, 0xFF, 0xFF, 0x12};  // 512 bytes, then one more
    std::vector<uint8_t> out = decode(p, 300);
    EXPECT_EQ(out, std::vector<uint8_t>(300, 0xFF));
    EXPECT_EQ(mem_rb(0x8000, 300), 0xEE);  // nothing past the capacity
    p.stream = {0x12, 0x00};              // the count is missing
    // A run whose count is missing writes nothing at all, not even one byte; what came before it
    // stays.
    EXPECT_EQ(decode(p, 300), std::vector<uint8_t>{0x12});
    // a run length of 0 in the table writes nothing
    uint8_t zero = 0;
    // The table's first byte is the length for position 0, so the code 0x30 vanishes from the
    // output both times and only the literal 0x31 is left.
    mem_write(DGROUP_SEG, UNPACK_TABLE, &zero, 1);
    p.codes[0] = 0x30;
    p.stream = {0x30, 0x30, 0x31};
    EXPECT_EQ(decode(p, 300), std::vector<uint8_t>{0x31});
}

TEST_F(Codec, VideoMemoryOnEitherSideGoesThroughTheCard) {
    vga_mode_0d();
    demo::packed_picture p;
    p.codes.fill(0);
    p.stream = {0x5A, 0x00, 0x02, 0xC3};
    // into plane 2 only, through the map mask
    mem_write(SCRATCH_SEG, 0, p.stream.data(), p.stream.size());
    mem_write(SCRATCH_SEG, 0xFF00, p.codes.data(), 16);
    // Sequencer register 2 is the map mask, one bit for each plane: 4 is bit 2, so writes reach
    // plane 2 alone.
    vga_out(VGA_SEQ_INDEX, 2);
    vga_out(VGA_SEQ_DATA, 4);
    // Four stream bytes become five: 0x5A, three zeros from 0x00 0x02, and 0xC3.
    EXPECT_EQ(pic_unpack(SRC, far_ptr(0xA000, 0x100), 4, CODES, 16, 100), 5);
    // All four planes are opened to writing again, the setting that ordinary drawing expects.
    vga_out(VGA_SEQ_DATA, 15);
    const uint8_t want[5] = {0x5A, 0, 0, 0, 0xC3};
    EXPECT_EQ(memcmp(ega_plane(2) + 0x100, want, 5), 0);
    EXPECT_EQ(ega_plane(1)[0x100], 0);
    // and back out of plane 2 through the read map
    vga_out(VGA_GC_INDEX, 4);
    // Graphics controller register 4 selects the plane to read by its number, not by a bit as the
    // map mask does, so plane 2 is 2 here and 4 above.
    vga_out(VGA_GC_DATA, 2);
    // The stream is put straight into the plane's storage, past the card's registers. 0x00 0x03 is
    // four zeros and 0x99 itself, again five bytes.
    ega_plane(2)[0x200] = 0x00;
    ega_plane(2)[0x201] = 0x03;
    ega_plane(2)[0x202] = 0x99;
    mem_fill(0x8000, 0, 0, 16);
    EXPECT_EQ(pic_unpack(far_ptr(0xA000, 0x200), DST, 3, CODES, 16, 100), 5);
    vga_out(VGA_GC_DATA, 0);
    EXPECT_EQ(mem_rb(0x8000, 3), 0);
    EXPECT_EQ(mem_rb(0x8000, 4), 0x99);
}

// --- the archives -----------------------------------------------------------------

struct Archives : ::testing::Test {
    // Holds the intact bytes of both archives and the folder they are read from. The damage tests
    // work on copies of those bytes and use restore() to begin each case afresh.
    test::pic_machine m;
    static void open_both() {
        // The archives must be open before their directories can be read. No local object lives
        // here, since a message leaves by a jump.
        lib_open_all(2, 2);
        lib_read_dir(1);
        lib_read_dir(2);
    }
    // what a picture must decode to, data then mask
    static std::vector<uint8_t> expected(const demo::demo_picture& p) {
        std::vector<uint8_t> planar = demo::pic_planar(p.pixels, p.width, p.height, p.mask_mode);
        // In mode 1 the mask is not in the packed data but derived from it: a mask bit is set
        // where all four planes are 0. A pixel of colour 0 gives 1, one of colour 5 gives 0. In
        // mode 2 the planar bytes are already the mask alone.
        if (p.mask_mode == 1) {
            size_t plane = planar.size() / 4;
            for (size_t i = 0; i < plane; i++)
                planar.push_back(uint8_t(~(planar[i] | planar[plane + i] | planar[2 * plane + i] |
                                           planar[3 * plane + i])));
        }
        return planar;
    }
    // the bytes of a decoded bitmap: data then mask
    static std::vector<uint8_t> bitmap_bytes(uint32_t b) {
        std::vector<uint8_t> out;
        // BM_SIZE counts the data of all planes together, while the mask is one plane: height
        // times row bytes. For 320x200 that is 32000 and 8000.
        uint16_t size = far_rw(far_add(b, BM_SIZE));
        uint16_t plane = uint16_t(far_rw(far_add(b, BM_HEIGHT)) * far_rw(far_add(b, BM_ROW_BYTES)));
        uint32_t data = far_rdw(far_add(b, BM_DATA)), mask = far_rdw(far_add(b, BM_MASK));
        auto take = [&](uint32_t at, uint16_t n) {
            for (uint16_t i = 0; i < n; i++) out.push_back(far_rb(far_add(at, i)));
        };
        // A null pointer means that the bitmap lacks that part, so the bytes line up with
        // expected() in each mode: data, data and mask, or mask alone.
        if (data) take(data, size);
        if (mask) take(mask, plane);
        return out;
    }
    static uint32_t entry(int16_t n) { return pic_entry(n); }
    // The far pointer to the packed picture held in memory, 0 while it is not loaded.
    static uint32_t loaded(int16_t n) { return far_rdw(far_add(entry(n), PE_LOADED)); }
};

TEST_F(Archives, EveryPictureLoadsAndDecodesToItsDrawing) {
    ASSERT_EQ(test::shown_message(open_both), "");
    // 9 and 268 make the 277 entries of the picture table; the damage cases below rely on that
    // sum.
    EXPECT_EQ(dg_rw(LIB1_COUNT), 9);
    EXPECT_EQ(dg_rw(LIB2_COUNT), 268);
    char name[16];
    // LIB1_NAME holds the offset of the text, hence the extra read; HOT_DATA_NAME further down is
    // the text's own offset.
    dg_text(dg_rw(LIB1_NAME), name, sizeof name);
    EXPECT_STREQ(name, "C:LIB1");
    for (const demo::demo_picture& p : demo::demo_pictures()) {
        SCOPED_TRACE(p.number);
        int16_t w, h, mode;
        pic_info(p.number, &w, &h, &mode);
        ASSERT_EQ(w, p.width);
        ASSERT_EQ(h, p.height);
        ASSERT_EQ(mode, p.mask_mode);
        uint32_t b = pic_get(p.number, 2);
        ASSERT_NE(b, 0u);
        EXPECT_EQ(bitmap_bytes(b), expected(p));
        EXPECT_EQ(loaded(p.number), 0u);  // decoded through the work buffer, not kept
        // Gives back the one bitmap just decoded. Without it the arena's 65000 bytes run out: a
        // 320x200 picture with a mask alone takes 48 + 32000 + 8000.
        arena_pop(1);
    }
}

// Before the work buffer exists (the pointer's picture at start-up) a
// picture is read into a far block of its own, which the decode gives back:
// a thousand decodes (far more than the far heap could hold) each give
// the picture, and the heap still has the block afterwards.
TEST_F(Archives, ADecodeBeforeTheWorkBufferGivesItsBlockBack) {
    ASSERT_EQ(test::shown_message(open_both), "");
    dg_wfar(WORK_BUFFER, 0);
    const std::vector<uint8_t> want = expected(demo::demo_picture_by_number(2));
    for (int i = 0; i < 1000; i++) {
        const uint32_t b = pic_get(2, 2);
        ASSERT_NE(b, 0u);
        ASSERT_EQ(bitmap_bytes(b), want) << "decode " << i;
        ASSERT_EQ(loaded(2), 0u);
        arena_pop(1);
    }
    // With false a full heap yields 0 instead of the message that ends the program, so a leak
    // shows up as a failed check.
    const uint32_t block = far_alloc(uint16_t(far_rw(far_add(entry(2), PE_SIZE)) + 1), false);
    EXPECT_NE(block, 0u);
    far_free(block);
}

TEST_F(Archives, NumbersBelowAndAbove1000NameTheSameTable) {
    // Numbers below 1000 map to n - 1, those from 1000 up to n - 991: 10 and 1000 both give 9, and
    // 1267 gives 276, the last of the 277 entries. 0 and 1268 fall just outside.
    EXPECT_EQ(pic_index(10), 9);
    EXPECT_EQ(pic_index(1000), 9);
    EXPECT_EQ(pic_entry(10), pic_entry(1000));
    EXPECT_EQ(pic_entry(1), far_ptr(0x489B, 0));
    EXPECT_EQ(pic_entry(0), 0u);
    EXPECT_EQ(pic_entry(1268), 0u);
    // A number without an entry is reported with the same result as a lack of memory.
    EXPECT_EQ(pic_load(1268, 0, 0), PIC_NO_MEMORY);
}

TEST_F(Archives, ALoadedPictureIsNotReadAgainAndStaysLoadedThroughADecode) {
    ASSERT_EQ(test::shown_message(open_both), "");
    EXPECT_EQ(pic_load(1032, 0, 0), PIC_LOADED);
    uint32_t block = loaded(1032);
    EXPECT_NE(block, 0u);
    // with both archives closed a read would fail; none is made
    dos_close(dg_rw(LIB1_HANDLE));
    dos_close(dg_rw(LIB2_HANDLE));
    EXPECT_EQ(pic_load(1032, 0, 0), PIC_WAS_LOADED);
    uint32_t b = pic_get(1032, 2);
    EXPECT_EQ(bitmap_bytes(b), expected(demo::demo_picture_by_number(1032)));
    // A decode frees only what it read itself; a picture loaded beforehand keeps its block until
    // pic_free.
    EXPECT_EQ(loaded(1032), block);
    pic_free(1032);
    EXPECT_EQ(loaded(1032), 0u);
}

TEST_F(Archives, ListsLoadUntilTheFirstFailureOrAll) {
    ASSERT_EQ(test::shown_message(open_both), "");
    // A list is a row of words in the data segment ended by a 0, and pic_load_list returns how
    // many of its pictures it loaded.
    const uint16_t list = 0x4C40;
    const int16_t numbers[] = {1, 1016, 1021, 0};
    for (int i = 0; i < 4; i++) dg_ww(uint16_t(list + 2 * i), uint16_t(numbers[i]));
    EXPECT_EQ(pic_load_list(list, 0), 3);
    for (int i = 0; i < 3; i++) EXPECT_NE(loaded(numbers[i]), 0u);
    pic_free_list(list);
    for (int i = 0; i < 3; i++) EXPECT_EQ(loaded(numbers[i]), 0u);
    // a number outside the table loads nothing: all = 0 stops there
    dg_ww(uint16_t(list + 2), 2000);
    EXPECT_EQ(pic_load_list(list, 0), 1);
    EXPECT_EQ(loaded(1021), 0u);
    pic_free_list(list);
    // With all = 1 the bad number is passed over, so pictures 1 and 1021 load and the count is 2.
    EXPECT_EQ(pic_load_list(list, 1), 2);
    EXPECT_NE(loaded(1021), 0u);
    dg_ww(list, 0);
    EXPECT_EQ(pic_load_list(list, 1), 0);
}

TEST_F(Archives, ParkedPicturesDecodeFromVideoMemoryAndAreForgottenNotFreed) {
    ASSERT_EQ(test::shown_message(open_both), "");
    EXPECT_EQ(pic_park_list(PARK_LIST), 1);
    for (int16_t n : demo::DEMO_PARKED) {
        SCOPED_TRACE(n);
        uint32_t at = loaded(n);
        EXPECT_EQ(far_seg(at), 0xA000);
        // The fourth page begins at 3 * 0x2000 and is 8000 bytes long, which ends at 0x7F40.
        EXPECT_GE(far_off(at), 0x7F40);  // above the four screen pages
        EXPECT_NE(far_rb(far_add(entry(n), PE_PLANE)), PIC_NOT_PARKED);
        // Parking writes to single planes; a map mask left narrowed would make later drawing miss
        // planes.
        EXPECT_EQ(vga.map_mask, 15);
        uint32_t b = pic_get(n, 2);
        EXPECT_EQ(bitmap_bytes(b), expected(demo::demo_picture_by_number(n)));
        EXPECT_EQ(loaded(n), at);
        arena_pop(1);
    }
    // freeing a parked picture leaves video memory alone and lets it load again
    std::vector<uint8_t> before(ega_plane(0), ega_plane(0) + 4 * VGA_PLANE_SIZE);
    pic_free(1032);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), ega_plane(0)));
    EXPECT_EQ(loaded(1032), 0u);
    EXPECT_EQ(far_rb(far_add(entry(1032), PE_PLANE)), PIC_NOT_PARKED);
    EXPECT_EQ(pic_load(1032, 0, 0), PIC_LOADED);
    // Once freed, the picture loads into ordinary memory; only pic_park_list puts pictures on the
    // card.
    EXPECT_NE(far_seg(loaded(1032)), 0xA000);
}

TEST_F(Archives, NouememKeepsPicturesOutOfVideoMemory) {
    ASSERT_EQ(test::shown_message(open_both), "");
    dg_ww(NOUEMEM_SWITCH, 1);
    // The result is still 1 although nothing was parked: it reports success, not a number of
    // pictures.
    EXPECT_EQ(pic_park_list(PARK_LIST), 1);
    for (int16_t n : demo::DEMO_PARKED) EXPECT_EQ(loaded(n), 0u);
}

TEST_F(Archives, StartUpDataPreloadsTheTitleAndReadsTheRest) {
    ASSERT_EQ(test::shown_message([] {
                  lib_open_all(2, 2);
                  lib_read_dir(1);
                  // LIB2's directory is not read by the steps before this one; the start-up data
                  // step reads it once the preloading has succeeded.
                  lib_start_up_data();
              }),
              "");
    EXPECT_EQ(dg_rw(DATA_PRELOADED), 1);
    for (int16_t n : demo::DEMO_PRELOAD) EXPECT_NE(loaded(n), 0u);
    for (int16_t n : demo::DEMO_PARKED) EXPECT_EQ(far_seg(loaded(n)), 0xA000);
    int16_t w, h, mode;
    pic_info(1267, &w, &h, &mode);  // LIB2's directory was read
    EXPECT_EQ(w, 320);
    char name[16];
    dg_text(HOT_DATA_NAME, name, sizeof name);
    EXPECT_STREQ(name, "C:hot_data");
}

TEST_F(Archives, APreloadListThatDoesNotLoadWholeLeavesTheRestForLater) {
    ASSERT_EQ(test::shown_message([] {
                  lib_open_all(2, 2);
                  lib_read_dir(1);
                  // Replaces the list's second number, so picture 1 has already loaded when the
                  // failure comes and has to be released again.
                  dg_ww(PRELOAD_LIST + 2, 2000);  // no such picture
                  lib_start_up_data();
              }),
              "");
    EXPECT_EQ(dg_rw(DATA_PRELOADED), 0);
    EXPECT_EQ(loaded(1), 0u);  // freed again
    int16_t w, h, mode;
    pic_info(1267, &w, &h, &mode);
    EXPECT_EQ(w, 0);  // LIB2's directory is not read yet
}

// --- damaged archives ---------------------------------------------------------------

const std::string MISSING = "Picture files LIB1 or LIB2 are missing.", BAD = "The picture files are damaged.";

// Writes a little-endian word, or nothing when it would not fit, so damage aimed past the end of a
// short file is harmless.
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (at + 1 < b.size()) b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
// Low word first. Each half is checked for itself, so at the very end of a file the low half may
// be written alone.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, uint16_t(v));
    put16(b, at + 2, uint16_t(v >> 16));
}
// An archive starts with a 2-byte count, then entries of 30 bytes: entry 1 is at 32. Within an
// entry the record's offset is at 24 and its size at 28.
size_t dir_entry(int i) { return 2 + 30 * size_t(i); }

// The start-up's archive steps, then every picture decoded. A message
// jumps out of here, so nothing on this frame may need destroying.
void load_everything() {
    // Static, so that the vector is not on this frame when a message jumps out.
    static const std::vector<int16_t> numbers = demo::demo_picture_numbers();
    lib_open_all(2, 2);
    lib_read_dir(1);
    lib_start_up_data();
    for (int16_t n : numbers) {
        uint32_t b = pic_get(n, 2);
        if (b) arena_pop(1);
    }
}

TEST_F(Archives, DamagedArchivesGiveTheirMessage) {
    struct case_ {
        const char* name;
        void (*damage)(std::vector<uint8_t>& lib1, std::vector<uint8_t>& lib2);
        std::string message;
    };
    using v = std::vector<uint8_t>;
    // The intact counts are 9 and 268. 300 and -23 also add up to 277, so each count must be
    // checked for itself, not only the sum. The cut directory ends 7 bytes into its fifth entry.
    // The first marker is the byte right after LIB1's nine entries, at 272. An offset of
    // 0xFFFFFF00 wraps to a small number once a size of 256 or more is added, so the sum alone
    // cannot be trusted.
    const case_ cases[] = {
        {"intact", [](v&, v&) {}, ""},
        {"LIB1 empty", [](v& a, v&) { a.clear(); }, BAD},
        {"LIB2 one byte", [](v&, v& b) { b.resize(1); }, BAD},
        {"counts add up to 276", [](v&, v& b) { put16(b, 0, 267); }, BAD},
        {"counts add up to 278", [](v& a, v&) { put16(a, 0, 10); }, BAD},
        {"counts 300 and -23", [](v& a, v& b) { put16(a, 0, 300), put16(b, 0, uint16_t(-23)); }, BAD},
        {"counts -23 and 300", [](v& a, v& b) { put16(a, 0, uint16_t(-23)), put16(b, 0, 300); }, BAD},
        {"directory cut", [](v& a, v&) { a.resize(2 + 30 * 4 + 7); }, BAD},
        {"record size 0", [](v& a, v&) { put16(a, dir_entry(1) + 28, 0); }, BAD},
        {"record size 1", [](v&, v& b) { put16(b, dir_entry(5) + 28, 1); }, BAD},
        {"record size past the work buffer", [](v&, v& b) { put16(b, dir_entry(3) + 28, 18000); }, BAD},
        {"record size one short",
         [](v& a, v&) { put16(a, dir_entry(0) + 28, uint16_t(a[dir_entry(0) + 28] + a[dir_entry(0) + 29] * 256 - 1)); },
         BAD},
        {"first marker wrong", [](v& a, v&) { a[2 + 30 * 9] = 0xBD; }, BAD},
        {"final marker missing", [](v&, v& b) { b.pop_back(); }, BAD},
        {"record past the end", [](v&, v& b) { put32(b, dir_entry(267) + 24, 0x00100000); }, BAD},
        {"offset past 32 bits", [](v&, v& b) { put32(b, dir_entry(100) + 24, 0xFFFFFF00); }, BAD},
        {"records cut", [](v&, v& b) { b.resize(b.size() / 2); }, BAD},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that no damage carries over into the next.
        std::vector<uint8_t> lib1 = m.lib1, lib2 = m.lib2;
        c.damage(lib1, lib2);
        test::write_file(m.dir.file("LIB1"), lib1);
        test::write_file(m.dir.file("LIB2"), lib2);
        m.restore();
        EXPECT_EQ(test::shown_message(load_everything), c.message);
    }
    for (const char* gone : {"LIB1", "LIB2"}) {
        SCOPED_TRACE(gone);
        // Puts both intact files back, so that only the one removed below is missing.
        m.write_files();
        m.restore();  // closes the archives first: Windows deletes no open file
        ASSERT_EQ(std::remove(m.dir.file(gone).c_str()), 0);
        EXPECT_EQ(test::shown_message(load_everything), MISSING);
    }
}

// Thousands of damaged copies of the demo archives: bytes changed, words of
// the directory set to edge values, files cut. Each gives the archive
// message or loads; none crashes (this test is also run sanitized).
TEST_F(Archives, MutantsOfTheDemoArchivesNeverCrash) {
    std::mt19937 rng(20240611);
    // Values on both sides of the limits: signs and zero, the work buffer's 18000 and the table's
    // 277 entries.
    const uint16_t edges[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 17999, 18000, 277, 278};
    int damaged = 0, loaded_whole = 0;
    bool changed_before[2] = {false, false};
    for (int round = 0; round < 2000; round++) {
        std::vector<uint8_t> lib[2] = {m.lib1, m.lib2};
        bool changed[2] = {false, false};
        int changes = 1 + int(rng() % 4);
        for (int k = 0; k < changes; k++) {
            int which = int(rng() % 2);
            changed[which] = true;
            std::vector<uint8_t>& f = lib[which];
            // An earlier cut in the same round may have left nothing, and a remainder by a size of
            // 0 is undefined.
            if (f.empty()) continue;
            // Sized for LIB2's 268 entries, 8042 bytes; in LIB1 the range also takes in records
            // behind its nine entries.
            size_t dir_end = std::min(f.size(), size_t(2 + 30 * 268));
            switch (rng() % 5) {
            case 0: f[rng() % f.size()] = uint8_t(rng()); break;                    // any byte
            case 1: f[rng() % dir_end] ^= uint8_t(1 << (rng() % 8)); break;         // a directory bit
            case 2: put16(f, rng() % dir_end, edges[rng() % std::size(edges)]); break;  // an edge value
            case 3: f.resize(rng() % f.size()); break;                              // cut
            default: {                                                              // a record's bytes
                // The + 1 keeps the divisor above 0 when the file ends at dir_end; the loop then
                // writes nothing.
                size_t at = dir_end + rng() % (f.size() - dir_end + 1);
                for (int j = 0; j < 16 && at + size_t(j) < f.size(); j++) f[at + size_t(j)] = uint8_t(rng());
            }
            }
        }
        // only files that differ from the ones in the folder are written
        for (int i = 0; i < 2; i++)
            if (changed[i] || changed_before[i]) test::write_file(m.dir.file(i ? "LIB2" : "LIB1"), lib[i]);
        // A file damaged in this round must be written once more in the next, even if the next
        // leaves it intact.
        changed_before[0] = changed[0];
        changed_before[1] = changed[1];
        m.restore();
        std::string msg = test::shown_message(load_everything);
        ASSERT_TRUE(msg.empty() || msg == BAD) << "round " << round << ": " << msg;
        (msg.empty() ? loaded_whole : damaged)++;
    }
    // both outcomes occur, so the mutants reach past the first checks
    EXPECT_GT(damaged, 100);
    EXPECT_GT(loaded_whole, 100);
}

}  // namespace

// Each screen's drawings claim their picture numbers; two screens claiming
// the same number would leave one of them showing the other's picture (the
// first in the chain wins silently).
TEST(DemoPictures, EachNumberIsDrawnByOneScreenAtMost) {
    using draw_fn = bool (*)(int16_t, demo::canvas&);
    // Each function returns true when it draws the number. A screen left out of this table is not
    // checked for clashes.
    const struct {
        const char* name;
        draw_fn draw;
    } screens[] = {
        {"title", demo::draw_title_picture},     {"pointer", demo::draw_pointer_picture},
        {"new game", demo::draw_newgame_picture}, {"garage", demo::draw_garage_picture},
        {"calendar", demo::draw_calendar_picture}, {"ui", demo::draw_ui_picture},
        {"cars", demo::draw_car_picture},         {"road", demo::draw_road_picture},
        {"walkers", demo::draw_walker_picture},
        {"ending", demo::draw_ending_picture},
        {"saved games", demo::draw_save_picture},
        {"results", demo::draw_results_picture},
        {"opponents", demo::draw_opponent_picture},
        {"shop", demo::draw_shop_picture},
        {"town", demo::draw_town_picture},
        {"drive-in", demo::draw_drivein_picture},
    };
    int drawn = 0;
    for (int16_t n = 0; n < 1400; n++) {
        const demo::demo_picture p = demo::demo_picture_by_number(n);
        std::string owners;
        int claims = 0;
        for (const auto& s : screens) {
            // A number without a picture may come with no size, so the canvas is kept at least one
            // pixel each way.
            demo::canvas c(std::max(p.width, 1), std::max(p.height, 1));
            if (s.draw(n, c)) {
                claims++;
                owners += std::string(" ") + s.name;
            }
        }
        EXPECT_LE(claims, 1) << "picture " << n << " is drawn by" << owners;
        drawn += claims;
    }
    // Guards against passing for the wrong reason: if no function drew anything, no number would
    // have two owners either.
    EXPECT_GT(drawn, 50);
}
