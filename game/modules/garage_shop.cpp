// The classifieds and selling; see garage_shop.h.
//
// Everything the ads are built from is data of the loaded image (the model
// chain, the catalogue, the ads' line counts), so every value used as a
// count, an index or a loop bound is kept within the tables it indexes: a
// damaged image gives odd ads, never a hang or a write outside its tables.
#include "modules/garage_shop.h"

#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/race_bob.h"
#include "modules/race_phys.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/timer.h"

namespace {

// The entry map kept beside the list table: model (car entries) or
// catalogue number (part entries), -1 for the headings.
int16_t entry_item[AD_ENTRIES_MAX + 1];
int16_t entry_count = 0;

// Call places until the toolkit is wired in: every question is answered
// with its cancel code, every message is dropped.
int16_t no_number(uint16_t*) { return RC_CANCEL_SALE; }
int16_t no_menu(int16_t) { return -3; }
void no_msg(int16_t) {}
void no_erase() {}
void no_push(int16_t) {}
int16_t no_list(int16_t, int16_t, const int8_t*, const int16_t*) { return -4; }
int16_t first_line() { return 1; }
void no_leave(uint16_t) {}
int16_t leave_page() { return -3; }
void nothing() {}
void no_look(int16_t, int16_t) {}

uint16_t car_model_name(int16_t model) {
    return dg_rw(uint16_t(model_record(model) + MODEL_NAME));
}
bool model_valid(int16_t model) { return model >= 0 && model < MODEL_COUNT; }

void list_set(int16_t n, uint16_t text) { dg_ww(uint16_t(LIST_LINES + 2 * n), text); }

// Floor division for the offers, whose values may come out negative.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Takes a car out of the stored cars' chain; a chain longer than the pool
// (a damaged save) ends the walk.
void stored_cars_unlink(uint16_t car) {
    uint16_t prev = 0, cur = dg_rw(STORED_CARS);
    for (int steps = 0; cur != 0 && steps < CAR_RECORDS; steps++) {
        const uint16_t next = dg_rw(uint16_t(cur + CAR_LINK));
        if (cur == car) {
            dg_ww(prev == 0 ? STORED_CARS : uint16_t(prev + CAR_LINK), next);
            return;
        }
        prev = cur;
        cur = next;
    }
}

}  // namespace

const shop_ui shop_ui_inert = {no_number, no_menu, no_menu,    no_msg,   no_msg,  no_msg,
                               no_erase,  no_push, no_erase,   no_list,  first_line, no_leave,
                               leave_page, no_push, nothing,   nothing,  no_msg,  no_look, no_msg};
shop_ui shop_ui_calls = shop_ui_inert;

void shop_time_add(int32_t ticks) {
    dg_wdw(TIME_OFFSET, uint32_t(int32_t(dg_rdw(TIME_OFFSET)) + ticks));
}

// --- the ad list ------------------------------------------------------------------

int16_t ad_list_build(int16_t* cars) {
    int16_t n = 0;
    auto add = [&](uint16_t text, int16_t item) {
        n++;
        list_set(n, text);
        entry_item[n] = item;
    };
    add(uint16_t(TXT_CAR_HEADING), -1);
    // The chain runs through the models' next bytes. A damaged chain that
    // points back on itself would never end, so it stops after as many
    // steps as there are models, and at a number outside the table.
    int16_t model = int8_t(dg_rb(CARS_FOR_SALE));
    int16_t c = 0;
    for (int steps = 0; model_valid(model) && steps < MODEL_COUNT; steps++) {
        add(car_model_name(model), model);
        c++;
        model = int8_t(dg_rb(uint16_t(model_record(model) + MODEL_NEXT)));
    }
    add(uint16_t(TXT_PART_HEADING), -1);
    for (int16_t k = 0; k < ADVERTISED_PARTS; k++) {
        uint16_t e = catalogue_entry(k);
        if (dg_rsw(uint16_t(e + CAT_PRICE)) >= PART_PRICE_MIN) add(dg_rw(uint16_t(e + CAT_NAME)), k);
    }
    dg_ww(LIST_LINES, uint16_t(n));
    dg_ww(AD_LIST_PTR, LIST_LINES);
    entry_count = n;
    if (cars) *cars = c;
    return n;
}

