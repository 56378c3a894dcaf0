// The classifieds' screens: the ad pages drawn and paged, the offer
// dialog, the parts dealer, the player's cars and the car information;
// the logic they run is in garage_shop.cpp.
#include "host/mem.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/ui_menu.h"
#include "platform/blit.h"
#include "platform/input.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/lib_text.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

// --- the screens ----------------------------------------------------------------------

namespace {

// the dialog records, as the toolkit lays them out
constexpr uint16_t UI_KIND = R_KIND, UI_CODE = R_CODE, UI_Y0 = R_Y0, UI_Y1 = R_Y1;
constexpr int16_t KIND_INVISIBLE_HOT = 11, KIND_DISABLED = 14, KIND_BUTTON = 10;
// dialog 8's ad hotspots: from record 80 up to the first with a negative
// code (the page's buttons), at most to record 109
constexpr int AD_HOTSPOT_FIRST = 80, AD_HOTSPOT_LAST = 109;
constexpr int LOOK_BUTTON = 110;
constexpr int16_t AD_X = 68, AD_SEPARATOR_W = 184, AD_LINE_ROWS = 9;
constexpr int AD_STRINGS_MAX = 64;  // strings walked per ad, "+" pieces included
constexpr int16_t ARENA_HIGH = 2;
// a message's line: the texts written into messages stay within it
constexpr uint16_t MSG_LINE_ROOM = 40;    // the arena's high stack, for a picture drawn at once

void list_set(int16_t n, uint16_t text) { dg_ww(uint16_t(LIST_LINES + 2 * n), text); }
// Records are 18 bytes apart, so ad hotspot 80 lies at 0x09F4 + 1440 = 0x0F94.
uint16_t ui_record(int i) { return uint16_t(UI_RECORDS + UI_RECORD_BYTES * i); }
uint32_t dg_far(uint16_t off) { return far_ptr(DGROUP_SEG, off); }

// The newspaper's margins: columns 0-63 of the picture on the left,
// 64-127 on the right.
void ad_margins() {
    int16_t w, h, mode;
    pic_info(PIC_AD_MARGINS, &w, &h, &mode);
    if (w < 128 || h < AD_PAGE_ROWS) return;  // an archive without the newspaper's margins
    // The picture takes one block of the arena, which arena_pop(1) releases after both blits.
    // AD_PICTURE is cleared along with it so that no pointer to released memory stays behind; on a
    // failed load it already holds 0.
    const uint32_t b = pic_get(PIC_AD_MARGINS, ARENA_HIGH);
    dg_wfar(AD_PICTURE, b);
    if (!b) return;
    blit_rect left = {64, AD_PAGE_ROWS, 0, 0, 0, 0}, right = {64, AD_PAGE_ROWS, 64, 0, 256, 0};
    drv_blit(b, draw_page(), &left, 1);
    drv_blit(b, draw_page(), &right, 1);
    arena_pop(1);
    dg_wfar(AD_PICTURE, 0);
}

// The draw page cut to the ad rows 0..189: a copy of its header with the
// page's data and a height of 190, in the arena (popped by the caller), so
// that the text routine clips an ad's last line at the page's foot as the
// DOS program's clip window did. 0 when the arena is full.
uint32_t ad_rows_page() {
    const uint32_t h = arena_alloc(BM_HEADER_SIZE, ARENA_HIGH);
    if (!h) return 0;
    for (uint16_t i = 0; i < BM_HEADER_SIZE; i++) far_wb(far_add(h, i), far_rb(far_add(draw_page(), i)));
    far_ww(far_add(h, BM_HEIGHT), uint16_t(AD_PAGE_ROWS));
    return h;
}

// Draws an ad's lines from row y into page; returns the row below its last
// line.
int16_t ad_lines(uint32_t page, uint16_t text, int16_t y) {
    uint16_t s = uint16_t(AD_TEXTS + text);
    int16_t row = int16_t(y - AD_LINE_ROWS);
    for (int k = 0; k < AD_STRINGS_MAX; k++) {
        const uint8_t first = dg_rb(s);
        if (k > 0 && first < 0x20) break;
        int16_t x = AD_X;
        uint16_t from = s;
        if (first == '+') {
            x = dg_rsw(TEXT_END_X);
            from = uint16_t(s + 1);
        } else {
            row = int16_t(row + AD_LINE_ROWS);
        }
        // a line that starts on the page is drawn, cut at its foot (on the
        // uncut page, with no arena left for the cut one, it is left out)
        if (row > AD_PAGE_ROWS - 1) break;
        if (page == draw_page() && row + STATUS_TEXT_ROWS > AD_PAGE_ROWS) break;
        drv_draw_text(page, x, row, dg_far(from));
        s = uint16_t(s + mem_strlen(DGROUP_SEG, s) + 1);
    }
    return int16_t(row + AD_LINE_ROWS);
}

}  // namespace

