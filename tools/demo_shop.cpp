// Classifieds and engine-bay data of the demo image; see demo_shop.h.
#include "demo_shop.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>

#include <algorithm>
#include <utility>

#include "demo_canvas.h"
#include "demo_hot.h"
#include "demo_race.h"
#include "demo_ui.h"
#include "modules/garage_bay.h"
#include "modules/garage_data.h"
#include "modules/garage_shop.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// --- the ads ---------------------------------------------------------------------------
// A car's ad: what the seller says, then the asking price from the model
// table. Short, as the paper charged by the word.
const char* const MODEL_ADS[25] = {
    "'41 coupe, runs, rusty.",
    "Farm pickup. Starts.",
    "Family car. Needs paint.",
    "Runs good, one owner.",
    "Room for nine kids.",
    "Chrome like new.",
    "Light and quick.",
    "Ragtop, no leaks.",
    "V8, good rubber.",
    "Two-tone, clean inside.",
    "Dual pipes. Loud!",
    "Buckets, tach, radio.",
    "Low miles, kept inside.",
    "Fast and shiny.",
    "Lowered, pinstriped.",
    "Big block, big fun.",
    "Hot cam. No tickets!",
    "Built for Saturday.",
    "Cross-country cruiser.",
    "Blows doors off.",
    "Race ready. Must sell.",
    "Moving. Must sell!",
    "Fastest in town?",
    "Only runs at night.",
    "Serious buyers only.",
};

// A part's ad: what it is, then which cars take it (the fit byte's
// series: the small, middle and big frames of the model table).
struct part_words {
    const char* name;
    const char* says;
};
const part_words PART_ADS[] = {
    {"Pony V8", "Rebuilt."},          {"Drifter V8", "Rebuilt."},
    {"Prairie V8", "Rebuilt."},       {"Thunder 427", "Big block!"},
    {"Thunder 440", "Big block!"},    {"Thunder 454", "Big block!"},
    {"Glide-O-Matic", "Shifts itself."}, {"Three on Tree", "Column shift."},
    {"Floor Four", "Four on floor."}, {"Rock Crusher", "Close ratio."},
    {"Single Barrel", "Cheap, simple."}, {"Twin Barrel", "More air."},
    {"Four Barrel", "Big gulps."},    {"Dual Plane", "Low-end pull."},
    {"High Rise", "Breathes up top."}, {"Tunnel Ram", "Tall and loud."},
    {"Blower", "Supercharged!"},      {"Skinny Bias", "Cheap and thin."},
    {"Road Radials", "Smooth, sure."}, {"Fat Slicks", "Sticky! Drags only."},
    {"Wide Ovals", "Wide, grippy."},
};

std::string fit_words(uint8_t fit) {
    switch (fit & 0x0F) {
    case 0x01: return " Small frame.";
    case 0x02: return " Mid frame.";
    case 0x04: return " Big frame.";
    default: return " Any car.";
    }
}

// The rooms of the message pool's text area that no message or name
// takes: before the demonstration's racer's name, between the racers'
// names and the flow's texts, and from there up to the car section's
// heading. An ad takes its line-count byte, its lines and an empty
// string that ends it.
struct room {
    uint16_t from, to;
};
constexpr uint16_t RACERS_END = 1900, FLOW_TEXTS_END = 2440;
const room AD_ROOMS[] = {
    {1, uint16_t(DEMO_RACER_NAME_AT - 1)},
    {RACERS_END, DEMO_NAMES_END},
    {FLOW_TEXTS_END, uint16_t(TXT_CAR_HEADING - 1)},
};

size_t ad_bytes(const std::vector<std::string>& lines) {
    size_t n = 2;  // the count and the empty string at the end
    for (const std::string& l : lines) n += l.size() + 1;
    return n;
}

struct ad_places {
    uint16_t model[MODEL_COUNT];
    uint16_t part[CATALOGUE_ENTRIES];
    std::string err;
};

// The ads laid into the rooms in order: the models', then the parts'.
const ad_places& places() {
    static const ad_places p = [] {
        ad_places out{};
        size_t r = 0;
        uint16_t at = AD_ROOMS[0].from;
        auto place = [&](const std::vector<std::string>& lines) -> uint16_t {
            const size_t need = ad_bytes(lines);
            while (r < std::size(AD_ROOMS) && at + need > AD_ROOMS[r].to) {
                if (++r < std::size(AD_ROOMS)) at = AD_ROOMS[r].from;
            }
            if (r >= std::size(AD_ROOMS)) {
                if (out.err.empty()) out.err = "the ads overflow the message pool's free rooms";
                return 0;
            }
            const uint16_t text = uint16_t(at + 1);  // after the count byte
            at = uint16_t(at + need);
            return text;
        };
        for (int m = 0; m < MODEL_COUNT; m++) out.model[m] = place(demo_model_ad_lines(m));
        for (int k = 0; k < CATALOGUE_ENTRIES; k++) out.part[k] = place(demo_part_ad_lines(k));
        return out;
    }();
    return p;
}

}  // namespace

std::vector<std::string> demo_model_ad_lines(int model) {
    if (model < 0 || model >= MODEL_COUNT) return {};
    return {DEMO_MODELS[model].name,
            std::string(MODEL_ADS[model]) + " $" + std::to_string(DEMO_MODELS[model].price)};
}