int16_t ad_entry_item(int16_t e) {
    if (e < 1 || e > entry_count) return -1;
    return entry_item[e];
}

// DIFFERS: the ad's line count is a signed byte of the image, kept here to
// 0..20, the lines an ad may have, so that heights are positive and the
// page walks finite; the DOS program took it as it came.
int16_t ad_entry_height(int16_t e) {
    uint16_t t = dg_rw(uint16_t(LIST_LINES + 2 * e));
    int16_t lines = int8_t(dg_rb(uint16_t(AD_COUNTS + t)));
    if (lines < 0) lines = 0;
    if (lines > AD_MAX_LINES) lines = AD_MAX_LINES;
    return int16_t(9 * lines + 3);
}

int16_t ad_paginate(int16_t count) {
    int16_t pages = 0;
    int16_t h = AD_PAGE_ROWS;
    for (int16_t e = 1; e <= count; e++) {
        int16_t eh = ad_entry_height(e);
        h = int16_t(h + eh);
        if (h > AD_PAGE_ROWS - 1) {
            // DIFFERS: the page starts have room for 12 words; a longer
            // list stops at the last page that fits (its page then runs on
            // through the remaining ads) instead of writing over the page
            // count and the state after it.
            if (pages < AD_PAGE_SLOTS) {
                dg_ww(uint16_t(AD_PAGE_START + 2 * pages), uint16_t(e));
                pages++;
            }
            h = eh;
        }
    }
    dg_ww(AD_PAGE_COUNT, uint16_t(pages));
    return pages;
}

int16_t ad_page_of(int16_t e) {
    int16_t pages = dg_rsw(AD_PAGE_COUNT);
    if (pages > AD_PAGE_SLOTS) pages = AD_PAGE_SLOTS;
    int16_t page = 0;
    for (int16_t p = 0; p < pages; p++)
        if (dg_rsw(uint16_t(AD_PAGE_START + 2 * p)) <= e) page = p;
    return page;
}

ad_layout ad_page_layout(int16_t top, int16_t count) {
    ad_layout out{0, top, 0};
    if (count <= 0) return out;
    if (top < 1 || top > count) top = 1;
    int16_t e = top, y = 0;
    for (;;) {
        out.last = e;
        out.shown++;
        y = int16_t(y + ad_entry_height(e));
        e = e == count ? 1 : int16_t(e + 1);
        if (y > 188 || out.shown >= count) break;
    }
    out.end_row = y;
    return out;
}

int16_t ad_top_next(const ad_layout& shown, int16_t count) {
    if (count <= 0) return 1;
    // an ad cut off at the foot of the page starts the next one again
    int16_t top = shown.end_row <= 193 ? int16_t(shown.last + 1) : shown.last;
    return top > count || top < 1 ? 1 : top;
}

int16_t ad_top_previous(int16_t top, int16_t count) {
    if (count <= 0) return 1;
    if (top < 1 || top > count) top = 1;
    int16_t e = top == 1 ? count : int16_t(top - 1);
    int16_t room = int16_t(AD_PAGE_ROWS - 1 - ad_entry_height(e));
    // The walk goes on round the list from entry 1 to the last entry, as the
    // pages forward do. DIFFERS: it stops after one round; the heights are
    // clamped to the ad line limit (ad_entry_height), so that line counts
    // read from the image, negative or not, never keep it going.
    for (int steps = 0; steps < count; steps++) {
        const int16_t before = e == 1 ? count : int16_t(e - 1);
        const int16_t h = ad_entry_height(before);
        if (room - h < 0) break;
        room = int16_t(room - h);
        e = before;
    }
    return e;
}

