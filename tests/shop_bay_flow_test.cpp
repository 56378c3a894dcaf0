// From the classifieds to the engine bay on the started platform, the
// player's answers scripted: buy a car and a carburettor, swap the
// carburettor in the bay, time the ignition, and the car runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <deque>

#include "gfx_support.h"
#include "host/host.h"
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/vga.h"
#include "platform/input.h"
#include "platform/lib.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "shop_fixture.h"

namespace {

std::deque<int16_t> waits, menus, lists;
std::deque<int16_t> shown;

int16_t next(std::deque<int16_t>& q, int16_t otherwise) {
    if (q.empty()) return otherwise;
    int16_t v = q.front();
    q.pop_front();
    return v;
}
int16_t shop_wait() { return next(waits, -3); }
int16_t bay_wait() { return next(waits, BAY_CODE_LEAVE); }
int16_t menu(int16_t) { return next(menus, -3); }
int16_t list_box(int16_t, int16_t, const int8_t*) { return -3; }
int16_t selected() { return next(lists, 1); }
void msg(int16_t m) { shown.push_back(m); }

struct ShopBayFlow : ::testing::Test {
    shop_ui shop_saved;
    bay_ui bay_saved;
    void SetUp() override {
        test::graphics_start();
        test::shop_tables();
        pools_reset(true);
        shop_saved = shop_ui_calls;
        bay_saved = bay_ui_calls;
        shop_ui_calls.wait = shop_wait;
        shop_ui_calls.menu = menu;
        shop_ui_calls.msg_box = msg;
        shop_ui_calls.msg_stay = msg;
        bay_ui_calls.wait = bay_wait;
        bay_ui_calls.list_box = list_box;
        bay_ui_calls.list_selected = selected;
        bay_ui_calls.msg_box = msg;
        waits.clear();
        menus.clear();
        lists.clear();
        shown.clear();
    }
    void TearDown() override {
        shop_ui_calls = shop_saved;
        bay_ui_calls = bay_saved;
        test::graphics_stop();
    }
};

TEST_F(ShopBayFlow, BuyACarAndACarburettorAndFitIt) {
    money_set(2000);
    // the cars: the Comet (model 0, one carburettor) is entry 3; its
    // purchase ends the visit
    waits = {3};
    menus = {RC_ACCEPT};
    classifieds(1);
    const uint16_t car = dg_rw(GARAGE_CAR);
    ASSERT_NE(car, 0);
    EXPECT_EQ(dg_rsw(uint16_t(car + CAR_MODEL)), 0);
    EXPECT_EQ(money_get(), 1100);
    EXPECT_EQ(shown, std::deque<int16_t>{MSG_CAR_BOUGHT});

    // the parts: entry 28 is carburettor 22; the visit goes on until left
    waits = {28, -3};
    menus = {RC_ACCEPT};
    classifieds(2);
    const uint16_t bought = dg_rw(SPARE_PARTS);
    ASSERT_NE(bought, 0);
    EXPECT_EQ(dg_rsw(uint16_t(bought + PART_CATALOGUE_NO)), 22);
    EXPECT_EQ(money_get(), 1100 - test::shop_price(22));
    const int32_t ticks_bought = 1092 + 546;
    EXPECT_EQ(int32_t(dg_rdw(0x05FC)), ticks_bought);

    // the bay: the old carburettor's two bolts out (three turns each), the
    // new one in (the list's first entry: spares are newest first, the old
    // one now heads them, so the bought one is the second), its bolts
    // tightened, the engine started and timed, and out
    const uint16_t old = dg_rw(uint16_t(car + CAR_CARB1));
    waits = {4, 4, 4, 5, 5, 5, BAY_CODE_FIT, 4, 4, 5, 5, BAY_CODE_START,
             TUNE_ADVANCE, TUNE_RETARD, TUNE_DONE, BAY_CODE_LEAVE};
    lists = {2};
    // the wrench is heard while the new carburettor slides in: the speaker
    // keeps changing, over the slide's time, while the effects channel
    // plays the wrench's loop
    static uint64_t wrench_from, wrench_to;
    wrench_from = UINT64_MAX;
    wrench_to = 0;
    host_set_speaker_trace([](uint64_t t, uint8_t, uint32_t) {
        if (dg_rw(SND_CHANNEL) == EFFECTS_CHANNEL &&
            dg_rw(uint16_t(EFFECTS_CHANNEL + CH_TUNE_START)) == LOOP_WRENCH_SOUND &&
            dg_rw(uint16_t(EFFECTS_CHANNEL + CH_TUNE_START + 2)) == EFFECTS_BANK_SEG) {
            wrench_from = std::min(wrench_from, t);
            wrench_to = std::max(wrench_to, t);
        }
    });
    engine_bay(car);
    host_set_speaker_trace(nullptr);
    ASSERT_NE(wrench_from, UINT64_MAX) << "the wrench was never heard";
    EXPECT_GT(wrench_to - wrench_from, 100000u) << "the wrench was heard only as the slide began";
    EXPECT_EQ(dg_rw(uint16_t(car + CAR_CARB1)), bought);
    EXPECT_EQ(dg_rw(SPARE_PARTS), old);
    EXPECT_TRUE(car_runnable(car, true));
    EXPECT_TRUE(waits.empty());
    // the timing screen costs nothing here: the scripted answers take no
    // clock ticks
    EXPECT_EQ(int32_t(dg_rdw(0x05FC)) - ticks_bought, 10 * TICKS_BOLT + 2 * TICKS_CARB);
    EXPECT_TRUE(shown == std::deque<int16_t>{MSG_CAR_BOUGHT});
}

// A message drawn to stay waits for a click. The click that dismisses the
// shortfall is not an ad's number, and the message is done with: ads can
// be answered again. The one after a car is bought goes with the page, so
// that the garage's next click is the garage's.
TEST_F(ShopBayFlow, MessagesDrawnToStayAreDoneWithOnThePage) {
    shop_ui_calls.msg_stay = [](int16_t m) {
        shown.push_back(m);
        dg_ww(MSG_SHOWING, 1);  // as the toolkit's message drawn to stay
    };
    money_set(100);
    waits = {3, UI_KEY_OR_CLICK, 3, -3};
    menus = {RC_ACCEPT, RC_DECLINE};
    classifieds(1);
    EXPECT_EQ(shown, std::deque<int16_t>{MSG_SHORTFALL});
    EXPECT_TRUE(menus.empty()) << "the second click on the ad was not answered";
    EXPECT_EQ(dg_rw(MSG_SHOWING), 0);
    EXPECT_EQ(dg_rw(GARAGE_CAR), 0);

    money_set(2000);
    waits = {3};
    menus = {RC_ACCEPT};
    classifieds(1);
    EXPECT_NE(dg_rw(GARAGE_CAR), 0);
    EXPECT_EQ(shown.back(), MSG_CAR_BOUGHT);
    EXPECT_EQ(dg_rw(MSG_SHOWING), 0);
}

// The garage is drawn again after its own car was sold (the haggle's
// dialogs put back a screen with the car on it); a stored car sold, or
// nothing sold, leaves the garage as it is.
TEST_F(ShopBayFlow, ThePlayersCarsRedrawTheGarageOnlyWhenItsCarWasSold) {
    static std::deque<int16_t> codes;
    static int16_t pick;
    shop_ui_calls.list_box = [](int16_t, int16_t, const int8_t*, const int16_t*) { return next(codes, -3); };
    shop_ui_calls.list_selected = [] { return pick; };
    // far below every first offer: sold at once
    shop_ui_calls.edit_number = [](uint16_t* v) {
        *v = 400;
        return int16_t(0);
    };
    shop_ui_calls.car_leaves = [](uint16_t) {};
    const struct {
        int16_t pick;  // 1 the garage car, 2 the stored one
        std::deque<int16_t> codes;
        int16_t mode;
        int16_t cars_left;
    } cases[] = {
        {1, {-2, -3}, GARAGE_REDRAW, 1},
        {2, {-2, -3}, 0, 1},
        {1, {-3}, 0, 2},
    };
    for (const auto& c : cases) {
        pools_reset(true);
        const uint16_t garage = car_new(0, 1000, 0);
        car_new(1, 1000, 0);
        ASSERT_EQ(dg_rw(GARAGE_CAR), garage);
        codes = c.codes;
        pick = c.pick;
        EXPECT_EQ(your_cars(), c.mode) << "pick " << c.pick << ", " << c.codes.size() << " answers";
        EXPECT_EQ(dg_rsw(CARS_USED), c.cars_left);
    }
}

// The ignition wire is placed by the engine picture shown: right-aligned
// to it, from its middle row. For the demo's engines (128 by 120 at
// (96, 9)) that is the wire's hotspot, (200, 69); an engine picture of
// another size moves it; without an engine there is no wire.
TEST_F(ShopBayFlow, TheWireFollowsTheEnginePicture) {
    const uint32_t data = far_rdw(far_add(draw_page(), BM_DATA));
    const uint16_t draw = uint16_t((far_seg(data) - 0xA000) * 16 + far_off(data));
    auto clear = [draw] {
        for (int p = 0; p < 4; p++) memset(ega_plane(p) + draw, 0, 40 * 200);
    };
    // the first lit column and row of what is on the draw page
    auto first_lit = [draw](int* x0, int* y0) {
        *x0 = *y0 = 1000;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (test::video_pixel(draw, x, y) != 0) {
                    *x0 = std::min(*x0, x);
                    *y0 = std::min(*y0, y);
                }
    };
    int16_t ww, wh, mode;
    pic_info(PIC_WIRE_ON, &ww, &wh, &mode);
    ASSERT_GT(ww, 0);
    int ox, oy;  // where the wire's own drawing begins within its picture
    clear();
    pic_draw_masked(draw_page(), PIC_WIRE_ON, 0, 0, 0);
    first_lit(&ox, &oy);
    ASSERT_LT(ox, ww);

    dg_ww(BAY_WIRE_PIC, PIC_WIRE_ON);
    dg_ww(BAY_PART_PICS, PIC_ENGINE_PLAIN);
    int x, y;
    clear();
    bay_connector_draw();
    first_lit(&x, &y);
    EXPECT_EQ(x - ox, 200);
    EXPECT_EQ(y - oy, 69);
    // an engine picture 32 narrower and 40 rows shorter
    const uint32_t e = pic_entry(PIC_ENGINE_PLAIN);
    const uint16_t w0 = far_rw(far_add(e, PE_WIDTH)), h0 = far_rw(far_add(e, PE_HEIGHT));
    far_ww(far_add(e, PE_WIDTH), uint16_t(w0 - 32));
    far_ww(far_add(e, PE_HEIGHT), uint16_t(h0 - 40));
    clear();
    bay_connector_draw();
    first_lit(&x, &y);
    far_ww(far_add(e, PE_WIDTH), w0);
    far_ww(far_add(e, PE_HEIGHT), h0);
    EXPECT_EQ(x - ox, 168);
    EXPECT_EQ(y - oy, 49);
    dg_ww(BAY_PART_PICS, 0);
    clear();
    bay_connector_draw();
    first_lit(&x, &y);
    EXPECT_EQ(x, 1000) << "a wire drawn without an engine";
}

// Starting an engine that cannot start says so and stays in the bay.
TEST_F(ShopBayFlow, AnEngineWithALooseBoltWillNotStart) {
    const uint16_t car = car_new(0, 900, 0);
    waits = {4, BAY_CODE_START, BAY_CODE_LEAVE};
    engine_bay(car);
    EXPECT_EQ(shown, std::deque<int16_t>{MSG_WONT_START});
    EXPECT_FALSE(car_runnable(car, false));
}

// The dealer: an engine sold at its offer, tyres offered for nothing and
// handed over all the same, then the player leaves.
TEST_F(ShopBayFlow, SellingSparePartsToTheDealer) {
    shop_ui_calls.list_box = [](int16_t, int16_t, const int8_t*, const int16_t*) { return next(lists, int16_t(-4)); };
    shop_ui_calls.list_selected = selected;
    shop_ui_calls.dialog = menu;
    shop_ui_calls.msg_at = msg;
    const uint16_t tyres = spare_add(41, 500);
    const uint16_t engine = spare_add(3, 130);  // wear 1000: offered 125
    money_set(10);
    // list codes and selections interleave: -3 then the line chosen
    lists = {-3, 1, -3, 1, -4};
    menus = {RC_ACCEPT, RC_ACCEPT};
    sell_spare_parts();
    EXPECT_EQ(shown, (std::deque<int16_t>{MSG_DEALER_OFFER, MSG_DEALER_WORTHLESS}));
    EXPECT_EQ(money_get(), 10 + 125);
    EXPECT_EQ(dg_rsw(uint16_t(engine + PART_CATALOGUE_NO)), -1);
    EXPECT_EQ(dg_rsw(uint16_t(tyres + PART_CATALOGUE_NO)), -1);  // given away for nothing
    EXPECT_EQ(dg_rw(SPARE_PARTS), 0);
    char text[16];
    dg_text(uint16_t(AD_TEXTS + MSG_DEALER_OFFER), text, sizeof text);
    EXPECT_STREQ(text, "$125");
    EXPECT_EQ(int32_t(dg_rdw(0x05FC)), 2 * 1092);
}

}  // namespace