std::vector<std::string> demo_part_ad_lines(int k) {
    const std::string name = demo_part_name(k);
    if (demo_part_price(k) < PART_PRICE_MIN) return {name};
    for (const part_words& w : PART_ADS)
        if (name == w.name) return {name, w.says + fit_words(demo_part_fit(k))};
    return {name};
}

uint16_t demo_model_ad(int model) {
    return model >= 0 && model < MODEL_COUNT ? places().model[model] : 0;
}
uint16_t demo_part_ad(int k) { return k >= 0 && k < CATALOGUE_ENTRIES ? places().part[k] : 0; }


namespace {

void put_ad(load_image& img, uint16_t text, const std::vector<std::string>& lines) {
    put_byte(img, uint16_t(MSG_POOL + text), uint8_t(lines.size()));
    uint16_t at = uint16_t(AD_TEXTS + text);
    for (const std::string& l : lines) {
        put_text(img, at, l);
        at = uint16_t(at + l.size() + 1);
    }
    put_byte(img, at, 0);  // the empty string that ends the ad
}

// --- messages -------------------------------------------------------------------------
// Each fits before the next message's number; the ones the game writes a
// number into keep room for it (padding that the write replaces).
struct message {
    int16_t number;
    uint8_t style;  // 1 two lines, 2 four lines, 3 one line
    std::vector<std::string> lines;
};
const message MESSAGES[] = {
    {TXT_CAR_HEADING, 1, {"   CARS FOR SALE"}},
    {TXT_PART_HEADING, 1, {"   PARTS FOR SALE"}},
    {MSG_CAR_BOUGHT, 3, {"It's yours!"}},
    {MSG_SHORTFALL, 3, {"You need $" + std::string(10, ' ')}},
    {MSG_WONT_START, 1, {"Won't start.", "Check the bolts."}},
    {MSG_ASK_TOO_HIGH, 3, {"Nobody pays that!"}},
    {MSG_NO_MORE_SPARES, 3, {"Nothing left!"}},
    {MSG_NO_MORE_CARS, 3, {"No cars left."}},
    {MSG_NO_SPARES, 1, {"No spare parts", "to sell."}},
    {MSG_NO_ENGINES, 1, {"No spare engine.", "Buy one."}},
    {MSG_NO_CARBS, 1, {"No spare carbs.", "Buy one."}},
    {MSG_NO_INTAKES, 1, {"No spare intake.", "Buy one."}},
    {MSG_DEALER_OFFER, 3, {std::string(20, ' ')}},
    {MSG_DEALER_WORTHLESS, 1, {"That's junk to me.", "Leave it here?"}},
    {MSG_SOLD_CHEAP, 3, {"Sold! Cheap, too."}},
    {MSG_ASK_ABOVE_VALUE, 3, {"Too much"}},
    {MSG_ASK_STILL_HIGH, 3, {"No sale."}},
    {MSG_WALKS_AWAY, 3, {"Buyer left"}},
    {MSG_SOLD, 3, {"Sold!"}},
    {MSG_DOES_NOT_FIT, 3, {"That won't fit!"}},
};

void put_message(load_image& img, const message& m) {
    put_byte(img, uint16_t(MSG_POOL + m.number), m.style);
    uint16_t at = uint16_t(AD_TEXTS + m.number);
    for (const std::string& l : m.lines) {
        put_text(img, at, l);
        at = uint16_t(at + l.size() + 1);
    }
}

// The dealer's list reuses dialog 4 (the spare parts' list) with its own
// heading; the first key of dialog 4's key list is "C" (choose) and
// becomes "S" (sell) while the dealer's list is up.
constexpr uint16_t SPARES_HEADING = 0x2A3E;

void put_words(load_image& img, uint16_t at, std::initializer_list<int16_t> words) {
    for (int16_t w : words) {
        put_word(img, at, uint16_t(w));
        at = uint16_t(at + 2);
    }
}


// --- dialogs ------------------------------------------------------------------------------
// The classifieds' and the bay's dialogs, laid out as the toolkit reads
// them: the root, its hotspots in order of their left edge, then what is
// only drawn; "next" links the drawing chain. Their texts go to the UI
// text pool's room below the key lists, their key lists after the
// toolkit's own.
struct rec {
    uint16_t index;
    int16_t kind, scheme;
    const char* text;  // a text of the pool, or nullptr
    uint16_t label;    // or a fixed text place of the data segment (0: none)
    int16_t code, x0, y0, x1, y1;
    uint16_t next;
};
struct dialog {
    int16_t number;
    std::vector<rec> records;
    std::vector<std::pair<uint8_t, int16_t>> keys;  // make code -> result code
};

enum : int16_t { S_PANEL = 2, S_BUTTON = 3, S_ROWS = 4, S_PAPER = 5, S_AD = 13 };
constexpr uint8_t K_ESC = 0x01, K_ENTER = 0x1C, K_Y = 0x15, K_N = 0x31, K_B = 0x30, K_L = 0x26, K_C = 0x2E,
                  K_T = 0x14, K_F = 0x21, K_D = 0x20, K_UP = 0x48, K_DOWN = 0x50, K_LEFT = 0x4B,
                  K_RIGHT = 0x4D, K_PGUP = 0x49, K_PGDN = 0x51, K_PLUS = 0x4E, K_MINUS = 0x4A;
constexpr uint16_t SHOP_TEXTS_FROM = 0x2C0, SHOP_TEXTS_TO = 0x420;  // UI text pool offsets
// the car sheet's four last lines (blank, fuel, blank, top speed): the
// sheet writes the numbers after "Fuel:" and "Top speed", so each keeps
// room for them
constexpr uint16_t SHEET_TEXTS = uint16_t(UI_TEXT_POOL + 0x420);
constexpr uint16_t SHEET_NUMBER_ROOM = 8;
constexpr int16_t SHEET_STEP = 6;  // one character of the font
// seven parts at most, then blank, fuel, blank, top speed
constexpr int SHEET_ROWS = 11;
constexpr uint16_t SHEET_FIRST_RECORD = 169;
// the key lists in their room past the heap (demo_ui.h)
constexpr uint16_t SHOP_KEYS_FROM = DEMO_ROOM_SHOP_KEYS, SHOP_KEYS_TO = DEMO_ROOM_JOBS;

// dialog 8's records: the ad hotspots, then the page buttons
constexpr uint16_t AD_REC_FIRST = 80, AD_REC_LAST = 104;
constexpr uint16_t LOOK_REC = 110;

// The engine bay's bolts and wire on the screen: where each bolt of the
// block (1), the intake (2, 3) and the carburettor places (4-9, two a
// place) sits, and the distributor the wire runs to.
struct spot {
    int16_t code, x, y;
};
// A bolt's picture is drawn at its hotspot's corner: the head sits in the
// middle of a box a fair size for a click, as its picture is.
const spot BAY_SPOTS[] = {
    {1, 114, 103}, {2, 118, 53}, {3, 194, 53}, {4, 148, 43}, {5, 164, 43},
    {6, 176, 43},  {7, 192, 43}, {8, 120, 43}, {9, 136, 43}, {BAY_CODE_WIRE, 200, 69},
};
constexpr int16_t BOLT_W = 12, BOLT_H = 10, WIRE_W = 24, WIRE_H = 16;
// the buttons painted on the bay's floor: fit, start, done (x0, x1 each)
constexpr int16_t BAY_BUTTON_X[6] = {16, 86, 124, 196, 234, 304};
constexpr int16_t BAY_BUTTON_Y0 = 166, BAY_BUTTON_Y1 = 180;

std::vector<dialog> shop_dialogs() {
    std::vector<dialog> d;
    {   // 8: the ad page: the ads answer clicks, the margin's buttons turn
        dialog ads{8, {{79, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
                   {{K_ESC, -3}, {K_PGDN, -2}, {K_RIGHT, -2}, {K_PGUP, -1}, {K_LEFT, -1}}};
        for (uint16_t r = AD_REC_FIRST; r <= AD_REC_LAST; r++)
            ads.records.push_back({r, UK_SKIPPED, 0, "Click an ad to answer it", 0, 0, 64, 0, 256, 0, 0});
        ads.records.push_back({105, UK_HOTSPOT, 0, "The page before", 0, -1, 258, 20, 318, 60, 0});
        ads.records.push_back({106, UK_HOTSPOT, 0, "The next page", 0, -2, 258, 70, 318, 110, 0});
        ads.records.push_back({107, UK_HOTSPOT, 0, "Back to the garage", 0, -3, 258, 130, 318, 180, 0});
        ads.records.push_back({108, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0});
        d.push_back(ads);
    }
    // 9: an ad answered: the name, the price, look (cars only), buy, back
    d.push_back({9,
                 {{109, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 113},
                  {LOOK_REC, UK_BUTTON, S_BUTTON, "Look", 0, RC_LOOK, 84, 116, 132, 130, 111},
                  {111, UK_BUTTON, S_BUTTON, "Buy", 0, RC_ACCEPT, 136, 116, 184, 130, 112},
                  {112, UK_BUTTON, S_BUTTON, "Back", 0, RC_DECLINE, 188, 116, 236, 130, 0},
                  {113, UK_BOX, S_PANEL, nullptr, OFFER_NAME, 0, 76, 76, 244, 138, 114},
                  {114, UK_TEXT_CENTRED, S_PANEL, nullptr, OFFER_PRICE, 0, 76, 94, 244, 104, LOOK_REC}},
                 {{K_B, RC_ACCEPT}, {K_ENTER, RC_ACCEPT}, {K_L, RC_LOOK}, {K_ESC, RC_DECLINE}}});
    // 12: selling a car: the asking price
    d.push_back({12,
                 {{199, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 201},
                  {200, UK_BUTTON, S_BUTTON, "Keep it", 0, RC_CANCEL_SALE, 130, 132, 190, 146, 0},
                  {201, UK_BOX, S_PANEL, nullptr, 0, 0, 70, 104, 250, 148, 202},
                  {202, UK_TEXT_CENTRED, S_PANEL, nullptr, OFFER_NAME, 0, 70, 105, 250, 113, 203},
                  {203, UK_TEXT_CENTRED, S_PANEL, "Your price? Type it, Enter", 0, 0, 70, 113, 250, 121, 204},
                  {204, UK_FIELD, S_ROWS, nullptr, ASKING_FIELD, 0, 136, 122, 184, 130, 200}},
                 {{K_ESC, RC_CANCEL_SALE}}});
    // 16: the dealer's offer for a spare part (message 4106 says how much)
    d.push_back({16,
                 {{205, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 208},
                  {206, UK_BUTTON, S_BUTTON, "Sell", 0, RC_ACCEPT, 96, 130, 150, 144, 207},
                  {207, UK_BUTTON, S_BUTTON, "Keep", 0, RC_DECLINE, 170, 130, 224, 144, 0},
                  {208, UK_BOX, S_PANEL, "The dealer", 0, 0, 80, 96, 240, 150, 209},
                  {209, UK_TEXT_CENTRED, S_PANEL, nullptr, DEALER_NAME, 0, 80, 110, 240, 120, 206}},
                 {{K_Y, RC_ACCEPT}, {K_ENTER, RC_ACCEPT}, {K_N, RC_DECLINE}, {K_ESC, RC_DECLINE}}});
    // the list boxes: five rows, up and down, the answers on the right
    auto list = [](int16_t number, uint16_t first, const char* title, uint16_t title_at,
                   std::vector<std::pair<const char*, int16_t>> answers, int rows,
                   std::vector<std::pair<uint8_t, int16_t>> keys) {
        dialog l{number, {}, keys};
        const uint16_t box = uint16_t(first + rows + 3 + answers.size() + 1);
        l.records.push_back({first, UK_LIST_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, box});
        for (int r = 0; r < rows; r++)
            l.records.push_back({uint16_t(first + 1 + r), UK_ROW, S_ROWS, nullptr, 0, int16_t(r + 1), 24,
                                 int16_t(40 + 10 * r), 200, int16_t(50 + 10 * r),
                                 uint16_t(r + 1 < rows ? first + 2 + r : first + rows + 1)});
        const uint16_t up = uint16_t(first + rows + 1);
        l.records.push_back({up, UK_BUTTON, S_BUTTON, "Up", 0, LIST_UP, 208, 40, 228, 62, uint16_t(up + 1)});
        l.records.push_back({uint16_t(up + 1), UK_BUTTON, S_BUTTON, "Dn", 0, LIST_DOWN, 208, 68, 228, 90,
                             uint16_t(up + 2)});
        for (size_t a = 0; a < answers.size(); a++)
            l.records.push_back({uint16_t(up + 2 + a), UK_BUTTON, S_BUTTON, answers[a].first, 0, answers[a].second,
                                 240, int16_t(40 + 24 * a), 312, int16_t(56 + 24 * a),
                                 uint16_t(a + 1 < answers.size() ? up + 3 + a : 0)});
        l.records.push_back({uint16_t(box - 1), UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0});
        l.records.push_back({box, UK_BOX, S_PANEL, title, title_at, 0, 16, 26, 236, int16_t(46 + 10 * rows),
                             uint16_t(first + 1)});
        return l;
    };
    const std::vector<std::pair<uint8_t, int16_t>> scroll = {{K_UP, LIST_UP}, {K_DOWN, LIST_DOWN},
                                                             {K_PGUP, LIST_PAGE_UP}, {K_PGDN, LIST_PAGE_DOWN}};
    auto with = [&](std::vector<std::pair<uint8_t, int16_t>> k) {
        k.insert(k.end(), scroll.begin(), scroll.end());
        return k;
    };
    // 4: the spare parts (the dealer's list too: its first key turns "S")
    d.push_back(list(4, 210, nullptr, SPARES_HEADING, {{"Pick", -3}, {"Back", -4}}, 5,
                     with({{K_C, -3}, {K_ENTER, -3}, {K_ESC, -4}})));
    // 11: the player's cars: take one to the garage, sell one, or leave
    d.push_back(list(11, 222, "Your cars", 0, {{"Drive", -1}, {"Sell", -2}, {"Back", -3}}, 5,
                     with({{K_D, -1}, {K_ENTER, -1}, {K_ESC, -3}})));
    // 38: the car sheet: the parts and their wear, speed and fuel; rows
    // enough for a car with three carburettors and the four last lines,
    // so the top speed is never scrolled out of sight
    d.push_back(list(38, SHEET_FIRST_RECORD, "About this car", 0, {{"Back", -3}}, SHEET_ROWS,
                     with({{K_ENTER, -3}, {K_ESC, -3}})));
    {   // 21: the engine bay: the bolts, the wire, and three buttons
        dialog bay{21, {{249, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
                   {{K_F, BAY_CODE_FIT}, {K_T, BAY_CODE_START}, {K_ESC, BAY_CODE_LEAVE}}};
        std::vector<rec> hot;
        for (const spot& s : BAY_SPOTS) {
            const bool wire = s.code == BAY_CODE_WIRE;
            hot.push_back({0, UK_HOTSPOT, 0, wire ? "The ignition wire" : "A bolt: click to turn it", 0, s.code,
                           s.x, s.y, int16_t(s.x + (wire ? WIRE_W : BOLT_W)),
                           int16_t(s.y + (wire ? WIRE_H : BOLT_H)), 0});
        }
        // the buttons are painted on the bay's backdrop
        hot.push_back({0, UK_HOTSPOT, 0, "Fit the next part", 0, BAY_CODE_FIT, BAY_BUTTON_X[0], BAY_BUTTON_Y0,
                       BAY_BUTTON_X[1], BAY_BUTTON_Y1, 0});
        hot.push_back({0, UK_HOTSPOT, 0, "Start the engine", 0, BAY_CODE_START, BAY_BUTTON_X[2], BAY_BUTTON_Y0,
                       BAY_BUTTON_X[3], BAY_BUTTON_Y1, 0});
        hot.push_back({0, UK_HOTSPOT, 0, "Back to the garage", 0, BAY_CODE_LEAVE, BAY_BUTTON_X[4], BAY_BUTTON_Y0,
                       BAY_BUTTON_X[5], BAY_BUTTON_Y1, 0});
        std::stable_sort(hot.begin(), hot.end(), [](const rec& a, const rec& b) { return a.x0 < b.x0; });
        uint16_t index = 250;
        for (rec& r : hot) r.index = index++;
        bay.records.insert(bay.records.end(), hot.begin(), hot.end());
        bay.records.push_back({index, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0});
        d.push_back(bay);
    }
    // 20: the transmission: its two bolts at x 184, fit one, done
    d.push_back({20,
                 {{264, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
                  {265, UK_HOTSPOT, 0, "Fit a gearbox", 0, BAY_CODE_FIT, BAY_BUTTON_X[0], BAY_BUTTON_Y0,
                   BAY_BUTTON_X[1], BAY_BUTTON_Y1, 0},
                  {266, UK_HOTSPOT, 0, "A bolt: click to turn it", 0, 1, 184, 60, 192, 68, 0},
                  {267, UK_HOTSPOT, 0, "A bolt: click to turn it", 0, 2, 184, 120, 192, 128, 0},
                  {268, UK_HOTSPOT, 0, "Back to the garage", 0, BAY_CODE_LEAVE, BAY_BUTTON_X[4], BAY_BUTTON_Y0,
                   BAY_BUTTON_X[5], BAY_BUTTON_Y1, 0},
                  {269, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
                 {{K_F, BAY_CODE_FIT}, {K_ESC, BAY_CODE_LEAVE}}});
    // 28: the timing light: advance, retard, done
    d.push_back({28,
                 {{270, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 271},
                  {271, UK_BUTTON, S_BUTTON, "Retard", 0, TUNE_RETARD, 60, 150, 124, 164, 272},
                  {272, UK_BUTTON, S_BUTTON, "Advance", 0, TUNE_ADVANCE, 128, 150, 192, 164, 273},
                  {273, UK_BUTTON, S_BUTTON, "Done", 0, TUNE_DONE, 196, 150, 260, 164, 0},
                  {274, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
                 {{K_MINUS, TUNE_RETARD}, {K_LEFT, TUNE_RETARD}, {K_PLUS, TUNE_ADVANCE},
                  {K_RIGHT, TUNE_ADVANCE}, {K_ENTER, TUNE_DONE}, {K_ESC, TUNE_DONE}}});
    return d;
}

std::string put_dialogs(load_image& img) {
    uint16_t text_at = SHOP_TEXTS_FROM, keys_at = SHOP_KEYS_FROM;
    std::map<std::string, uint16_t> texts;  // a text that several records show is kept once
    for (const dialog& d : shop_dialogs()) {
        put_word(img, uint16_t(UI_ROOTS + 2 * d.number), d.records.front().index);
        for (const rec& r : d.records) {
            uint16_t text = 0;
            if (r.label) {
                text = uint16_t(r.label - UI_TEXT_POOL);
            } else if (r.text && texts.count(r.text)) {
                text = texts[r.text];
            } else if (r.text) {
                text = text_at;
                texts[r.text] = text;
                put_text(img, uint16_t(UI_TEXT_POOL + text_at), r.text);
                text_at = uint16_t(text_at + std::string(r.text).size() + 1);
            }
            put_ui_record(img, r.index, r.kind, r.scheme, text, r.code, r.x0, r.y0, r.x1, r.y1, r.next);
        }
        if (!d.keys.empty()) keys_at = put_key_list(img, keys_at, d.number, d.keys);
    }
    if (text_at > SHOP_TEXTS_TO) return "the shop's dialog texts overflow their room";
    if (keys_at > SHOP_KEYS_TO) return "the shop's key lists overflow their room";
    return "";
}

// --- pictures -----------------------------------------------------------------------------
// The newspaper's margins, the engine bay's backdrop, its parts by grade
// (each a masked overlay of the bay's opening, drawn at (96, 9)), the
// bolts, the wire and the timing light's scale.
constexpr int16_t PIC_BOLTS[3] = {1073, 1074, 1075};       // states 1, 2, 3
constexpr int16_t PIC_ENGINES[3] = {PIC_ENGINE_PLAIN, 1077, 1078};
constexpr int16_t PIC_INTAKES[5] = {PIC_INTAKE0, 1082, 1083, 1084, 1085};  // 1081: the stock one on a hot block
constexpr int16_t PIC_CARBS[3][3] = {{1099, 1101, 1102}, {1112, 1113, 1114}, {1115, 1116, 1117}};
constexpr int16_t PIC_TRANS[4] = {1108, 1109, 1111, 1118};
constexpr int PART_W = 128, PART_H = 120;
// where the carburettor places stand in the opening (the first in the
// middle, the second to its right, the third to its left)
constexpr int CARB_X[3] = {52, 80, 24};

bool is_one_of(int16_t n, const int16_t* v, int count) {
    for (int i = 0; i < count; i++)
        if (v[i] == n) return true;
    return false;
}

int grade_of(int16_t n, const int16_t* v, int count) {
    for (int i = 0; i < count; i++)
        if (v[i] == n) return i;
    return -1;
}

const uint8_t GRADE_PAINT[5] = {CYAN, BLUE, RED, GREEN, YELLOW};

void draw_margins(canvas& c) {
    // left: the paper's edge with the page's name; right: three tabs
    c.rect(0, 0, 64, 190, WHITE);
    c.rect(2, 0, 2, 190, LGREY);
    for (int y = 8; y < 190; y += 6) c.rect(10, y, 44, 1, LGREY);
    c.rect(8, 20, 48, 64, WHITE);
    c.frame(8, 20, 48, 64, BLACK);
    c.text(13, 26, "WANT", BLACK, 1);
    c.text(16, 36, "ADS", BLACK, 1);
    c.text(13, 56, "CARS", RED, 1);
    c.text(10, 66, "PARTS", RED, 1);
    c.rect(64, 0, 64, 190, WHITE);
    c.rect(124, 0, 2, 190, LGREY);
    const struct {
        int y, h;
        const char* label;
    } tabs[3] = {{20, 40, "BACK"}, {70, 40, "NEXT"}, {130, 50, "DONE"}};
    for (const auto& t : tabs) {
        c.rect(66, t.y, 60, t.h, YELLOW);
        c.frame(66, t.y, 60, t.h, BLACK);
        c.text(96 - canvas::text_width(t.label) / 2, t.y + t.h / 2 - 3, t.label, BLACK, 1);
    }
}

void draw_backdrop(canvas& c) {
    // the open hood seen from the front: the fenders in the car's own
    // paint (palette entries 6 and 7, which follow the car's colour), the
    // dark opening, the grille and the lamps below
    c.rect(0, 0, 320, 190, DGREY);
    c.rect(0, 150, 320, 40, BLACK);
    c.rect(4, 20, 88, 124, BROWN);
    c.rect(228, 20, 88, 124, BROWN);
    c.rect(4, 20, 88, 6, WHITE);
    c.rect(228, 20, 88, 6, WHITE);
    c.rect(92, 6, 136, 126, BLACK);
    c.frame(92, 6, 136, 126, WHITE);
    c.rect(96, 132, 128, 22, WHITE);
    for (int x = 100; x < 222; x += 6) c.rect(x, 134, 3, 18, DGREY);
    c.disc(48, 142, 14, YELLOW);
    c.disc(272, 142, 14, YELLOW);
    c.disc(48, 142, 9, WHITE);
    c.disc(272, 142, 9, WHITE);
    // the bay's three buttons, painted on the floor in front of the car
    // (the screen is redrawn whole after every turn of a bolt)
    const struct {
        int x0, x1;
        const char* label;
    } buttons[3] = {{BAY_BUTTON_X[0], BAY_BUTTON_X[1], "FIT PART"}, {BAY_BUTTON_X[2], BAY_BUTTON_X[3], "START"},
                    {BAY_BUTTON_X[4], BAY_BUTTON_X[5], "DONE"}};
    for (const auto& b : buttons) {
        c.rect(b.x0, BAY_BUTTON_Y0, b.x1 - b.x0, BAY_BUTTON_Y1 - BAY_BUTTON_Y0, BLUE);
        c.frame(b.x0, BAY_BUTTON_Y0, b.x1 - b.x0, BAY_BUTTON_Y1 - BAY_BUTTON_Y0, LCYAN);
        c.text((b.x0 + b.x1) / 2 - canvas::text_width(b.label) / 2, BAY_BUTTON_Y0 + 4, b.label, WHITE, 1);
    }
}

void draw_engine(canvas& c, int grade) {
    const uint8_t paint = GRADE_PAINT[grade];
    c.rect(28, 58, 72, 46, paint);
    c.frame(28, 58, 72, 46, BLACK);
    c.rect(36, 104, 56, 10, DGREY);       // oil pan
    c.rect(16, 64, 12, 30, DGREY);        // exhaust manifolds
    c.rect(100, 64, 12, 30, DGREY);
    c.disc(64, 98, 10, WHITE);            // pulley
    c.disc(64, 98, 3, BLACK);
    c.rect(104, 58, 10, 12, WHITE);       // the distributor the wire runs to
    if (grade > 0) {
        c.rect(32, 60, 64, 4, grade == 2 ? YELLOW : LBLUE);
        c.text(46, 80, grade == 2 ? "BIG" : "V8", WHITE, 1);
    }
}

void draw_intake(canvas& c, int grade, bool hot_block) {
    const uint8_t paint = grade == 0 ? uint8_t(hot_block ? CYAN : DGREY) : GRADE_PAINT[grade];
    const int top = grade >= 3 ? 26 : 40;
    c.rect(32, top, 64, 58 - top, paint);
    c.frame(32, top, 64, 58 - top, BLACK);
    if (grade == 4) {  // the blower and its belt
        c.rect(40, 22, 48, 8, WHITE);
        c.rect(92, 30, 4, 60, BLACK);
    }
}

void draw_carb(canvas& c, int place, int grade) {
    const int w = 14 + 6 * grade, x = CARB_X[place] + (24 - w) / 2;
    c.rect(x, 20, w, 18, grade == 2 ? WHITE : grade == 1 ? LCYAN : CYAN);
    c.frame(x, 20, w, 18, BLACK);
    c.ellipse(x + w / 2, 16, w / 2 + 2, 4, WHITE);  // the air cleaner
}

void draw_transmission(canvas& c, int grade) {
    c.rect(36, 24, 32, 28, DGREY);        // bell housing
    c.rect(40, 52, 56, 64, GRADE_PAINT[grade]);
    c.frame(40, 52, 56, 64, BLACK);
    c.rect(64, 116, 8, 4, WHITE);         // the shaft
    // the shift pattern: automatic, three on the tree, four on the floor,
    // the close-ratio four
    const char* const marks[4] = {"A", "3", "4", "4R"};
    c.text(grade == 3 ? 46 : 52, 76, marks[grade & 3], WHITE, 2);
}

void draw_bolt(canvas& c, int state) {
    // a hex head in the middle of the picture, outlined in blue (black is
    // the see-through colour): a loose bolt stands out of its hole, yellow;
    // one being tightened is white; a tight one sits flush and shines
    const uint8_t head = state >= 3 ? WHITE : state == 2 ? WHITE : YELLOW;
    const int top = state == 1 ? 1 : 2, h = state == 1 ? 8 : 7;
    c.rect(2, top, 8, h, BLUE);
    c.rect(3, top + 1, 6, h - 2, head);
    c.set(2, top, 0);
    c.set(9, top, 0);
    c.set(2, top + h - 1, 0);
    c.set(9, top + h - 1, 0);
    if (state >= 3) c.rect(4, top + 2, 2, 1, YELLOW);  // the shine
}

// The gearbox's bolt faces the viewer's side: a hex head on its washer,
// the shank's end showing beside it.
void draw_trans_bolt(canvas& c) {
    c.rect(0, 2, 2, 2, LGREY);   // the shank's end
    c.rect(2, 0, 1, 6, WHITE);   // the washer
    c.rect(3, 1, 4, 4, YELLOW);  // the head
    c.rect(4, 1, 1, 4, WHITE);   // its lit edge
}

void draw_wire(canvas& c, bool on) {
    c.rect(0, 2, 6, 12, WHITE);  // the cap on the distributor
    if (on) {
        c.line(6, 8, 23, 8, RED);
        c.line(6, 9, 23, 9, RED);
    } else {
        c.line(6, 8, 16, 15, RED);
        c.line(16, 15, 23, 15, RED);
    }
}

void draw_timing(canvas& c) {
    // the crank pulley under the strobe: marks from row 59 (retarded) to
    // row 83 (advanced) on the screen, the perfect one at row 75
    c.rect(0, 0, 128, 96, BLACK);
    c.disc(36, 62, 30, DGREY);
    c.disc(36, 62, 6, WHITE);
    for (int t = -8; t <= 4; t++) {
        const int y = 2 * t + 75 - 9;
        c.rect(74, y, t == 0 ? 14 : 8, 1, t == 0 ? YELLOW : WHITE);
    }
    c.text(90, 63, "0", YELLOW, 1);
    c.rect(92, 8, 30, 16, RED);  // the lamp
    c.text(96, 12, "GO", WHITE, 1);
}

}  // namespace

bool shop_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode) {
    auto set = [&](int pw, int ph, uint8_t m) {
        *w = pw;
        *h = ph;
        *mask_mode = m;
        return true;
    };
    if (n == PIC_AD_MARGINS) return set(128, 190, 0);
    if (n == PIC_BAY_BODY) return set(320, 190, 0);
    if (n == PIC_TIMING) return set(128, 96, 0);
    if (is_one_of(n, PIC_BOLTS, 3) || n == PIC_BOLT_DROP || n == PIC_TRANS_BOLT) return set(BOLT_W, BOLT_H, 1);
    if (n == PIC_WIRE_ON || n == PIC_WIRE_OFF) return set(WIRE_W, WIRE_H, 1);
    if (is_one_of(n, PIC_ENGINES, 3) || is_one_of(n, PIC_INTAKES, 5) || n == PIC_INTAKE0_TUNED ||
        is_one_of(n, &PIC_CARBS[0][0], 9) || is_one_of(n, PIC_TRANS, 4))
        return set(PART_W, PART_H, 1);
    return false;
}

bool draw_shop_picture(int16_t n, canvas& c) {
    int g;
    if (n == PIC_AD_MARGINS) draw_margins(c);
    else if (n == PIC_BAY_BODY) draw_backdrop(c);
    else if (n == PIC_TIMING) draw_timing(c);
    else if ((g = grade_of(n, PIC_BOLTS, 3)) >= 0) draw_bolt(c, g + 1);
    else if (n == PIC_BOLT_DROP) draw_bolt(c, 1);
    else if (n == PIC_TRANS_BOLT) draw_trans_bolt(c);
    else if (n == PIC_WIRE_ON || n == PIC_WIRE_OFF) draw_wire(c, n == PIC_WIRE_ON);
    else if ((g = grade_of(n, PIC_ENGINES, 3)) >= 0) draw_engine(c, g);
    else if ((g = grade_of(n, PIC_INTAKES, 5)) >= 0) draw_intake(c, g, false);
    else if (n == PIC_INTAKE0_TUNED) draw_intake(c, 0, true);
    else if ((g = grade_of(n, &PIC_CARBS[0][0], 9)) >= 0) draw_carb(c, g / 3, g % 3);
    else if ((g = grade_of(n, PIC_TRANS, 4)) >= 0) draw_transmission(c, g);
    else return false;
    return true;
}

namespace {

void put_bay_pictures(load_image& img) {
    for (int g = 0; g < 3; g++) put_word(img, uint16_t(ENGINE_PICS + 2 * g), uint16_t(PIC_ENGINES[g]));
    for (int g = 0; g < 5; g++) put_word(img, uint16_t(INTAKE_PICS + 2 * g), uint16_t(PIC_INTAKES[g]));
    for (int p = 0; p < 3; p++)
        for (int g = 0; g < 3; g++) put_word(img, uint16_t(CARB_PICS + 10 * p + 2 * g), uint16_t(PIC_CARBS[p][g]));
    for (int g = 0; g < 4; g++) put_word(img, uint16_t(TRANS_PICS + 2 * g), uint16_t(PIC_TRANS[g]));
    for (int s = 0; s < 3; s++) put_word(img, uint16_t(BOLT_PICS + 2 * s), uint16_t(PIC_BOLTS[s]));
}

void put_bay_tables(load_image& img) {
    // one bolt holds the block, two each the intake and every carburettor
    put_words(img, STAGE_BOLTS, {1, 2, 2, 2, 2});
    put_words(img, STAGE_CATEGORY, {0, 3, 2, 2, 2});  // engine, intake, carburettors
    put_words(img, uint16_t(BOLT_PART + 2), {0, 1, 1, 7, 7, 8, 8, 9, 9});
    put_words(img, uint16_t(BOLT_IN_PART + 2), {0, 0, 1, 0, 1, 0, 1, 0, 1});
    // carburettor places per intake grade: the plain intake one (its place
    // set by the engine block), then a pair, a row of three, a pair set
    // wide and a row of three again
    put_words(img, INTAKE_LAYOUTS, {4, 4, 0, 0, 0, 0, 10, 10, 11, 11, 0, 0, 7, 7, 8, 8, 9, 9,
                                    12, 12, 13, 13, 0, 0, 7, 7, 8, 8, 9, 9});
    // the small block takes only the two plainest intakes; the plain
    // intake takes no racing carburettor
    const uint8_t engine_intake[15] = {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
    const uint8_t intake_carb[15] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    put_bytes(img, ENGINE_INTAKE_FIT, engine_intake, sizeof engine_intake);
    put_bytes(img, INTAKE_CARB_FIT, intake_carb, sizeof intake_carb);
    // the transmission's two bolts, rows on the transmission screen
    put_words(img, TRANS_BOLT_ROWS, {60, 120});
}

void put_shop_formats(load_image& img) {
    put_text(img, FMT_OFFER_PRICE, "$%u");
    put_text(img, FMT_SHORTFALL, "%ld");
    // the buyer's counter-offer is written over message 4087's one line
    put_text(img, FMT_HOW_ABOUT, "$%u?");
    put_word(img, HOW_ABOUT_TEXT_PTR, DEMO_MSG_OFFER_LINE);
    put_text(img, FMT_DEALER, "$%ld");
    // the car sheet's words per line (engine, intake, carburettors 1-3,
    // gearbox, tyres) are how far the list box moves each name in: the
    // engine's stack reads as a tree, the intake on the block and the
    // carburettors on the intake
    put_words(img, INFO_LABELS, {0, SHEET_STEP, 2 * SHEET_STEP, 2 * SHEET_STEP, 2 * SHEET_STEP, 0, 0});
    put_text(img, INFO_SPEED_FMT, " %d");
    put_text(img, INFO_FUEL_FMT, " %d");
    uint16_t at = SHEET_TEXTS;
    const char* const sheet[4] = {"", "Fuel:", "", "Top speed"};
    for (int k = 0; k < 4; k++) {
        put_word(img, uint16_t(INFO_EXTRAS + 2 * k), at);
        put_text(img, at, sheet[k]);
        const uint16_t len = uint16_t(std::string(sheet[k]).size());
        for (uint16_t i = uint16_t(len + 1); i <= len + SHEET_NUMBER_ROOM; i++) put_byte(img, uint16_t(at + i), 0);
        at = uint16_t(at + len + 1 + (len ? SHEET_NUMBER_ROOM : 0));
    }
    put_text(img, SPARES_HEADING, "Spares");
    put_text(img, DEALER_HEADING_SALE, "To sell");
    put_text(img, DEALER_HEADING_REST, "Spares");
}

}  // namespace

void put_shop_tables(load_image& img) {
    put_bay_tables(img);
    put_bay_pictures(img);
    // the newspaper's page: black on the paper's white
    const uint8_t paper[5] = {0, 15, 15, 0, 0};
    put_bytes(img, uint16_t(DRIVER_COLOURS + 5 * S_AD), paper, sizeof paper);
    put_dialogs(img);
    put_shop_formats(img);
    // the cars for sale: the model table's chain from model 0
    put_byte(img, CARS_FOR_SALE, 0);
    for (int m = 0; m < MODEL_COUNT; m++) put_ad(img, demo_model_ad(m), demo_model_ad_lines(m));
    for (int k = 0; k < CATALOGUE_ENTRIES; k++) put_ad(img, demo_part_ad(k), demo_part_ad_lines(k));
    for (const message& m : MESSAGES) put_message(img, m);
}

std::string check_shop_data() {
    if (!places().err.empty()) return places().err;
    load_image scratch = blank_image();
    const std::string dialogs = put_dialogs(scratch);
    if (!dialogs.empty()) return dialogs;
    // the racers' names end before the second room
    size_t racers = DEMO_NAMES_AT;
    for (const demo_racer& r : DEMO_RACERS) racers += std::string(r.name).size() + 1;
    if (racers > RACERS_END) return "the racers' names run into the ads";
    for (int m = 0; m < MODEL_COUNT; m++)
        for (const std::string& l : demo_model_ad_lines(m))
            if (l.size() > DEMO_AD_LINE_CHARS) return "ad line too wide: " + l;
    for (int k = 0; k < CATALOGUE_ENTRIES; k++) {
        const std::vector<std::string> lines = demo_part_ad_lines(k);
        if (demo_part_price(k) >= PART_PRICE_MIN && lines.size() < 2)
            return std::string("an advertised part without an ad: ") + demo_part_name(k);
        for (const std::string& l : lines)
            if (l.size() > DEMO_AD_LINE_CHARS) return "ad line too wide: " + l;
    }
    return "";
}

}  // namespace demo