void ad_turn_page(int dir, const ad_layout& shown, int16_t count) {
    int16_t pages = dg_rsw(AD_PAGE_COUNT);
    if (pages < 1) pages = 1;
    int16_t page = dg_rsw(AD_PAGE);
    const int16_t start_slot = page < 0 || page >= AD_PAGE_SLOTS ? 0 : page;
    int16_t top = dg_rsw(AD_TOP_KNOWN) ? dg_rsw(AD_TOP) : dg_rsw(uint16_t(AD_PAGE_START + 2 * start_slot));
    if (dir > 0) {
        page = int16_t(page + 1 >= pages ? 0 : page + 1);
        top = ad_top_next(shown, count);
    } else {
        // the page number wraps to the last page, never below the first
        page = int16_t(page <= 0 || page > pages ? pages - 1 : page - 1);
        top = ad_top_previous(top, count);
    }
    dg_ww(AD_PAGE, uint16_t(page));
    dg_ww(AD_TOP, uint16_t(top));
    dg_ww(AD_TOP_KNOWN, 1);
}

// --- buying ------------------------------------------------------------------------

bool ad_offer_of(int16_t entry, int16_t cars, ad_offer* out) {
    int16_t item = ad_entry_item(entry);
    if (item < 0) return false;
    out->car = entry < cars + 3;
    out->item = item;
    if (out->car) {
        out->price = dg_rw(uint16_t(MODEL_PRICE + MODEL_BYTES * item));
        out->name = car_model_name(item);
    } else {
        uint16_t e = catalogue_entry(item);
        out->price = dg_rw(uint16_t(e + CAT_PRICE));
        out->name = dg_rw(uint16_t(e + CAT_NAME));
    }
    return true;
}

namespace {

// The shortfall goes after the first "$" of the message's text. The text
// keeps room for a 32-bit amount there; the write never goes further.
constexpr uint16_t SHORTFALL_ROOM = 11;
// the counter-offer's text: one message line
constexpr uint16_t HOW_ABOUT_ROOM = 40;

void write_shortfall(int32_t amount) {
    uint16_t text = uint16_t(AD_TEXTS + MSG_SHORTFALL);
    for (uint16_t i = 0; i < 80; i++) {
        uint8_t ch = dg_rb(uint16_t(text + i));
        if (ch == 0) return;
        if (ch == '$') {
            crt_sprintf_dg(uint16_t(text + i + 1), SHORTFALL_ROOM, FMT_SHORTFALL, {fa_long(amount)});
            return;
        }
    }
}

}  // namespace

buy_result shop_buy(const ad_offer& offer, int16_t colour) {
    const int32_t price = offer.price;  // unsigned 16-bit: never a gift
    if (dg_rsw(DEMO_RUNNING) != 0 && money_get() < price) money_change(DEMO_TOP_UP);
    if (money_get() < price) {
        write_shortfall(int32_t(int64_t(price) - money_get() > INT32_MAX ? INT32_MAX
                                                                          : int64_t(price) - money_get()));
        return buy_result::short_of_money;
    }
    if (offer.car) {
        // DIFFERS: the car is made before it is paid for, so that a pool that
        // cannot hold it refuses the purchase instead of taking the money.
        uint16_t car = car_new(offer.item, int16_t(offer.price), 0);
        if (car == 0) return buy_result::garage_full;
        money_change(-price);
        uint8_t c = colour >= 0 && colour < 5 ? uint8_t(colour) : uint8_t(rnd(5));
        dg_wb(uint16_t(car + CAR_COLOUR), c);
        shop_time_add(TICKS_BUY_CAR);
        return buy_result::car;
    }
    if (spare_add(offer.item, int16_t(offer.price)) == 0) return buy_result::garage_full;
    money_change(-price);
    shop_time_add(TICKS_BUY_PART);
    return dg_rsw(PARTS_USED) > PARTS_FULL ? buy_result::part_pool_full : buy_result::part;
}

// --- the dealer ----------------------------------------------------------------------

int32_t dealer_offer(uint16_t part) {
    const int64_t v = part_value(part);
    const int16_t cat_no = dg_rsw(uint16_t(part + PART_CATALOGUE_NO));
    switch (catalogue_category(cat_no)) {
    case CAT_ENGINE:
    case CAT_TRANSMISSION: {
        // x = q / 100 with q the whole percent of condition left
        const int64_t q = (10000 - int32_t(dg_rsw(uint16_t(part + PART_WEAR)))) / 100;
        const int64_t a = floor_div(9 * q * v, 1000);
        const int64_t b = floor_div(9 * q * (v - a), 1000);
        return int32_t(a + b);
    }
    case CAT_CARBURETTOR:
    case CAT_INTAKE:
        return int32_t(floor_div((70 + rnd(20)) * v, 100));
    case CAT_TYRES:
        return 0;
    default:
        return int32_t(v);
    }
}

