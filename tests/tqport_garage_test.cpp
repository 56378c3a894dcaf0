// The garage's own screens end to end, with tqport on a copy of the demo
// folder under the virtual clock with a fixed seed, as a player reaches
// them: the calendar over the garage, put back after its wait; the last day
// of the season and the end-of-summer screen after it; a swap of cars from
// the player's list, and the car already in the garage chosen; the saved
// games from the garage's menu with none to load, and with a damaged one,
// which leads to the new-game prompt.
//
// The saved games the runs load are made here by the game's own code (a
// new game, the cars, the calendar set, saved into the folder), so that a
// run can start on the last days of the season or with two cars without
// playing its way there. Clicks land on the game's own hotspots, read from
// the data segment a run stopped at the click leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_pictures.h"
#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/flow_main.h"
#include "modules/flow_save.h"
#include "modules/flow_state.h"
#include "modules/garage_data.h"
#include "modules/garage_main.h"
#include "modules/garage_shop.h"
#include "platform/anim_rect.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/timer.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

using test::dg_click_on;
using test::dg_dword;
using test::dg_top_dialog;
using test::dg_word;

constexpr int16_t DLG_NAME = 2, DLG_LOAD = 3, DLG_GARAGE = 10, DLG_STICKERS = 35, DLG_YOUR_CARS = 11, DLG_QUIT = 27,
                  DLG_HALL_MENU = 41;
constexpr int16_t GARAGE_CALENDAR = 3, GARAGE_YOUR_CARS = 6, GARAGE_TYRES = 8, GARAGE_STICKERS = 14;
constexpr const char* ENTER = "1c";
constexpr const char* ESC = "01";
constexpr const char* KEY_L = "26";
constexpr int16_t GAME_DAY = 6552;
// the calendar stands over the garage for 500 ticks
constexpr double CALENDAR_SECONDS = 500 / 72.8;

struct player {
    test::key_items keys;
    const test::temp_dir* folder = nullptr;
    void at(double seconds, const std::string& action) { keys.push_back({seconds, action}); }
};

test::tqport_run stop_at(const player& p, double seconds) {
    char clock[48];
    std::snprintf(clock, sizeof clock, "TQ_VIRTUAL_CLOCK=%g", seconds);
    return test::run_tqport({clock, "TQ_SEED=5", "TQ_SNAPSHOT_MS=1000000", test::keys_env(p.keys)}, {},
                            p.folder ? p.folder->path : std::string());
}

