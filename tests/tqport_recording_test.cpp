// A session played by hand in a real window and recorded with TQ_RECORD
// (tests/recordings/garage_by_hand.keys, seed 7, on the demo folder): the
// hand moved the mouse along paths while the screens gave way to each
// other, clicked some buttons for 0 ms and others for 300 ms. Straight to
// the garage without a car; the paper, the cars, the first ad looked at
// (the pointer moving over the look) and bought, the car driving in under
// the moving pointer; the paint shop opened by clicking the car's paint
// job and cancelled; the menu, the save screen, a slot clicked and Save
// with no name (the game's message), cancelled; back in the garage the
// car's body kit clicked (not on this car). Replayed under the virtual
// clock it must give the same frames at its stops: no square of an older
// screen left where the pointer went, the pointer drawn, the car's jobs
// alive, the help of a hotspot gone when the pointer left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden.h"
#include "modules/flow_main.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/ui_menu.h"
#include "platform/screen.h"
#include "test_support.h"
#include "tqport_dgroup.h"

namespace {

const char* const RECORDING = TQ_RECORDINGS_DIR "/garage_by_hand.keys";
constexpr int SEED = 7;
constexpr double SESSION_SECONDS = 133;

struct stop {
    size_t snapshot;  // a snapshot a second, when the picture changed
    const char* golden;
};
const stop STOPS[] = {
    {21, "rec_01_look"},          // the car looked at, the pointer over the band
    {25, "rec_02_bought"},        // "It's yours!" over the offer
    {27, "rec_03_garage"},        // the car in the garage, the pointer moved on, no squares left
    {31, "rec_04_paint_shop"},    // the paint job of the car bought into an empty garage
    {36, "rec_05_paint_left"},    // the paint shop gone, the help with it
    {62, "rec_06_save_screen"},   // the save screen after its message, clicked at by hand
    {67, "rec_07_garage_again"},  // the garage after the save screen
    {69, "rec_08_refusal"},       // the body kit: not on this car
    {71, "rec_09_end"},           // the refusal gone, nothing of it left
};

TEST(TqportRecording, ASessionPlayedByHandReplaysWithItsFrames) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=" + std::to_string(int(SESSION_SECONDS)), "TQ_SEED=" + std::to_string(SEED),
                          "TQ_SNAPSHOT_MS=1000", std::string("TQ_KEYS=@") + RECORDING},
                         {}, folder.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    // the car bought ($350 of the $750), in the garage, nothing saved
    EXPECT_EQ(test::dg_dword(r.dgroup, MONEY), 400);
    EXPECT_NE(test::dg_word(r.dgroup, GARAGE_CAR), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("DURIRO1.SAV")));
    // the garage's hotspots all on: none left off from the empty garage
    for (uint16_t i = uint16_t(GARAGE_HOT_FIRST); i < GARAGE_HOT_FIRST + GARAGE_HOT_COUNT; i++)
        EXPECT_NE(test::dg_word(r.dgroup, ui_record(i)), UK_SKIPPED) << "record " << i;
    for (const stop& s : STOPS) {
        ASSERT_LT(s.snapshot, r.snapshots.size()) << s.golden;
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots[s.snapshot], &w, &h);
        ASSERT_FALSE(frame.empty()) << s.golden;
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
}

