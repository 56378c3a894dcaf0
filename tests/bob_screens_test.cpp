// The challenge and its aftermath on the demo image's own screens: the
// race-kind and stake dialogs answered by scripted keys and clicks under
// the virtual clock, the racer's answer and the state it leaves; the result
// box, the repair dialog with its pay button, and the racers' faces.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

constexpr uint16_t VIEW = PAGE_OFFSET[0];
constexpr uint16_t ACCEPT_TABLE = 0x8DD8, RND_SEEDS = 0x6C62;
constexpr int RACER = 3;

std::vector<uint16_t> shown;
int races_run = 0;

void shown_and_boxed(uint16_t m) {
    shown.push_back(m);
    msg_box(int16_t(m));
}
void race_counted() { races_run++; }

struct BobScreens : ::testing::Test {
    uint16_t car = 0;
    void SetUp() override {
        host_script_reset();
        host_input_reset();
        test::graphics_start();
        pools_reset(true);
        dg_ww(RND_SEEDS, 11);
        dg_ww(RND_SEEDS + 2, 22);
        dg_ww(RND_SEEDS + 4, 33);
        opponents_init();
        car = car_new(5, 720, 0);
        ASSERT_NE(car, 0);
        dg_ww(GARAGE_CAR, car);
        dg_ww(uint16_t(car + CAR_FUEL), 100);
        money_set(500);
        dg_wdw(TIME_OFFSET, 0);
        dg_ww(RACE_KIND, 0);
        bob_ui_wire();
        results_ui_wire();
        bob_ui.message = shown_and_boxed;
        bob_ui.race = race_counted;
        shown.clear();
        races_run = 0;
        while (int8_t(dg_rb(CURSOR_KEYS_ON)) > 0) cursor_ctl(CURSOR_HIDE_KEEP);
        input_reset();
    }
    void TearDown() override {
        bob_ui_defaults();
        results_ui_defaults();
        host_set_script(nullptr);
        host_script_reset();
        host_input_reset();
        test::graphics_stop();
    }
    // Lets the last click of a script end before the next script starts.
    static void settle() { test::settle_input(); }
    // A script whose times count from now.
    static void script(std::initializer_list<std::pair<double, const char*>> items) {
        settle();
        test::script_from_now(items);
    }
    // Every racer accepts (figure 200) or none does (-200).
    static void readiness(int16_t j) {
        for (int k = 0; k < 12; k++) dg_ww(uint16_t(ACCEPT_TABLE + 2 * k), uint16_t(j));
    }
    static std::vector<uint32_t> frame() { return test::page_frame(VIEW); }
};

// The stake dialog's buttons, by where a click lands.
struct stake_click {
    const char* click;
    int16_t kind, amount;
};
const stake_click STAKE_CLICKS[] = {
    {"c90.69", STAKE_NONE, 0}, {"c160.69", STAKE_10, 10},   {"c230.69", STAKE_50, 50},
    {"c90.91", STAKE_25, 25},  {"c160.91", STAKE_100, 100}, {"c230.91", STAKE_CARS, 0},
};

TEST_F(BobScreens, EachStakeButtonAgreesItsStakeAndRunsTheRace) {
    readiness(200);
    for (const stake_click& c : STAKE_CLICKS) {
        SCOPED_TRACE(c.click);
        opponent_load(RACER);
        shown.clear();
        races_run = 0;
        dg_wdw(TIME_OFFSET, 0);
        dg_ww(STAKE_KIND, 0xEEEE);
        // D picks the drag race; the click the stake
        script({{0.3, "20"}, {0.9, c.click}});
        EXPECT_EQ(challenge(false), 2);
        EXPECT_EQ(dg_rsw(STAKE_KIND), c.kind);
        EXPECT_EQ(dg_rsw(STAKE_AMOUNT), c.amount);
        EXPECT_EQ(races_run, 1);
        EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), TIME_DRAG_RACE);
        EXPECT_EQ(dg_rsw(RACE_KIND), 0);
        // the answer is one of the three drag acceptances
        ASSERT_EQ(shown.size(), 1u);
        bool an_acceptance = false;
        for (int i = 0; i < ACCEPTS; i++) an_acceptance |= shown[0] == dg_rw(uint16_t(ACCEPT_MSGS + 2 * i));
        EXPECT_TRUE(an_acceptance) << shown[0];
        EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    }
}

TEST_F(BobScreens, ARoadRaceIsPickedByItsButton) {
    readiness(200);
    opponent_load(RACER);
    script({{0.3, "c202.85"}, {0.9, "c160.69"}});
    EXPECT_EQ(challenge(false), 2);
    EXPECT_EQ(dg_rsw(RACE_KIND), 1);
    EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), TIME_ROAD_RACE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GE(shown[0], dg_rw(uint16_t(ACCEPT_MSGS + 6)));
}