::testing::AssertionResult ran(const test::tqport_run& r) {
    if (r.status != 0) return ::testing::AssertionFailure() << "status " << r.status << ": " << r.err;
    if (!r.err.empty()) return ::testing::AssertionFailure() << "standard error: " << r.err;
    if (r.dgroup.size() != 0x10000) return ::testing::AssertionFailure() << "no data segment left";
    if (r.snapshots.empty()) return ::testing::AssertionFailure() << "no frame";
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> last_frame(const test::tqport_run& r, int* w, int* h) {
    return test::snapshot_pixels(r.snapshots.back(), w, h);
}

void expect_frame(const test::tqport_run& r, const char* golden) {
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = last_frame(r, &w, &h);
    ASSERT_FALSE(frame.empty()) << golden;
    EXPECT_GOLDEN(golden, frame.data(), w, h);
}

// "cX.Y" at the middle of row `row` (1 the first) of a list dialog.
std::string row_click(const std::vector<uint8_t>& dg, int16_t dialog, int16_t row) {
    const uint16_t root = uint16_t(dg_word(dg, uint16_t(UI_ROOTS + 2 * dialog)));
    for (uint16_t i = uint16_t(root + 1); i < root + 16 && i < UI_RECORD_COUNT; i++) {
        const uint16_t rec = ui_record(i);
        if (dg_word(dg, rec) != UK_ROW || dg_word(dg, uint16_t(rec + R_CODE)) != row) continue;
        const int x = (dg_word(dg, uint16_t(rec + R_X0)) + dg_word(dg, uint16_t(rec + R_X1))) / 2;
        const int y = (dg_word(dg, uint16_t(rec + R_Y0)) + dg_word(dg, uint16_t(rec + R_Y1))) / 2;
        return "c" + std::to_string(x) + "." + std::to_string(y);
    }
    return "";
}

int32_t game_time(const std::vector<uint8_t>& dg) {
    return dg_dword(dg, CLOCK_TICKS) + dg_dword(dg, TIME_OFFSET) - dg_dword(dg, GAME_START_TICKS);
}

// The title through its three waits and the name "ANN": the garage (and
// the newspaper's front page before it, answered with Enter).
void new_game_keys(player& p) {
    for (const test::key_item& k : test::key_items{
             {3, ENTER}, {6, ENTER}, {9, ENTER}, {13, "1e"}, {13.5, "31"}, {14, "31"}, {16, ENTER}, {20, ENTER}})
        p.keys.push_back(k);
}
constexpr double IN_THE_GARAGE = 22;

// The title's waits, then Esc on the name prompt turns to the saved games,
// and Enter loads the first: the garage of the loaded game.
void load_first_keys(player& p) {
    for (const test::key_item& k : test::key_items{{3, ENTER}, {6, ENTER}, {9, ENTER}, {13, ESC}, {16, ENTER}})
        p.keys.push_back(k);
}
constexpr double LOADED = 20;

// A saved game made by the game's own code: a new game named "ANN", the
// cars of the given models (the first in the garage), the money, the
// season's clock ticks gone, saved in a slot of the folder.
void save_a_game(const test::temp_dir& folder, std::initializer_list<int16_t> models, int32_t ticks_gone,
                 int16_t slot = 1, int32_t money = START_CASH) {
    test::graphics_start();
    host_set_game_dir(folder.path.c_str());
    // HOT_DATA's tables, as the title's start-up reads them
    for (const demo::hot_block& b : demo::demo_hot_blocks())
        for (size_t i = 0; i < b.bytes.size(); i++) dg_wb(uint16_t(b.dest + i), b.bytes[i]);
    rnd_seed_from(5);
    new_game();
    mem_fill(DGROUP_SEG, PLAYER_NAME, 0, PLAYER_NAME_BYTES);
    mem_write(DGROUP_SEG, PLAYER_NAME, "ANN", 3);
    std::vector<uint16_t> cars;
    for (int16_t m : models) cars.push_back(car_new(m, int16_t(dg_rw(uint16_t(MODEL_PRICE + MODEL_BYTES * m))), 0));
    // car_new puts each new car in the garage and the one before among the
    // others: the first one made back in the garage
    if (cars.size() == 2) {
        dg_ww(GARAGE_CAR, cars[0]);
        dg_ww(STORED_CARS, cars[1]);
        dg_ww(uint16_t(cars[0] + CAR_LINK), 0);
        dg_ww(uint16_t(cars[1] + CAR_LINK), 0);
    }
    dg_wdw(CLOCK_TICKS, uint32_t(ticks_gone));
    dg_wdw(GAME_START_TICKS, 0);
    dg_wdw(TIME_OFFSET, 0);
    money_set(money);
    const bool saved = save_game_file(slot);
    host_set_game_dir(nullptr);
    test::graphics_stop();
    ASSERT_TRUE(saved);
}

std::string slot_file(const test::temp_dir& folder, int n) { return folder.file("DURIRO" + std::to_string(n) + ".SAV"); }

// --- the calendar ----------------------------------------------------------------------------

// On day 1 of a new game (a weekday after day 0's) the calendar page of the
// first months (picture 1219) stands over the garage with the day marked
// one column (18 pixels) right of day 0's place, and after its wait the
// garage comes back as it was, pixel for pixel.
TEST(TqportGarage, TheCalendarMarksTheDayAndPutsTheGarageBack) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    player p;
    p.folder = &folder;
    new_game_keys(p);
    const test::tqport_run garage = stop_at(p, IN_THE_GARAGE);
    ASSERT_TRUE(ran(garage));
    ASSERT_EQ(dg_top_dialog(garage.dgroup), DLG_GARAGE);
    const std::string calendar = dg_click_on(garage.dgroup, DLG_GARAGE, GARAGE_CALENDAR);
    ASSERT_NE(calendar, "");
    // the garage left alone until the next day's first hour, the pointer
    // on the calendar; Enter clicks it
    const double click_at = GAME_DAY / 18.2 + 20;
    p.at(click_at - 5, "m" + calendar.substr(1));
    const test::tqport_run before = stop_at(p, click_at - 0.5);
    ASSERT_TRUE(ran(before));
    ASSERT_EQ(dg_top_dialog(before.dgroup), DLG_GARAGE);
    ASSERT_EQ(game_time(before.dgroup) / GAME_DAY, 1);
    p.at(click_at, ENTER);
    const test::tqport_run shown = stop_at(p, click_at + 3);
    ASSERT_TRUE(ran(shown));
    expect_frame(shown, "garage_calendar_day1");
    const test::tqport_run after = stop_at(p, click_at + CALENDAR_SECONDS + 2);
    ASSERT_TRUE(ran(after));
    EXPECT_EQ(dg_top_dialog(after.dgroup), DLG_GARAGE);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> was = last_frame(before, &w, &h), back = last_frame(after, &w2, &h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    // the status line says other things now; the screen above it is the
    // garage as it was
    constexpr int ROWS_ABOVE_STATUS = 190;
    EXPECT_TRUE(std::equal(was.begin(), was.begin() + w * ROWS_ABOVE_STATUS, back.begin()))
        << "the area the calendar stood on is not the garage's again";
}

// The last day of the season (day 90, the calendar page of the last months,
// picture 1221), and the day after: the calendar then shows nothing and the
// garage's next visit ends the game with the end-of-summer screen, the
// calendar's last month with day 91 in week 16, then the hall of fame and
// the game-over menu.
TEST(TqportGarage, TheSeasonsLastDayAndTheEndOfSummer) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    // day 90, its first hour
    save_a_game(folder, {0}, 90 * GAME_DAY + 100);
    player p;
    p.folder = &folder;
    load_first_keys(p);
    const test::tqport_run loaded = stop_at(p, LOADED);
    ASSERT_TRUE(ran(loaded));
    ASSERT_EQ(dg_top_dialog(loaded.dgroup), DLG_GARAGE);
    ASSERT_EQ(game_time(loaded.dgroup) / GAME_DAY, 90);
    const std::string calendar = dg_click_on(loaded.dgroup, DLG_GARAGE, GARAGE_CALENDAR);
    ASSERT_NE(calendar, "");
    p.at(LOADED + 0.5, "m" + calendar.substr(1));
    p.at(LOADED + 1, ENTER);
    const test::tqport_run last_day = stop_at(p, LOADED + 4);
    ASSERT_TRUE(ran(last_day));
    expect_frame(last_day, "garage_calendar_day90");
    EXPECT_EQ(dg_word(last_day.dgroup, GAME_END_FLAGS), 0);

    // past the day's end: the calendar again, which now ends the season
    const double next_day = LOADED + (GAME_DAY - 100) / 18.2 + 10;
    p.at(next_day, ENTER);
    const test::tqport_run over = stop_at(p, next_day + 3);
    ASSERT_TRUE(ran(over));
    expect_frame(over, "garage_summer_over");
    EXPECT_EQ(dg_word(over.dgroup, GAME_END_FLAGS), END_SEASON);
    EXPECT_GE(game_time(over.dgroup) / GAME_DAY, 91);
    // the hall of fame after it, and the game-over menu
    const test::tqport_run menu = stop_at(p, next_day + 30);
    ASSERT_TRUE(ran(menu));
    EXPECT_EQ(dg_top_dialog(menu.dgroup), DLG_HALL_MENU);
    EXPECT_EQ(dg_word(menu.dgroup, GAME_END_FLAGS), 0);
}

