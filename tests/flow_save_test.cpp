// Saved games: a game written and read back whole, in every slot; the slot
// scan; saves that fail at each step leaving the old file; damaged and cut
// files refused as a whole; seeded mutants of a real save; the two screens
// driven through their call places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "host/mem.h"
#include "image_fixture.h"
#include "modules/flow_save.h"
#include "modules/flow_state.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_track.h"
#include "modules/ui_menu.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "gfx_support.h"
#include "host/host.h"
#include "pic_support.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/timer.h"

namespace {

using test::config;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string dg_string(uint16_t at) {
    char buf[64];
    dg_text(at, buf, sizeof buf);
    return buf;
}

// Catalogue entry k: 0-8 engines, 9-21 transmissions, 22-24 carburettors,
// 25-33 intakes, 40-43 tyres; 34-39 are engines too (the table has 44).
void put_catalogue() {
    // Entry k gets values of its own: entry 7 has 170 in its first word, grade 2 and name 1007.
    auto entry = [](int k, int grade, int category) {
        const uint16_t e = uint16_t(PART_CATALOGUE + CAT_BYTES * k);
        dg_ww(e, uint16_t(100 + 10 * k));
        dg_wb(uint16_t(e + CAT_GRADE), uint8_t(grade));
        dg_wb(uint16_t(e + CAT_CATEGORY), uint8_t(category));
        dg_ww(uint16_t(e + CAT_NAME), uint16_t(1000 + k));
    };
    // This pass must come first: it makes every entry an engine, and the loops below overwrite
    // their own ranges. What they leave alone, 0-8 and 34-39, stays engines.
    for (int k = 0; k < PART_CATALOGUE_ENTRIES; k++) entry(k, (k % 9) / 3, CAT_ENGINE);
    // Thirteen entries in threes give grades 0 to 4, with entry 21 alone in the last.
    for (int k = 9; k <= 21; k++) entry(k, (k - 9) / 3, CAT_TRANSMISSION);
    for (int k = 22; k <= 24; k++) entry(k, k - 22, CAT_CARBURETTOR);
    for (int k = 25; k <= 33; k++) entry(k, (k - 25) / 3, CAT_INTAKE);
    for (int k = 40; k <= 43; k++) entry(k, k - 40, CAT_TYRES);
}

// The parts of a car as they follow it in the file: slot order.
constexpr uint16_t SLOTS[] = {CAR_TRANS, CAR_ENGINE, CAR_INTAKE, CAR_CARB1,
                              CAR_CARB2, CAR_CARB3,  CAR_TYRES};

// What a game is, independent of where its records happen to lie: each
// car's 40 bytes with its slots replaced by the parts' 8 bytes (link
// included), the spares in list order, and the fixed regions.
std::vector<uint8_t> game_view() {
    // A load may put records at other addresses, so two equal games can differ in their pointers.
    // This view holds contents only, which lets a test compare the game before a save with the one
    // after a load.
    std::vector<uint8_t> v;
    auto bytes = [&](uint16_t at, int n) {
        for (int i = 0; i < n; i++) v.push_back(dg_rb(uint16_t(at + i)));
    };
    // Records whether a pointer is set, not where it points.
    auto marker = [&](uint16_t word) { v.push_back(dg_rw(word) != 0); };
    auto car = [&](uint16_t c) {
        for (int i = 0; i < CAR_BYTES; i++) {
            bool slot = false;
            for (uint16_t s : SLOTS) slot = slot || i == s || i == s + 1;
            const bool link = i == CAR_LINK || i == CAR_LINK + 1;
            // Slot and link bytes become zeros instead of being left out, so every other byte
            // keeps its place within the 40.
            v.push_back(slot || link ? 0 : dg_rb(uint16_t(c + i)));
        }
        for (uint16_t s : SLOTS) {
            const uint16_t p = dg_rw(uint16_t(c + s));
            // The flag byte tells an empty slot from a part. An empty slot adds nothing more.
            v.push_back(p != 0);
            if (p) bytes(p, PART_BYTES);
        }
    };
    bytes(PLAYER_NAME, 22);  // name, money, rating
    marker(GARAGE_CAR);
    if (dg_rw(GARAGE_CAR)) car(dg_rw(GARAGE_CAR));
    // Follows the links until a zero. A list that loops would never end here, which is why the
    // round-trip test checks chains_intact before it asks for a view.
    for (uint16_t c = dg_rw(STORED_CARS); c; c = dg_rw(uint16_t(c + CAR_LINK))) car(c);
    // Marks where the cars end and the spares begin.
    v.push_back(0xEE);
    for (uint16_t p = dg_rw(SPARE_PARTS); p; p = dg_rw(uint16_t(p + PART_LINK))) {
        // Stops before the link, which is an address and may change. The order of the spares is
        // still compared, since they are added in list order.
        for (int i = 0; i < PART_LINK; i++) v.push_back(dg_rb(uint16_t(p + i)));
    }
    bytes(RACE_RECORD, RACE_RECORD_BYTES);
    bytes(OPP_TABLE, SAVE_OPP_BYTES);
    bytes(TIME_OFFSET, 4);
    bytes(GAME_START_TICKS, 4);
    bytes(COURSE_VARIANT, 2);
    return v;
}

// The whole of the player's records as they lie (pools and player block).
std::vector<uint8_t> records_region() {
    // Unlike game_view this keeps the addresses and links, so two results match only if each
    // record also lies in the same place. The player block is put straight after the pools' bytes.
    std::vector<uint8_t> r(size_t(0x8ACA - CAR_POOL) + PLAYER_BLOCK_BYTES);
    mem_read(DGROUP_SEG, CAR_POOL, r.data(), 0x8ACA - CAR_POOL);
    mem_read(DGROUP_SEG, PLAYER_BLOCK, r.data() + (0x8ACA - CAR_POOL), PLAYER_BLOCK_BYTES);
    return r;
}

// A game with a garage car short of a carburettor, three stored cars,
// five spares, money, opponents, the race record and the calendar.
void make_game_in_memory(const char* name) {
    pools_reset(true);
    mem_fill(DGROUP_SEG, PLAYER_NAME, 0, PLAYER_NAME_BYTES);
    mem_write(DGROUP_SEG, PLAYER_NAME, name, strlen(name));
    money_set(123456);
    dg_ww(PLAYER_RATING, 17);
    const uint16_t garage = car_new(2, 900, 0);  // intake grade 2: three carburettors
    for (int16_t model : {5, 13, 24}) car_new(model, int16_t(300 + model), 0);
    part_uninstall(uint16_t(garage + CAR_CARB2));
    dg_wb(uint16_t(garage + CAR_TUNE), uint8_t(-3));
    dg_ww(uint16_t(garage + CAR_FLAGS), CAR_FLAG_MOD2 | 7 << 8);
    spare_add(40, 55);
    spare_add(7, 200);
    spare_add(23, 80);
    spare_add(30, 75);
    for (int i = 0; i < OPP_COUNT; i++) {
        const uint16_t r = opp_record(i);
        // every character of the bias table, and the king in his own model 25
        const uint8_t model = uint8_t(i == OPP_KING ? KING_MODEL_LIMIT - 1 : i % MODEL_COUNT);
        const uint8_t rec[OPP_BYTES] = {uint8_t(i % OPP_CHARACTERS), uint8_t(i), uint8_t(2 * i), 0,
                                        uint8_t(i), 4, uint8_t(i), 2, model, 0,
                                        uint8_t(i % 6), uint8_t(i % 3 == 2 ? OPP_OUT : i % 2),
                                        uint8_t(i / 2), uint8_t(i / 4), uint8_t(i % 16),
                                        uint8_t(i % 9), uint8_t(i & 1), 0x5A};
        mem_write(DGROUP_SEG, r, rec, OPP_BYTES);
    }
    const uint8_t record[RACE_RECORD_BYTES] = {3, 0, 2, 0, 1, 0, 9, 9};
    mem_write(DGROUP_SEG, RACE_RECORD, record, RACE_RECORD_BYTES);
    dg_wdw(TIME_OFFSET, 20000);
    dg_wdw(CLOCK_TICKS, 500000);
    dg_wdw(GAME_START_TICKS, 470000);
    dg_ww(COURSE_VARIANT, 7);
}

// Overwrites the state with values that make_game_in_memory does not use, so anything a load fails
// to restore shows up. The clock is left at 500000 on purpose: a load works the start back from
// it, and 500000 - 30000 gives the original 470000 again.
void scramble_game() {
    pools_reset(true);
    mem_fill(DGROUP_SEG, PLAYER_NAME, 'X', PLAYER_NAME_BYTES);
    mem_fill(DGROUP_SEG, OPP_TABLE, 0x33, SAVE_OPP_BYTES);
    mem_fill(DGROUP_SEG, RACE_RECORD, 0x44, RACE_RECORD_BYTES);
    dg_wdw(TIME_OFFSET, 1);
    dg_wdw(GAME_START_TICKS, 2);
    dg_ww(COURSE_VARIANT, 3);
}

// The catalogue, carburettor counts, new-part wear and models the cars are
// made from, and the random state.
void put_tables() {
    put_catalogue();
    // One, two or three carburettors for intake grades 0, 1 and 2.
    dg_ww(CARB_COUNT_TABLE, 1);
    dg_ww(CARB_COUNT_TABLE + 2, 2);
    dg_ww(CARB_COUNT_TABLE + 4, 3);
    // A different wear for each category, from 9000 down to 5000.
    for (int c = 0; c < 5; c++) dg_ww(uint16_t(NEW_PART_WEAR + 2 * c), uint16_t(9000 - 1000 * c));
    for (int k = 0; k < MODEL_COUNT; k++) {
        dg_wb(uint16_t(MODEL_TABLE + MODEL_BYTES * k), uint8_t(k % 9));
        dg_ww(uint16_t(MODEL_TABLE + MODEL_BYTES * k + MODEL_CONFIG),
              config(k % 3, k % 4, k % 3, k % 3, k % 3, k % 3));
    }
    dg_ww(0x6C62, 11);  // the random state
    dg_ww(0x6C64, 22);
    dg_ww(0x6C66, 33);
}

// Tests that need files and memory but no graphics. The tables are filled before each test because
// make_game builds its cars and parts from them.
struct SavedGames : ::testing::Test {
    test::pic_machine m;