ad_layout ad_draw_page(int16_t count) {
    // The page is copied over the one shown while the pointer stands on
    // it: hidden first, or the square it saved (the newspaper's button
    // that opened the ads) comes back over the new page when it moves.
    cursor_helper_hide();
    shop_ui_calls.load_scheme(13);
    fill_rect(draw_page(), 64, 0, 192, AD_PAGE_ROWS);
    ad_margins();
    int16_t top = dg_rsw(AD_TOP_KNOWN) ? dg_rsw(AD_TOP) : 0;
    if (top < 1 || top > count) {
        int16_t page = dg_rsw(AD_PAGE);
        top = page >= 0 && page < AD_PAGE_SLOTS ? dg_rsw(uint16_t(AD_PAGE_START + 2 * page)) : 1;
    }
    if (top < 1 || top > count) top = 1;
    dg_ww(AD_TOP, uint16_t(top));
    const ad_layout shown = ad_page_layout(top, count);
    const uint32_t rows_page = ad_rows_page();
    const uint32_t text_page = rows_page ? rows_page : draw_page();
    int16_t y = 0, e = top;
    int hot = AD_HOTSPOT_FIRST;
    for (int16_t k = 0; k < shown.shown; k++) {
        hline(draw_page(), AD_X, int16_t(y + 1), AD_SEPARATOR_W);
        const uint16_t text = dg_rw(uint16_t(LIST_LINES + 2 * e));
        const int16_t end = ad_lines(text_page, text, int16_t(y + 3));
        // the ad records end at the page's buttons (the first negative
        // code): a page of more ads than records leaves the rest without
        // a hotspot rather than turning the buttons into ads
        if (hot <= AD_HOTSPOT_LAST && dg_rsw(uint16_t(ui_record(hot) + UI_CODE)) >= 0) {
            uint16_t r = ui_record(hot++);
            dg_ww(uint16_t(r + UI_KIND), KIND_INVISIBLE_HOT);
            dg_ww(uint16_t(r + UI_Y0), uint16_t(y + 1));
            dg_ww(uint16_t(r + UI_Y1), uint16_t(end + 1 > AD_PAGE_ROWS - 1 ? AD_PAGE_ROWS - 1 : end + 1));
            dg_ww(uint16_t(r + UI_CODE), uint16_t(text < uint16_t(TXT_CAR_HEADING) ? e : 0));
        }
        y = int16_t(y + ad_entry_height(e));
        e = e == count ? 1 : int16_t(e + 1);
    }
    if (rows_page) arena_pop(1);
    dg_ww(AD_NEXT, uint16_t(shown.last));
    if (y + 1 < AD_PAGE_ROWS) hline(draw_page(), AD_X, int16_t(y + 1), AD_SEPARATOR_W);
    for (; hot <= AD_HOTSPOT_LAST && dg_rsw(uint16_t(ui_record(hot) + UI_CODE)) >= 0; hot++)
        dg_ww(uint16_t(ui_record(hot) + UI_KIND), KIND_DISABLED);
    if (dg_rw(DOUBLE_BUFFERED)) page_copy_rect(draw_page(), view_page(), 0, 0, 319, AD_PAGE_ROWS - 1);
    cursor_helper_show();
    return shown;
}

bool ad_offer_dialog(int16_t entry, int16_t cars) {
    ad_offer offer;
    if (!ad_offer_of(entry, cars, &offer)) return false;
    dg_ww(uint16_t(ui_record(LOOK_BUTTON) + UI_KIND), uint16_t(offer.car ? KIND_BUTTON : KIND_DISABLED));
    fl_strncpy(OFFER_NAME, uint16_t(AD_TEXTS + offer.name), 0x20);
    dg_wb(uint16_t(OFFER_NAME + 0x1F), 0);
    crt_sprintf_dg(OFFER_PRICE, 8, FMT_OFFER_PRICE, {fa_uint(offer.price)});
    int16_t colour = -1;
    for (;;) {
        const int16_t code = shop_ui_calls.menu(9);
        if (code == RC_LOOK && offer.car) {
            if (colour < 0) {
                colour = rnd(5);
                shop_ui_calls.paint_palette(colour);
            }
            shop_ui_calls.look_at_car(offer.item, colour);
            continue;
        }
        if (code != RC_ACCEPT) return false;
        switch (shop_buy(offer, colour)) {
        case buy_result::short_of_money:
            shop_ui_calls.msg_stay(MSG_SHORTFALL);
            return false;
        case buy_result::garage_full:
            // DIFFERS: the refusal names the pool the offer needed: a part
            // wants a part record, a car a car record and then records for
            // its parts; the DOS program asked the car pool whatever was
            // offered, so a part refused with both pools full was "too many
            // cars".
            shop_ui_calls.msg_box(offer.car && dg_rw(CAR_FREE_LIST) == 0 ? MSG_TOO_MANY_CARS : MSG_TOO_MANY_PARTS);
            return false;
        case buy_result::car:
            money_add(0);
            shop_ui_calls.msg_stay(MSG_CAR_BOUGHT);
            return true;
        case buy_result::part:
            money_add(0);
            return false;
        case buy_result::part_pool_full:
            money_add(0);
            return true;
        }
        return false;
    }
}