// --- a swap of cars ----------------------------------------------------------------------------

// Two cars: the player's list, the other car taken (its row, Enter): the car
// in the garage drives out under the emptied title, the garage's frame is
// drawn, and the other car drives in and is the garage's. Taken again from
// the list, the car already in the garage is said to be there (message
// 6247) and the menu comes back over the garage as it is.
TEST(TqportGarage, ACarSwapFromThePlayersList) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    save_a_game(folder, {0, 3}, 3000);
    player p;
    p.folder = &folder;
    load_first_keys(p);
    const test::tqport_run loaded = stop_at(p, LOADED);
    ASSERT_TRUE(ran(loaded));
    ASSERT_EQ(dg_top_dialog(loaded.dgroup), DLG_GARAGE);
    const uint16_t first = uint16_t(dg_word(loaded.dgroup, GARAGE_CAR)),
                   second = uint16_t(dg_word(loaded.dgroup, STORED_CARS));
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    const std::string cars = dg_click_on(loaded.dgroup, DLG_GARAGE, GARAGE_YOUR_CARS);
    ASSERT_NE(cars, "");
    p.at(LOADED + 1, cars);
    const test::tqport_run list = stop_at(p, LOADED + 3);
    ASSERT_TRUE(ran(list));
    ASSERT_EQ(dg_top_dialog(list.dgroup), DLG_YOUR_CARS);
    const std::string second_row = row_click(list.dgroup, DLG_YOUR_CARS, 2);
    ASSERT_NE(second_row, "");
    p.at(LOADED + 4, second_row);
    p.at(LOADED + 5, ENTER);
    // the car leaving on its way out
    const test::tqport_run leaving = stop_at(p, LOADED + 6);
    ASSERT_TRUE(ran(leaving));
    expect_frame(leaving, "garage_swap_leaving");
    const test::tqport_run swapped = stop_at(p, LOADED + 16);
    ASSERT_TRUE(ran(swapped));
    expect_frame(swapped, "garage_swap_arrived");
    EXPECT_EQ(dg_top_dialog(swapped.dgroup), DLG_GARAGE);
    EXPECT_EQ(uint16_t(dg_word(swapped.dgroup, GARAGE_CAR)), second);
    EXPECT_EQ(uint16_t(dg_word(swapped.dgroup, STORED_CARS)), first);

    // the car in the garage chosen (the list's first row; the list opens
    // on the row chosen last): it is there already
    p.at(LOADED + 17, cars);
    p.at(LOADED + 19, row_click(list.dgroup, DLG_YOUR_CARS, 1));
    p.at(LOADED + 20, ENTER);
    const test::tqport_run same = stop_at(p, LOADED + 21);
    ASSERT_TRUE(ran(same));
    expect_frame(same, "garage_swap_same_car");
    const test::tqport_run menu = stop_at(p, LOADED + 31);
    ASSERT_TRUE(ran(menu));
    EXPECT_EQ(dg_top_dialog(menu.dgroup), DLG_GARAGE);
    EXPECT_EQ(uint16_t(dg_word(menu.dgroup, GARAGE_CAR)), second);
    EXPECT_EQ(uint16_t(dg_word(menu.dgroup, STORED_CARS)), first);
}