    void SetUp() override {
        save_ui_defaults();
        put_tables();
    }
    // The host's path of the file that the game itself calls C:DURIRO3.SAV for slot 3.
    std::string slot_file(int n) const { return m.dir.file("DURIRO" + std::to_string(n) + ".SAV"); }
    static void make_game(const char* name = "Rusty Dee") { make_game_in_memory(name); }
    static void scramble_state() { scramble_game(); }
};

TEST_F(SavedGames, SlotNamesFollowTheTemplate) {
    const struct {
        int16_t n;
        const char* name;
    } cases[] = {{1, "C:DURIRO1.SAV"}, {9, "C:DURIRO9.SAV"}, {10, "C:DURIRO10.SAV"},
                 {15, "C:DURIRO15.SAV"}, {-3, "C:DURIRO-3.SAV"}};
    // The number is written as it comes, with no check of its range: two digits lengthen the name
    // by one, and -3 keeps its sign.
    for (const auto& c : cases) {
        for (uint16_t t : {SAVE_TEMPLATE_SCAN, SAVE_TEMPLATE_LOAD, SAVE_TEMPLATE_SAVE}) {
            // The buffer starts full of 0x7F, so a missing terminator would leave extra characters
            // at the end of the name.
            mem_fill(DGROUP_SEG, SAVE_PATH, 0x7F, SAVE_PATH_BYTES);
            EXPECT_EQ(fl_save_name(SAVE_PATH, t, c.n), SAVE_PATH);
            EXPECT_EQ(dg_string(SAVE_PATH), c.name);
        }
    }
    // a template without its terminator stops at its own thirteen bytes
    mem_fill(DGROUP_SEG, SAVE_TEMPLATE_SAVE, 'Z', 13);
    fl_save_name(SAVE_PATH, SAVE_TEMPLATE_SAVE, 4);
    // The drive letter replaces byte 0 and the number replaces byte 8. Bytes 9 to 12 follow it,
    // and nothing past the thirteenth is copied.
    EXPECT_EQ(dg_string(SAVE_PATH), "CZZZZZZZ4ZZZZ");
}

// A game of slot n's own: its name, money, spares, course and calendar.
void make_slot_game(int n) {
    const std::string name = "Slot " + std::to_string(n) + " game";
    make_game_in_memory(name.c_str());
    money_set(1000 * n + 7);
    for (int k = 0; k < n % 4; k++) spare_add(int16_t(22 + k), int16_t(10 * n + k));
    dg_ww(COURSE_VARIANT, uint16_t(n % COURSE_VARIANTS));
    dg_wdw(GAME_START_TICKS, 470000u - uint32_t(n));
}

// In each of the fifteen slots, with the fourteen others in the folder.
TEST_F(SavedGames, AGameComesBackWhole) {
    std::vector<uint8_t> views[SAVE_SLOTS + 1];
    uint16_t parts[SAVE_SLOTS + 1] = {};
    for (int n = 1; n <= SAVE_SLOTS; n++) {
        SCOPED_TRACE(n);
        make_slot_game(n);
        ASSERT_TRUE(test::chains_intact());
        views[n] = game_view();
        parts[n] = dg_rw(PARTS_USED);
        ASSERT_TRUE(save_game_file(int16_t(n)));
        EXPECT_EQ(dg_rdw(TICKS_PLAYED), 30000u + uint32_t(n));
        EXPECT_FALSE(std::filesystem::exists(slot_file(n) + ".new"));
    }
    for (int n = 1; n <= SAVE_SLOTS; n++) {
        SCOPED_TRACE(n);
        scramble_state();
        ASSERT_EQ(load_game_file(int16_t(n)), 0);
        EXPECT_TRUE(test::chains_intact());
        EXPECT_EQ(game_view(), views[n]);
        EXPECT_EQ(dg_rw(CARS_USED), 4);
        EXPECT_EQ(dg_rw(PARTS_USED), parts[n]);
        EXPECT_EQ(money_get(), 1000 * n + 7);
        // the empty carburettor slot stays empty
        EXPECT_EQ(dg_rw(uint16_t(dg_rw(GARAGE_CAR) + CAR_CARB2)), 0);

        // saved again from where the load put the records, the file and the
        // records loaded from it are the same byte for byte
        const std::vector<uint8_t> loaded = records_region();
        ASSERT_TRUE(save_game_file(int16_t(n)));
        const std::vector<uint8_t> second = read_all(slot_file(n));
        scramble_state();
        ASSERT_EQ(load_game_file(int16_t(n)), 0);
        EXPECT_EQ(records_region(), loaded);
        EXPECT_EQ(game_view(), views[n]);
        ASSERT_TRUE(save_game_file(int16_t(n)));
        EXPECT_EQ(read_all(slot_file(n)), second);
    }
    // no two slots hold the same game
    for (int n = 2; n <= SAVE_SLOTS; n++) EXPECT_NE(views[n], views[n - 1]) << n;
}

TEST_F(SavedGames, TheCalendarResumesWhereItWasSaved) {
    make_game();
    ASSERT_TRUE(save_game_file(1));
    // Only the time played is kept, so the start has to move with the clock: 2000000 - 30000 =
    // 1970000.
    dg_wdw(CLOCK_TICKS, 2000000);  // much later, in another session
    ASSERT_EQ(load_game_file(1), 0);
    EXPECT_EQ(dg_rdw(CLOCK_TICKS) - dg_rdw(GAME_START_TICKS), 30000u);
}

TEST_F(SavedGames, AGameWithoutCarsOrSparesIsHeaderAndTail) {
    make_game();
    pools_reset(false);
    // With the three list heads at zero there is no car or part to write.
    dg_ww(GARAGE_CAR, 0);
    dg_ww(STORED_CARS, 0);
    dg_ww(SPARE_PARTS, 0);
    ASSERT_TRUE(save_game_file(2));
    // 36 bytes of player block, 8 of race record, 396 of opponents, 4 of time offset, 4 of time
    // played and 2 of course: 450 in all.
    EXPECT_EQ(read_all(slot_file(2)).size(), size_t(36 + 8 + 396 + 4 + 4 + 2));
    scramble_state();
    ASSERT_EQ(load_game_file(2), 0);
    EXPECT_EQ(dg_rw(CARS_USED), 0);
    EXPECT_EQ(dg_rw(PARTS_USED), 0);
    EXPECT_EQ(dg_string(PLAYER_NAME), "Rusty Dee");
}

TEST_F(SavedGames, EveryOneOfTheFifteenSlotsIsScannedByName) {
    // The odd numbers give eight saves and leave gaps between them, so a scan that shifted names
    // by one slot would be noticed.
    for (int n = 1; n <= SAVE_SLOTS; n += 2) {
        const std::string name = "Player " + std::to_string(n);
        make_game(name.c_str());
        ASSERT_TRUE(save_game_file(int16_t(n)));
    }
    test::write_file(slot_file(4), {1, 2, 3});  // too short for a player block
    // Fifteen characters and the terminator fill the 16 bytes of the name field, the longest name
    // that fits.
    make_game("A name of 15 ch");
    ASSERT_TRUE(save_game_file(14));
    save_slots_scan();
    EXPECT_EQ(dg_rw(LIST_COUNT), SAVE_SLOTS);
    for (int n = 1; n <= SAVE_SLOTS; n++) {
        SCOPED_TRACE(n);
        // SLOT_TEXT is indexed from 1 and LIST_TABLE from 0. Both hold offsets into SAVE_TEXTS.
        const uint16_t line = uint16_t(SAVE_TEXTS + dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
        EXPECT_EQ(dg_rw(uint16_t(LIST_TABLE + 2 * (n - 1))), dg_rw(uint16_t(SLOT_TEXT + 2 * n)));
        const bool saved = n % 2 == 1 || n == 14;
        // A present slot holds its own number, not just a 1. The three-byte file in slot 4 counts
        // as empty.
        EXPECT_EQ(dg_rb(uint16_t(SAVE_PRESENT + n)), saved ? n : 0);
        const std::string want = n == 14 ? "A name of 15 ch" : saved ? "Player " + std::to_string(n) : "_______________";
        EXPECT_EQ(dg_string(line), want);
    }
    // the load screen's list holds the readable ones only, in slot order
    EXPECT_EQ(save_slots_list_readable(), 9);
    // The readable slots are 1, 3, 5, 7, 9, 11, 13, 14 and 15, so slot 14 is the eighth and has
    // index 7.
    EXPECT_EQ(dg_rw(LIST_TABLE + 2 * 7), dg_rw(uint16_t(SLOT_TEXT + 2 * 14)));
}

TEST_F(SavedGames, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
    make_game("First");
    ASSERT_TRUE(save_game_file(6));
    const std::vector<uint8_t> old_file = read_all(slot_file(6));
    make_game("Second");
    // The steps of a save in the order they happen. The old file must survive all four, because it
    // is replaced only by the rename.
    for (const char* op : {"write", "commit", "close", "rename"}) {
        SCOPED_TRACE(op);
        // Static so that the lambda below can read it without a capture. It is assigned separately
        // because an initialiser would run on the first pass only.
        static const char* failing;
        failing = op;
        dos_set_fault([](const char* o) { return strcmp(o, failing) == 0; });
        EXPECT_FALSE(save_game_file(6));
        // The fault stays set until it is taken away, and would also break the saves further down.
        dos_set_fault(nullptr);
        EXPECT_EQ(read_all(slot_file(6)), old_file);
        EXPECT_FALSE(std::filesystem::exists(slot_file(6) + ".new"));
    }
    // a folder where the temporary file should go: nothing can be created
    std::filesystem::create_directory(slot_file(6) + ".new");
    // The folder already has the temporary file's name, so this save fails before a byte is
    // written.
    EXPECT_FALSE(save_game_file(6));
    EXPECT_EQ(read_all(slot_file(6)), old_file);
    std::filesystem::remove(slot_file(6) + ".new");
    ASSERT_TRUE(save_game_file(6));
    // Shows that the two games really give different files. Otherwise the checks above would pass
    // even if a failed save had replaced the old one.
    EXPECT_NE(read_all(slot_file(6)), old_file);
}

// --- the screens, through their call places ------------------------------------------

struct screen_script {
    std::vector<int16_t> list_results, dialog_results;
    std::vector<int16_t> dialogs_shown, menus_shown, selections;
    std::vector<uint16_t> messages;
    int16_t selected = 0;
    std::string typed;  // the name the player leaves in the field
};
// The script in use, reached by the lambdas of wire_screens, which capture nothing. It points at a
// local of the running test.
screen_script* script;

// The screens draw: the machine started up to the graphics, the saves in a
// folder of their own.
struct SaveScreens : ::testing::Test {
    // Holds the saves of one test, so the slots start out empty.
    test::temp_dir dir;
    void SetUp() override {
        test::graphics_start();
        host_set_game_dir(dir.path.c_str());
        save_ui_defaults();
        put_tables();
    }
    // The default calls go back in because the scripted ones use a script that ended with the test
    // body.
    void TearDown() override {
        save_ui_defaults();
        test::graphics_stop();
    }
    std::string slot_file(int n) const { return dir.file("DURIRO" + std::to_string(n) + ".SAV"); }
    static void make_game(const char* name) { make_game_in_memory(name); }
    static void scramble_state() { scramble_game(); }
};

void wire_screens(screen_script& s) {
    script = &s;
    save_ui.ui_menu = [](int16_t d) -> int16_t {
        script->menus_shown.push_back(d);
        return -1;
    };
    save_ui.ui_dialog = [](int16_t d) -> int16_t {
        script->dialogs_shown.push_back(d);
        if (script->dialog_results.empty()) return -1;
        const int16_t r = script->dialog_results.front();
        script->dialog_results.erase(script->dialog_results.begin());
        return r;
    };
    save_ui.dialog_msg = [](uint16_t t) { script->messages.push_back(t); };
    auto next = [](int16_t, int16_t sel) -> int16_t {
        script->selections.push_back(sel);
        if (!script->typed.empty()) {
            mem_fill(DGROUP_SEG, SAVE_NAME_EDIT, 0, 16);
            mem_write(DGROUP_SEG, SAVE_NAME_EDIT, script->typed.data(), script->typed.size());
        }
        if (script->list_results.empty()) return RESULT_CANCELLED;
        const int16_t r = script->list_results.front();
        script->list_results.erase(script->list_results.begin());
        return r;
    };
    save_ui.list_box = next;
    save_ui.list_box_run = next;
    save_ui.list_selected = []() -> int16_t { return script->selected; };
}

TEST_F(SaveScreens, TheLoadScreenLoadsTheChosenSave) {
    screen_script s;
    wire_screens(s);
    EXPECT_EQ(load_game_screen(), LOAD_NOTHING);  // no saves: dialog 15
    EXPECT_EQ(s.menus_shown, std::vector<int16_t>{DLG_NO_SAVES});

    make_game("In slot 4");
    ASSERT_TRUE(save_game_file(4));
    make_game("In slot 9");
    ASSERT_TRUE(save_game_file(9));
    scramble_state();
    s.list_results = {RESULT_CHOSEN};
    s.selected = 2;  // the second readable save: slot 9
    EXPECT_EQ(load_game_screen(), LOAD_OK);
    EXPECT_EQ(dg_string(PLAYER_NAME), "In slot 9");
    s.list_results = {RESULT_CANCELLED};
    EXPECT_EQ(load_game_screen(), LOAD_NOTHING);
    EXPECT_EQ(dg_string(PLAYER_NAME), "In slot 9");

    // a damaged save: dialog 31, and the game loaded before stays
    std::vector<uint8_t> f = read_all(slot_file(4));
    f.resize(f.size() - 1);
    test::write_file(slot_file(4), f);
    s.menus_shown.clear();
    s.list_results = {1};
    EXPECT_EQ(load_game_screen(), LOAD_FAILED);
    EXPECT_EQ(s.menus_shown, std::vector<int16_t>{DLG_LOAD_FAILED});
    EXPECT_EQ(dg_string(PLAYER_NAME), "In slot 9");
}

// A save found damaged after its player block and cars were read (in its
// tail: cut short, or a course past the table) leaves the game in progress
// as it was: its name, money, cars and parts record for record, its
// calendar; never the half-read file's, nor a fresh game.
TEST_F(SaveScreens, ASaveDamagedPartWayLeavesTheGameInProgress) {
    screen_script s;
    wire_screens(s);
    make_game("Other game");
    money_set(5);
    ASSERT_TRUE(save_game_file(3));
    const std::vector<uint8_t> whole = read_all(slot_file(3));
    std::vector<uint8_t> cut = whole, bad_course = whole;
    cut.resize(cut.size() - 1);
    bad_course[bad_course.size() - 2] = 10;
    for (const auto& damaged : {cut, bad_course}) {
        test::write_file(slot_file(3), damaged);
        make_game("In progress");
        money_set(4321);
        car_new(7, 650, 0);
        dg_wdw(GAME_START_TICKS, 12345);
        const std::vector<uint8_t> records = records_region(), view = game_view();
        s.menus_shown.clear();
        s.list_results = {1};
        EXPECT_EQ(load_game_screen(), LOAD_FAILED);
        EXPECT_EQ(s.menus_shown, std::vector<int16_t>{DLG_LOAD_FAILED});
        EXPECT_EQ(dg_string(PLAYER_NAME), "In progress");
        EXPECT_EQ(money_get(), 4321);
        EXPECT_EQ(records_region(), records);
        EXPECT_EQ(game_view(), view);
        EXPECT_TRUE(test::chains_intact());
    }
}

TEST_F(SaveScreens, TheSaveScreenPicksSlotsAndNames) {
    screen_script s;
    wire_screens(s);
    make_game("Alpha");
    ASSERT_TRUE(save_game_file(1));
    make_game("Bravo");
    money_set(999);

    // the first empty slot is offered; a name another slot shows saves there
    s.typed = "Alpha";
    // Slot 1 is taken, so row 2 is offered, and the player picks row 3 instead. The typed name is
    // the one slot 1 shows, so the overwrite question comes up and the save goes to slot 1; slot 3
    // gets no file.
    s.list_results = {3};
    s.dialog_results = {OVERWRITE_REMOVE};
    save_game_screen();
    EXPECT_EQ(s.selections, std::vector<int16_t>{2});
    EXPECT_EQ(s.dialogs_shown, std::vector<int16_t>{DLG_OVERWRITE});
    EXPECT_FALSE(std::filesystem::exists(slot_file(3)));
    ASSERT_EQ(load_game_file(1), 0);
    EXPECT_EQ(dg_string(PLAYER_NAME), "Alpha");
    // The name is the typed one, but the money is that of the game in memory, 999.
    EXPECT_EQ(money_get(), 999);

    // a blank name on an empty slot asks for a name; "no" goes back to the list
    s = {};
    wire_screens(s);
    // Underscores and spaces alone count as blank, since an empty slot is shown as underscores.
    s.typed = "_ _";
    // Row 5 is empty, so the blank name brings the message and the list returns at 5. Row 1 holds
    // a save, so the overwrite question comes instead; "no" brings the list back at 1, where the
    // script cancels. Hence the selections 2, 5, 1.
    s.list_results = {5, 1};
    s.dialog_results = {OVERWRITE_NO};
    save_game_screen();
    EXPECT_EQ(s.messages, std::vector<uint16_t>{dg_rw(MSG_BLANK_NAME)});
    EXPECT_EQ(s.selections, (std::vector<int16_t>{2, 5, 1}));
    EXPECT_FALSE(std::filesystem::exists(slot_file(5)));

    // a failed save shows dialog 6 once, keeps the old file, and offers the list again
    const std::vector<uint8_t> old_file = read_all(slot_file(1));
    s = {};
    wire_screens(s);
    s.typed = "Charlie";
    // No dialog result is scripted, so the overwrite question gets -1 and the screen goes on to
    // the save, which then fails at the write.
    s.list_results = {1};
    dos_set_fault([](const char* o) { return strcmp(o, "write") == 0; });
    save_game_screen();
    dos_set_fault(nullptr);
    EXPECT_EQ(s.dialogs_shown, (std::vector<int16_t>{DLG_OVERWRITE, DLG_SAVE_FAILED}));
    // The second showing is the list offered again after the failure, and the empty script cancels
    // it.
    EXPECT_EQ(s.selections.size(), 2u);
    EXPECT_EQ(read_all(slot_file(1)), old_file);
}

// A game as large as the pools allow: sixteen cars with their stock parts,
// and spares until the part pool is full.
void make_big_game_in_memory(const char* name) {
    make_game_in_memory(name);
    for (int16_t model = 0; car_new(int16_t(model % MODEL_COUNT), 400, 0) != 0; model++) {
    }
    while (spare_add(41, 60) != 0) {
    }
}

#ifndef _WIN32
// While it lives, no file of this process grows past `bytes`: a write
// beyond is refused (EFBIG), as a full disk refuses it, and the signal a
// file past its limit raises is ignored.
struct file_size_limit {
    rlimit old{};
    void (*old_handler)(int) = SIG_DFL;
    bool set = false;
    explicit file_size_limit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
        old_handler = signal(SIGXFSZ, SIG_IGN);
        const rlimit small = {bytes, old.rlim_max};
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~file_size_limit() {
        if (set) setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, old_handler);
    }
};
#endif

// The folder's files by name.
std::vector<std::string> folder_names(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A save over the old game in slot 1 that fails at each step (a write, the
// commit to the disk, the close, the rename, and a disk that really is
// full): dialog 6 once, the list offered again, the old file byte for byte
// and no temporary file; the next save, with the disk well, goes through.
TEST_F(SaveScreens, ASaveThatFailsAtAnyStepSaysSoOnceAndKeepsTheOldSave) {
    constexpr size_t DISK_ROOM = 1024;
    make_game("First");
    ASSERT_TRUE(save_game_file(1));
    const std::vector<uint8_t> old_file = read_all(slot_file(1));
    ASSERT_LT(old_file.size(), DISK_ROOM);
    // the game to save does not fit in the room the full disk has
    make_big_game_in_memory("Second");
    ASSERT_EQ(dg_rw(CARS_USED), CAR_RECORDS);
    ASSERT_EQ(dg_rw(PARTS_USED), PART_RECORDS);
    ASSERT_TRUE(save_game_file(2));
    ASSERT_GT(read_all(slot_file(2)).size(), 2 * DISK_ROOM);
    std::filesystem::remove(slot_file(2));

    static const char* failing;
    const char* const steps[] = {"write", "commit", "close", "rename", "full disk"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        screen_script s;
        wire_screens(s);
        s.typed = "Second";
        s.list_results = {1};  // then cancelled
        failing = step;
        if (strcmp(step, "full disk") == 0) {
#ifdef _WIN32
            continue;
#else
            file_size_limit full(DISK_ROOM);
            ASSERT_TRUE(full.set);
            save_game_screen();
#endif
        } else {
            dos_set_fault([](const char* o) { return strcmp(o, failing) == 0; });
            save_game_screen();
            dos_set_fault(nullptr);
        }
        EXPECT_EQ(s.dialogs_shown, (std::vector<int16_t>{DLG_OVERWRITE, DLG_SAVE_FAILED}));
        EXPECT_EQ(s.selections, (std::vector<int16_t>{2, 1}));
        EXPECT_EQ(read_all(slot_file(1)), old_file);
        EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"DURIRO1.SAV"});
        // the slot list was read again from the folder: slot 1 the old game's
        EXPECT_EQ(dg_string(uint16_t(SAVE_TEXTS + dg_rw(uint16_t(SLOT_TEXT + 2)))), "First");
    }

    screen_script s;
    wire_screens(s);
    s.typed = "Second";
    s.list_results = {1};
    save_game_screen();
    EXPECT_EQ(s.dialogs_shown, std::vector<int16_t>{DLG_OVERWRITE});
    scramble_state();
    ASSERT_EQ(load_game_file(1), 0);
    EXPECT_EQ(dg_string(PLAYER_NAME), "Second");
    EXPECT_EQ(dg_rw(CARS_USED), CAR_RECORDS);
    EXPECT_EQ(dg_rw(PARTS_USED), PART_RECORDS);
}


// Saving under a name another slot shows: the selection frame the list left
// round the chosen row goes, on both pages, as the game goes to the other
// slot; under a name of its own the game stays in the chosen slot, framed.
// The slot list itself is run by the player's clicks.
TEST_F(SaveScreens, ANameAnotherSlotShowsTakesTheFrameOffTheChosenRow) {
    // the list framed, as a list dialog under a plain root is
    dg_ww(uint16_t(ui_record(ui_root(DLG_SAVE_LIST)) + R_KIND), UK_ROOT);
    screen_script s;
    make_game("Alpha");
    ASSERT_TRUE(save_game_file(5));
    const struct {
        const char* name;
        int saved_in;
        bool framed;
    } cases[] = {{"Alpha", 5, false}, {"Zulu", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s = {};
        save_ui_defaults();
        script = &s;
        save_ui.ui_dialog = [](int16_t d) -> int16_t {
            script->dialogs_shown.push_back(d);
            return -1;  // save over the old game
        };
        make_game(c.name);
        // the first slot is offered; row 3 (the third slot), then the save button
        test::script_from_now({{1.0, "c100.64"}, {2.0, "c270.110"}});
        save_game_screen();
        test::settle_input();
        host_set_script(nullptr);
        ASSERT_EQ(list_selected(), 3);
        EXPECT_EQ(s.dialogs_shown, c.saved_in == 5 ? std::vector<int16_t>{DLG_OVERWRITE} : std::vector<int16_t>{});
        ASSERT_TRUE(std::filesystem::exists(slot_file(c.saved_in)));
        ASSERT_EQ(load_game_file(int16_t(c.saved_in)), 0);
        EXPECT_EQ(dg_string(PLAYER_NAME), c.name);

        // the outline round row 3's strip (24, 60)..(200, 68), in the rows' colours
        const uint16_t first = dg_rw(UI_FIRST_ROW), rec = uint16_t(first + UI_RECORD_BYTES * 2);
        const uint16_t scheme = ui_scheme_at(ui_field(first, R_SCHEME));
        const int line = dg_rb(uint16_t(scheme + COL_LINE)), bg = dg_rb(uint16_t(scheme + COL_TEXT_BG));
        ASSERT_NE(line, bg);
        const int x0 = ui_field(rec, R_X0) - 1, x1 = ui_field(rec, R_X1), y0 = ui_field(rec, R_Y0) - 1, y1 = y0 + 9;
        for (uint32_t header : {view_page(), draw_page()}) {
            const uint16_t base = far_rw(far_add(header, BM_DATA));
            int lit = 0, erased = 0, outline = 0;
            for (int x = x0; x <= x1; x++)
                for (int y : {y0, y1}) {
                    outline++;
                    lit += test::video_pixel(base, x, y) == line;
                    erased += test::video_pixel(base, x, y) == bg;
                }
            for (int y = y0; y <= y1; y++)
                for (int x : {x0, x1}) {
                    outline++;
                    lit += test::video_pixel(base, x, y) == line;
                    erased += test::video_pixel(base, x, y) == bg;
                }
            if (c.framed) {
                EXPECT_EQ(lit, outline);
            } else {
                EXPECT_EQ(erased, outline);
            }
        }
    }
}

// --- damaged files ------------------------------------------------------------------------

// A small real save, and the places of its fields: header, the garage car
// and its parts (transmission, engine, intake, one carburettor, tyres),
// one spare, then the tail.
struct small_save {
    std::vector<uint8_t> bytes;
    // Offsets from the start of the file.
    size_t car, trans, engine, intake, carb, tyres, spare, race, opp, time, played, course;
};

// Each test starts from a small save that loads, and changes copies of it. With one garage car and
// one spare, each field lies at an offset that can be worked out by hand.
struct DamagedSaves : SavedGames {
    small_save s;
    void SetUp() override {
        SavedGames::SetUp();
        pools_reset(true);
        // Four bytes, so the terminator goes in with the name.
        mem_write(DGROUP_SEG, PLAYER_NAME, "Dot", 4);
        car_new(0, 500, 0);  // intake grade 0: one carburettor
        spare_add(41, 60);
        // Numbers the opponents' models from 0, so each record names a model within the table.
        for (int i = 0; i < OPP_COUNT; i++) dg_ww(uint16_t(opp_record(i) + OPP_MODEL), uint16_t(i));
        dg_ww(COURSE_VARIANT, 2);
        ASSERT_TRUE(save_game_file(1));
        s.bytes = read_all(slot_file(1));
        // The car follows the 36 bytes of the player block. A car takes 40 bytes and a part 8, and
        // the two empty carburettor slots take none, so the spare is at 36 + 40 + 5 x 8 = 116 and
        // the opponents at 132.
        s.car = 36;
        s.trans = s.car + 40;
        s.engine = s.trans + 8;
        s.intake = s.engine + 8;
        s.carb = s.intake + 8;
        s.tyres = s.carb + 8;
        s.spare = s.tyres + 8;
        s.race = s.spare + 8;
        s.opp = s.race + 8;
        s.time = s.opp + 396;
        s.played = s.time + 4;
        s.course = s.played + 4;
        // If the layout of the file ever changes, this stops the test before the damage lands in
        // the wrong fields.
        ASSERT_EQ(s.bytes.size(), s.course + 2);
    }
    // Replaces the file of slot 1 and returns the load's code: 0 for a loaded game, 2 for a
    // refused file.
    int16_t load(const std::vector<uint8_t>& f) {
        test::write_file(slot_file(1), f);
        return load_game_file(1);
    }
};

// Stores the low byte first, as the file does. A negative number goes in as its 16-bit pattern, so
// -1 becomes FF FF.
void put16(std::vector<uint8_t>& f, size_t at, int v) {
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}

// The save with the first n opponents out of the game.
std::vector<uint8_t> all_out(const small_save& s, int n) {
    auto f = s.bytes;
    for (int i = 0; i < n; i++) f[s.opp + 18 * size_t(i) + 11] = 255;
    return f;
}

TEST_F(DamagedSaves, EachDamagedFieldIsRefused) {
    ASSERT_EQ(load(s.bytes), 0);
    // every racer out but the king: the king is left to race
    ASSERT_EQ(load(all_out(s, 21)), 0);
    struct damage {
        const char* what;
        std::vector<uint8_t> (*make)(const small_save&);
    };
    const damage cases[] = {
        {"empty file", [](const small_save&) { return std::vector<uint8_t>{}; }},
        {"cut in the header", [](const small_save& s) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + 20); }},
        {"cut after the header", [](const small_save& s) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + 36); }},
        {"cut in a part", [](const small_save& s) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + long(s.engine) + 3); }},
        {"cut in the opponents", [](const small_save& s) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + long(s.opp) + 100); }},
        {"last byte missing", [](const small_save& s) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.end() - 1); }},
        {"name without terminator", [](const small_save& s) { auto f = s.bytes; std::fill(f.begin(), f.begin() + 16, 'A'); return f; }},
        {"catalogue past the table", [](const small_save& s) { auto f = s.bytes; put16(f, s.engine + 4, 44); return f; }},
        {"free part in a slot", [](const small_save& s) { auto f = s.bytes; put16(f, s.engine + 4, -1); return f; }},
        {"spare past the table", [](const small_save& s) { auto f = s.bytes; put16(f, s.spare + 4, 300); return f; }},
        {"engine in the tyre slot", [](const small_save& s) { auto f = s.bytes; put16(f, s.tyres + 4, 3); return f; }},
        {"fitted part with a chain", [](const small_save& s) { auto f = s.bytes; put16(f, s.carb + 6, 0x8700); return f; }},
        {"tyre wear above the table", [](const small_save& s) { auto f = s.bytes; put16(f, s.tyres + 2, 10001); return f; }},
        {"tyre wear below it", [](const small_save& s) { auto f = s.bytes; put16(f, s.tyres + 2, -2000); return f; }},
        {"spare tyres worn out of range", [](const small_save& s) { auto f = s.bytes; put16(f, s.spare + 2, 32000); return f; }},
        {"model past the table", [](const small_save& s) { auto f = s.bytes; put16(f, s.car + 2, 25); return f; }},
        {"free car", [](const small_save& s) { auto f = s.bytes; put16(f, s.car + 2, -1); return f; }},
        {"colour 6", [](const small_save& s) { auto f = s.bytes; f[s.car + 4] = 6; return f; }},
        {"tune -9", [](const small_save& s) { auto f = s.bytes; f[s.car + 32] = uint8_t(-9); return f; }},
        {"tune 5", [](const small_save& s) { auto f = s.bytes; f[s.car + 32] = 5; return f; }},
        {"sticker 9", [](const small_save& s) { auto f = s.bytes; f[s.car + 37] = 9; return f; }},
        {"fastening 4", [](const small_save& s) { auto f = s.bytes; f[s.car + 26] = 4; return f; }},
        {"opponent character 3", [](const small_save& s) { auto f = s.bytes; f[s.opp + 18 * 3] = 3; return f; }},
        {"opponent character 4", [](const small_save& s) { auto f = s.bytes; f[s.opp + 18 * 3] = 4; return f; }},
        {"opponent character -1", [](const small_save& s) { auto f = s.bytes; f[s.opp] = 0xFF; return f; }},
        {"racer in the king's model 25", [](const small_save& s) { auto f = s.bytes; put16(f, s.opp + 18 * 20 + 8, 25); return f; }},
        {"king's model 26", [](const small_save& s) { auto f = s.bytes; put16(f, s.opp + 18 * 21 + 8, 26); return f; }},
        {"king's model -1", [](const small_save& s) { auto f = s.bytes; put16(f, s.opp + 18 * 21 + 8, -1); return f; }},
        {"opponent paint 6", [](const small_save& s) { auto f = s.bytes; f[s.opp + 10] = 6; return f; }},
        {"opponent status 2", [](const small_save& s) { auto f = s.bytes; f[s.opp + 18 * 5 + 11] = 2; return f; }},
        {"every racer and the king out", [](const small_save& s) { return all_out(s, 22); }},
        {"opponent looks", [](const small_save& s) { auto f = s.bytes; f[s.opp + 14] = 0x10; return f; }},
        {"opponent sticker 9", [](const small_save& s) { auto f = s.bytes; f[s.opp + 15] = 9; return f; }},
        {"course 10", [](const small_save& s) { auto f = s.bytes; put16(f, s.course, 10); return f; }},
        {"course -1", [](const small_save& s) { auto f = s.bytes; put16(f, s.course, -1); return f; }},
        {"course 100", [](const small_save& s) { auto f = s.bytes; put16(f, s.course, 100); return f; }},
        {"negative time offset", [](const small_save& s) { auto f = s.bytes; f[s.time + 3] = 0x80; return f; }},
        {"negative time played", [](const small_save& s) { auto f = s.bytes; f[s.played + 3] = 0xFF; return f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> f = c.make(s);
        EXPECT_EQ(load(f), 2);
    }
    // the edges a real game holds: the king in his own model 25 (a real
    // copy's), tyres worn to 10000, the last row of the bias table
    const damage sound[] = {
        {"king's model 25", [](const small_save& s) { auto f = s.bytes; put16(f, s.opp + 18 * 21 + 8, 25); return f; }},
        {"tyre wear 10000", [](const small_save& s) { auto f = s.bytes; put16(f, s.tyres + 2, 10000); return f; }},
        {"spare tyres worn to 10000", [](const small_save& s) { auto f = s.bytes; put16(f, s.spare + 2, 10000); return f; }},
        {"opponent character 2", [](const small_save& s) { auto f = s.bytes; f[s.opp + 18 * 3] = 2; return f; }},
    };
    for (const auto& c : sound) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.make(s)), 0);
    }
    ASSERT_EQ(load(sound[0].make(s)), 0);
    EXPECT_EQ(dg_rsw(uint16_t(opp_record(OPP_KING) + OPP_MODEL)), 25);
}