// DIFFERS: an offer below nothing pays nothing; the DOS program rounded a
// negative offer and took the money from the player.
int32_t dealer_price(int32_t offer) { return offer <= 0 ? 0 : offer - offer % 5; }

void dealer_buy(uint16_t part, int32_t price) {
    spare_unlink(part);
    part_free(part);
    shop_time_add(TICKS_SELL_PART);
    money_change(price);
}

// --- haggling ------------------------------------------------------------------------

uint16_t round_to_5(uint16_t price) {
    uint16_t r = uint16_t(price - price % 5);
    return r == 0 ? 5 : r;
}

int16_t how_about(uint16_t* price, uint16_t name) {
    *price = round_to_5(*price);
    uint16_t text = dg_rw(HOW_ABOUT_TEXT_PTR);
    crt_sprintf_dg(text, HOW_ABOUT_ROOM, FMT_HOW_ABOUT, {fa_uint(*price), fa_dg_text(uint16_t(AD_TEXTS + name))});
    shop_ui_calls.msg_at(MSG_HOW_ABOUT);
    int16_t code = shop_ui_calls.menu(13);
    shop_ui_calls.msg_erase();
    return code;
}

void car_hand_over(uint16_t car) {
    if (car == dg_rw(GARAGE_CAR)) {
        shop_ui_calls.car_leaves(car);
        dg_ww(GARAGE_CAR, 0);
    } else {
        stored_cars_unlink(car);
    }
    car_free(car, false);
}

namespace {

enum class ask { value, cancel };

// The asking price from the player; 0 asks again.
ask ask_price(uint16_t* a) {
    for (;;) {
        uint16_t v = 0;
        int16_t code = shop_ui_calls.edit_number(&v);
        // DIFFERS: a dialog without a field to type in (-1 at once) ends
        // the sale; asking again would wait for nothing, for ever
        if (code == RC_CANCEL_SALE || code == -1) return ask::cancel;
        if (code == 0 && v != 0) {
            *a = v;
            return ask::value;
        }
    }
}

// The sale at a against the buyer's last offer o.
int32_t sale(uint16_t car, uint32_t a, uint32_t o, uint32_t v) {
    if (9 * a > 10 * o) {
        shop_ui_calls.msg_box(MSG_WALKS_AWAY);
        return -1;
    }
    shop_ui_calls.msg_box(2 * a < v ? MSG_SOLD_CHEAP : MSG_SOLD);
    shop_time_add(TICKS_SELL_CAR);
    money_change(int32_t(a));
    return int32_t(a);
}

int32_t haggle(uint16_t car, uint16_t name) {
    const uint32_t v = dg_rw(uint16_t(car + CAR_VALUE));
    const uint32_t r = uint32_t(rnd(20));
    uint16_t a = 0;
    if (ask_price(&a) == ask::cancel) return -1;
    if (a > v * 115 / 100) {
        shop_ui_calls.msg_box(MSG_ASK_TOO_HIGH);
        return -1;
    }
    if (a > v) {
        shop_ui_calls.msg_box(MSG_ASK_ABOVE_VALUE);
        if (ask_price(&a) == ask::cancel) return -1;
        if (a > v) {
            shop_ui_calls.msg_box(MSG_ASK_STILL_HIGH);
            return -1;
        }
    }
    const uint32_t o1 = (r + 75) * v / 100;
    if (o1 >= a) return sale(car, a, o1, v);

    // the second and third offers, each with its counter-offer
    uint16_t counter = 0;
    for (int round = 0; round < 2; round++) {
        const uint32_t o = o1 * uint32_t((round == 0 ? 85 : 91) + rnd(5)) / 100;
        if (o >= a) return sale(car, a, o, v);
        counter = uint16_t(o);
        if (how_about(&counter, name) == RC_ACCEPT) return sale(car, counter, counter, v);
        if (ask_price(&a) == ask::cancel) return -1;
        if (round == 0 && counter >= a) return sale(car, a, counter, v);
    }
    return sale(car, a, counter, v);
}

}  // namespace

