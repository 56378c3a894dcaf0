// The pointer a player's hand moves, at the drive-in and at the body shop:
// tqport on the demo folder under the virtual clock with a fixed seed,
// started by the debug entry into the drive through town to the drive-in
// (TQ_DEBUG_RACE=bob), and played by a script. A racer's car is
// challenged to a road race; over the bet's dialog the pointer is drawn,
// the help of the button under it ("$10") is on the status line, and when
// the pointer leaves the buttons the drive-in's own line (the racer and
// his car) is back. The click on $10 is taken; the player floors the car
// and never steers, leaves the road at the first bend, and at the body
// shop's bill ("Pay, or sell the wreck?") the pointer is drawn over the
// dialog again, where the mouse no longer steers; the click on Pay pays.
// During the drives and the race, where the mouse steers, it is hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "golden.h"
#include "modules/race_bob.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_results.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/screen_pointer.h"
#include "test_support.h"
#include "tqport_dgroup.h"
#include "tqport_script.h"

namespace {

using test::dg_click_on;
using test::dg_dword;
using test::dg_top_dialog;
using test::dg_word;

// The bet's button for $10 (the demo's dialog 19).
constexpr int16_t BET_10_BUTTON = 2;

// The racer on show with this seed takes a road race for $10 at once.
const std::vector<std::string> BOB = {"TQ_DEBUG_RACE=bob", "TQ_SEED=2"};

test::tqport_run stop_at(const test::key_items& keys, double seconds) {
    char clock[48];
    std::snprintf(clock, sizeof clock, "TQ_VIRTUAL_CLOCK=%g", seconds);
    std::vector<std::string> env = BOB;
    env.push_back(clock);
    env.push_back("TQ_SNAPSHOT_MS=1000000");
    env.push_back(test::keys_env(keys));
    return test::run_tqport(env, {});
}

::testing::AssertionResult ran(const test::tqport_run& r) {
    if (r.status != 0) return ::testing::AssertionFailure() << "status " << r.status << ": " << r.err;
    if (!r.err.empty()) return ::testing::AssertionFailure() << "standard error: " << r.err;
    if (r.dgroup.size() != 0x10000) return ::testing::AssertionFailure() << "no data segment left";
    if (r.snapshots.empty()) return ::testing::AssertionFailure() << "no frame";
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> last_frame(const test::tqport_run& r) {
    int w = 0, h = 0;
    std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    return frame;
}

void expect_frame(const test::tqport_run& r, const char* golden) {
    const std::vector<uint32_t> frame = last_frame(r);
    ASSERT_EQ(frame.size(), 320u * 200u) << golden;
    EXPECT_GOLDEN(golden, frame.data(), 320, 200);
}

// The status line's text right of the label (rows 190 to 199 from x 88).
std::vector<uint32_t> status_text(const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> line;
    if (frame.size() != 320u * 200u) return line;
    for (int y = 190; y < 200; y++)
        for (int x = 88; x < 320; x++) line.push_back(frame[size_t(y) * 320 + size_t(x)]);
    return line;
}

// The pointer is drawn: shown (its level above 0) and in the shown state.
::testing::AssertionResult pointer_drawn(const std::vector<uint8_t>& dg) {
    const int level = int8_t(dg[CURSOR_KEYS_ON]);
    if (level <= 0) return ::testing::AssertionFailure() << "the pointer is hidden (show level " << level << ")";
    if (dg[CURSOR_STATE] != CURSOR_SHOWN)
        return ::testing::AssertionFailure() << "the pointer's state is " << int(dg[CURSOR_STATE]);
    return ::testing::AssertionSuccess();
}

// "cX.Y" to "mX.Y": the pointer taken there without a click.
std::string move_to(const std::string& click) { return "m" + click.substr(1); }

// The car floored and never steered: first gear once the light is green,
// one gear up every 2.5 s, the gas lifted for 0.8 s every 3 s at the top.
test::key_items floored_from(double green) {
    test::key_items s = {{green, "1e"}, {green + 0.2, "48p"}, {green + 2, "1e"}, {green + 4.5, "1e"}, {green + 7, "1e"}};
    for (double t = green + 9.5; t < green + 37; t += 3) s.push_back({t, "48r"}), s.push_back({t + 0.8, "48p"});
    return s;
}

TEST(TqportHands, ThePointerIsDrawnWhereTheDriveInAndTheBodyShopWaitForClicks) {
    test::key_items keys;

    // at the drive-in, after the drive through town: a car on show
    test::tqport_run r = stop_at(keys, 20);
    ASSERT_TRUE(ran(r));
    ASSERT_EQ(dg_top_dialog(r.dgroup), DIALOG_DRIVEIN);
    EXPECT_EQ(dg_word(r.dgroup, LOCATION), LOCATION_DRIVE_IN);
    EXPECT_TRUE(pointer_drawn(r.dgroup)) << "at the drive-in";
    const std::string challenge = dg_click_on(r.dgroup, DIALOG_DRIVEIN, DI_CHALLENGE);
    ASSERT_NE(challenge, "") << "no car on show";
    keys.push_back({20, challenge});
    keys.push_back({22, "13"});  // a road race (the key R)

    // the bet: the pointer over $10, its help on the status line
    r = stop_at(keys, 24);
    ASSERT_TRUE(ran(r));
    ASSERT_EQ(dg_top_dialog(r.dgroup), DLG_STAKE);
    const std::string ten = dg_click_on(r.dgroup, DLG_STAKE, BET_10_BUTTON);
    ASSERT_NE(ten, "");
    keys.push_back({24, move_to(ten)});
    r = stop_at(keys, 25);
    ASSERT_TRUE(ran(r));
    EXPECT_TRUE(pointer_drawn(r.dgroup)) << "over the bet's dialog";
    expect_frame(r, "hands_bet_ten");
    const std::vector<uint32_t> help = status_text(last_frame(r));

    // off the buttons, on the dialog's title: the drive-in's own line back
    keys.push_back({26, "m160.50"});
    r = stop_at(keys, 27);
    ASSERT_TRUE(ran(r));
    ASSERT_EQ(dg_top_dialog(r.dgroup), DLG_STAKE);
    const std::vector<uint32_t> own = status_text(last_frame(r));
    EXPECT_NE(own, help) << "the help of $10 stayed";
    expect_frame(r, "hands_bet_off_the_buttons");

    // the click on $10 answers: the road race for $10 is on, the pointer
    // hidden while the mouse steers
    keys.push_back({28, ten});
    r = stop_at(keys, 33);
    ASSERT_TRUE(ran(r));
    EXPECT_EQ(r.dgroup[RACING], 1) << "the click on $10 was not taken";
    EXPECT_EQ(dg_word(r.dgroup, RACE_KIND), 1);
    EXPECT_EQ(dg_word(r.dgroup, STAKE_AMOUNT), 10);
    EXPECT_LE(int8_t(r.dgroup[CURSOR_KEYS_ON]), 0) << "the pointer is shown in the race";
    // the drive-in's line the bet's dialog gave back, as it was before,
    // with the pointer away from the car (whose help is "Challenge the
    // driver")
    const std::vector<uint32_t> before = status_text(last_frame(stop_at({{19, "m300.160"}}, 20)));
    EXPECT_NE(before, help);
    EXPECT_EQ(own, before) << "the drive-in's own line is not back";

    // never steered: off the road at the first bend, the body shop's bill
    for (const auto& k : floored_from(34.5)) keys.push_back(k);
    r = stop_at(keys, 80);
    ASSERT_TRUE(ran(r));
    ASSERT_EQ(dg_top_dialog(r.dgroup), DIALOG_REPAIR_HEAVY);
    EXPECT_EQ(dg_word(r.dgroup, uint16_t(PLAYER_RACE_CAR + RC_END_FLAGS)), END_CRASH);
    const int32_t before_bill = dg_dword(r.dgroup, MONEY);
    EXPECT_EQ(before_bill, 750 - 10) << "the stake was not lost";
    const std::string pay = dg_click_on(r.dgroup, DIALOG_REPAIR_HEAVY, REPAIR_PAY);
    ASSERT_NE(pay, "");
    keys.push_back({80, move_to(pay)});
    r = stop_at(keys, 81);
    ASSERT_TRUE(ran(r));
    EXPECT_TRUE(pointer_drawn(r.dgroup)) << "over the body shop's bill";
    expect_frame(r, "hands_body_shop_pay");

    // the click on Pay pays (100 and up to 39 more), and the car is driven
    // home, where the debug entry's run ends
    keys.push_back({82, pay});
    r = stop_at(keys, 150);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dgroup.size(), 0x10000u);
    EXPECT_TRUE(test::dg_ended_by_the_game(r.dgroup)) << "the bill was not answered";
    const int32_t paid = before_bill - dg_dword(r.dgroup, MONEY);
    EXPECT_GE(paid, 100);
    EXPECT_LT(paid, 140);
}

}  // namespace
