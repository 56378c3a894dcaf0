// The classifieds and selling: the newspaper's ad pages (cars from the
// model chain, parts from the catalogue), buying from them, the parts
// dealer, selling and swapping the player's cars with the haggling over a
// car's price, and the car information list.
//
// The ads are fixed data of the loaded program; only the colours and the
// buyers' offers are random. The logic is kept in small functions over the
// image (pages, prices, purchases, offers, the haggle) and the screens run
// it through `shop_ui`, the dialogs and list boxes of the toolkit.
#pragma once

#include <cstdint>

#include "modules/garage_shop_entry.h"
#include "modules/garage_car.h"  // MSG_NO_CAR
#include "modules/ui_msg.h"      // the message pool
#include "platform/anim_rect.h"  // LOCATION
#include "modules/ui_menu.h"  // CLASSIFIEDS_STATE

// --- where the ads come from ---------------------------------------------------
constexpr uint16_t CARS_FOR_SALE = 0x7D16;  // signed byte: first model of the chain
constexpr uint16_t MODEL_NEXT = 1;          // model-table byte: next model, < 0 ends
constexpr uint16_t MODEL_PRICE = 0x7D86;    // word per model, 10 bytes apart
constexpr int16_t PART_PRICE_MIN = 20;      // parts cheaper than this are not advertised
constexpr int16_t ADVERTISED_PARTS = 44;    // catalogue entries 0..43
// texts: the message pool's style bytes and texts (an ad's line count is the
// style byte of its text number)
constexpr uint16_t AD_COUNTS = MSG_POOL, AD_TEXTS = MSG_TEXTS;  // the ads are messages
constexpr int16_t TXT_CAR_HEADING = 3288, TXT_PART_HEADING = 3325;
constexpr int16_t AD_MAX_LINES = 20;
constexpr int16_t PIC_AD_MARGINS = 1027;  // the newspaper's two margins, 64 columns each

// --- page state ------------------------------------------------------------------
constexpr uint16_t AD_PAGE_START = 0x04FE;  // one word per page: its first entry
constexpr int AD_PAGE_SLOTS = 12;           // the words up to AD_PAGE_COUNT
constexpr uint16_t AD_PAGE_COUNT = 0x0516, AD_PAGE = 0x0518, AD_LIST_PTR = CLASSIFIEDS_STATE,
                   AD_PICTURE = 0x051C, AD_REDRAW = 0x0520,
                   AD_TOP_KNOWN = 0x0536, AD_TOP = 0x7EBE, AD_NEXT = 0x7F84;
constexpr int16_t AD_PAGE_ROWS = 190;  // rows 0..189 carry ads
constexpr int16_t AD_ENTRY_CAR1 = 2, AD_ENTRY_PARTS = 28;  // where sections 1 and 2 open
constexpr int AD_ENTRIES_MAX = 2 + 26 + ADVERTISED_PARTS;

// --- texts the offers and sales write into -------------------------------------------
constexpr uint16_t OFFER_NAME = 0x2990, OFFER_PRICE = 0x29D6, ASKING_FIELD = 0x29F8;
constexpr uint16_t FMT_OFFER_PRICE = 0x4F80, FMT_SHORTFALL = 0x4F88, FMT_HOW_ABOUT = 0x4F92,
                   HOW_ABOUT_TEXT_PTR = 0x4FA4, FMT_DEALER = 0x4F6B;
constexpr uint16_t DEALER_NAME = 0x2A5F, DEALER_HEADING = 0x2A3E, DEALER_HEADING_SALE = 0x4F5C,
                   DEALER_HEADING_REST = 0x4F64, DEALER_MARK_PTR = 0x57A7;
constexpr uint16_t SWAP_LEAVING = 0x4F46, SWAP_ARRIVING = 0x4F48;
constexpr uint16_t INFO_LABELS = 0x50CE, INFO_SPEED_FMT = 0x5108, INFO_FUEL_FMT = 0x5111,
                   INFO_SPEED_TEXT_PTR = 0x5124, INFO_FUEL_TEXT_PTR = 0x5120;
// the car sheet's special lines -1..-4 take their texts from here
constexpr uint16_t INFO_EXTRAS = 0x511E;
// LOCATION (platform/anim_rect.h) is 5 in the classifieds