// --- the sticker board -----------------------------------------------------------------------

// The sticker board over the garage, a sticker picked from it and sprayed
// on: the board and its Cancel button go, and above the car the garage is
// as it was before the board came (the Cancel button, drawn under the
// board, stayed standing over the garage).
TEST(TqportGarage, TheStickerBoardLeavesTheGarageAsItWas) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    save_a_game(folder, {3}, 3000);
    player p;
    p.folder = &folder;
    load_first_keys(p);
    const test::tqport_run loaded = stop_at(p, LOADED);
    ASSERT_TRUE(ran(loaded));
    ASSERT_EQ(dg_top_dialog(loaded.dgroup), DLG_GARAGE);
    const std::string stickers = dg_click_on(loaded.dgroup, DLG_GARAGE, GARAGE_STICKERS);
    ASSERT_NE(stickers, "");
    // the pointer parked where neither the board nor the car is, then on
    // the stickers' hotspot and clicked
    p.at(LOADED + 0.5, "m300.4");
    const test::tqport_run before = stop_at(p, LOADED + 1.5);
    ASSERT_TRUE(ran(before));
    p.at(LOADED + 2, stickers);
    const test::tqport_run board = stop_at(p, LOADED + 3.5);
    ASSERT_TRUE(ran(board));
    ASSERT_EQ(dg_top_dialog(board.dgroup), DLG_STICKERS);
    const std::string bolt = dg_click_on(board.dgroup, DLG_STICKERS, CODE_STICKER_FIRST - 1);
    ASSERT_NE(bolt, "");
    p.at(LOADED + 4, bolt);
    p.at(LOADED + 5, "m300.4");
    const test::tqport_run sprayed = stop_at(p, LOADED + 9);
    ASSERT_TRUE(ran(sprayed));
    EXPECT_EQ(dg_top_dialog(sprayed.dgroup), DLG_GARAGE);
    EXPECT_EQ(dg_dword(sprayed.dgroup, MONEY), START_CASH - 5);
    expect_frame(sprayed, "garage_sticker_sprayed");
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> was = last_frame(before, &w, &h), now = last_frame(sprayed, &w2, &h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    // the car's roof is below this row
    constexpr int ROWS_ABOVE_THE_CAR = 110;
    for (int y = 0; y < ROWS_ABOVE_THE_CAR; y++) {
        int differ = 0;
        for (int x = 0; x < w; x++) differ += was[size_t(y * w + x)] != now[size_t(y * w + x)];
        EXPECT_EQ(differ, 0) << "row " << y << " is not the garage's";
    }
}

