// The classifieds and selling: the ad list and its pages forward and back,
// purchases and the checks that stop them, the dealer's offers, the haggle
// over a car's price, the player's car list and the car information.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/timer.h"
#include "shop_fixture.h"
#include "gfx_support.h"
#include "golden.h"
#include "platform/gfx.h"
#include "platform/screen.h"

namespace {

using test::shop_name;
using test::shop_price;

constexpr uint16_t TIME_OFFSET_AT = 0x05FC;
int32_t time_spent() { return int32_t(dg_rdw(TIME_OFFSET_AT)); }
std::string dg_string(uint16_t off) {
    char buf[128];
    dg_text(off, buf, sizeof buf);
    return buf;
}
void put_text(uint16_t off, const char* s) {
    for (; *s; s++) dg_wb(off++, uint8_t(*s));
    dg_wb(off, 0);
}

// --- a scripted toolkit: the player's answers, and what was shown -----------------
struct script {
    std::deque<int32_t> asks;      // asking prices; -1 cancels
    std::deque<int16_t> answers;   // answers to counter-offers
    std::vector<int16_t> shown;    // messages, in order
    std::vector<std::string> counters;  // the how-about texts
    std::vector<uint16_t> left;    // cars drawn leaving the garage
};
script* play = nullptr;

int16_t s_edit(uint16_t* v) {
    if (play->asks.empty() || play->asks.front() < 0) {
        if (!play->asks.empty()) play->asks.pop_front();
        return RC_CANCEL_SALE;
    }
    *v = uint16_t(play->asks.front());
    play->asks.pop_front();
    return 0;
}
int16_t s_menu(int16_t) {
    if (play->answers.empty()) return RC_DECLINE;
    int16_t a = play->answers.front();
    play->answers.pop_front();
    return a;
}
void s_msg(int16_t m) { play->shown.push_back(m); }
void s_msg_at(int16_t m) {
    play->shown.push_back(m);
    play->counters.push_back(dg_string(dg_rw(HOW_ABOUT_TEXT_PTR)));
}
void s_leaves(uint16_t car) { play->left.push_back(car); }

struct Shop : ::testing::Test {
    script s;
    shop_ui saved;
    void SetUp() override {
        test::shop_world();
        s = script{};
        // no graphics here: the calls start inert whatever the start-up wired
        saved = shop_ui_calls;
        shop_ui_calls = shop_ui_inert;
        play = &s;
        shop_ui_calls.edit_number = s_edit;
        shop_ui_calls.menu = s_menu;
        shop_ui_calls.dialog = s_menu;
        shop_ui_calls.msg_box = s_msg;
        shop_ui_calls.msg_stay = s_msg;
        shop_ui_calls.msg_at = s_msg_at;
        shop_ui_calls.car_leaves = s_leaves;
    }
    void TearDown() override {
        shop_ui_calls = saved;
        play = nullptr;
    }
    // Line counts: headings 1 line (12 rows), cars 5 (48), parts 3 (30).
    static void ad_heights(int car_lines = 5, int part_lines = 3) {
        dg_wb(uint16_t(AD_COUNTS + TXT_CAR_HEADING), 1);
        dg_wb(uint16_t(AD_COUNTS + TXT_PART_HEADING), 1);
        for (int m = 0; m < 3; m++) dg_wb(uint16_t(AD_COUNTS + 100 + 40 * m), uint8_t(car_lines));
        for (int k = 0; k < 44; k++) dg_wb(uint16_t(AD_COUNTS + shop_name(k)), uint8_t(part_lines));
    }
};

// --- the ad list ---------------------------------------------------------------------

TEST_F(Shop, AdListHoldsTheModelChainThenTheAdvertisedParts) {
    int16_t cars = 0;
    const int16_t n = ad_list_build(&cars);
    // heading, models 2, 0, 1, heading, parts 0-33 and 40-43 (34-39 cost 15)
    EXPECT_EQ(cars, 3);
    EXPECT_EQ(n, 43);
    EXPECT_EQ(dg_rw(LIST_LINES), 43);
    EXPECT_EQ(dg_rw(AD_LIST_PTR), LIST_LINES);
    struct { int16_t entry, item; uint16_t text; } rows[] = {
        {1, -1, uint16_t(TXT_CAR_HEADING)}, {2, 2, 180}, {3, 0, 100}, {4, 1, 140},
        {5, -1, uint16_t(TXT_PART_HEADING)}, {6, 0, shop_name(0)}, {39, 33, shop_name(33)},
        {40, 40, shop_name(40)}, {43, 43, shop_name(43)},
    };
    for (auto& r : rows) {
        EXPECT_EQ(ad_entry_item(r.entry), r.item) << r.entry;
        EXPECT_EQ(dg_rw(uint16_t(LIST_LINES + 2 * r.entry)), r.text) << r.entry;
    }
    EXPECT_EQ(ad_entry_item(44), -1);
    EXPECT_EQ(ad_entry_item(0), -1);

    ad_offer car{}, part{};
    ASSERT_TRUE(ad_offer_of(2, cars, &car));
    EXPECT_TRUE(car.car);
    EXPECT_EQ(car.item, 2);
    EXPECT_EQ(car.price, 6000);
    ASSERT_TRUE(ad_offer_of(40, cars, &part));
    EXPECT_FALSE(part.car);
    EXPECT_EQ(part.item, 40);
    EXPECT_EQ(part.price, shop_price(40));
    EXPECT_FALSE(ad_offer_of(5, cars, &part));  // a heading offers nothing
}

TEST_F(Shop, DamagedModelChainsEnd) {
    struct { int8_t first, next_of_0; int16_t cars; } cases[] = {
        {0, 0, MODEL_COUNT},  // model 0 names itself as next: one round of the table
        {0, 60, 1},           // a next model beyond the table ends the chain
        {-1, 0, 0},           // nothing for sale
        {100, 0, 0},
    };
    for (auto& c : cases) {
        dg_wb(0x7D16, uint8_t(c.first));
        dg_wb(uint16_t(MODEL_TABLE + 1), uint8_t(c.next_of_0));
        int16_t cars = -1;
        const int16_t n = ad_list_build(&cars);
        EXPECT_EQ(cars, c.cars) << int(c.first) << " " << int(c.next_of_0);
        EXPECT_EQ(n, c.cars + 2 + 38);
    }
}

// Page starts for the heights above: page 0 holds the car section, then
// six parts a page.
TEST_F(Shop, PagesAndTheirStartingEntries) {
    ad_heights();
    const int16_t n = ad_list_build(nullptr);
    ASSERT_EQ(ad_paginate(n), 8);
    const int16_t starts[8] = {1, 6, 12, 18, 24, 30, 36, 42};
    for (int p = 0; p < 8; p++) EXPECT_EQ(dg_rsw(uint16_t(AD_PAGE_START + 2 * p)), starts[p]) << p;
    EXPECT_EQ(ad_page_of(AD_ENTRY_CAR1), 0);
    EXPECT_EQ(ad_page_of(AD_ENTRY_PARTS), 4);
    EXPECT_EQ(ad_entry_height(2), 48);
}

TEST_F(Shop, PagingForwardAndBack) {
    ad_heights();
    const int16_t n = ad_list_build(nullptr);
    ad_paginate(n);
    dg_ww(AD_PAGE, 0);
    dg_ww(AD_TOP_KNOWN, 0);

    // forward through every page and round to the first again: the ad that
    // overlaps the foot of a page starts the next one
    struct { int16_t page, top; } forward[] = {{1, 6},  {2, 12}, {3, 18}, {4, 24},
                                               {5, 30}, {6, 36}, {7, 42}, {0, 4}};
    int16_t top = 1;
    for (auto& f : forward) {
        ad_layout shown = ad_page_layout(top, n);
        ad_turn_page(1, shown, n);
        top = dg_rsw(AD_TOP);
        EXPECT_EQ(dg_rsw(AD_PAGE), f.page);
        EXPECT_EQ(top, f.top);
        EXPECT_EQ(dg_rsw(AD_TOP_KNOWN), 1);
    }

    // the layout of the first page: five ads fit, the sixth crosses the foot
    ad_layout first = ad_page_layout(1, n);
    EXPECT_EQ(first.shown, 6);
    EXPECT_EQ(first.last, 6);
    EXPECT_EQ(first.end_row, 198);

    // back: as many ads before the top as fit on a page, round the list
    // from entry 1 to the last (from 2: the heading, then five parts)
    struct { int16_t from, to; } back[] = {{12, 6}, {6, 1}, {1, 38}, {24, 18}, {2, 39}};
    for (auto& b : back) EXPECT_EQ(ad_top_previous(b.from, n), b.to) << b.from;

    dg_ww(AD_PAGE, 1);
    dg_ww(AD_TOP, 6);
    ad_turn_page(-1, first, n);
    EXPECT_EQ(dg_rsw(AD_PAGE), 0);
    EXPECT_EQ(dg_rsw(AD_TOP), 1);
    ad_turn_page(-1, first, n);
    EXPECT_EQ(dg_rsw(AD_PAGE), 7);  // wraps to the last page
    EXPECT_EQ(dg_rsw(AD_TOP), 38);
}

// A list longer than twelve pages keeps to the twelve page words; the
// page count and the words after it are left alone.
TEST_F(Shop, PageStartsStopAtTwelve) {
    ad_heights(5, 20);
    const int16_t n = ad_list_build(nullptr);
    dg_ww(AD_PAGE, 0x7777);
    dg_ww(AD_LIST_PTR, 0x6666);
    EXPECT_EQ(ad_paginate(n), AD_PAGE_SLOTS);
    EXPECT_EQ(dg_rw(AD_PAGE_COUNT), AD_PAGE_SLOTS);
    EXPECT_EQ(dg_rw(AD_PAGE), 0x7777);
    EXPECT_EQ(dg_rw(AD_LIST_PTR), 0x6666);
    EXPECT_EQ(dg_rsw(uint16_t(AD_PAGE_START + 2 * 11)), 16);
    // the far parts are on the last page that was counted
    EXPECT_EQ(ad_page_of(43), 11);
}

// Line counts from the image that are negative or oversized neither loop
// the walk back nor take it below entry 1 or the page below 0.
TEST_F(Shop, WalkingBackOverDamagedLineCountsEnds) {
    for (uint8_t lines : {uint8_t(0x80), uint8_t(0xFF), uint8_t(0), uint8_t(0x7F)}) {
        ad_heights(lines, lines);
        const int16_t n = ad_list_build(nullptr);
        ad_paginate(n);
        for (int16_t top : {1, 2, 20, 43, 0, 99}) {
            const int16_t prev = ad_top_previous(top, n);
            EXPECT_GE(prev, 1) << int(lines) << " " << top;
            EXPECT_LE(prev, n);
        }
        dg_ww(AD_PAGE, 0);
        dg_ww(AD_PAGE_COUNT, 0);  // no pages at all
        ad_turn_page(-1, ad_page_layout(1, n), n);
        EXPECT_EQ(dg_rsw(AD_PAGE), 0);
        EXPECT_GE(dg_rsw(AD_TOP), 1);
    }
}

// --- buying ------------------------------------------------------------------------

TEST_F(Shop, BuyingACarPaysAndParksIt) {
    money_set(10000);
    int16_t cars = 0;
    ad_list_build(&cars);
    ad_offer offer{};
    ASSERT_TRUE(ad_offer_of(2, cars, &offer));
    EXPECT_EQ(shop_buy(offer, 3), buy_result::car);
    const uint16_t car = dg_rw(GARAGE_CAR);
    ASSERT_NE(car, 0);
    EXPECT_EQ(money_get(), 4000);
    EXPECT_EQ(dg_rsw(uint16_t(car + CAR_MODEL)), 2);
    EXPECT_EQ(dg_rsw(uint16_t(car + CAR_VALUE)), 6000);
    EXPECT_EQ(dg_rb(uint16_t(car + CAR_COLOUR)), 3);
    EXPECT_EQ(dg_rw(CARS_USED), 1);
    EXPECT_EQ(dg_rw(PARTS_USED), 7);  // four parts and three carburettors
    EXPECT_EQ(time_spent(), 1092);

    // the next one goes to the stored cars, in a colour of its own below 5
    ASSERT_TRUE(ad_offer_of(3, cars, &offer));
    EXPECT_EQ(shop_buy(offer, -1), buy_result::car);
    const uint16_t second = dg_rw(STORED_CARS);
    ASSERT_NE(second, 0);
    EXPECT_EQ(dg_rw(GARAGE_CAR), car);
    EXPECT_LT(dg_rb(uint16_t(second + CAR_COLOUR)), 5);
    EXPECT_EQ(money_get(), 3100);
    EXPECT_EQ(dg_rw(CARS_USED), 2);
    EXPECT_EQ(time_spent(), 2184);
}

TEST_F(Shop, BuyingAPartPutsItFirstInTheSpares) {
    money_set(1000);
    int16_t cars = 0;
    ad_list_build(&cars);
    ad_offer offer{};
    ASSERT_TRUE(ad_offer_of(8, cars, &offer));  // part 2
    EXPECT_EQ(shop_buy(offer, -1), buy_result::part);
    const uint16_t part = dg_rw(SPARE_PARTS);
    ASSERT_NE(part, 0);
    EXPECT_EQ(dg_rsw(uint16_t(part + PART_CATALOGUE_NO)), 2);
    EXPECT_EQ(dg_rsw(uint16_t(part + PART_VALUE)), shop_price(2));
    EXPECT_EQ(dg_rsw(uint16_t(part + PART_WEAR)), 1000);  // the engines' new wear
    EXPECT_EQ(money_get(), 1000 - shop_price(2));
    EXPECT_EQ(dg_rw(PARTS_USED), 1);
    EXPECT_EQ(time_spent(), 546);
}

TEST_F(Shop, ShortOfMoneyWritesTheShortfallAndBuysNothing) {
    put_text(uint16_t(AD_TEXTS + MSG_SHORTFALL), "You need $.......... more.");
    put_text(FMT_SHORTFALL, "%ld");
    money_set(500);
    int16_t cars = 0;
    ad_list_build(&cars);
    ad_offer offer{};
    ASSERT_TRUE(ad_offer_of(3, cars, &offer));  // model 0 at 900
    EXPECT_EQ(shop_buy(offer, -1), buy_result::short_of_money);
    EXPECT_EQ(dg_string(uint16_t(AD_TEXTS + MSG_SHORTFALL)), "You need $400");
    EXPECT_EQ(money_get(), 500);
    EXPECT_EQ(dg_rw(GARAGE_CAR), 0);
    EXPECT_EQ(dg_rw(CARS_USED), 0);
    EXPECT_EQ(time_spent(), 0);

    // in debt the shortfall is the price and the debt
    money_set(-100);
    EXPECT_EQ(shop_buy(offer, -1), buy_result::short_of_money);
    EXPECT_EQ(dg_string(uint16_t(AD_TEXTS + MSG_SHORTFALL)), "You need $1000");
}

TEST_F(Shop, TheDemonstrationTopsUpAShortBuyer) {
    dg_ww(DEMO_RUNNING, 1);
    money_set(0);
    int16_t cars = 0;
    ad_list_build(&cars);
    ad_offer offer{};
    ASSERT_TRUE(ad_offer_of(3, cars, &offer));
    EXPECT_EQ(shop_buy(offer, 1), buy_result::car);
    EXPECT_EQ(money_get(), DEMO_TOP_UP - 900);
}

TEST_F(Shop, FullPoolsStopAPurchase) {
    money_set(100000);
    int16_t cars = 0;
    ad_list_build(&cars);
    ad_offer car{}, part{};
    ASSERT_TRUE(ad_offer_of(3, cars, &car));
    ASSERT_TRUE(ad_offer_of(6, cars, &part));

    // every car record taken: the car is refused, nothing paid
    while (car_alloc() != 0) {}
    EXPECT_EQ(shop_buy(car, -1), buy_result::garage_full);
    EXPECT_EQ(money_get(), 100000);
    EXPECT_EQ(time_spent(), 0);

    // parts: the purchase that takes the pool above 130 ends the visit,
    // and one with no record left is refused
    while (dg_rsw(PARTS_USED) < PARTS_FULL) part_alloc();
    EXPECT_EQ(shop_buy(part, -1), buy_result::part_pool_full);
    EXPECT_EQ(money_get(), 100000 - shop_price(0));
    while (part_alloc() != 0) {}
    const int32_t before = money_get();
    EXPECT_EQ(shop_buy(part, -1), buy_result::garage_full);
    EXPECT_EQ(money_get(), before);
}

// A refused purchase names the pool the offer needed: the car pool for a
// car when it is full, else the part pool (a car's own parts need records
// too); a part is never "too many cars", even with both pools full.
TEST_F(Shop, ARefusedPurchaseNamesThePoolTheOfferNeeded) {
    const struct {
        int16_t entry;  // 3 a car, 6 a part
        bool cars_full, parts_full;
        int16_t message;
    } cases[] = {
        {3, true, false, MSG_TOO_MANY_CARS},  {3, true, true, MSG_TOO_MANY_CARS},
        {3, false, true, MSG_TOO_MANY_PARTS}, {6, true, true, MSG_TOO_MANY_PARTS},
        {6, false, true, MSG_TOO_MANY_PARTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " cars full " << c.cars_full << " parts full "
                                        << c.parts_full);
        pools_reset(true);
        money_set(100000);
        int16_t cars = 0;
        ad_list_build(&cars);
        if (c.cars_full)
            while (car_alloc() != 0) {}
        if (c.parts_full)
            while (part_alloc() != 0) {}
        s.shown.clear();
        s.answers = {RC_ACCEPT};
        EXPECT_FALSE(ad_offer_dialog(c.entry, cars));
        EXPECT_EQ(s.shown, std::vector<int16_t>{c.message});
        EXPECT_EQ(money_get(), 100000);
    }
}

// --- the dealer ----------------------------------------------------------------------

TEST_F(Shop, DealerOffersByCategoryAndCondition) {
    struct {
        int16_t catalogue, value, wear;
        int32_t offer, price;
    } cases[] = {
        {3, 130, 1000, 125, 125},   // 90 %: 105 + 20
        {0, 7, -128, 99, 95},       // lowest engine counts 100; -128 is 101 %
        {9, 190, 9900, 2, 0},       // 1 %: worthless
        {10, 200, 0, 198, 195},     // as new: 180 + 18
        {41, 500, 0, 0, 0},         // tyres: no offer
        {35, 15, 0, 15, 15},        // any other kind: its value
        {12, -500, 0, -495, 0},     // a negative value pays nothing
    };
    for (auto& c : cases) {
        uint16_t part = spare_add(c.catalogue, c.value);
        dg_ww(uint16_t(part + PART_WEAR), uint16_t(c.wear));
        const int32_t h = dealer_offer(part);
        EXPECT_EQ(h, c.offer) << c.catalogue;
        EXPECT_EQ(dealer_price(h), c.price) << c.catalogue;
    }
}

TEST_F(Shop, CarburettorsAndIntakesFetch70To89Percent) {
    uint16_t carb = spare_add(22, 1000), intake = spare_add(25, 1000);
    for (int seed = 1; seed < 40; seed++) {
        test::rnd_seed(seed, 3 * seed, 7 * seed + 1);
        for (uint16_t p : {carb, intake}) {
            const int32_t h = dealer_offer(p);
            EXPECT_GE(h, 700);
            EXPECT_LE(h, 890);
            EXPECT_EQ(h % 10, 0);
        }
    }
}

TEST_F(Shop, SellingAPartPaysWithoutWrapping) {
    uint16_t keep = spare_add(40, 500), sold = spare_add(3, 130);
    money_set(INT32_MAX - 10);
    dealer_buy(sold, 125);
    EXPECT_EQ(money_get(), INT32_MAX);
    EXPECT_EQ(dg_rw(SPARE_PARTS), keep);
    EXPECT_EQ(dg_rw(uint16_t(keep + PART_LINK)), 0);
    EXPECT_EQ(dg_rsw(uint16_t(sold + PART_CATALOGUE_NO)), -1);
    EXPECT_EQ(dg_rw(PARTS_USED), 1);
    EXPECT_EQ(time_spent(), 1092);
}

// --- haggling ------------------------------------------------------------------------

TEST(HowAbout, CounterOffersAreMultiplesOf5) {
    struct { uint16_t in, out; } cases[] = {{0, 5}, {1, 5}, {3, 5}, {4, 5}, {5, 5}, {9, 5},
                                            {10, 10}, {1234, 1230}, {1235, 1235}, {65535, 65535}};
    for (auto& c : cases) EXPECT_EQ(round_to_5(c.in), c.out) << c.in;
}

TEST_F(Shop, HowAboutWritesThePriceAndName) {
    put_text(FMT_HOW_ABOUT, "$%u for the %s?");
    dg_ww(HOW_ABOUT_TEXT_PTR, uint16_t(AD_TEXTS + MSG_HOW_ABOUT));
    put_text(uint16_t(AD_TEXTS + 180), "Comet");
    s.answers = {RC_ACCEPT};
    uint16_t price = 3;
    EXPECT_EQ(how_about(&price, 180), RC_ACCEPT);
    EXPECT_EQ(price, 5);
    ASSERT_EQ(s.counters.size(), 1u);
    EXPECT_EQ(s.counters[0], "$5 for the Comet?");
}

// The haggle over a car of value 1000. With the seeds below the buyer's
// draws are r = R, then the second and third offers' factors; the offers
// are o1 = (75 + r) * 10, o2 = o1 * (85 + f2) / 100, o3 = o1 * (91 + f3) / 100.
struct Haggle : Shop {
    uint16_t car = 0;
    int32_t o1 = 0, o2 = 0, o3 = 0;
    void SetUp() override {
        Shop::SetUp();
        put_text(FMT_HOW_ABOUT, "$%u?");
        dg_ww(HOW_ABOUT_TEXT_PTR, uint16_t(AD_TEXTS + MSG_HOW_ABOUT));
        car = car_new(0, 1000, 0);
        // the buyer's three draws, from the seeds the haggle will start with
        test::rnd_seed(5, 6, 7);
        const int32_t r = rnd(20), f2 = rnd(5), f3 = rnd(5);
        o1 = (75 + r) * 1000 / 100;
        o2 = o1 * (85 + f2) / 100;
        o3 = o1 * (91 + f3) / 100;
        test::rnd_seed(5, 6, 7);
        money_set(100);
    }
    static int32_t round5(int32_t v) { return v - v % 5 == 0 ? 5 : v - v % 5; }
};

TEST_F(Haggle, TheOffersAreInTheirRanges) {
    EXPECT_GE(o1, 750);
    EXPECT_LE(o1, 940);
    EXPECT_GT(o1, o3);
    EXPECT_GT(o3, o2);
}

TEST_F(Haggle, AskingPricesAgainstOffers) {
    const int32_t c2 = round5(o2), c3 = round5(o3);
    struct {
        const char* what;
        std::vector<int32_t> asks;
        std::vector<int16_t> answers;
        int32_t sold;                  // -1: no sale
        std::vector<int16_t> messages;
    } cases[] = {
        {"above 115 %", {1151}, {}, -1, {MSG_ASK_TOO_HIGH}},
        {"115 % twice", {1150, 1150}, {}, -1, {MSG_ASK_ABOVE_VALUE, MSG_ASK_STILL_HIGH}},
        {"115 % then the value", {1150, 1000}, {RC_ACCEPT}, c2, {MSG_ASK_ABOVE_VALUE, MSG_HOW_ABOUT, MSG_SOLD}},
        {"within the first offer", {o1}, {}, o1, {MSG_SOLD}},
        {"cheap", {400}, {}, 400, {MSG_SOLD_CHEAP}},
        {"counter accepted", {1000}, {RC_ACCEPT}, c2, {MSG_HOW_ABOUT, MSG_SOLD}},
        {"counter declined, asked less", {1000, c2 - 5}, {RC_DECLINE}, c2 - 5, {MSG_HOW_ABOUT, MSG_SOLD}},
        {"third offer covers", {1000, o3}, {RC_DECLINE}, o3, {MSG_HOW_ABOUT, MSG_SOLD}},
        {"third counter accepted", {1000, 1000}, {RC_DECLINE, RC_ACCEPT}, c3,
         {MSG_HOW_ABOUT, MSG_HOW_ABOUT, MSG_SOLD}},
        {"final ask within 10 %", {1000, 1000, c3 + 5}, {RC_DECLINE, RC_DECLINE}, c3 + 5,
         {MSG_HOW_ABOUT, MSG_HOW_ABOUT, MSG_SOLD}},
        {"final ask too far", {1000, 1000, 1000}, {RC_DECLINE, RC_DECLINE}, -1,
         {MSG_HOW_ABOUT, MSG_HOW_ABOUT, MSG_WALKS_AWAY}},
        {"cancelled", {-1}, {}, -1, {}},
        {"cancelled after a counter", {1000, -1}, {RC_DECLINE}, -1, {MSG_HOW_ABOUT}},
    };
    for (auto& c : cases) {
        SetUp();
        s.asks.assign(c.asks.begin(), c.asks.end());
        s.answers.assign(c.answers.begin(), c.answers.end());
        const int32_t sold = car_haggle(car);
        EXPECT_EQ(sold, c.sold) << c.what;
        EXPECT_EQ(s.shown, c.messages) << c.what;
        if (c.sold >= 0) {
            EXPECT_EQ(money_get(), 100 + c.sold) << c.what;
            EXPECT_EQ(dg_rw(GARAGE_CAR), 0) << c.what;
            EXPECT_EQ(dg_rw(CARS_USED), 0) << c.what;
            EXPECT_EQ(dg_rw(PARTS_USED), 0) << c.what;
            EXPECT_EQ(time_spent(), 2184) << c.what;
            EXPECT_EQ(s.left, std::vector<uint16_t>{car}) << c.what;
        } else {
            EXPECT_EQ(money_get(), 100) << c.what;
            EXPECT_EQ(dg_rw(GARAGE_CAR), car) << c.what;
            EXPECT_EQ(time_spent(), 0) << c.what;
        }
        TearDown();
    }
}

TEST_F(Haggle, TheCounterOfferIsShownRounded) {
    s.asks = {1000};
    s.answers = {RC_ACCEPT};
    car_haggle(car);
    ASSERT_EQ(s.counters.size(), 1u);
    EXPECT_EQ(s.counters[0], "$" + std::to_string(round5(o2)) + "?");
}

TEST_F(Haggle, ASaleNeverWrapsTheMoney) {
    money_set(INT32_MAX - 1);
    s.asks = {400};
    EXPECT_EQ(car_haggle(car), 400);
    EXPECT_EQ(money_get(), INT32_MAX);
}

TEST_F(Haggle, SellingAStoredCarUnlinksIt) {
    const uint16_t b = car_new(1, 1000, 0), c = car_new(2, 1000, 0);
    // stored: c, b
    test::rnd_seed(5, 6, 7);
    s.asks = {400};
    EXPECT_EQ(car_haggle(b), 400);
    EXPECT_EQ(dg_rw(GARAGE_CAR), car);
    EXPECT_EQ(dg_rw(STORED_CARS), c);
    EXPECT_EQ(dg_rw(uint16_t(c + CAR_LINK)), 0);
    EXPECT_TRUE(s.left.empty());
    EXPECT_EQ(dg_rw(CARS_USED), 2);
}

// --- the player's cars ---------------------------------------------------------------

TEST_F(Shop, TakingACarSwapsItWithTheGarageCar) {
    const uint16_t a = car_new(0, 1, 0), b = car_new(1, 1, 0), c = car_new(2, 1, 0);
    uint16_t cars[CAR_RECORDS + 1];
    ASSERT_EQ(your_cars_list(cars, CAR_RECORDS), 3);
    EXPECT_EQ(cars[1], a);
    EXPECT_EQ(cars[2], c);
    EXPECT_EQ(cars[3], b);
    EXPECT_EQ(dg_rw(uint16_t(LIST_LINES + 2)), 100);  // model 0's name

    car_take(b);
    EXPECT_EQ(dg_rw(GARAGE_CAR), b);
    EXPECT_EQ(dg_rw(SWAP_LEAVING), a);
    EXPECT_EQ(dg_rw(SWAP_ARRIVING), b);
    ASSERT_EQ(your_cars_list(cars, CAR_RECORDS), 3);
    EXPECT_EQ(cars[2], a);
    EXPECT_EQ(cars[3], c);
    EXPECT_EQ(dg_rw(uint16_t(c + CAR_LINK)), 0);

    car_take(b);  // the car already in the garage
    EXPECT_EQ(dg_rw(SWAP_ARRIVING), 0);
    EXPECT_EQ(dg_rw(GARAGE_CAR), b);

    // "Take this car" in the list of the player's cars: the third line's
    // car goes into the garage, and the garage comes back with the swap
    shop_ui_calls.list_box = [](int16_t, int16_t, const int8_t*, const int16_t*) { return int16_t(-1); };
    shop_ui_calls.list_selected = [] { return int16_t(3); };
    EXPECT_EQ(your_cars(), 3);
    EXPECT_EQ(dg_rw(GARAGE_CAR), c);
    EXPECT_EQ(dg_rw(SWAP_LEAVING), b);
    EXPECT_EQ(dg_rw(SWAP_ARRIVING), c);
    EXPECT_TRUE(test::chains_intact());
}

// --- car information ------------------------------------------------------------------

TEST_F(Shop, CarInformationListsTheFittedParts) {
    const uint16_t speed_text = uint16_t(AD_TEXTS + 5000), fuel_text = uint16_t(AD_TEXTS + 5040);
    put_text(speed_text, "Top speed ...... mph");
    put_text(fuel_text, "Fuel ...... gal");
    dg_ww(INFO_SPEED_TEXT_PTR, speed_text);
    dg_ww(INFO_FUEL_TEXT_PTR, fuel_text);
    put_text(INFO_SPEED_FMT, "%d");
    put_text(INFO_FUEL_FMT, "%d");
    for (int k = 0; k < 7; k++) dg_ww(uint16_t(INFO_LABELS + 2 * k), uint16_t(700 + k));
    const uint16_t car = car_new(0, 1000, 0);
    dg_ww(uint16_t(car + CAR_FUEL), 57);
    dg_wb(uint16_t(car + CAR_IGNITION), 0);  // cannot start: no top speed

    int16_t labels[16];
    int8_t percents[16];
    ASSERT_EQ(car_info_list(car, labels, percents), 9);
    // engine, intake, one carburettor, transmission, tyres, then four lines
    const int16_t want_labels[] = {9, 700, 701, 702, 705, 706, 0, 0, 0, 0};
    for (int k = 0; k <= 9; k++) EXPECT_EQ(labels[k], want_labels[k]) << k;
    EXPECT_EQ(percents[1], 10);  // engine wear 1000
    EXPECT_EQ(percents[5], 18);  // tyres 1800
    EXPECT_EQ(dg_rsw(uint16_t(LIST_LINES + 2 * 6)), -1);
    EXPECT_EQ(dg_rsw(uint16_t(LIST_LINES + 2 * 9)), -4);
    EXPECT_EQ(dg_string(uint16_t(speed_text + 9)), "0");
    EXPECT_EQ(dg_string(uint16_t(fuel_text + 5)), "5");
}

// --- the page on screen ------------------------------------------------------------

struct AdPage : ::testing::Test {
    shop_ui saved;
    void SetUp() override {
        test::graphics_start();
        // the page is shown and left at once: no player here
        saved = shop_ui_calls;
        shop_ui_calls.wait = [] { return int16_t(-3); };
        test::shop_tables();
        test::put_ad(uint16_t(TXT_CAR_HEADING), {"CARS"});
        test::put_ad(uint16_t(TXT_PART_HEADING), {"PARTS"});
        test::put_ad(180, {"VARGA GT 6000", "Loud.", "+ Fast."});
        test::put_ad(100, {"COMET 900", "Runs."});
        test::put_ad(140, {"DART 2500", "Clean."});
        for (int k = 0; k < 44; k++) test::put_ad(shop_name(k), {"PART", "Like new."});
        const uint8_t colours[5] = {0, 15, 15, 0, 0};
        for (uint16_t i = 0; i < 5; i++) dg_wb(uint16_t(UI_COLOURS + i), colours[i]);
    }
    void TearDown() override {
        shop_ui_calls = saved;
        test::graphics_stop();
    }
};

// The first page of the cars: separators, the ads' lines with a "+" piece
// run on after its line, and the hotspots laid over the ads.
TEST_F(AdPage, TheFirstPageGolden) {
    // "+ Fast." is drawn on the row of "Loud.", so the ad has two rows
    dg_wb(uint16_t(AD_COUNTS + 180), 2);
    classifieds(1);
    EXPECT_EQ(dg_rsw(LOCATION), LOCATION_NONE);
    const auto frame = test::page_frame(PAGE_OFFSET[1]);
    EXPECT_GOLDEN("shop_ad_page", frame.data(), SCREEN_W, SCREEN_H);
    // the hotspots: the heading has no code, the cars their entries
    const uint16_t first = uint16_t(0x09F4 + 18 * 80);
    EXPECT_EQ(dg_rsw(uint16_t(first + 0)), 11);
    EXPECT_EQ(dg_rsw(uint16_t(first + 6)), 0);
    EXPECT_EQ(dg_rsw(uint16_t(first + 10)), 1);
    EXPECT_EQ(dg_rsw(uint16_t(first + 18 + 6)), 2);
    EXPECT_EQ(dg_rsw(uint16_t(first + 18 + 10)), 13);  // below the heading's 12 rows
}

}  // namespace
