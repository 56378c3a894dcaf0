// A saved game end to end, with tqport on a copy of the demo folder under
// the virtual clock: a new game saved in slot 3 under a typed name, the
// program quit; started again with another seed and another name, the game
// in slot 3 loaded. The data segment each run leaves behind (written
// beside the snapshots) holds the records of the save byte for byte. On the
// way, the save and load screens with a few saved slots as golden frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden.h"
#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_save.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_track.h"
#include "platform/timer.h"
#include "test_support.h"

namespace {

// Title: Enter through its three waits; the name and Enter; the newspaper
// and Enter to the garage; Esc opens the garage's menu.
const std::string START_ANN = "3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01";
const std::string START_BOB = "3:1c,6:1c,9:1c,13:30,13.5:18,14:30,16:1c,20:1c,24:01";
// S: the save screen (the list from slot 1, the first empty one). Slot 3's
// row is clicked, the name field clicked, the player's name rubbed out and
// "ACE" typed; Enter saves; Esc, Q quits.
const std::string SAVE_IN_3 =
    ",26:1f,28:c100.65,30:c110.178,30.4:0e,30.6:0e,30.8:0e,31:1e,31.3:2e,31.6:12,32:1c,34:1c,38:01,40:10";
// L: the load screen. The second readable save (slot 3) is clicked and
// loaded with Enter; Esc, Q quits.
const std::string LOAD_SECOND = ",26:26,28:c100.55,30:1c,34:01,36:10";

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The same save under another player's name.
void save_renamed(const std::vector<uint8_t>& save, const std::string& path, const char* name) {
    std::vector<uint8_t> f = save;
    std::memset(f.data(), 0, PLAYER_NAME_BYTES);
    std::memcpy(f.data(), name, std::strlen(name));
    test::write_file(path, f);
}

std::vector<uint8_t> region(const std::vector<uint8_t>& dg, uint16_t at, size_t n) {
    return {dg.begin() + at, dg.begin() + at + long(n)};
}
uint32_t dword(const std::vector<uint8_t>& dg, uint16_t at) {
    return uint32_t(dg[at] | dg[at + 1u] << 8 | dg[at + 2u] << 16 | uint32_t(dg[at + 3u]) << 24);
}

test::tqport_run run(const test::temp_dir& folder, const char* seed, const std::string& keys, const char* seconds) {
    return test::run_tqport({std::string("TQ_VIRTUAL_CLOCK=") + seconds, std::string("TQ_SEED=") + seed,
                             "TQ_SNAPSHOT_MS=1000000", "TQ_KEYS=" + keys},
                            {}, folder.path);
}

TEST(TqportSave, ANewGameSavedInSlot3LoadsBackByteForByte) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run saved = run(folder, "1989", START_ANN + SAVE_IN_3, "600");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    const std::vector<uint8_t> file = read_all(folder.file("DURIRO3.SAV"));
    ASSERT_GE(file.size(), size_t(PLAYER_BLOCK_BYTES)) << "slot 3 was not saved";
    ASSERT_EQ(saved.dgroup.size(), 0x10000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data()), "ACE");
    // only slot 3, and no temporary file left behind
    for (int n = 1; n <= SAVE_SLOTS; n++)
        EXPECT_EQ(std::filesystem::exists(folder.file("DURIRO" + std::to_string(n) + ".SAV")), n == 3) << n;
    EXPECT_FALSE(std::filesystem::exists(folder.file("DURIRO3.SAV.new")));

    // two more players' saves beside it: slot 3 is the second in the list
    save_renamed(file, folder.file("DURIRO2.SAV"), "Maggie Kerr");
    save_renamed(file, folder.file("DURIRO5.SAV"), "Dusty Vance");

    const test::tqport_run loaded = run(folder, "2024", START_BOB + LOAD_SECOND, "600");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err, "");
    ASSERT_EQ(loaded.dgroup.size(), 0x10000u);
    const std::vector<uint8_t>& a = saved.dgroup;
    const std::vector<uint8_t>& b = loaded.dgroup;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[PLAYER_NAME])), "ACE") << "the game was not loaded";
    // the regions the save holds: the player block, the race record, the
    // opponents, the time added, the course
    EXPECT_EQ(region(b, PLAYER_BLOCK, PLAYER_BLOCK_BYTES), region(a, PLAYER_BLOCK, PLAYER_BLOCK_BYTES));
    EXPECT_EQ(region(b, RACE_RECORD, RACE_RECORD_BYTES), region(a, RACE_RECORD, RACE_RECORD_BYTES));
    EXPECT_EQ(region(b, OPP_TABLE, SAVE_OPP_BYTES), region(a, OPP_TABLE, SAVE_OPP_BYTES));
    EXPECT_EQ(region(b, TIME_OFFSET, 4), region(a, TIME_OFFSET, 4));
    EXPECT_EQ(region(b, COURSE_VARIANT, 2), region(a, COURSE_VARIANT, 2));
    // the calendar resumed: no less played than saved, and the same day
    const uint32_t played_at_save = dword(a, TICKS_PLAYED);
    const uint32_t played_b = dword(b, CLOCK_TICKS) - dword(b, GAME_START_TICKS);
    EXPECT_GE(played_b, played_at_save);
    EXPECT_EQ((played_b + dword(b, TIME_OFFSET)) / 6552, (played_at_save + dword(a, TIME_OFFSET)) / 6552);
}

// The two screens with three saved games in slots 2, 3 and 5: the save
// screen as it opens (slot 1, the first empty one, chosen), the load
// screen with the second save chosen.
TEST(TqportSave, SaveAndLoadScreensGolden) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run first = run(folder, "1989", START_ANN + SAVE_IN_3, "600");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<uint8_t> file = read_all(folder.file("DURIRO3.SAV"));
    ASSERT_FALSE(file.empty());
    save_renamed(file, folder.file("DURIRO2.SAV"), "Maggie Kerr");
    save_renamed(file, folder.file("DURIRO5.SAV"), "Dusty Vance");
    save_renamed(file, folder.file("DURIRO3.SAV"), "Rusty Dee");
    const struct {
        const char* seed;
        std::string keys;
        const char* seconds;
        const char* golden;
    } stops[] = {{"1989", START_ANN + SAVE_IN_3, "27", "save_screen"},
                 {"2024", START_BOB + LOAD_SECOND, "29", "load_screen"}};
    for (const auto& s : stops) {
        const test::tqport_run r = run(folder, s.seed, s.keys, s.seconds);
        ASSERT_EQ(r.status, 0) << s.golden << ": " << r.err;
        ASSERT_FALSE(r.snapshots.empty()) << s.golden;
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
        ASSERT_FALSE(frame.empty()) << s.golden;
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
}

}  // namespace