// Chains longer than the pools: seventeen stored cars, 141 spare parts.
TEST_F(DamagedSaves, ChainsLongerThanThePoolsAreRefused) {
    // Takes the real player block and changes only the garage car and the heads of the two lists.
    // The block lies in the file as it does in memory, so an address less PLAYER_BLOCK is the
    // place in the file.
    auto header = [&](int garage, int stored, int spares) {
        std::vector<uint8_t> f(s.bytes.begin(), s.bytes.begin() + 36);
        put16(f, 0x7EB0 - PLAYER_BLOCK, garage);
        put16(f, 0x7EB2 - PLAYER_BLOCK, stored);
        put16(f, 0x7EB8 - PLAYER_BLOCK, spares);
        return f;
    };
    // Everything after the spares, which follows the made-up lists unchanged.
    const std::vector<uint8_t> tail(s.bytes.begin() + long(s.race), s.bytes.end());
    const std::vector<uint8_t> car(s.bytes.begin() + long(s.car), s.bytes.begin() + long(s.car) + 40);
    const std::vector<uint8_t> spare(s.bytes.begin() + long(s.spare), s.bytes.begin() + long(s.spare) + 8);
    auto bare_car = [&](bool last) {
        std::vector<uint8_t> c = car;
        // With all slots empty no parts follow the car, so the cars lie 40 bytes apart.
        for (uint16_t slot : SLOTS) put16(c, slot, 0);
        // For the load a link only says whether another car follows. Every car but the last
        // carries the same address, and sixteen of them still load.
        put16(c, CAR_LINK, last ? 0 : 0x83D8);
        return c;
    };
    auto cars = [&](int n) {
        std::vector<uint8_t> f = header(0, 0x83B0, 0);
        for (int i = 0; i < n; i++) {
            auto c = bare_car(i == n - 1);
            f.insert(f.end(), c.begin(), c.end());
        }
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    auto spares = [&](int n) {
        std::vector<uint8_t> f = header(0, 0, 0x866A);
        for (int i = 0; i < n; i++) {
            auto p = spare;
            // As with the cars, any address means that one more spare follows, and zero ends the
            // list.
            put16(p, PART_LINK, i == n - 1 ? 0 : 0x8672);
            f.insert(f.end(), p.begin(), p.end());
        }
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    // Sixteen cars and 140 parts fill the pools exactly. One more of either must be refused,
    // although the file itself is complete.
    EXPECT_EQ(load(cars(16)), 0);
    EXPECT_EQ(dg_rw(CARS_USED), 16);
    EXPECT_TRUE(test::chains_intact());
    EXPECT_EQ(load(cars(17)), 2);
    EXPECT_EQ(load(spares(140)), 0);
    EXPECT_EQ(dg_rw(PARTS_USED), 140);
    EXPECT_EQ(load(spares(141)), 2);
    // A list far longer than the pool is refused in the same way as one that is a single part too
    // long.
    EXPECT_EQ(load(spares(5000)), 2);
}

// Thousands of seeded mutants of a real save: byte changes, cuts and
// doubled stretches. Each loads or is refused; a loaded one has sound lists.
TEST_F(DamagedSaves, SeededMutantsLoadOrAreRefused) {
    make_game();
    ASSERT_TRUE(save_game_file(1));
    const std::vector<uint8_t> real = read_all(slot_file(1));
    std::mt19937 rng(20260115);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 5000; i++) {
        std::vector<uint8_t> f = real;
        const int kind = int(rng() % 4);
        const int changes = 1 + int(rng() % 6);
        for (int k = 0; k < changes && !f.empty(); k++) {
            const size_t at = rng() % f.size();
            if (kind == 0) f[at] = uint8_t(rng());
            else if (kind == 1) f[at] ^= uint8_t(1u << (rng() % 8));
            else if (kind == 2) f.resize(at);
            else {
                const size_t from = at / 2, len = std::min<size_t>(rng() % 16, f.size() - from);
                const std::vector<uint8_t> piece(f.begin() + long(from), f.begin() + long(from + len));
                f.insert(f.begin() + long(at), piece.begin(), piece.end());
            }
        }
        const int16_t rc = load(f);
        ASSERT_TRUE(rc == 0 || rc == 2) << i;
        if (rc == 0) {
            loaded++;
            ASSERT_TRUE(test::chains_intact()) << i;
            ASSERT_LT(dg_rsw(COURSE_VARIANT), COURSE_VARIANTS);
        } else {
            refused++;
        }
    }
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 100);
}

}  // namespace