// messages
constexpr int16_t MSG_SHORTFALL = 3672, MSG_CAR_BOUGHT = 3362, MSG_HOW_ABOUT = 4087,
                  MSG_ASK_TOO_HIGH = 3776, MSG_ASK_ABOVE_VALUE = 4206, MSG_ASK_STILL_HIGH = 4216,
                  MSG_WALKS_AWAY = 4228, MSG_SOLD_CHEAP = 4171, MSG_SOLD = 4241,
                  MSG_DEALER_OFFER = 4106, MSG_DEALER_WORTHLESS = 4129,
                  MSG_NO_SPARES = 3882, MSG_NO_MORE_SPARES = 3799,
                  MSG_NO_MORE_CARS = 3817, MSG_NO_PARTS_FITTED = 3918;
// the garage's own "too many cars" and "too many parts" messages, for a
// pool that cannot hold a purchase
constexpr int16_t MSG_TOO_MANY_CARS = 3623, MSG_TOO_MANY_PARTS = 3647;
// dialog result codes
constexpr int16_t RC_ACCEPT = -20, RC_DECLINE = -21, RC_CANCEL_SALE = -22, RC_LOOK = -25,
                  RC_LIST_EMPTY = 1002;

// The time costs, in clock ticks (546 are a game hour).
constexpr int32_t TICKS_BUY_CAR = 1092, TICKS_BUY_PART = 546, TICKS_SELL_PART = 1092,
                  TICKS_SELL_CAR = 2184;
constexpr int16_t DEMO_TOP_UP = 1999;
// the garage mode that draws the garage again (picture and car)
constexpr int16_t GARAGE_REDRAW = 1;
constexpr int16_t PARTS_FULL = 130;  // the pool's reserve: above this no more purchases

// --- the ad list ------------------------------------------------------------------
// Builds the list table (count and text numbers) and the entry map; returns
// the number of entries and, in cars, how many cars are offered.
int16_t ad_list_build(int16_t* cars);
// Model (car entries) or catalogue number (part entries) of entry e, -1 for
// a heading or an entry out of range.
int16_t ad_entry_item(int16_t e);
// Height in rows of entry e's ad: 9 rows a line and 3 of margin.
int16_t ad_entry_height(int16_t e);
// Lays out the pages from the entry heights; returns the page count.
int16_t ad_paginate(int16_t count);
// The page that holds entry e.
int16_t ad_page_of(int16_t e);

// What one page shows from its top entry.
struct ad_layout {
    int16_t shown;      // entries drawn
    int16_t last;       // the last entry drawn (becomes ad_next)
    int16_t end_row;    // the row below it
};
ad_layout ad_page_layout(int16_t top, int16_t count);
// The top entries of the pages after and before the one shown.
int16_t ad_top_next(const ad_layout& shown, int16_t count);
int16_t ad_top_previous(int16_t top, int16_t count);
// Turns a page: dir +1 next, -1 previous. Keeps AD_PAGE, AD_TOP and
// AD_TOP_KNOWN; `shown` is the layout of the page being left.
void ad_turn_page(int dir, const ad_layout& shown, int16_t count);

// --- buying ------------------------------------------------------------------------
struct ad_offer {
    bool car;
    int16_t item;     // model or catalogue number
    uint16_t price;
    uint16_t name;    // text number of the name
};
bool ad_offer_of(int16_t entry, int16_t cars, ad_offer* out);

enum class buy_result : int8_t { car, part, part_pool_full, short_of_money, garage_full };
// Pays for and takes the offer: colour is the paint shown while looking at
// a car, -1 when the player did not look. Writes the shortfall into the
// message when the money is not enough.
buy_result shop_buy(const ad_offer& offer, int16_t colour);

// --- the dealer ----------------------------------------------------------------------
// The dealer's offer h for a spare part (the first rnd draw for carburettors
// and intakes); the price paid is rounded down to a multiple of 5.
int32_t dealer_offer(uint16_t part);
int32_t dealer_price(int32_t offer);
void dealer_buy(uint16_t part, int32_t price);

// --- haggling ------------------------------------------------------------------------
// A counter-offer as shown: down to a multiple of 5, and at least 5.
uint16_t round_to_5(uint16_t price);