TEST_F(BobScreens, RefusedTwiceTheChallengeEnds) {
    readiness(-200);
    opponent_load(RACER);
    dg_ww(STAKE_KIND, 0xEEEE);
    // each refusal stays up until its time runs out (150 ticks, about 2 s)
    script({{0.3, "20"}, {0.9, "c160.69"}, {4.0, "c230.91"}});
    EXPECT_EQ(challenge(false), 0);
    EXPECT_EQ(races_run, 0);
    EXPECT_EQ(dg_rsw(STAKE_KIND), int16_t(0xEEEE));  // nothing agreed
    EXPECT_EQ(dg_rsw(STAKE_BUTTON), 9);              // the second try was the cars
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    for (uint16_t m : shown) {
        bool drag_refusal = false;
        for (int i = 0; i < REFUSALS; i++) drag_refusal |= m == dg_rw(uint16_t(REFUSAL_MSGS + 2 * i));
        EXPECT_TRUE(drag_refusal) << m;
    }
    EXPECT_EQ(int32_t(dg_rdw(TIME_OFFSET)), 0);
}

TEST_F(BobScreens, NoRaceNoMoneyAndBackingOut) {
    readiness(200);
    opponent_load(RACER);
    // "Not now"
    script({{0.3, "c160.107"}});
    EXPECT_EQ(challenge(false), 0);
    EXPECT_EQ(shown, std::vector<uint16_t>{MSG_NO_RACE});
    // $100 with 50 in hand: told so, then Esc backs out of the bet
    money_set(50);
    shown.clear();
    script({{0.3, "20"}, {0.9, "c160.91"}, {4.0, "01"}});
    EXPECT_EQ(challenge(false), 0);
    EXPECT_EQ(shown, std::vector<uint16_t>{MSG_NO_MONEY});
    EXPECT_EQ(races_run, 0);
    EXPECT_EQ(money_get(), 50);
    EXPECT_EQ(dg_rw(UI_DEPTH), 0);
}

TEST_F(BobScreens, TheDemoRacersAcceptAFriendlyRaceMoreReadilyThanThePinkSlips) {
    // the demo's own tables (HOT_DATA): for fun beats the pink slips
    opponent_load(RACER);
    EXPECT_GT(accept_figure(stake_of_button(1)), accept_figure(stake_of_button(9)));
    EXPECT_GT(accept_figure(stake_of_button(9)), 0);
}

// --- the pictures of the screens -----------------------------------------------------------

TEST_F(BobScreens, TheChallengeDialogs) {
    ui_push(DLG_RACE_KIND);
    EXPECT_GOLDEN("bob_race_kind", frame().data(), 320, 200);
    ui_pop(0);
    ui_push(DLG_STAKE);
    EXPECT_GOLDEN("bob_stake", frame().data(), 320, 200);
    ui_pop(0);
}

// The result box as race_msg fills it, shown where the settlement calls it.
std::vector<uint32_t> boxed;
void result_box_captured() {
    ui_push(DIALOG_RESULT);
    boxed = test::page_frame(PAGE_OFFSET[0]);
    ui_pop(0);
}
void message_noted(uint16_t m) { shown.push_back(m); }

void race_time_set(float t) {
    uint32_t bits;
    memcpy(&bits, &t, 4);
    dg_wdw(RACE_TIME, bits);
}

TEST_F(BobScreens, ResultBoxOfAWinForMoney) {
    results_ui.result_box = result_box_captured;
    results_ui.message = message_noted;
    opponent_load(RACER);
    dg_ww(STAKE_KIND, STAKE_50);
    dg_ww(STAKE_AMOUNT, 50);
    dg_ww(OPP_RACE_CAR + RC_END_FLAGS, END_OVER);
    dg_ww(PLAYER_RACE_CAR + RC_END_FLAGS, 0);
    race_time_set(12.5f);
    dg_ww(AVG_SPEED, 87);
    EXPECT_EQ(race_results(), RESULT_STAY);
    EXPECT_EQ(money_get(), 550);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], dg_rw(uint16_t(WIN_MSGS + 2 * STAKE_50)));
    char line[64];
    dg_text(RESULT_LINE1, line, sizeof line);
    EXPECT_STREQ(line, "You won in 12.5 s at 87 mph");
    ASSERT_FALSE(boxed.empty());
    EXPECT_GOLDEN("bob_result_won", boxed.data(), 320, 200);
}