// A second session by hand (tests/recordings/garage_edge_by_hand.keys,
// seed 7, its frames snapshotted live a second apart): the name typed
// twice (the title ate the first), the paper and back, then in the empty
// garage the pointer taken right across the paper a pixel at a time until
// the help line changed to "Sell spare parts", on the spare parts' left
// edge, and clicked there, for 0 ms and then for 300 ms: the dealer's "No
// spare parts to sell."; then Esc, the menu. The replay must show what
// the live window showed at those seconds, snapshot for snapshot: the
// click on the edge the help line named, not the paper the pointer came
// from.
TEST(TqportRecording, AClickOnAHotspotsEdgeReplaysAsItWasPlayed) {
    const stop live[] = {
        {29, "rec_edge_01_help"},     // on the edge: the spare parts' help
        {30, "rec_edge_02_refusal"},  // the click there: nothing to sell
        {36, "rec_edge_03_menu"},     // Esc: the menu
    };
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run r = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=90", "TQ_SEED=7", "TQ_SNAPSHOT_MS=1000",
         std::string("TQ_KEYS=@") + TQ_RECORDINGS_DIR "/garage_edge_by_hand.keys"},
        {}, folder.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const stop& s : live) {
        ASSERT_LT(s.snapshot, r.snapshots.size()) << s.golden;
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots[s.snapshot], &w, &h);
        ASSERT_FALSE(frame.empty()) << s.golden;
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
}

// A session by hand (tests/recordings/calendar_click_by_hand.keys, seed 7):
// the title, keys typed too soon (Esc opened the saved games: none, OK),
// the name typed and the paper, then in the garage the calendar clicked
// for 300 ms. The calendar shows for its wait after the click, as after
// Enter: the wait took the button still down from the click for a click
// of its own and ended at once, and the calendar never showed.
TEST(TqportRecording, TheCalendarClickedByHandShows) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run r = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=52", "TQ_SEED=7", "TQ_SNAPSHOT_AT=51000000000",
         std::string("TQ_KEYS=@") + TQ_RECORDINGS_DIR "/calendar_click_by_hand.keys"},
        {}, folder.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.snapshots.empty());
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty());
    EXPECT_GOLDEN("rec_calendar_clicked", frame.data(), w, h);
}

// A session by hand (tests/recordings/bolt_clicks_by_hand.keys, seed 7):
// the first car bought, the engine bay opened from the car's engine, and
// the carburettor's second bolt clicked four times a second apart, for
// 0 ms each: out in three turns, and the fourth click, while the bolt
// that came out was still falling, drives it in again. The falling bolt
// let go of the button and pressed it again between two looks at it, and
// the fourth click was taken for the third one still held and lost.
TEST(TqportRecording, AClickWhileTheBoltFallsIsTaken) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const test::tqport_run r = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=79", "TQ_SEED=7", "TQ_SNAPSHOT_MS=1000000",
         std::string("TQ_KEYS=@") + TQ_RECORDINGS_DIR "/bolt_clicks_by_hand.keys"},
        {}, folder.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    const uint16_t car = test::dg_word(r.dgroup, GARAGE_CAR);
    ASSERT_NE(car, 0);
    const uint8_t* fasten = r.dgroup.data() + uint16_t(car + CAR_FASTEN_ENGINE);
    EXPECT_EQ(fasten[3], 3) << "the first carburettor bolt is untouched";
    EXPECT_EQ(fasten[4], 1) << "the fourth click did not drive the bolt in again";
    ASSERT_FALSE(r.snapshots.empty());
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty());
    EXPECT_GOLDEN("rec_bolt_driven_in_again", frame.data(), w, h);
}

// The replay is the session's: the same recording played twice gives the
// same frames byte for byte.
TEST(TqportRecording, TheRecordingReplaysTheSameTwice) {
    std::vector<std::vector<std::vector<uint8_t>>> shots;
    for (int k = 0; k < 2; k++) {
        test::temp_dir folder;
        test::copy_demo_folder(folder);
        const test::tqport_run r = test::run_tqport(
            {"TQ_VIRTUAL_CLOCK=40", "TQ_SEED=" + std::to_string(SEED), "TQ_SNAPSHOT_MS=250", std::string("TQ_KEYS=@") + RECORDING},
            {}, folder.path);
        ASSERT_EQ(r.status, 0) << r.err;
        shots.push_back(r.snapshots);
    }
    ASSERT_GT(shots[0].size(), 40u);
    EXPECT_TRUE(shots[0] == shots[1]);
}

