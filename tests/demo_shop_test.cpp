// The demo folder's classifieds: every model and every advertised part has
// its ad at the place its name word gives, at its price, the pages hold
// them all forward and back, and the texts the shop writes into stay in
// their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_hot.h"
#include "demo_race.h"
#include "demo_shop.h"
#include "gfx_support.h"
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/ui_msg.h"

namespace {

std::string dg_string(uint16_t off) {
    char buf[128];
    dg_text(off, buf, sizeof buf);
    return buf;
}

TEST(DemoShop, DataChecksOut) { EXPECT_EQ(demo::check_shop_data(), ""); }

// The strings of an ad in the image, its line-count byte first.
struct image_ad {
    int8_t rows;
    std::vector<std::string> lines;
};
image_ad ad_at(uint16_t text) {
    image_ad a{int8_t(dg_rb(uint16_t(AD_COUNTS + text))), {}};
    uint16_t s = uint16_t(AD_TEXTS + text);
    for (int k = 0; k < 24 && (k == 0 || dg_rb(s) >= 0x20); k++) {
        a.lines.push_back(dg_string(s));
        s = uint16_t(s + a.lines.back().size() + 1);
    }
    return a;
}

struct DemoAds : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
};

// The list as the classifieds build it from the started demo: the 25
// models in chain order, then the parts of 20 dollars and up in catalogue
// order; each ad's first line is the name its record names, the car's
// last line asks the model table's price.
TEST_F(DemoAds, EveryModelAndAdvertisedPartHasItsAd) {
    int16_t cars = 0;
    const int16_t count = ad_list_build(&cars);
    ASSERT_EQ(cars, MODEL_COUNT);
    int advertised = 0;
    for (int k = 0; k < demo::CATALOGUE_ENTRIES; k++) advertised += demo::demo_part_price(k) >= PART_PRICE_MIN;
    ASSERT_EQ(count, 2 + cars + advertised);

    for (int16_t e = 2; e <= cars + 1; e++) {
        const int16_t m = ad_entry_item(e);
        ASSERT_EQ(m, e - 2) << e;
        const uint16_t text = dg_rw(uint16_t(LIST_LINES + 2 * e));
        EXPECT_EQ(text, dg_rw(uint16_t(MODEL_TABLE + MODEL_BYTES * m + MODEL_NAME)));
        const image_ad a = ad_at(text);
        ASSERT_EQ(a.lines.size(), 2u) << e;
        EXPECT_EQ(a.rows, 2);
        EXPECT_EQ(a.lines[0], demo::DEMO_MODELS[m].name);
        const std::string price = "$" + std::to_string(dg_rw(uint16_t(MODEL_PRICE + MODEL_BYTES * m)));
        EXPECT_EQ(a.lines[1].substr(a.lines[1].size() - price.size()), price) << a.lines[1];
    }
    int16_t previous = -1;
    for (int16_t e = int16_t(cars + 3); e <= count; e++) {
        const int16_t k = ad_entry_item(e);
        ASSERT_GT(k, previous);
        previous = k;
        EXPECT_GE(dg_rsw(catalogue_entry(k)), PART_PRICE_MIN);
        const image_ad a = ad_at(dg_rw(uint16_t(LIST_LINES + 2 * e)));
        ASSERT_EQ(a.lines.size(), 2u) << k;
        EXPECT_EQ(a.lines[0], demo::demo_part_name(k));
        for (const std::string& l : a.lines) EXPECT_LE(l.size(), demo::DEMO_AD_LINE_CHARS) << l;
    }
    // the two headings have one row each and end where the next ad starts
    EXPECT_EQ(ad_at(uint16_t(TXT_CAR_HEADING)).lines.size(), 1u);
    EXPECT_EQ(ad_at(uint16_t(TXT_PART_HEADING)).lines.size(), 1u);
}