// The screens' calls into the toolkit and the car drawing. The defaults
// are call places that give up (cancel) until they are wired:
//   edit_number  -> edit_number of the list boxes and text entry
//   menu         -> ui_menu, dialog -> ui_dialog
//   msg_box      -> msg_box (a timed message), msg_stay -> msg_draw
//   msg_at/erase -> msg_draw_at / msg_erase
//   push_saved/pop_saved -> ui_save_bg + ui_push / ui_pop + the put back
//   list_box     -> list_box with the list table at LIST_LINES, the
//                   percentages, and the car information's line labels
//                   (text numbers, 0 for none) or null
//   list_selected -> list_selected
//   car_leaves   -> the car leaving the garage (car_draw animation 6) and
//                   garage_name_clear, when the garage car is sold
//   wait         -> ui_wait(3000) on the dialog pushed with push
//   push / pop   -> ui_push / ui_pop(1)
//   hotspots_reset -> hotspots_reset
//   load_scheme  -> loading a colour scheme into the drawing colours
//   look_at_car  -> car_draw animation 7 of the model in the colour, with
//                   dialog 24 run under key_wait_mode
//   paint_palette -> set_paint_palette with a colour
struct shop_ui {
    int16_t (*edit_number)(uint16_t* value);
    int16_t (*menu)(int16_t dialog);
    int16_t (*dialog)(int16_t dialog);
    void (*msg_box)(int16_t m);
    void (*msg_stay)(int16_t m);
    void (*msg_at)(int16_t m);
    void (*msg_erase)();
    void (*push_saved)(int16_t dialog);
    void (*pop_saved)();
    int16_t (*list_box)(int16_t dialog, int16_t initial, const int8_t* percents, const int16_t* labels);
    int16_t (*list_selected)();
    void (*car_leaves)(uint16_t car);
    int16_t (*wait)();
    void (*push)(int16_t dialog);
    void (*pop)();
    void (*hotspots_reset)();
    void (*load_scheme)(int16_t scheme);
    void (*look_at_car)(int16_t model, int16_t colour);
    void (*paint_palette)(int16_t colour);
};
extern shop_ui shop_ui_calls;
// The calls before they are wired: every one gives up at once.
extern const shop_ui shop_ui_inert;
// Wires the screens' calls (and the engine bay's) to the toolkit, the car
// drawing and the animation engine. Done at start-up with the garage's
// hooks.
void garage_shop_ui_wire();

// Writes the counter-offer and the name into the how-about text, shows it
// and asks; returns the dialog's code (RC_ACCEPT takes it). price is
// rounded in place.
int16_t how_about(uint16_t* price, uint16_t name);
// Haggles over one of the player's cars (garage car or stored car) and
// sells it when a price is agreed; returns the price, or -1 for no sale.
int32_t car_haggle(uint16_t car);
// Hands a sold car over: unlinks it from the player's cars and frees it.
void car_hand_over(uint16_t car);

// --- the player's cars ---------------------------------------------------------------
// Lists the garage car and the stored cars by model name into the list
// table; returns the count and fills cars[1..].
int16_t your_cars_list(uint16_t cars[], int16_t max);
// Makes the car the garage car (the one there goes to the stored cars).
void car_take(uint16_t car);

// --- car information --------------------------------------------------------------------
// Fills the information list of the garage car: labels (text numbers of the
// lines, labels[0] the count) and percents. Returns the count.
int16_t car_info_list(uint16_t car, int16_t labels[], int8_t percents[]);

// Draws the ad page from its top entry; returns what it showed.
ad_layout ad_draw_page(int16_t count);
// The offer dialog of an entry; true when the visit to the classifieds ends.
bool ad_offer_dialog(int16_t entry, int16_t cars);

// --- the screens ----------------------------------------------------------------------
// The garage's entries: the classifieds at section 1 (cars) or 2 (parts),
// the parts dealer, the player's cars (the garage mode to come back with: 3
// when the garage car changed, 1 when it was sold, else 0) and
// the car information.
void classifieds(int16_t section);
void sell_spare_parts();
int16_t your_cars();
void car_info();

// adds ticks to the game clock's offset
void shop_time_add(int32_t ticks);
