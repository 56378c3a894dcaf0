// HOT_DATA into the data segment and the hall-of-fame file: its round trip
// and scrambling, saves that fail part-way, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "demo_pictures.h"
#include "host/mem.h"
#include "pic_support.h"
#include "platform/dos.h"
#include "platform/lib.h"

namespace {

// A file that can't be opened gives an empty vector, just like an empty file, so callers check the
// size or compare with known contents.
std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Base for both groups of tests here. The machine is built with the fixture, before SetUp opens
// the archives, and its folder holds the files that the tests read and damage.
struct HallOfFame : ::testing::Test {
    test::pic_machine m;
    void SetUp() override {
        // the archive names give the drive letter of the data files
        ASSERT_EQ(test::shown_message([] { lib_open_all(2, 2); }), "");
    }
    std::string hall_file() const { return m.dir.file("TQHALL"); }
    // Writes one entry: the name at offset 0, the value's text at offset 16. The fill comes first
    // because strlen leaves out the closing zero, so a name may have at most 15 characters and a
    // value 6.
    static void put_entry(int i, const char* name, const char* value) {
        uint16_t at = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
        mem_fill(DGROUP_SEG, at, 0, HALL_ENTRY);
        mem_write(DGROUP_SEG, at, name, strlen(name));
        mem_write(DGROUP_SEG, uint16_t(at + 16), value, strlen(value));
    }
    // Snapshot of the count word followed by the whole entry area. This is the order used in the
    // file too, so a prefix of it can be compared after a load.
    static std::vector<uint8_t> region() {
        std::vector<uint8_t> r(2 + HALL_BYTES);
        mem_read(DGROUP_SEG, HALL_COUNT, r.data(), 2);
        mem_read(DGROUP_SEG, HALL_ENTRIES, r.data() + 2, HALL_BYTES);
        return r;
    }
    static void three_entries() {
        put_entry(0, "Dusty Vance", "98210");
        put_entry(1, "Maggie Kerr", "51000");
        put_entry(2, "Ozzie", "750");
        dg_ww(HALL_COUNT, 3);
    }
    // Junk that no saved hall contains, so a load that wrote nothing can't pass.
    static void clear_region() {
        dg_ww(HALL_COUNT, 0x5555);
        mem_fill(DGROUP_SEG, HALL_ENTRIES, 0x7E, HALL_BYTES);
    }
};

TEST_F(HallOfFame, SavedEntriesLoadBackAndMemoryStaysAsItWas) {
    three_entries();
    std::vector<uint8_t> before = region();
    test::record_messages();
    hall_save();
    EXPECT_TRUE(test::messages_seen.empty());
    // The bytes are masked for the file, yet memory must read as plain text again once the save
    // returns.
    EXPECT_EQ(region(), before);
    std::vector<uint8_t> file = read_all(hall_file());
    // Just the entries in use are written: 2 + 3 * 23 = 71 bytes.
    ASSERT_EQ(file.size(), 2u + 3 * 23);
    EXPECT_EQ(file[0], 3);  // the count carries no mask
    EXPECT_EQ(file[1], 0);
    // The zero padding inside the entries carries the mask as well, not just the letters.
    for (size_t i = 2; i < file.size(); i++) EXPECT_EQ(file[i] & HALL_MASK, HALL_MASK) << i;
    EXPECT_EQ(file[2], uint8_t('D' | HALL_MASK));
    EXPECT_FALSE(std::filesystem::exists(hall_file() + ".new"));

    clear_region();
    ASSERT_EQ(test::shown_message(hall_load), "");
    std::vector<uint8_t> after = region();
    // Compared up to the third entry; what lies beyond it was never in the file.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2 + 3 * 23, after.begin()));
}

TEST_F(HallOfFame, NoFileIsAnEmptyHallOfFame) {
    // A stale count, so the 0 below has to come from the load.
    dg_ww(HALL_COUNT, 4);
    ASSERT_EQ(test::shown_message(hall_load), "");
    EXPECT_EQ(dg_rw(HALL_COUNT), 0);
    char name[16];
    dg_text(HALL_NAME, name, sizeof name);
    EXPECT_STREQ(name, "C:TQHALL");
}

TEST_F(HallOfFame, AFailedSaveLeavesTheOldFileWhole) {
    three_entries();
    test::record_messages();
    hall_save();
    const std::vector<uint8_t> old_file = read_all(hall_file());
    // Memory now differs from the file on disk in both an entry and the count, so any part of the
    // new data reaching the old file would be noticed.
    put_entry(0, "Someone New", "99999");
    dg_ww(HALL_COUNT, 4);
    const std::vector<uint8_t> in_memory = region();
    // One failure at each stage of the save. The data goes to the ".new" file first and takes the
    // real name by the rename, so the old file must survive every one of them.
    for (const char* op : {"write", "commit", "close", "rename"}) {
        SCOPED_TRACE(op);
        // Static because the fault hook is a lambda without captures, which can still read a
        // static local.
        static const char* failing;
        failing = op;
        dos_set_fault([](const char* o) { return strcmp(o, failing) == 0; });
        test::record_messages();
        hall_save();
        dos_set_fault(nullptr);
        // the message twice, around the removal of the unfinished file
        EXPECT_EQ(test::messages_seen,
                  (std::vector<std::string>{"Cannot save the hall of fame.", "Cannot save the hall of fame."}));
        EXPECT_EQ(read_all(hall_file()), old_file);
        EXPECT_FALSE(std::filesystem::exists(hall_file() + ".new"));
        EXPECT_EQ(region(), in_memory);
    }
}

TEST_F(HallOfFame, AFolderThatTakesNoNewFileIsFatal) {
    std::filesystem::create_directory(hall_file() + ".new");  // in the way of the temporary file
    three_entries();
    EXPECT_EQ(test::shown_message(hall_save), "Cannot save the hall of fame.");
    // Words are little-endian, so 'D' is the low byte and 'u' the high one: 0x7544.
    EXPECT_EQ(dg_rw(HALL_ENTRIES), uint16_t('D' | 'u' << 8));  // unscrambled before the message
}

TEST_F(HallOfFame, DamagedFilesLoadBoundedOrStop) {
    // Builds a hall file whose count and number of entries need not agree, with every entry byte
    // set to the same fill.
    auto file = [](uint16_t count, int entries, uint8_t fill) {
        std::vector<uint8_t> f = {uint8_t(count), uint8_t(count >> 8)};
        f.resize(2 + 23 * size_t(entries), fill);
        return f;
    };
    // a count of 200 over ten whole entries: ten are read, every text ends
    test::write_file(hall_file(), file(200, 12, 0xC1));
    // Twelve entries are supplied so that reading past the tenth would have data to spill into the
    // bytes checked at the end.
    ASSERT_EQ(test::shown_message(hall_load), "");
    EXPECT_EQ(dg_rw(HALL_COUNT), 10);
    for (int i = 0; i < 10; i++) {
        uint16_t at = uint16_t(HALL_ENTRIES + 23 * i);
        // The fill has no zero in it, so the load itself must end each text: the name at byte 15,
        // the value at byte 22, the entry's last. Unmasking turns 0xC1 into 'A'.
        EXPECT_EQ(mem_strlen(DGROUP_SEG, at), 15) << i;
        EXPECT_EQ(dg_rb(uint16_t(at + 16)), 'A');
        EXPECT_EQ(mem_strlen(DGROUP_SEG, uint16_t(at + 16)), 6) << i;
    }
    EXPECT_EQ(dg_rb(HALL_ENTRIES + HALL_BYTES), 0);  // the car records after it untouched
    // a negative count is an empty hall of fame
    test::write_file(hall_file(), file(uint16_t(-3), 2, 0xC1));
    ASSERT_EQ(test::shown_message(hall_load), "");
    EXPECT_EQ(dg_rw(HALL_COUNT), 0);
    // fewer entries than the count: the data files are damaged
    test::write_file(hall_file(), file(3, 2, 0xC1));
    EXPECT_EQ(test::shown_message(hall_load), "The picture files are damaged.");
    test::write_file(hall_file(), {7});
    EXPECT_EQ(test::shown_message(hall_load), "The picture files are damaged.");
}

// --- HOT_DATA -----------------------------------------------------------------------

struct HotData : HallOfFame {};

TEST_F(HotData, BlocksLandWhereTheImageSays) {
    // blocks of our own: known bytes at known places
    const uint16_t dest[3] = {0x7D86, 0x7FF8, 0x8DF0}, size[3] = {260, 396, 260};
    std::vector<uint8_t> hot;
    // The blocks lie end to end in the file with no header between them. Each starts at a
    // different value (0, 50, 100), so swapped or shifted blocks fail the comparison.
    for (int b = 0; b < 3; b++)
        for (int i = 0; i < size[b]; i++) hot.push_back(uint8_t(b * 50 + i));
    test::write_file(m.dir.file("HOT_DATA"), hot);
    for (int b = 0; b < 3; b++) {
        dg_ww(uint16_t(HOT_BLOCK_DEST + 2 * b), dest[b]);
        dg_ww(uint16_t(HOT_BLOCK_SIZE + 2 * b), size[b]);
    }
    // the demo's other blocks carry nothing here
    for (int b = 3; b < HOT_BLOCKS; b++) dg_ww(uint16_t(HOT_BLOCK_SIZE + 2 * b), 0);
    ASSERT_EQ(test::shown_message(hot_data_load), "");
    for (int b = 0; b < 3; b++)
        for (int i = 0; i < size[b]; i++) ASSERT_EQ(dg_rb(uint16_t(dest[b] + i)), uint8_t(b * 50 + i));
    EXPECT_EQ(dg_rw(HOT_NAME_FROM), 0x4E0A + 9);  // past "hot_data" and its zero
}

TEST_F(HotData, MissingShortOrOverrunningDataStops) {
    struct case_ {
        const char* name;
        void (*setup)(const test::pic_machine& m);
        std::string message;
    };
    const case_ cases[] = {
        {"the demo's", [](const test::pic_machine&) {}, ""},
        {"missing", [](const test::pic_machine& m) { std::remove(m.dir.file("HOT_DATA").c_str()); },
         "HOT_DATA is missing."},
        {"one byte short",
         [](const test::pic_machine& m) {
             std::vector<uint8_t> h = m.hot;
             h.pop_back();
             test::write_file(m.dir.file("HOT_DATA"), h);
         },
         "HOT_DATA is damaged."},
        {"a block past the segment's end",
         [](const test::pic_machine& m) {
             // the bytes are there: only the place is wrong
             std::vector<uint8_t> h = m.hot;
             // The file grows by the block's new size, so the load can't stop for want of bytes.
             // 0xFF00 + 0x200 is 0x10100, 0x100 bytes past the end of the segment.
             h.resize(h.size() + 0x200, 0x5A);
             test::write_file(m.dir.file("HOT_DATA"), h);
             dg_ww(HOT_BLOCK_DEST + 2 * 5, 0xFF00);
             dg_ww(HOT_BLOCK_SIZE + 2 * 5, 0x200);
         },
         "HOT_DATA is damaged."},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and memory are put back for each case, since the one before may have removed a
        // file or changed the block table. The setup comes last, or this would undo it.
        m.write_files();
        m.restore();
        ASSERT_EQ(test::shown_message([] { lib_open_all(2, 2); }), "");
        c.setup(m);
        // An offset that wrapped at 0x10000 would carry the overrunning block on to offset 0.
        uint8_t low = dg_rb(0x0000);
        EXPECT_EQ(test::shown_message(hot_data_load), c.message);
        EXPECT_EQ(dg_rb(0x0000), low);  // nothing wrapped round to the segment's start
    }
}

}  // namespace
