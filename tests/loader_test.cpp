// The program image loader: both EXEPACK header forms, plain MZ files,
// relocation, and every message the loader can give.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>

#include "exepack.h"
#include "host/mem.h"
#include "load_image.h"
#include "test_support.h"

namespace {

using demo::load_image;

uint16_t image_word(const load_image& img, uint32_t at) {
    return uint16_t(img.bytes[at] | (img.bytes[at + 1] << 8));
}

void set_image_word(load_image& img, uint32_t at, uint16_t w) {
    img.bytes[at] = uint8_t(w);
    img.bytes[at + 1] = uint8_t(w >> 8);
}

void set_word(std::vector<uint8_t>& f, size_t at, uint16_t w) {
    f[at] = uint8_t(w);
    f[at + 1] = uint8_t(w >> 8);
}

// What mem must hold after loading img: the bytes at 1000:0000 with each
// recorded segment word raised by the load segment, zero everywhere else.
void expect_placed_and_relocated(const load_image& img) {
    std::vector<uint8_t> want = img.bytes;
    for (uint32_t f : img.fixups) {
        if (f + 2 > want.size()) continue;
        uint16_t w = uint16_t(want[f] | (want[f + 1] << 8)) + 0x1000;
        want[f] = uint8_t(w);
        want[f + 1] = uint8_t(w >> 8);
    }
    ASSERT_EQ(mem_image_size, 284048u);
    EXPECT_EQ(memcmp(mem + 0x10000, want.data(), want.size()), 0);
    for (uint32_t a : {0u, 0x0FFFFu, 0x55590u, 0x9FFFFu, 0x10FFFFu}) EXPECT_EQ(mem[a], 0) << std::hex << a;
}

struct form_case {
    const char* name;
    bool packed, long_header;
    uint16_t skip;
    bool whole_pages = false;  // plain: header grown so the file fills its last page
};

// The plain file with its header grown until the file is a whole number of
// 512-byte pages, so that the last-page field is 0 (the last page is full).
std::vector<uint8_t> whole_pages(std::vector<uint8_t> file) {
    size_t header = size_t(file[0x08] | file[0x09] << 8) * 16;
    size_t grow = (512 - file.size() % 512) % 512;  // a multiple of 16: both sizes are
    file.insert(file.begin() + long(header), grow, 0);
    set_word(file, 0x02, 0);
    set_word(file, 0x04, uint16_t(file.size() / 512));
    set_word(file, 0x08, uint16_t((header + grow) / 16));
    return file;
}

class LoaderForms : public ::testing::TestWithParam<form_case> {};

TEST_P(LoaderForms, DemoImageLoadsRelocatedAtTheLoadSegment) {
    const form_case& c = GetParam();
    load_image img = demo::demo_image();
    memset(mem, 0xCC, sizeof mem);  // loading clears what was there
    std::vector<uint8_t> file =
        c.packed ? demo::exepack_file(img, {c.long_header, c.skip}) : demo::mz_plain_file(img);
    if (c.whole_pages) {
        file = whole_pages(file);
        ASSERT_EQ(file.size() % 512, 0u);
    }
    ASSERT_EQ(test::load_bytes(file), "");
    expect_placed_and_relocated(img);
    // the driver table's first entry, 21A0:1862 in the file, now 31A0:1862
    EXPECT_EQ(dg_rfar(0x5BD0), far_ptr(0x31A0, 0x1862));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LoaderForms,
    ::testing::Values(form_case{"short_header", true, false, 1}, form_case{"long_header_skip1", true, true, 1},
                      form_case{"long_header_skip3", true, true, 3}, form_case{"plain_mz", false, false, 1},
                      form_case{"plain_mz_whole_pages", false, false, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, TheStubIsNotPartOfTheImage) {
    load_image img = demo::demo_image();
    std::vector<uint8_t> file = demo::exepack_file(img);
    ASSERT_EQ(test::load_bytes(file), "");
    // nothing of the stub's marker text follows the image
    EXPECT_EQ(mem[0x10000 + 284048], 0);
    EXPECT_EQ(memmem(mem + 0x10000, 284048 + 64, "Packed file", 11), nullptr);
}

TEST(Loader, RelocationWrapsAndSkipsFixupsPastTheEnd) {
    load_image img = demo::demo_image();
    img.fixups.clear();
    set_image_word(img, 0x100, 0xF123);   // wraps to 0x0123
    set_image_word(img, 0x200, 0x0ABC);   // relocated twice when listed twice
    set_image_word(img, 284046, 0x0001);  // last whole word: relocated
    img.fixups = {0x100, 0x200, 0x200, 284046, 284047, 284048, 0x4FFFF};
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        std::vector<uint8_t> file = packed ? demo::exepack_file(img) : demo::mz_plain_file(img);
        ASSERT_EQ(test::load_bytes(file), "");
        EXPECT_EQ(lin_rw(0x10100), 0x0123);
        EXPECT_EQ(lin_rw(0x10200), 0x2ABC);
        EXPECT_EQ(lin_rw(0x10000 + 284046), 0x1001);
        // the fix-up at the last byte is skipped: its word would reach the
        // byte after the image
        EXPECT_EQ(mem[0x10000 + 284048], 0x00);
        EXPECT_EQ(image_word(img, 0x100), 0xF123);  // the builder's copy is untouched
    }
}

TEST(Loader, PlainFileWithARelocationTableCutByTheEndOfTheFile) {
    load_image img = demo::demo_image();
    img.fixups.clear();
    std::vector<uint8_t> file = demo::mz_plain_file(img);
    // The table offset is a 16-bit word, so a table that reaches the end of
    // the file spans most of the image. Claim 0xFFFF entries from an offset
    // that leaves half an entry at the end; the last whole entry names 0x300
    // and the half one would name 0x400.
    const size_t table = 0xFFF2, header = 0x20;
    ASSERT_EQ((file.size() - table) % 4, 2u);
    set_word(file, 0x06, 0xFFFF);
    set_word(file, 0x18, uint16_t(table));
    set_word(file, file.size() - 6, 0x0300);
    set_word(file, file.size() - 4, 0x0000);
    set_word(file, file.size() - 2, 0x0400);
    for (size_t at = header + 0x300; at < header + 0x402; at++) file[at] = 0x11;
    // the table is the image's own bytes: no whole entry of them may touch
    // the word at 0x400 as well (name 0x3FF, 0x400 or 0x401), or the check
    // below could not tell
    for (size_t at = table; at + 4 <= file.size() - 6; at += 4)
        while (std::abs((file[at] | file[at + 1] << 8) + (file[at + 2] | file[at + 3] << 8) * 16 - 0x400) <= 1)
            file[at] = uint8_t(file[at] + 4);
    // what the entries that fit name, read straight from the file
    load_image want;
    want.bytes.assign(file.begin() + header, file.end());
    for (size_t at = table; at + 4 <= file.size(); at += 4)
        want.fixups.push_back(uint32_t(file[at + 2] | file[at + 3] << 8) * 16 + (file[at] | file[at + 1] << 8));
    ASSERT_EQ(want.fixups.back(), 0x300u);
    ASSERT_EQ(test::load_bytes(file), "");
    expect_placed_and_relocated(want);
    EXPECT_EQ(lin_rw(0x10400), 0x1111);  // the half entry was not read
}

TEST(Loader, AnotherProgramOfTheSameSizeIsPlacedThenRefused) {
    load_image img = demo::blank_image();
    demo::put_text(img, 0x0266, "nomousE");
    demo::put_text(img, 0x4E0A, "hot_data");
    img.bytes[0x10] = 0x5A;
    EXPECT_EQ(test::load_bytes(demo::exepack_file(img)), "TQ.EXE is not the expected TQ.EXE (Tarmaq)");
    EXPECT_EQ(mem[0x10010], 0x5A);  // placed before the marks were checked
    load_image img2 = demo::blank_image();
    demo::put_text(img2, 0x0266, "nomouse");
    EXPECT_EQ(test::load_bytes(demo::mz_plain_file(img2)), "TQ.EXE is not the expected TQ.EXE (Tarmaq)");
}

TEST(Loader, UnreadableFile) {
    char msg[256];
    EXPECT_FALSE(mem_load_exe("no/such/folder/TQ.EXE", msg, sizeof msg));
    EXPECT_EQ(std::string(msg).rfind("cannot read no/such/folder/TQ.EXE: ", 0), 0u) << msg;
    EXPECT_GT(strlen(msg), strlen("cannot read no/such/folder/TQ.EXE: "));
}

TEST(Loader, ReadsTheFileFromDisk) {
    test::temp_dir dir;
    test::write_file(dir.file("tq.exe"), demo::exepack_file(demo::demo_image()));
    char msg[256] = "";
    ASSERT_TRUE(mem_load_exe(dir.file("tq.exe").c_str(), msg, sizeof msg)) << msg;
    EXPECT_EQ(mem_image_size, 284048u);
}

TEST(Loader, MessagesAreCutToTheBuffer) {
    std::vector<uint8_t> file(10, 'x');
    char msg[8];
    EXPECT_FALSE(mem_load_exe_bytes("TQ.EXE", file.data(), file.size(), msg, sizeof msg));
    EXPECT_STREQ(msg, "TQ.EXE ");
}

// A broken file and the message it must give.
struct broken_case {
    const char* name;
    void (*spoil)(std::vector<uint8_t>& file, const demo::exepack_layout& l);
    const char* message;
    bool plain = false;
};

const broken_case BROKEN[] = {
    {"too_short", [](auto& f, auto&) { f.resize(27); }, "TQ.EXE is not a DOS executable"},
    {"no_mz", [](auto& f, auto&) { f[0] = 'Z'; f[1] = 'M'; }, "TQ.EXE is not a DOS executable"},
    {"header_fills_file", [](auto& f, auto&) { set_word(f, 0x08, uint16_t(f.size() / 16 + 1)); },
     "TQ.EXE: bad MZ header"},
    {"header_as_large_as_size_from_pages", [](auto& f, auto&) {
         set_word(f, 0x04, 1); set_word(f, 0x02, 0x20); set_word(f, 0x08, 2); },
     "TQ.EXE: bad MZ header"},
    {"zero_pages", [](auto& f, auto&) { set_word(f, 0x04, 0); }, "TQ.EXE: bad MZ header"},
    {"last_page_over_512", [](auto& f, auto&) { set_word(f, 0x02, 513); }, "TQ.EXE: bad MZ header"},
    {"marker_missing", [](auto& f, auto& l) { f[l.reloc_table - 3] = 'P'; },
     "EXEPACK relocation table not found"},
    {"stub_shorter_than_marker", [](auto& f, auto& l) { set_word(f, l.stub + 6, 21); },
     "EXEPACK relocation table not found"},
    {"marker_beyond_stub_size", [](auto& f, auto& l) { set_word(f, l.stub + 6, uint16_t(l.reloc_table - l.stub - 1)); },
     "EXEPACK relocation table not found"},
    {"table_cut_by_stub_size", [](auto& f, auto& l) { set_word(f, l.stub + 6, uint16_t(l.stub_len - 1)); },
     "EXEPACK relocation table truncated"},
    {"table_cut_by_file_end", [](auto& f, auto&) { f.resize(f.size() - 1); },
     "EXEPACK relocation table truncated"},
    {"block_count_too_large", [](auto& f, auto& l) { set_word(f, l.reloc_table, 0x7FFF); },
     "EXEPACK relocation table truncated"},
    {"skip_length_past_data", [](auto& f, auto& l) {
         set_word(f, l.stub + 0x0E, uint16_t(l.packed_len / 16 + 2)); },
     "EXEPACK data is corrupt"},
    {"skip_length_huge", [](auto& f, auto& l) { set_word(f, l.stub + 0x0E, 0xFFFF); }, "EXEPACK data is corrupt"},
    {"skip_length_zero", [](auto& f, auto& l) { set_word(f, l.stub + 0x0E, 0); },
     "EXEPACK data is corrupt"},
    {"only_padding", [](auto& f, auto& l) { memset(&f[l.header_bytes], 0xFF, l.packed_len); },
     "EXEPACK data is corrupt"},
    {"unknown_command", [](auto& f, auto& l) {
         size_t end = l.header_bytes + l.packed_len; while (f[end - 1] == 0xFF) end--; f[end - 1] = 0xB4; },
     "EXEPACK data is corrupt"},
    {"count_past_destination", [](auto& f, auto& l) {
         size_t end = l.header_bytes + l.packed_len; while (f[end - 1] == 0xFF) end--;
         f[end - 2] = 0xFF; f[end - 3] = 0xFF; set_word(f, l.stub + 0x0C, 1); },
     "EXEPACK data is corrupt"},
    {"no_final_command", [](auto& f, auto& l) {
         // clear the low bit of every command byte: the run falls off the start
         size_t end = l.header_bytes + l.packed_len; while (f[end - 1] == 0xFF) end--;
         size_t pos = end - l.header_bytes; uint8_t* b = &f[l.header_bytes];
         while (pos >= 3) { uint8_t cmd = b[pos - 1]; b[pos - 1] = uint8_t(cmd & 0xFE);
             size_t count = size_t(b[pos - 2]) << 8 | b[pos - 3];
             if ((cmd & 0xFE) == 0xB0) pos -= 4; else pos -= 3 + count;
             if (cmd & 1) break; } },
     "EXEPACK data is corrupt"},
    {"destination_length_off", [](auto& f, auto& l) { set_word(f, l.stub + 0x0C, 17754); },
     "TQ.EXE: unexpected load image size 284064"},
    {"plain_wrong_size", [](auto& f, auto&) {
         f.resize(f.size() - 16); set_word(f, 0x02, uint16_t(f.size() % 512));
         set_word(f, 0x04, uint16_t((f.size() + 511) / 512)); },
     "TQ.EXE: unexpected load image size 284032", true},
};

class LoaderBroken : public ::testing::TestWithParam<broken_case> {};

TEST_P(LoaderBroken, GivesItsMessage) {
    const broken_case& c = GetParam();
    load_image img = demo::demo_image();
    std::vector<uint8_t> file = c.plain ? demo::mz_plain_file(img) : demo::exepack_file(img, {true, 1});
    demo::exepack_layout l = demo::exepack_layout_of(file);
    c.spoil(file, l);
    EXPECT_EQ(test::load_bytes(file), c.message);
}

INSTANTIATE_TEST_SUITE_P(Messages, LoaderBroken, ::testing::ValuesIn(BROKEN),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Every area of the demo builder puts its own tables; one that overwrote
// another's bytes with different values would leave that area's code reading
// the wrong data while its own tests, run on fixtures, still pass.
TEST(DemoImage, NoAreaOverwritesAnotherAreasTables) {
    const demo::load_image img = demo::demo_image();
    EXPECT_TRUE(img.clashes.empty()) << img.clashes.front();
    EXPECT_GT(img.area_names.size(), 5u);
}
