// A summer replayed as a player would play it: tqport on a copy of the demo
// folder under the virtual clock with a fixed seed, driven by a TQ_KEYS
// script, in two runs carrying the saved game between them. The first: a
// new game signed "ACE", a car and a spare engine bought in the
// classifieds, the drive into town, a drag race for $10 at the drive-in
// (the Dalby is the slowest car in town: it loses), a pink-slip challenge
// the next driver turns down, the drive home, the game saved in slot 3 and
// the program quit. The second: Esc on the entry form turns to the saved
// games, slot 3 is loaded and the garage shows the car and the money as
// they were saved. Each step's frame is a golden frame, and the data
// segment the second run leaves (dgroup.bin) is one too, byte for byte (a
// 256 by 256 grey picture, so a difference shows where it lies).
//
// Clicks aim at the middle of the game's own hotspots, read from the demo
// image's records (dialog and result code), except the classifieds' ads,
// whose hotspots the page lays out as it draws (the first ad of a page from
// row 11, under the heading). The races are driven by the program's own
// driver (the "auto" switch), as a player's hands would make the replay
// depend on the frame rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "golden.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "test_support.h"

namespace {

// --- the script --------------------------------------------------------------------

struct step {
    double at;           // seconds on the virtual clock
    std::string action;  // as TQ_KEYS writes it
};

std::string script(const std::vector<step>& steps) {
    std::string s = "TQ_KEYS=";
    char t[32];
    for (size_t i = 0; i < steps.size(); i++) {
        std::snprintf(t, sizeof t, "%s%g:", i ? "," : "", steps[i].at);
        s += t + steps[i].action;
    }
    return s;
}

// A click in the middle of the hotspot of dialog d that answers code.
std::string click(int16_t d, int16_t code) {
    test::load_demo_image();
    const uint16_t root = ui_root(d);
    for (uint16_t i = uint16_t(root + 1);; i++) {
        const uint16_t r = ui_record(i);
        if (ui_field(r, R_KIND) <= UK_NOTHING) break;
        if (ui_field(r, R_CODE) != code) continue;
        const int x = (ui_field(r, R_X0) + ui_field(r, R_X1)) / 2, y = (ui_field(r, R_Y0) + ui_field(r, R_Y1)) / 2;
        return "c" + std::to_string(x) + "." + std::to_string(y);
    }
    ADD_FAILURE() << "dialog " << d << " has no hotspot answering " << code;
    return "l";
}

// The first ad of a classifieds page (under the page's heading).
const std::string FIRST_AD = "c160.18", FIRST_PART_AD = "c160.8";

// Keys (set-1 make codes).
const std::string ENTER = "1c", ESC = "01", KEY_A = "1e", KEY_C = "2e", KEY_E = "12", KEY_D = "20",
                  KEY_S = "1f", KEY_Q = "10", KEY_P = "19", KEY_1 = "02", BACKSPACE = "0e";

// Dialogs and answers the clicks aim at.
constexpr int16_t NEWSPAPER = 7, GARAGE = 10, SAVE_SCREEN = 5, LOAD_SCREEN = 3;
constexpr int16_t CARS_FOR_SALE = 1, PARTS_FOR_SALE = 2, THE_PAPER = 1, SLOT_3 = 3, NAME_FIELD = LIST_EDIT,
                  FIRST_SAVE = 1;

// The title's three waits, each ended with Enter.
std::vector<step> title() { return {{3, ENTER}, {6, ENTER}, {9, ENTER}}; }

std::vector<step> first_run() {
    std::vector<step> s = title();
    const std::vector<step> rest = {
        // the entry form: "ACE" and Enter; the newspaper's cars
        {13, KEY_A}, {13.5, KEY_C}, {14, KEY_E}, {16, ENTER}, {20, click(NEWSPAPER, CARS_FOR_SALE)},
        // the first ad (the Dalby, $350); Enter buys it, and the car drives in
        {24, FIRST_AD}, {27, ENTER},
        // the paper again, the parts, the first ad (an engine, $350) bought
        {31, click(GARAGE, THE_PAPER)}, {34, click(NEWSPAPER, PARTS_FOR_SALE)}, {37, FIRST_PART_AD}, {39, ENTER},
        // out of the classifieds; D drives to the drive-in
        {42, ESC}, {45, KEY_D},
        // the first car to drive in is challenged: a drag race for $10
        {60, KEY_C}, {62, KEY_D}, {64, KEY_1},
        // the race box after the race; the next car, pink slips: "No way!"
        {122, ENTER}, {135, KEY_C}, {137, KEY_D}, {139, KEY_P},
        // back out of the bet and drive home
        {143, ESC}, {145, ESC},
        // the menu, Save: slot 3, the name field rubbed out and "ACE"
        // typed, Enter saves; the menu again and Quit
        {176, ESC}, {178, KEY_S}, {180, click(SAVE_SCREEN, SLOT_3)}, {182, click(SAVE_SCREEN, NAME_FIELD)},
        {182.4, BACKSPACE}, {182.6, BACKSPACE}, {182.8, BACKSPACE}, {183, KEY_A}, {183.3, KEY_C}, {183.6, KEY_E},
        {184, ENTER}, {186, ENTER}, {190, ESC}, {192, KEY_Q}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

std::vector<step> second_run() {
    std::vector<step> s = title();
    // Esc on the entry form turns to the saved games; the one saved game
    // is clicked and loaded with Enter; the garage; the menu and Quit
    const std::vector<step> rest = {
        {13, ESC}, {16, click(LOAD_SCREEN, FIRST_SAVE)}, {18, ENTER}, {26, ESC}, {28, KEY_Q}};
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// --- the frames ------------------------------------------------------------------

struct stop {
    size_t snapshot;  // snapshots are taken at most once a second, when the picture changed
    const char* golden;
};

// The offers of the classifieds stand still for less than a second and
// are not seen; the ad pages are.
const stop FIRST_STOPS[] = {
    {8, "summer_01_name"},       {9, "summer_02_newspaper"},   {10, "summer_03_cars_page"},
    {12, "summer_04_car_home"},  {16, "summer_05_parts_page"}, {29, "summer_06_drivein"},
    {31, "summer_07_stake"},     {34, "summer_08_grid"},       {80, "summer_09_lost"},
    {86, "summer_10_no_pinks"},  {98, "summer_11_home"},       {103, "summer_12_save"},
};
const stop SECOND_STOPS[] = {{7, "summer_13_load"}, {9, "summer_14_loaded"}};

void expect_stops(const test::tqport_run& r, const stop* stops, size_t n) {
    for (size_t i = 0; i < n; i++) {
        ASSERT_LT(stops[i].snapshot, r.snapshots.size()) << stops[i].golden;
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots[stops[i].snapshot], &w, &h);
        ASSERT_FALSE(frame.empty()) << stops[i].golden;
        EXPECT_GOLDEN(stops[i].golden, frame.data(), w, h);
    }
}

// The data segment as a 256 by 256 picture, a grey level per byte.
void expect_dgroup(const std::vector<uint8_t>& dg, const char* golden) {
    ASSERT_EQ(dg.size(), 0x10000u);
    std::vector<uint32_t> px(dg.size());
    for (size_t i = 0; i < dg.size(); i++) px[i] = uint32_t(dg[i]) * 0x010101u;
    EXPECT_GOLDEN(golden, px.data(), 256, 256);
}

int32_t dword(const std::vector<uint8_t>& dg, uint16_t at) {
    return int32_t(dg[at] | dg[at + 1u] << 8 | dg[at + 2u] << 16 | uint32_t(dg[at + 3u]) << 24);
}
int word(const std::vector<uint8_t>& dg, uint16_t at) { return dg[at] | dg[at + 1u] << 8; }

void copy_demo_folder(const test::temp_dir& to) {
    for (const auto& e : std::filesystem::directory_iterator(test::demo_game_folder()))
        std::filesystem::copy(e.path(), to.path + "/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
}

TEST(TqportSummer, ASummerReplayedAndCarriedOverASavedGame) {
    test::temp_dir folder;
    copy_demo_folder(folder);

    const test::tqport_run first = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=300", "TQ_SEED=23", "TQ_SNAPSHOT_MS=1000", script(first_run())}, {"auto"}, folder.path);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // Quit ended the run long before the clock would have
    EXPECT_LT(first.snapshots.size(), 150u);
    ASSERT_EQ(first.dgroup.size(), 0x10000u);
    // $750 - $350 for the car - $350 for the engine - the $10 lost
    EXPECT_EQ(dword(first.dgroup, MONEY), 40);
    EXPECT_NE(word(first.dgroup, GARAGE_CAR), 0) << "the car was lost";
    EXPECT_NE(word(first.dgroup, SPARE_PARTS), 0) << "the engine is not among the spares";
    ASSERT_TRUE(std::filesystem::exists(folder.file("DURIRO3.SAV")));
    expect_stops(first, FIRST_STOPS, std::size(FIRST_STOPS));

    const test::tqport_run second = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=100", "TQ_SEED=24", "TQ_SNAPSHOT_MS=1000", script(second_run())}, {}, folder.path);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    ASSERT_EQ(second.dgroup.size(), 0x10000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&second.dgroup[PLAYER_NAME]), "ACE") << "the game was not loaded";
    EXPECT_EQ(dword(second.dgroup, MONEY), 40);
    EXPECT_NE(word(second.dgroup, GARAGE_CAR), 0);
    expect_stops(second, SECOND_STOPS, std::size(SECOND_STOPS));
    expect_dgroup(second.dgroup, "summer_15_dgroup");
}

}  // namespace