// --- the tyres ------------------------------------------------------------------------------

// The tyres clicked with no spare tyres to fit: the refusal says there are
// no parts (it said "No cars to show.").
TEST(TqportGarage, TyresWithNoSpareTyresSaySo) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    save_a_game(folder, {2}, 3000);
    player p;
    p.folder = &folder;
    load_first_keys(p);
    const test::tqport_run loaded = stop_at(p, LOADED);
    ASSERT_TRUE(ran(loaded));
    ASSERT_EQ(dg_top_dialog(loaded.dgroup), DLG_GARAGE);
    const std::string tyres = dg_click_on(loaded.dgroup, DLG_GARAGE, GARAGE_TYRES);
    ASSERT_NE(tyres, "");
    p.at(LOADED + 1, tyres);
    const test::tqport_run refused = stop_at(p, LOADED + 2);
    ASSERT_TRUE(ran(refused));
    expect_frame(refused, "garage_no_spare_tyres");
}

// --- the saved games from the garage ---------------------------------------------------------

// With no saved game the load screen from the garage's menu (Esc, L) says
// so, and Enter returns to the garage with the game as it was.
TEST(TqportGarage, AnEmptyLoadScreenFromTheGarageReturnsToIt) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    player p;
    p.folder = &folder;
    new_game_keys(p);
    p.at(IN_THE_GARAGE + 2, ESC);
    const test::tqport_run menu = stop_at(p, IN_THE_GARAGE + 4);
    ASSERT_TRUE(ran(menu));
    ASSERT_EQ(dg_top_dialog(menu.dgroup), DLG_QUIT);
    p.at(IN_THE_GARAGE + 5, KEY_L);
    const test::tqport_run none = stop_at(p, IN_THE_GARAGE + 7);
    ASSERT_TRUE(ran(none));
    EXPECT_EQ(dg_top_dialog(none.dgroup), DLG_NO_SAVES);
    expect_frame(none, "garage_no_saves");
    p.at(IN_THE_GARAGE + 8, ENTER);
    const test::tqport_run back = stop_at(p, IN_THE_GARAGE + 11);
    ASSERT_TRUE(ran(back));
    EXPECT_EQ(dg_top_dialog(back.dgroup), DLG_GARAGE);
    EXPECT_EQ(dg_word(back.dgroup, LOCATION), 1);
    EXPECT_EQ(dg_dword(back.dgroup, MONEY), START_CASH);
    EXPECT_STREQ(reinterpret_cast<const char*>(&back.dgroup[PLAYER_NAME]), "ANN");
}

