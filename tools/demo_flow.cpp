// The demo game's data for the game flow; see demo_flow.h.
#include "demo_flow.h"

#include <string>
#include <vector>

#include "demo_hot.h"
#include "modules/flow_clock.h"
#include "modules/flow_demo.h"
#include "modules/flow_main.h"
#include "modules/flow_state.h"
#include "platform/gfx.h"

namespace demo {

const char* const DEMO_MONTHS[4] = {"June", "July", "August", "September"};

namespace {

constexpr uint16_t PAL_TITLE = 0x02D4;
// Free room of the message pool's text area (DGROUP offsets) for the texts
// that are not messages: the month names and the garage's label.
constexpr uint16_t FLOW_TEXTS_AT = uint16_t(MSG_POOL_TEXT + DEMO_NAMES_END);

struct demo_message {
    uint16_t number;
    uint8_t style;
    std::vector<std::string> lines;
};

// The flow's messages that the toolkit's demo data does not hold already.
// Their numbers are fixed, and some lie close to the next message, so the
// short ones are short on purpose.
const demo_message MESSAGES[] = {
    {MSG_SUMMER_OVER, 1, {"Summer is over!", "School starts soon."}},
    {MSG_NO_CASH_FOR_GAS, 3, {"No money!"}},
    {MSG_TANK_FULL, 3, {"Your tank is full."}},
};

void put_message(load_image& img, const demo_message& m) {
    put_byte(img, uint16_t(MSG_POOL_TEXT - 1 + m.number), m.style);
    uint16_t at = uint16_t(MSG_POOL_TEXT + m.number);
    for (const std::string& line : m.lines) {
        put_text(img, at, line);
        at = uint16_t(at + line.size() + 1);
    }
}

void put_calendar(load_image& img) {
    // Two months to a page: June and July on one, August and September on
    // the other; rows of 7 pixels, columns of 18.
    put_word(img, CAL_X_ORIGIN, 16);
    const uint16_t month_y[4] = {22, 76, 22, 76}, first_week[4] = {3, 5, 9, 14};
    uint16_t at = FLOW_TEXTS_AT;
    for (int m = 0; m < 4; m++) {
        put_word(img, uint16_t(CAL_MONTH_Y + 2 * m), month_y[m]);
        put_word(img, uint16_t(CAL_MONTH_WEEK + 2 * m), first_week[m]);
        put_word(img, uint16_t(MONTH_NAMES + 2 * m), at);
        put_text(img, at, DEMO_MONTHS[m]);
        at = uint16_t(at + std::string(DEMO_MONTHS[m]).size() + 1);
    }
    put_text(img, CAL_STATUS_TEXT, "Your summer so far");
    put_text(img, DATE_FORMAT, "%s %d");
    put_word(img, STATUS_LABEL_AT, at);
    put_text(img, at, "Garage");
}

void put_garage(load_image& img) {
    put_text(img, GARAGE_STATUS_TEXT, "");
    put_text(img, COUNT_DIGITS, "0");  // the message's "00" takes the count
    // what needs a car in the garage: paint, tyres, transmission, engine
    // bay, stickers
    const uint16_t codes[NO_CAR_CODE_COUNT] = {GC_PAINT, GC_TIRES, GC_TRANSMISSION, GC_ENGINE_BAY, GC_STICKERS};
    for (int k = 0; k < NO_CAR_CODE_COUNT; k++) put_word(img, uint16_t(NO_CAR_CODES + 2 * k), codes[k]);
    put_text(img, GARAGE_LEAVING_TITLE, "So long, old friend");
}

}  // namespace

void put_flow_tables(load_image& img) {
    // the drive-in at night keeps the normal colours
    for (uint8_t c = 0; c < 16; c++) put_byte(img, uint16_t(PAL_TITLE + c), c);
    put_byte(img, uint16_t(PAL_TITLE + 16), 0);
    // the newspaper's date line: black on the paper's white
    const uint8_t date_scheme[5] = {0, 15, 15, 0, 0};
    put_bytes(img, uint16_t(DRIVER_COLOURS + 5 * DATE_SCHEME), date_scheme, sizeof date_scheme);
    put_calendar(img);
    put_garage(img);
    put_word(img, NEWS_PHOTO_SHOWN, 0xFFFF);
    // the screen of type 20 walks these entries in turn
    const uint16_t sequence[] = {0, 1, 0, 3, 2};
    for (size_t i = 0; i < sizeof sequence / sizeof sequence[0]; i++)
        put_word(img, uint16_t(DEMO_SEQ + 2 * i), sequence[i]);
    for (const demo_message& m : MESSAGES) put_message(img, m);
    put_hot_names(img);
}

}  // namespace demo