int32_t car_haggle(uint16_t car) {
    if (car == 0) return -1;
    const uint16_t name = car_model_name(dg_rsw(uint16_t(car + CAR_MODEL)));
    fl_strncpy(OFFER_NAME, uint16_t(AD_TEXTS + name), 0x20);
    dg_wb(uint16_t(OFFER_NAME + 0x1F), 0);
    dg_wb(ASKING_FIELD, 0);
    shop_ui_calls.push_saved(12);
    int32_t price = haggle(car, name);
    shop_ui_calls.pop_saved();
    // DIFFERS: the car sold is handed over once the sale's dialog has gone:
    // a car sold out of the garage drove out over the dialog, and its way
    // out took pieces of the dialog along and left them on the garage.
    if (price >= 0) car_hand_over(car);
    return price;
}

// --- the player's cars ---------------------------------------------------------------

int16_t your_cars_list(uint16_t cars[], int16_t max) {
    int16_t n = 0;
    auto add = [&](uint16_t car) {
        if (n >= max) return;
        n++;
        cars[n] = car;
        list_set(n, car_model_name(dg_rsw(uint16_t(car + CAR_MODEL))));
    };
    if (dg_rw(GARAGE_CAR) != 0) add(dg_rw(GARAGE_CAR));
    uint16_t car = dg_rw(STORED_CARS);
    for (int steps = 0; car != 0 && steps < CAR_RECORDS; steps++) {
        add(car);
        car = dg_rw(uint16_t(car + CAR_LINK));
    }
    dg_ww(LIST_LINES, uint16_t(n));
    return n;
}

void car_take(uint16_t car) {
    const uint16_t garage = dg_rw(GARAGE_CAR);
    dg_ww(SWAP_LEAVING, garage);
    dg_ww(SWAP_ARRIVING, car);
    if (car == garage) {
        dg_ww(SWAP_ARRIVING, 0);
        return;
    }
    stored_cars_unlink(car);
    if (garage != 0) {
        dg_ww(uint16_t(garage + CAR_LINK), dg_rw(STORED_CARS));
        dg_ww(STORED_CARS, garage);
    }
    dg_ww(uint16_t(car + CAR_LINK), 0);
    dg_ww(GARAGE_CAR, car);
}

// --- car information --------------------------------------------------------------------

int16_t car_info_list(uint16_t car, int16_t labels[], int8_t percents[]) {
    static const uint16_t slots[7] = {CAR_ENGINE, CAR_INTAKE, CAR_CARB1, CAR_CARB2,
                                      CAR_CARB3,  CAR_TRANS,  CAR_TYRES};
    int16_t n = 0;
    for (int k = 0; k < 7; k++) {
        uint16_t part = dg_rw(uint16_t(car + slots[k]));
        if (part == 0) continue;
        n++;
        int16_t cat_no = dg_rsw(uint16_t(part + PART_CATALOGUE_NO));
        labels[n] = dg_rsw(uint16_t(INFO_LABELS + 2 * k));
        list_set(n, dg_rw(uint16_t(catalogue_entry(cat_no) + CAT_NAME)));
        int16_t wear = dg_rsw(uint16_t(part + PART_WEAR));
        percents[n] = wear == -128 ? int8_t(-128) : int8_t(wear / 100);
    }
    for (int16_t s = -1; s >= -4; s--) {
        n++;
        labels[n] = 0;
        list_set(n, uint16_t(s));
        percents[n] = int8_t(-128);
    }
    labels[0] = n;
    dg_ww(LIST_LINES, uint16_t(n));
    const int16_t speed = car_runnable(car, true) ? car_max_speed(-1) : 0;
    crt_sprintf_dg(uint16_t(dg_rw(INFO_SPEED_TEXT_PTR) + 9), 7, INFO_SPEED_FMT, {fa_int(speed)});
    crt_sprintf_dg(uint16_t(dg_rw(INFO_FUEL_TEXT_PTR) + 5), 7, INFO_FUEL_FMT,
                   {fa_int(int16_t(dg_rsw(uint16_t(car + CAR_FUEL)) / 10))});
    return n;
}
