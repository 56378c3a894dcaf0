// The classifieds' and the engine bay's screens as the demo folder draws
// them, wired to the toolkit: the haggle's counter-offer and the engine
// bay before and after a carburettor goes in.
// Only the player's answers are scripted; each golden frame is the page
// shown at the moment the player is asked.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "gfx_support.h"
#include "golden.h"
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_car.h"
#include "modules/garage_shop.h"
#include "modules/ui_menu.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/screen.h"

namespace {

std::deque<int16_t> answers;
std::vector<std::vector<uint32_t>> frames;
// the answer at which the frame shown is kept
constexpr int16_t SNAP = 999;

std::vector<uint32_t> shown_frame() {
    return test::page_frame(uint16_t(far_rdw(far_add(view_page(), BM_DATA))));
}

int16_t next_answer(int16_t otherwise) {
    for (;;) {
        if (answers.empty()) return otherwise;
        const int16_t a = answers.front();
        answers.pop_front();
        if (a != SNAP) return a;
        frames.push_back(shown_frame());
    }
}

struct Screens : ::testing::Test {
    shop_ui shop_saved;
    bay_ui bay_saved;
    void SetUp() override {
        test::graphics_start();
        shop_saved = shop_ui_calls;
        bay_saved = bay_ui_calls;
        garage_shop_ui_wire();
        answers.clear();
        frames.clear();
        money_set(5000);
    }
    void TearDown() override {
        shop_ui_calls = shop_saved;
        bay_ui_calls = bay_saved;
        test::graphics_stop();
    }
};

// A page of the classifieds with fewer ads than the one before turns the
// hotspots it does not use off (kind 14): the ads no longer shown cannot
// be clicked where they stood.
TEST_F(Screens, AnAdPageTurnsOffTheHotspotsItDoesNotUse) {
    int16_t cars = 0;
    const int16_t count = ad_list_build(&cars);
    ASSERT_GT(count, 2);
    dg_ww(AD_TOP_KNOWN, 1);
    dg_ww(AD_TOP, 1);
    const ad_layout full = ad_draw_page(count);
    ASSERT_GT(full.shown, 1);
    for (int r = 0; r < full.shown; r++) EXPECT_EQ(dg_rsw(ui_record(uint16_t(80 + r))), 11) << r;
    dg_ww(AD_TOP, 1);
    const ad_layout one = ad_draw_page(1);
    ASSERT_EQ(one.shown, 1);
    EXPECT_EQ(dg_rsw(ui_record(80)), 11);
    for (int r = 1; r < full.shown; r++) EXPECT_EQ(dg_rsw(ui_record(uint16_t(80 + r))), 14) << r;
}

// The buyer's counter-offer over the asking-price box: the message says
// the rounded price, dialog 13 asks to take it.
TEST_F(Screens, TheHaggleGolden) {
    const uint16_t car = car_new(3, 560, 0);
    ASSERT_NE(car, 0);
    // the player asks 555, within the car's value of 560: the buyer's
    // second offer is below it and comes back rounded as a counter-offer
    shop_ui_calls.edit_number = [](uint16_t* v) {
        const int16_t a = next_answer(RC_CANCEL_SALE);
        *v = uint16_t(a);
        return int16_t(a == RC_CANCEL_SALE ? RC_CANCEL_SALE : 0);
    };
    shop_ui_calls.menu = [](int16_t dialog) {
        ui_push(dialog);
        const int16_t a = next_answer(RC_DECLINE);
        ui_pop(1);
        return a;
    };
    answers = {555, SNAP, RC_DECLINE, RC_CANCEL_SALE};
    EXPECT_EQ(car_haggle(car), -1);
    ASSERT_EQ(frames.size(), 1u);
    const std::string offer = [] {
        char t[24];
        dg_text(uint16_t(AD_TEXTS + MSG_HOW_ABOUT), t, sizeof t);
        return std::string(t);
    }();
    EXPECT_EQ(offer.front(), '$');
    EXPECT_EQ(offer.back(), '?');
    EXPECT_EQ(std::stoi(offer.substr(1)) % 5, 0) << offer;
    EXPECT_GOLDEN("shop_haggle", frames[0].data(), SCREEN_W, SCREEN_H);
}

// The engine bay of a stock car: its carburettor's two bolts turned out
// (three turns each), a bigger one fitted from the spares and its bolts
// tightened; the frames before and after, and the car runs.
TEST_F(Screens, TheEngineBayBeforeAndAfterGolden) {
    const uint16_t car = car_new(0, 350, 0);
    ASSERT_NE(car, 0);
    dg_ww(GARAGE_CAR, car);
    set_paint_palette(2);
    const uint16_t twin = spare_add(23, 70);
    ASSERT_NE(twin, 0);
    bay_ui_calls.list_box = [](int16_t, int16_t, const int8_t*) { return int16_t(-3); };
    // spares are newest first: the old carburettor heads them, the twin is second
    bay_ui_calls.list_selected = [] { return int16_t(2); };
    bay_ui_calls.wait = [] { return next_answer(BAY_CODE_LEAVE); };
    answers = {4, 4, 4, 5, 5, 5, SNAP, BAY_CODE_FIT, 4, 4, 5, 5, SNAP, BAY_CODE_LEAVE};
    engine_bay(car);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_CARB1)), twin);
    EXPECT_TRUE(car_runnable(car, false));
    EXPECT_GOLDEN("shop_bay_before", frames[0].data(), SCREEN_W, SCREEN_H);
    EXPECT_GOLDEN("shop_bay_after", frames[1].data(), SCREEN_W, SCREEN_H);
}

}  // namespace