// The same faults by script: the first car looked at, then bought, and the
// pointer taken around the garage it drives into. The look saved the band
// under it where the car's drawing freed it, and the pointer's shapes were
// written over: the pointer went invisible and left a square of the Buy
// button wherever it went. (The clicks aim at the demo's newspaper button
// for the cars, the page's first ad and the offer's Look and Buy.)
TEST(TqportRecording, LookThenBuyLeavesThePointerWhole) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const std::string keys =
        "TQ_KEYS=3:1c,6:1c,9:1c,13:1e,13.5:2e,14:12,16:1c,20:c178.147,24:c160.18,26:c108.123,29:39,31:c160.123,"
        "36:m60.40,37:m250.60,38:m250.170,39:m40.160,40:m160.100,41:m100.150";
    const test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=43", "TQ_SEED=23", "TQ_SNAPSHOT_MS=1000000", keys}, {"auto"}, folder.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the pointer did not reach a place the script sent it";
    ASSERT_FALSE(r.snapshots.empty());
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty());
    EXPECT_GOLDEN("rec_look_buy_garage", frame.data(), w, h);
}


// The car looked at, bought, and a sticker sprayed on it in the garage (the
// stickers' hotspot, then the board's second cell, the lightning bolt).
// The look had made the car's sticker area in the arena, which the
// garage's checkpoint emptied, but only the pointer's offset was cleared:
// its segment kept it "there", so the garage never made the area anew and
// the spray put whatever the arena held at its place onto the car, a
// black square with a smear of green and red at the door.
TEST(TqportRecording, AStickerOnACarLookedAtAndBought) {
    test::temp_dir folder;
    test::copy_demo_folder(folder);
    const std::string bought =
        "3:1c,6:1c,9:1c,13:1e,13.5:2e,14:12,16:1c,20:c178.147,24:c160.18,26:c108.123,29:39,31:c160.123,38:m300.4";
    const test::tqport_run before =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=39", "TQ_SEED=23", "TQ_SNAPSHOT_MS=1000000", "TQ_KEYS=" + bought}, {"auto"},
                         folder.path);
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_FALSE(before.snapshots.empty());
    test::temp_dir again;
    test::copy_demo_folder(again);
    const test::tqport_run r = test::run_tqport(
        {"TQ_VIRTUAL_CLOCK=48", "TQ_SEED=23", "TQ_SNAPSHOT_MS=1000000", "TQ_KEYS=" + bought + ",39:c250.165,41:c128.39,42:m300.4"},
        {"auto"}, again.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the pointer did not reach a place the script sent it";
    ASSERT_FALSE(r.snapshots.empty());
    EXPECT_EQ(test::dg_dword(r.dgroup, MONEY), test::dg_dword(before.dgroup, MONEY) - 5) << "the sticker paid for";
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<uint32_t> was = test::snapshot_pixels(before.snapshots.back(), &w, &h);
    const std::vector<uint32_t> now = test::snapshot_pixels(r.snapshots.back(), &w2, &h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    // in the car's sticker area only the sticker's own pixels are new: a
    // bolt of yellow, nothing black
    const int x0 = test::dg_word(r.dgroup, CAR_IMAGE_X), y0 = test::dg_word(r.dgroup, CAR_IMAGE_Y);
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + 64 <= w && y0 + 25 <= h) << x0 << "," << y0;
    int changed = 0, black = 0;
    for (int y = y0; y < y0 + 25; y++)
        for (int x = x0; x < x0 + 64; x++) {
            const uint32_t p = now[size_t(y * w + x)];
            if (p == was[size_t(y * w + x)]) continue;
            changed++;
            black += (p & 0x00FFFFFFu) == 0;
        }
    EXPECT_GE(changed, 30) << "no sticker on the car";
    EXPECT_EQ(black, 0) << "black pixels sprayed onto the car";
    EXPECT_GOLDEN("rec_look_buy_sticker", now.data(), w, h);
}

}  // namespace