// A saved game cut short, loaded from the garage's menu of a game loaded
// before: the game's notice (dialog 31), then the new-game prompt (the
// load's -666); the game in progress stays as it was, with its car and its
// money, never the damaged file's or a fresh game's.
TEST(TqportGarage, ADamagedSaveFromTheGarageLeadsToTheNewGamePrompt) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    save_a_game(folder, {3}, 3000, 1, 5000);
    std::ifstream in(slot_file(folder, 1), std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    in.close();
    ASSERT_GT(f.size(), 10u);
    f.resize(f.size() - 3);
    test::write_file(slot_file(folder, 1), f);
    save_a_game(folder, {0}, 3000, 2, 1234);

    // the game in slot 2 (the list's second row) loaded from the entry form
    player p;
    p.folder = &folder;
    for (const test::key_item& k : test::key_items{{3, ENTER}, {6, ENTER}, {9, ENTER}, {13, ESC}})
        p.keys.push_back(k);
    const test::tqport_run entry = stop_at(p, 15);
    ASSERT_TRUE(ran(entry));
    ASSERT_EQ(dg_top_dialog(entry.dgroup), DLG_LOAD);
    const std::string first_row = row_click(entry.dgroup, DLG_LOAD, 1), second_row = row_click(entry.dgroup, DLG_LOAD, 2);
    ASSERT_NE(second_row, "");
    p.at(16, second_row);
    p.at(17, ENTER);
    const test::tqport_run loaded = stop_at(p, LOADED);
    ASSERT_TRUE(ran(loaded));
    ASSERT_EQ(dg_top_dialog(loaded.dgroup), DLG_GARAGE);
    ASSERT_EQ(dg_dword(loaded.dgroup, MONEY), 1234);
    const uint16_t car = uint16_t(dg_word(loaded.dgroup, GARAGE_CAR));
    ASSERT_NE(car, 0);

    // Esc, L: the damaged one in slot 1
    p.at(LOADED + 1, ESC);
    p.at(LOADED + 3, KEY_L);
    p.at(LOADED + 5, first_row);
    p.at(LOADED + 6, ENTER);
    const test::tqport_run notice = stop_at(p, LOADED + 8);
    ASSERT_TRUE(ran(notice));
    EXPECT_EQ(dg_top_dialog(notice.dgroup), DLG_LOAD_FAILED);
    expect_frame(notice, "garage_load_damaged");
    p.at(LOADED + 9, ENTER);
    const test::tqport_run prompt = stop_at(p, LOADED + 12);
    ASSERT_TRUE(ran(prompt));
    EXPECT_EQ(dg_top_dialog(prompt.dgroup), DLG_NAME);
    expect_frame(prompt, "garage_load_damaged_prompt");
    EXPECT_EQ(dg_dword(prompt.dgroup, MONEY), 1234);
    EXPECT_EQ(uint16_t(dg_word(prompt.dgroup, GARAGE_CAR)), car);
    EXPECT_EQ(dg_word(prompt.dgroup, uint16_t(car + CAR_MODEL)), 0)
        << "the damaged file's car (model 3)";
}

}  // namespace
