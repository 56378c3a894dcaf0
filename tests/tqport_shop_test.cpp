// The classifieds and the engine bay end to end, with tqport on the demo
// folder under the virtual clock with a fixed seed. A new game's player
// opens the ads from the newspaper, looks at the cheapest car and buys it,
// goes back to the paper for a bigger carburettor and buys that; in the
// engine bay the stock carburettor's bolts come out, the new one goes in
// and is bolted tight, the engine is started and timed; a look at the
// gearbox's bolts; the car sheet then gives a top speed, which only a car
// fit to drive has. Last the car is offered for sale and the buyer's
// counter-offer taken, and the stock carburettor is offered to the parts
// dealer, kept once and then sold.
//
// The clicks are put on the game's own hotspots: the fixed dialogs' records
// as the demo image holds them, the ad page's and the garage's (which the
// game lays out while it runs) from the data segment of a run stopped on
// that screen. Each stop of the walk ends a run on the virtual clock with
// its last frame; the goldens are those frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "golden.h"
#include "host/mem.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "test_support.h"

namespace {

using dgroup = std::vector<uint8_t>;

int16_t word(const dgroup& dg, uint16_t at) { return int16_t(dg[at] | dg[uint16_t(at + 1)] << 8); }
// a record's offset
uint16_t rec(const dgroup& dg, uint16_t at) { return uint16_t(word(dg, at)); }
int32_t dword(const dgroup& dg, uint16_t at) {
    return int32_t(uint32_t(uint16_t(word(dg, at))) | uint32_t(uint16_t(word(dg, uint16_t(at + 2)))) << 16);
}

// The demo image's data segment as it loads, before the game runs.
const dgroup& demo_dgroup() {
    static const dgroup dg = [] {
        test::load_demo_image();
        return dgroup(mem + DGROUP_LINEAR, mem + DGROUP_LINEAR + 0x10000);
    }();
    return dg;
}

struct point {
    int x, y;
};

struct box {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Where to click for a code among a dialog's records (the root's followers
// up to the first that only draws): the point of its box nearest the
// middle that no record before it takes (the first record that holds a
// point answers, and a record reaches a few rows above its top).
point hotspot(const dgroup& dg, int16_t dialog, int16_t code) {
    const uint16_t root = rec(dg, uint16_t(UI_ROOTS + 2 * dialog));
    std::vector<box> before;
    for (uint16_t i = uint16_t(root + 1); i < root + 48; i++) {
        const uint16_t r = ui_record(i);
        const int16_t kind = word(dg, uint16_t(r + R_KIND));
        if (kind <= UK_NOTHING) break;
        const box b = {word(dg, uint16_t(r + R_X0)), word(dg, uint16_t(r + R_Y0)), word(dg, uint16_t(r + R_X1)),
                       word(dg, uint16_t(r + R_Y1))};
        if (kind == UK_SKIPPED) continue;
        if (word(dg, uint16_t(r + R_CODE)) != code) {
            before.push_back({b.x0, b.y0 - UI_MARGIN, b.x1, b.y1});
            continue;
        }
        const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
        point best = {-1, -1};
        int best_d = 1 << 30;
        for (int y = b.y0 + 1; y < b.y1; y++)
            for (int x = b.x0 + 1; x < b.x1; x++) {
                bool taken = false;
                for (const box& o : before) taken = taken || o.holds(x, y);
                const int d = (x - mx) * (x - mx) + (y - my) * (y - my);
                if (!taken && d < best_d) best = {x, y}, best_d = d;
            }
        if (best.x < 0) ADD_FAILURE() << "dialog " << dialog << ": code " << code << " is covered by others";
        return best;
    }
    ADD_FAILURE() << "dialog " << dialog << " has no hotspot with code " << code;
    return {-1, -1};
}

// A TQ_KEYS script: items at growing times.
struct script {
    std::string text;
    double t = 0;
    script& at(double seconds, const std::string& action) {
        t = seconds;
        char when[32];
        snprintf(when, sizeof when, "%g", seconds);
        text += (text.empty() ? "" : ",") + std::string(when) + ":" + action;
        return *this;
    }
    script& then(double gap, const std::string& action) { return at(t + gap, action); }
    script& click(double gap, point p) { return then(gap, "c" + std::to_string(p.x) + "." + std::to_string(p.y)); }
};

test::tqport_run run(const script& s, int seconds) {
    return test::run_tqport({"TQ_VIRTUAL_CLOCK=" + std::to_string(seconds), "TQ_SEED=1989", "TQ_SNAPSHOT_MS=1000000",
                             "TQ_KEYS=" + s.text});
}

void expect_last_frame(const test::tqport_run& r, const char* golden) {
    ASSERT_FALSE(r.snapshots.empty()) << golden;
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_FALSE(frame.empty()) << golden;
    EXPECT_GOLDEN(golden, frame.data(), w, h);
}

}  // namespace

namespace {

// The dialogs the walk clicks in.
constexpr int16_t DLG_NEWSPAPER = 7, DLG_ADS = 8, DLG_OFFER = 9, DLG_GARAGE = 10, DLG_SPARES = 4,
                  DLG_YOUR_CARS = 11, DLG_COUNTER = 13, DLG_DEALER = 16, DLG_GEARBOX = 20, DLG_BAY = 21,
                  DLG_TIMING = 28, DLG_SHEET = 38;
// their codes that are not named by the screens' headers
constexpr int16_t NEWS_CARS = 1, NEWS_PARTS = 2, GARAGE_PAPER = 1, GARAGE_DEALER = 5, GARAGE_YOUR_CARS = 6,
                  GARAGE_GEARBOX = 9,
                  GARAGE_ENGINE = 10,
                  GARAGE_CAR_SHEET = 16, PAGE_NEXT = -2, PAGE_DONE = -3, SELL_CAR = -2, SHEET_BACK = -3;
constexpr int16_t CARB_CATALOGUE_TWIN = 23;  // the carburettor bought: a grade above the stock one
constexpr int START_CASH = 750;

// Title: Enter through its three waits; the name "ANN" and Enter; the
// newspaper's front page follows.
script new_game() {
    script s;
    s.at(3, "1c").at(6, "1c").at(9, "1c").at(13, "1e").at(13.5, "31").at(14, "31").at(16, "1c");
    s.t = 18;
    return s;
}

// A key's make code for a digit.
std::string digit_key(char d) {
    const int code = d == '0' ? 0x0B : 0x02 + (d - '1');
    char hex[4];
    snprintf(hex, sizeof hex, "%02x", code);
    return hex;
}

// The entry of the ad list that offers a catalogue number, by the game's
// own list built over a data segment the game left.
int16_t ad_entry_of_part(const dgroup& dg, int16_t catalogue) {
    std::memcpy(mem + DGROUP_LINEAR, dg.data(), dg.size());
    int16_t cars = 0;
    const int16_t count = ad_list_build(&cars);
    for (int16_t e = int16_t(cars + 3); e <= count; e++)
        if (ad_entry_item(e) == catalogue) return e;
    return -1;
}

// Whether the ad page shown has a hotspot for the entry.
bool page_shows(const dgroup& dg, int16_t entry) {
    for (uint16_t i = 80; i < 110; i++) {
        const uint16_t r = ui_record(i);
        if (word(dg, uint16_t(r + R_KIND)) == UK_HOTSPOT && word(dg, uint16_t(r + R_CODE)) == entry) return true;
        if (word(dg, uint16_t(r + R_CODE)) < 0) break;
    }
    return false;
}

// A stop: the run up to the script's last item and a few seconds more.
test::tqport_run stop(const script& s, double after = 2) { return run(s, int(s.t + after + 0.999)); }

// Whether the car can start (engine, intake, carburettors, bolts tight,
// wire on) and drive (gearbox and tyres fitted and fastened), by the
// game's own rule over the data segment.
bool runnable(const dgroup& dg, uint16_t car) {
    std::memcpy(mem + DGROUP_LINEAR, dg.data(), dg.size());
    return car_runnable(car, true);
}

TEST(TqportShop, BuyACarAndACarburettorFitItAndSellTheCar) {
    const dgroup& image = demo_dgroup();
    script s = new_game();

    // the newspaper's "Cars for sale": the page with the first car
    s.click(2, hotspot(image, DLG_NEWSPAPER, NEWS_CARS));
    test::tqport_run r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_ad_page");
    EXPECT_EQ(word(r.dgroup, LOCATION), LOCATION_ADS);
    ASSERT_TRUE(page_shows(r.dgroup, AD_ENTRY_CAR1));

    // the first car's ad, a look at the car, any key, and it is bought
    s.click(2, hotspot(r.dgroup, DLG_ADS, AD_ENTRY_CAR1)).click(2, hotspot(image, DLG_OFFER, RC_LOOK));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_look");
    // the look ends at a key and leaves the offer as it was under it
    s.then(3, "39");
    r = stop(s, 1);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_after_look");
    s.click(2, hotspot(image, DLG_OFFER, RC_ACCEPT));
    r = stop(s, 6);  // the car drives into the garage
    ASSERT_EQ(r.status, 0) << r.err;
    const uint16_t car = rec(r.dgroup, GARAGE_CAR);
    ASSERT_NE(car, 0) << "no car was bought";
    const int16_t model = word(r.dgroup, uint16_t(car + CAR_MODEL));
    const int32_t car_price = word(r.dgroup, uint16_t(MODEL_PRICE + 10 * model));
    EXPECT_EQ(model, int8_t(r.dgroup[CARS_FOR_SALE])) << "the first car of the chain";
    EXPECT_EQ(dword(r.dgroup, MONEY), START_CASH - car_price);
    EXPECT_EQ(word(r.dgroup, CARS_USED), 1);
    EXPECT_LT(r.dgroup[car + CAR_COLOUR], 5) << "a bought car never gets colour 5";
    const uint16_t stock_carb = rec(r.dgroup, uint16_t(car + CAR_CARB1));
    ASSERT_NE(stock_carb, 0);

    // the garage's paper, "Parts for sale", pages on to the carburettor
    s.click(7, hotspot(r.dgroup, DLG_GARAGE, GARAGE_PAPER)).click(3, hotspot(image, DLG_NEWSPAPER, NEWS_PARTS));
    r = stop(s, 3);
    ASSERT_EQ(r.status, 0) << r.err;
    const int16_t twin = ad_entry_of_part(r.dgroup, CARB_CATALOGUE_TWIN);
    ASSERT_GT(twin, 0);
    for (int pages = 0; !page_shows(r.dgroup, twin); pages++) {
        ASSERT_LT(pages, 6) << "no page shows entry " << twin;
        s.click(pages == 0 ? 3 : 2, hotspot(r.dgroup, DLG_ADS, PAGE_NEXT));
        r = stop(s);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    s.click(2, hotspot(r.dgroup, DLG_ADS, twin)).click(2, hotspot(image, DLG_OFFER, RC_ACCEPT));
    s.click(2, hotspot(r.dgroup, DLG_ADS, PAGE_DONE));
    r = stop(s, 3);
    ASSERT_EQ(r.status, 0) << r.err;
    const int32_t carb_price = word(r.dgroup, uint16_t(PART_CATALOGUE + CAT_BYTES * CARB_CATALOGUE_TWIN));
    EXPECT_EQ(dword(r.dgroup, MONEY), START_CASH - car_price - carb_price);
    const uint16_t bought = rec(r.dgroup, SPARE_PARTS);
    ASSERT_NE(bought, 0);
    EXPECT_EQ(word(r.dgroup, uint16_t(bought + PART_CATALOGUE_NO)), CARB_CATALOGUE_TWIN);
    EXPECT_EQ(word(r.dgroup, uint16_t(bought + PART_LINK)), 0) << "the only spare part";
    EXPECT_EQ(word(r.dgroup, LOCATION), 1) << "back in the garage";

    // the engine bay, on the car's hood
    s.click(3, hotspot(r.dgroup, DLG_GARAGE, GARAGE_ENGINE));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_bay_before");
    // the bolts of the first carburettor's place
    std::vector<int16_t> carb_bolts;
    const int16_t place = word(r.dgroup, uint16_t(BOLT_PART + 2 * 4));
    for (int16_t b = 4; b <= BAY_BOLTS; b++)
        if (word(r.dgroup, uint16_t(BOLT_PART + 2 * b)) == place) carb_bolts.push_back(b);
    ASSERT_EQ(carb_bolts.size(), 2u);
    // each tight bolt out in three turns; the next part's list, its
    // second line (the stock one came off to the head of the spares), and
    // the new one's bolts driven in tight in two turns each
    double gap = 3;
    for (int16_t b : carb_bolts)
        for (int k = 0; k < 3; k++, gap = 1) s.click(gap, hotspot(image, DLG_BAY, b));
    s.click(2, hotspot(image, DLG_BAY, BAY_CODE_FIT));
    s.click(3, hotspot(image, DLG_SPARES, 2)).click(1, hotspot(image, DLG_SPARES, -3));
    for (int16_t b : carb_bolts)
        for (int k = 0; k < 2; k++) s.click(k == 0 ? 2 : 1, hotspot(image, DLG_BAY, b));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_bay_after");
    EXPECT_EQ(rec(r.dgroup, uint16_t(car + CAR_CARB1)), bought);
    EXPECT_EQ(rec(r.dgroup, SPARE_PARTS), stock_carb);
    const int stock_value = word(r.dgroup, uint16_t(stock_carb + PART_VALUE));
    EXPECT_EQ(word(r.dgroup, uint16_t(car + CAR_VALUE)), car_price - stock_value + carb_price);

    // started and timed, out of the bay, the car sheet
    s.click(2, hotspot(image, DLG_BAY, BAY_CODE_START)).click(3, hotspot(image, DLG_TIMING, TUNE_DONE));
    s.click(2, hotspot(image, DLG_BAY, BAY_CODE_LEAVE));
    r = stop(s, 3);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(runnable(r.dgroup, car));
    const dgroup garage = r.dgroup;
    // the gearbox screen: its two bolts, tight, seen from the side
    s.click(4, hotspot(garage, DLG_GARAGE, GARAGE_GEARBOX));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_gearbox");
    s.click(3, hotspot(image, DLG_GEARBOX, BAY_CODE_LEAVE));
    s.click(4, hotspot(garage, DLG_GARAGE, GARAGE_CAR_SHEET));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_car_sheet");
    // the sheet's top speed: only a car fit to drive has one
    const std::string speed(reinterpret_cast<const char*>(&r.dgroup[uint16_t(word(r.dgroup, INFO_SPEED_TEXT_PTR) + 9)]));
    EXPECT_GT(std::stoi(speed), 0) << speed;

    // the car offered for its value: the buyer's counter-offer
    const int value = word(r.dgroup, uint16_t(car + CAR_VALUE));
    s.click(4, hotspot(image, DLG_SHEET, SHEET_BACK)).click(3, hotspot(garage, DLG_GARAGE, GARAGE_YOUR_CARS));
    s.click(3, hotspot(image, DLG_YOUR_CARS, SELL_CAR));
    gap = 3;
    for (char d : std::to_string(value)) s.then(gap, digit_key(d)), gap = 0.3;
    s.then(0.4, "1c");
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_haggle");

    // the deal: the car drives off and the garage is drawn again
    s.click(3, hotspot(image, DLG_COUNTER, RC_ACCEPT));
    r = stop(s, 10);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(word(r.dgroup, GARAGE_CAR), 0) << "the car was sold";
    EXPECT_EQ(word(r.dgroup, CARS_USED), 0);
    EXPECT_EQ(word(r.dgroup, uint16_t(car + CAR_MODEL)), -1) << "its record is free again";
    EXPECT_EQ(rec(r.dgroup, SPARE_PARTS), stock_carb) << "the stock carburettor stays a spare";
    EXPECT_EQ(word(r.dgroup, PARTS_USED), 1);
    const int32_t before_sale = START_CASH - car_price - carb_price;
    const int32_t paid = dword(r.dgroup, MONEY) - before_sale;
    // a counter-offer: below the asking price, a multiple of 5
    EXPECT_GT(paid, 0);
    EXPECT_LT(paid, value);
    EXPECT_EQ(paid % 5, 0);

    // the dealer: the stock carburettor offered, kept at first ("Keep"
    // answers the offer, not the message beside it), then sold
    s.click(10, hotspot(r.dgroup, DLG_GARAGE, GARAGE_DEALER));
    s.click(3, hotspot(image, DLG_SPARES, 1)).click(1, hotspot(image, DLG_SPARES, -3));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_dealer");
    s.click(2, hotspot(image, DLG_DEALER, RC_DECLINE));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rec(r.dgroup, SPARE_PARTS), stock_carb) << "kept";
    EXPECT_EQ(dword(r.dgroup, MONEY), before_sale + paid);
    s.click(2, hotspot(image, DLG_SPARES, 1)).click(1, hotspot(image, DLG_SPARES, -3));
    s.click(3, hotspot(image, DLG_DEALER, RC_ACCEPT));

    // then Esc and Q: the program ends by itself
    s.then(8, "01").then(2, "10");
    r = run(s, 600);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(word(r.dgroup, SPARE_PARTS), 0) << "sold";
    EXPECT_EQ(word(r.dgroup, PARTS_USED), 0);
    const int32_t dealt = dword(r.dgroup, MONEY) - (before_sale + paid);
    EXPECT_GT(dealt, 0);
    EXPECT_LT(dealt, stock_value) << "a carburettor fetches 70 to 89 per cent";
    EXPECT_EQ(dealt % 5, 0);
}

}  // namespace

namespace {

// A car the player cannot pay for: the offer says how much is missing and
// stays until a click, which only dismisses it; the next click on an ad
// answers the ad again.
TEST(TqportShop, TheShortfallStaysUntilAClickDismissesIt) {
    const dgroup& image = demo_dgroup();
    script s = new_game();
    s.click(2, hotspot(image, DLG_NEWSPAPER, NEWS_CARS));
    test::tqport_run r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    // the first car on the page dearer than the cash of a new game
    std::memcpy(mem + DGROUP_LINEAR, r.dgroup.data(), r.dgroup.size());
    int16_t cars = 0;
    ad_list_build(&cars);
    int16_t dear = -1;
    for (int16_t e = AD_ENTRY_CAR1; e < cars + 2 && dear < 0; e++)
        if (page_shows(r.dgroup, e) && word(r.dgroup, uint16_t(MODEL_PRICE + 10 * ad_entry_item(e))) > START_CASH)
            dear = e;
    ASSERT_GT(dear, 0) << "no car on the first page costs more than a new game's cash";
    const point ad = hotspot(r.dgroup, DLG_ADS, dear);
    s.click(2, ad).click(2, hotspot(image, DLG_OFFER, RC_ACCEPT));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_last_frame(r, "shop_walk_shortfall");
    EXPECT_EQ(word(r.dgroup, MSG_SHOWING), 1);
    // the click on the ad only dismisses the message
    s.click(2, ad);
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(word(r.dgroup, MSG_SHOWING), 0);
    EXPECT_EQ(word(r.dgroup, UI_DEPTH), 1) << "only the page is up";
    EXPECT_EQ(dword(r.dgroup, MONEY), START_CASH);
    EXPECT_EQ(word(r.dgroup, GARAGE_CAR), 0);
    // and the next answers the ad
    s.click(2, ad);
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(word(r.dgroup, UI_DEPTH), 2);
    EXPECT_EQ(word(r.dgroup, uint16_t(UI_STACK + 2)), DLG_OFFER);
}

}  // namespace

namespace {

// A bolt that comes out leaves the parts under it as they were: around the
// bolt's own place and the pointer resting over it, the carburettor and
// the intake are the pixels they were before the first turn. The bolts are
// pictures a player can see and boxes a fair size to click.
TEST(TqportShop, ABoltThatComesOutLeavesThePartsUnderItWhole) {
    const dgroup& image = demo_dgroup();
    script s = new_game();
    s.click(2, hotspot(image, DLG_NEWSPAPER, NEWS_CARS));
    test::tqport_run r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    s.click(2, hotspot(r.dgroup, DLG_ADS, AD_ENTRY_CAR1)).click(2, hotspot(image, DLG_OFFER, RC_ACCEPT));
    r = stop(s, 6);
    ASSERT_EQ(r.status, 0) << r.err;
    const uint16_t car = rec(r.dgroup, GARAGE_CAR);
    ASSERT_NE(car, 0);
    ASSERT_NE(rec(r.dgroup, uint16_t(car + CAR_CARB1)), 0);
    s.click(7, hotspot(r.dgroup, DLG_GARAGE, GARAGE_ENGINE));
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    const std::vector<uint32_t> before = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    ASSERT_EQ(w, 320);

    // the first carburettor bolt, tight: three turns and it is out
    const int16_t bolt = 4;
    const point p = hotspot(image, DLG_BAY, bolt);
    for (int k = 0; k < 3; k++) s.click(k == 0 ? 3 : 1, p);
    r = stop(s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dgroup[car + CAR_FASTEN_ENGINE - 1 + bolt], 0) << "the bolt is out";
    EXPECT_NE(rec(r.dgroup, uint16_t(car + CAR_CARB1)), 0) << "its partner still holds the carburettor";
    const std::vector<uint32_t> after = test::snapshot_pixels(r.snapshots.back(), &w, &h);
    // the bolt's own box as the dialog has it
    int bx0 = -1, by0 = -1, bx1 = -1, by1 = -1;
    const uint16_t root = rec(image, uint16_t(UI_ROOTS + 2 * DLG_BAY));
    for (uint16_t i = uint16_t(root + 1); i < root + 20; i++) {
        const uint16_t rr = ui_record(i);
        if (word(image, uint16_t(rr + R_CODE)) != bolt) continue;
        bx0 = word(image, uint16_t(rr + R_X0)), by0 = word(image, uint16_t(rr + R_Y0));
        bx1 = word(image, uint16_t(rr + R_X1)), by1 = word(image, uint16_t(rr + R_Y1));
    }
    ASSERT_GE(bx0, 0);
    EXPECT_GE(bx1 - bx0, 12) << "a bolt's box is a fair size to click";
    EXPECT_GE(by1 - by0, 10);
    // the parts around it: 40 pixels either side and 20 rows down
    for (int y = by0 - 4; y <= by1 + 20; y++)
        for (int x = bx0 - 40; x <= bx1 + 40; x++) {
            const bool bolt_place = x >= bx0 && x < bx1 && y >= by0 && y < by1;
            const bool pointer = x >= p.x && x < p.x + 16 && y >= p.y && y < p.y + 16;
            if (bolt_place || pointer) continue;
            ASSERT_EQ(after[size_t(y * w + x)], before[size_t(y * w + x)]) << "(" << x << ", " << y << ")";
        }
    // the bolt as it was, tight, is a picture of some size
    int changed = 0;
    for (int y = by0; y < by1; y++)
        for (int x = bx0; x < bx1; x++) changed += after[size_t(y * w + x)] != before[size_t(y * w + x)];
    EXPECT_GE(changed, 30) << "the tight bolt's picture was hardly there";
}

}  // namespace

namespace {

// The only car sold out of the garage (seed 7, the first ad's Dalby for
// $350, offered for $300 from the player's cars, the buyer's $230 taken):
// the car drives out once the sale's dialog has gone, not over it. It
// drove out through the dialog and took pieces of it along, left standing
// on the garage; half-way out here, then further.
TEST(TqportShop, TheCarSoldDrivesOutAfterTheSalesDialog) {
    const std::string keys =
        "TQ_KEYS=3:1c,6:1c,9:1c,13:1e,13.5:2e,14:12,16:1c,20:c178.147,24:c160.18,27:1c,34:c20.165,36:c275.71,"
        "39:04,39.5:0b,40:0b,41:1c,45:1c,49:1c,53:1c";
    const struct {
        const char* at;
        const char* golden;
    } stops[] = {{"47100000000", "shop_sold_car_driving_out"}, {"48100000000", "shop_sold_car_further_out"}};
    for (const auto& s : stops) {
        test::temp_dir folder;
        test::copy_demo_folder(folder);
        const test::tqport_run r = test::run_tqport(
            {"TQ_VIRTUAL_CLOCK=49", "TQ_SEED=7", std::string("TQ_SNAPSHOT_AT=") + s.at, keys}, {}, folder.path);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(r.snapshots.empty());
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = test::snapshot_pixels(r.snapshots.front(), &w, &h);
        ASSERT_FALSE(frame.empty());
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
}

}  // namespace