void classifieds(int16_t section) {
    dg_ww(LOCATION, uint16_t(LOCATION_ADS));
    int16_t cars = 0;
    const int16_t count = ad_list_build(&cars);
    ad_paginate(count);
    dg_ww(AD_PAGE, uint16_t(ad_page_of(section == 2 ? AD_ENTRY_PARTS : AD_ENTRY_CAR1)));
    dg_ww(AD_TOP_KNOWN, 0);
    shop_ui_calls.load_scheme(13);
    shop_ui_calls.push(8);
    dg_wb(AD_REDRAW, 1);
    ad_layout shown{0, 1, 0};
    for (;;) {
        if (dg_rb(AD_REDRAW)) {
            shown = ad_draw_page(count);
            dg_wb(AD_REDRAW, 0);
        }
        const int16_t code = shop_ui_calls.wait();
        if (code == 0) continue;
        if (code == -3) break;
        if (code == UI_KEY_OR_CLICK) {
            // DIFFERS: a click that dismissed a message drawn to stay (the
            // shortfall) is not taken for an ad's number, and the message
            // is done with: left set, every later click on the page would
            // dismiss it again and no ad could be answered
            dg_ww(MSG_SHOWING, 0);
            dg_wb(AD_REDRAW, 1);
            continue;
        }
        if (code == -2 || code == -1) {
            ad_turn_page(code == -2 ? 1 : -1, shown, count);
        } else if (code > 0) {
            if (ad_offer_dialog(code, cars)) break;
            // the shortfall, drawn to stay over the offer, is left on the
            // page until the click that dismisses it
            if (dg_rw(MSG_SHOWING)) continue;
        }
        dg_wb(AD_REDRAW, 1);
    }
    shop_ui_calls.hotspots_reset();
    // DIFFERS: the message drawn to stay over the page ("It's yours!")
    // goes with the page; the DOS program left it waiting to be
    // dismissed, so the garage's next click was taken for its dismissal
    // and sent the player to the saved games
    dg_ww(MSG_SHOWING, 0);
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car) shop_ui_calls.paint_palette(dg_rb(uint16_t(car + CAR_COLOUR)));
    dg_ww(LOCATION, uint16_t(LOCATION_NONE));
}