// The pages: all within the page table, the parts' section opens on the
// page that holds the first part, and turning forward as many times as
// there are pages comes back to the first, as does turning back.
TEST_F(DemoAds, ThePagesHoldEveryEntryForwardAndBack) {
    int16_t cars = 0;
    const int16_t count = ad_list_build(&cars);
    const int16_t pages = ad_paginate(count);
    ASSERT_GE(pages, 2);
    ASSERT_LE(pages, AD_PAGE_SLOTS);
    for (int16_t e = 1; e <= count; e++) EXPECT_LE(ad_entry_height(e), 9 * AD_MAX_LINES + 3);
    const int16_t parts_page = ad_page_of(AD_ENTRY_PARTS);
    EXPECT_EQ(ad_entry_item(AD_ENTRY_PARTS), 3);  // the first part of 20 dollars and up
    EXPECT_GT(parts_page, 0);

    for (int dir : {1, -1}) {
        dg_ww(AD_PAGE, 0);
        dg_ww(AD_TOP_KNOWN, 0);
        std::vector<bool> seen(size_t(count + 1), false);
        for (int turn = 0; turn < pages; turn++) {
            const int16_t page = dg_rsw(AD_PAGE);
            const int16_t top = dg_rsw(AD_TOP_KNOWN) ? dg_rsw(AD_TOP) : dg_rsw(uint16_t(AD_PAGE_START + 2 * page));
            ASSERT_GE(top, 1);
            ASSERT_LE(top, count);
            const ad_layout shown = ad_page_layout(top, count);
            for (int16_t k = 0, e = top; k < shown.shown; k++, e = e == count ? 1 : int16_t(e + 1)) seen[size_t(e)] = true;
            ad_turn_page(dir, shown, count);
        }
        EXPECT_EQ(dg_rsw(AD_PAGE), 0) << dir;
        for (int16_t e = 1; e <= count; e++) EXPECT_TRUE(seen[size_t(e)]) << "entry " << e << " dir " << dir;
    }
}

// The buyer's counter-offer lands in message 4087's line, whose place the
// image's pointer gives, and leaves the dealer's message after it whole.
TEST_F(DemoAds, TheCounterOfferStaysInItsMessage) {
    const uint8_t next_style = dg_rb(uint16_t(MSG_POOL + MSG_DEALER_OFFER));
    const shop_ui saved = shop_ui_calls;
    shop_ui_calls.menu = [](int16_t) { return int16_t(RC_DECLINE); };
    shop_ui_calls.msg_at = [](int16_t) {};
    shop_ui_calls.msg_erase = [] {};
    uint16_t price = 65533;
    how_about(&price, demo::demo_model_ad(0));
    shop_ui_calls = saved;
    EXPECT_EQ(price, 65530);
    EXPECT_EQ(dg_rw(HOW_ABOUT_TEXT_PTR), uint16_t(AD_TEXTS + MSG_HOW_ABOUT));
    EXPECT_EQ(dg_string(uint16_t(AD_TEXTS + MSG_HOW_ABOUT)), "$65530?");
    EXPECT_EQ(dg_rb(uint16_t(MSG_POOL + MSG_HOW_ABOUT)), 3);  // one line
    EXPECT_EQ(dg_rb(uint16_t(MSG_POOL + MSG_DEALER_OFFER)), next_style);
}

// The car sheet of a stock demo car: its last lines show the fuel and the
// top speed, written into texts that keep room for them.
TEST_F(DemoAds, TheCarSheetShowsFuelAndTopSpeed) {
    const uint16_t car = car_new(8, 1100, 0);
    ASSERT_NE(car, 0);
    int16_t labels[16];
    int8_t percents[16];
    const int16_t n = car_info_list(car, labels, percents);
    ASSERT_GE(n, 4);
    EXPECT_EQ(dg_rsw(uint16_t(LIST_LINES + 2 * n)), -4);
    const uint16_t fuel = dg_rw(INFO_FUEL_TEXT_PTR), speed = dg_rw(INFO_SPEED_TEXT_PTR);
    EXPECT_EQ(fuel, dg_rw(uint16_t(INFO_EXTRAS + 2)));
    EXPECT_EQ(speed, dg_rw(uint16_t(INFO_EXTRAS + 6)));
    const std::string f = dg_string(fuel), v = dg_string(speed);
    ASSERT_EQ(f.rfind("Fuel: ", 0), 0u) << f;
    ASSERT_EQ(v.rfind("Top speed ", 0), 0u) << v;
    EXPECT_GT(std::stoi(v.substr(10)), 0) << v;  // a stock car runs
    // the blank line after the fuel's text is still blank
    EXPECT_EQ(dg_string(dg_rw(uint16_t(INFO_EXTRAS + 4))), "");
}

}  // namespace