TEST_F(BobScreens, ResultBoxOfTheCarLost) {
    results_ui.result_box = result_box_captured;
    results_ui.message = message_noted;
    opponent_load(RACER);
    dg_ww(STAKE_KIND, STAKE_CARS);
    dg_ww(STAKE_AMOUNT, 0);
    dg_ww(OPP_RACE_CAR + RC_END_FLAGS, 0);
    dg_ww(PLAYER_RACE_CAR + RC_END_FLAGS, END_OVER);
    race_time_set(14.25f);
    dg_ww(AVG_SPEED, 71);
    dg_ww(DISTANCE_PCT, 93);
    EXPECT_EQ(race_results(), RESULT_GO_HOME);
    EXPECT_EQ(dg_rw(GARAGE_CAR), 0);
    EXPECT_EQ(dg_rsw(uint16_t(car + CAR_MODEL)), -1) << "the record went back to the pool";
    EXPECT_EQ(shown, std::vector<uint16_t>{MSG_LOST_CARS});
    char line[64];
    dg_text(RESULT_LINE1, line, sizeof line);
    EXPECT_STREQ(line, "Beaten after 14.2 s (93% there)");
    dg_text(RESULT_LINE2, line, sizeof line);
    EXPECT_STREQ(line, "Your average speed: 71 mph");
    ASSERT_FALSE(boxed.empty());
    EXPECT_GOLDEN("bob_result_car_lost", boxed.data(), 320, 200);
}

// A crash at 70: the bill in dialog 25; without the money the pay button
// is neither drawn nor hit, so the click on it is no answer.
TEST_F(BobScreens, TheRepairBillIsPaidOrTheWreckSold) {
    results_ui.message = message_noted;
    results_ui.result_box = [] {};
    struct {
        int32_t money;
        const char* clicks[2];
        int16_t result;
        bool car_kept;
    } cases[] = {
        {500, {"c116.111", nullptr}, RESULT_DRIVE_HOME, true},
        {20, {"c116.111", "c204.111"}, RESULT_GO_HOME, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.money);
        car = car_new(5, 720, 0);
        ASSERT_NE(car, 0);
        dg_ww(GARAGE_CAR, car);
        opponent_load(RACER);
        money_set(c.money);
        dg_ww(STAKE_KIND, STAKE_NONE);
        dg_ww(STAKE_AMOUNT, 0);
        dg_ww(OPP_RACE_CAR + RC_END_FLAGS, 0);
        dg_ww(PLAYER_RACE_CAR + RC_END_FLAGS, END_CRASH);
        dg_ww(PLAYER_RACE_CAR + RC_SPEED, 70);
        if (c.clicks[1])
            script({{0.5, c.clicks[0]}, {1.2, c.clicks[1]}});
        else
            script({{0.5, c.clicks[0]}});
        EXPECT_EQ(race_results(), c.result);
        EXPECT_EQ(dg_rw(GARAGE_CAR) == car, c.car_kept);
        if (c.car_kept) EXPECT_LT(money_get(), 500 - 99);
        else EXPECT_GT(money_get(), 20);  // the wreck's price
        EXPECT_EQ(dg_rw(UI_DEPTH), 0);
    }
}

// The drive-in's cars come in from beyond the left edge and stop at their
// place: those driving by (pose 1), the car staying on show (4) and the
// car that comes at a time-out (2, the counted show).
std::vector<int16_t> car_xs;
TEST_F(BobScreens, CarsAtTheDriveInArriveFromTheLeft) {
    opponent_load(3);
    for (int16_t pose : {POSE_DRIVE_BY, POSE_COUNTED, POSE_STAYS}) {
        SCOPED_TRACE(pose);
        car_xs.clear();
        car_frame_observer = [](int16_t, int16_t x) { car_xs.push_back(x); };
        bob_ui.car_draw(pose, 0, 0);
        car_frame_observer = nullptr;
        ASSERT_GT(car_xs.size(), 10u);
        EXPECT_LT(car_xs.front(), 0);
        for (size_t i = 1; i < car_xs.size(); i++) EXPECT_GE(car_xs[i], car_xs[i - 1]);
        EXPECT_EQ(car_xs.back(), dg_rsw(VIEW_LEFT));  // its place
    }
}

TEST_F(BobScreens, EachRacerHasAFaceOfHisOwn) {
    // the faces drawn side by side; and one in his car at the drive-in
    std::vector<int16_t> faces;
    for (int n = 0; n < OPP_COUNT; n++) faces.push_back(dg_rsw(uint16_t(opp_record(n) + OPP_PORTRAIT)));
    for (size_t i = 0; i < faces.size(); i++) {
        for (size_t j = 0; j < i; j++) EXPECT_NE(faces[i], faces[j]);
        int16_t w = 0, h = 0, mode = 0;
        pic_info(faces[i], &w, &h, &mode);
        EXPECT_EQ(w, 24);
        pic_draw_masked(view_page(), faces[i], int16_t(16 + 32 * (i % 8)), int16_t(8 + 24 * (i / 8)), 0);
    }
    opponent_load(OPP_KING);
    bob_ui.car_draw(CAR_SHOW, dg_rb(uint16_t(opp_record(OPP_KING) + OPP_LOOKS)), 0);
    EXPECT_GOLDEN("bob_faces", frame().data(), 320, 200);
}

}  // namespace