void sell_spare_parts() {
    // Static, so the selection survives between visits; it is clamped to the fresh list on each
    // round.
    static int16_t chosen = 1;
    bool offered = false;
    for (;;) {
        uint16_t parts[SPARES_LIST_SIZE];
        int8_t percents[SPARES_LIST_SIZE];
        // every category, in list order
        int16_t n = 0;
        uint16_t part = dg_rw(SPARE_PARTS);
        // The step limit ends the walk even if the chain loops, and n stays below the array size
        // because slot 0 is unused.
        for (int steps = 0; part != 0 && steps < PART_RECORDS && n < SPARES_LIST_SIZE - 1; steps++) {
            const int16_t cat_no = dg_rsw(uint16_t(part + PART_CATALOGUE_NO));
            n++;
            parts[n] = part;
            list_set(n, dg_rw(uint16_t(catalogue_entry(cat_no) + CAT_NAME)));
            const int16_t wear = dg_rsw(uint16_t(part + PART_WEAR));
            // -128 is a marker, not an amount of wear, and must pass undivided: -128 / 100 would
            // give -1. An ordinary 4250 becomes 42.
            percents[n] = wear == -128 ? int8_t(-128) : int8_t(wear / 100);
            part = dg_rw(uint16_t(part + PART_LINK));
        }
        dg_ww(LIST_LINES, uint16_t(n));
        if (chosen > n) chosen = n;
        // The lower clamp comes second, so an empty list leaves 1 rather than 0.
        if (chosen < 1) chosen = 1;
        // The heading is shared text, changed just for this list box and rewritten right after it,
        // before any of the returns below can leave the sale wording in place.
        fl_strncpy(DEALER_HEADING, DEALER_HEADING_SALE, uint16_t(DEALER_HEADING_REST - DEALER_HEADING_SALE));
        dg_wb(dg_rw(DEALER_MARK_PTR), 0x1F);
        const int16_t code = shop_ui_calls.list_box(4, chosen, percents, nullptr);
        fl_memmove(DEALER_HEADING, DEALER_HEADING_REST, 7);
        dg_wb(dg_rw(DEALER_MARK_PTR), 0x2E);
        if (code == -4) return;
        if (code == RC_LIST_EMPTY) {
            shop_ui_calls.msg_box(offered ? MSG_NO_MORE_SPARES : MSG_NO_SPARES);
            return;
        }
        if (code == -3) chosen = shop_ui_calls.list_selected();
        if (chosen < 1 || chosen > n) continue;
        const uint16_t sold = parts[chosen];
        const int32_t h = dealer_offer(sold);
        const int32_t l = dealer_price(h);
        offered = true;
        const int16_t cat_no = dg_rsw(uint16_t(sold + PART_CATALOGUE_NO));
        fl_strncpy(DEALER_NAME, uint16_t(AD_TEXTS + dg_rw(uint16_t(catalogue_entry(cat_no) + CAT_NAME))), 0x20);
        dg_wb(uint16_t(DEALER_NAME + 0x1F), 0);
        if (h >= 5) {
            // Formats the price into the message's own text, so this must come before msg_at draws
            // it.
            crt_sprintf_dg(uint16_t(AD_TEXTS + MSG_DEALER_OFFER), MSG_LINE_ROOM, FMT_DEALER, {fa_long(l)});
            shop_ui_calls.msg_at(MSG_DEALER_OFFER);
        } else {
            shop_ui_calls.msg_at(MSG_DEALER_WORTHLESS);
        }
        const int16_t answer = shop_ui_calls.dialog(16);
        shop_ui_calls.msg_erase();
        if (answer == RC_DECLINE) continue;
        // An offer below 5 is called worthless, yet the part still goes if the player does not
        // decline: h = 4 sells it for 0.
        dealer_buy(sold, h >= 5 ? l : 0);
        money_add(0);
    }
}

int16_t your_cars() {
    static int16_t chosen = 1;
    bool sold = false;
    // DIFFERS: after the garage's own car was sold the garage is drawn
    // again (mode 1, as after a trip): the haggle's dialogs put back the
    // screen they covered, car and all, and the counter-offer's buttons
    // stayed on it; without a redraw the sold car went on standing there
    bool garage_sold = false;
    const int16_t nothing_drawn = 0;
    auto done = [&] { return garage_sold ? int16_t(GARAGE_REDRAW) : nothing_drawn; };
    for (;;) {
        uint16_t cars[CAR_RECORDS + 1];
        const int16_t n = your_cars_list(cars, CAR_RECORDS);
        if (chosen > n) chosen = n;
        if (chosen < 1) chosen = 1;
        const int16_t code = shop_ui_calls.list_box(11, chosen, nullptr, nullptr);
        if (code == -3) return done();
        if (code == RC_LIST_EMPTY) {
            shop_ui_calls.msg_box(sold ? MSG_NO_MORE_CARS : MSG_NO_CAR);
            return done();
        }
        chosen = shop_ui_calls.list_selected();
        if (chosen < 1 || chosen > n) return done();
        if (code == -1) {
            car_take(cars[chosen]);
            return 3;
        }
        const bool in_garage = cars[chosen] == dg_rw(GARAGE_CAR);
        if (car_haggle(cars[chosen]) >= 0) {
            sold = true;
            garage_sold = garage_sold || in_garage;
            money_add(0);
        }
    }
}

void car_info() {
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (car == 0) {
        shop_ui_calls.msg_box(MSG_NO_CAR);
        return;
    }
    int16_t labels[16];
    int8_t percents[16];
    car_info_list(car, labels, percents);
    // Passing labels makes the wired list box use them as line indents and take its special lines
    // from INFO_EXTRAS; the other lists pass null and get neither.
    if (shop_ui_calls.list_box(38, 1, percents, labels) == RC_LIST_EMPTY) shop_ui_calls.msg_box(MSG_NO_PARTS_FITTED);
}
