// The demo game's saved-game data; see demo_save.h.
#include "demo_save.h"

#include <string>

#include "modules/flow_end.h"
#include "modules/flow_save.h"

namespace demo {

namespace {

// The fifteen list lines of the slots: 16 bytes each in the message pool,
// in a stretch no message uses (2450-2689: after the names and the
// calendar's texts, before the part names; the race results' messages lie
// in 5300-5539), and the message that asks for a name.
constexpr uint16_t SLOT_LINES_FIRST = 2450;
constexpr uint16_t BLANK_NAME_MSG = 5560;

// A message of the pool: its box style, then its lines.
void put_message(load_image& img, uint16_t number, uint8_t style, const std::string& line) {
    put_byte(img, uint16_t(SAVE_TEXTS - 1 + number), style);
    put_text(img, uint16_t(SAVE_TEXTS + number), line);
    put_byte(img, uint16_t(SAVE_TEXTS + number + line.size() + 1), 0);
}

}  // namespace

void put_save_tables(load_image& img) {
    // drive letter, ":DURIRO", the number's place, ".SAV": "C:DURIRO7.SAV"
    for (uint16_t t : {SAVE_TEMPLATE_SCAN, SAVE_TEMPLATE_LOAD, SAVE_TEMPLATE_SAVE})
        put_text(img, t, ":DURIRO#.SAV");
    // an empty slot shows a blank name field
    const std::string empty(SLOT_NAME_CHARS, '_');
    put_text(img, EMPTY_SLOT_LABEL, empty);
    for (int n = 1; n <= SAVE_SLOTS; n++) {
        const uint16_t t = uint16_t(SLOT_LINES_FIRST + 16 * (n - 1));
        put_word(img, uint16_t(SLOT_TEXT + 2 * n), t);
        put_text(img, uint16_t(SAVE_TEXTS + t), empty);
    }
    put_message(img, BLANK_NAME_MSG, 1, "Give the game a name first.");
    put_word(img, MSG_BLANK_NAME, BLANK_NAME_MSG);

    // the hall of fame: ten rows 13 pixels apart, "hrs" after each score,
    // and the colours of its schemes: gold names on the dark board
    for (int i = 0; i < 10; i++) put_word(img, uint16_t(HALL_ROW_Y + 2 * i), uint16_t(44 + 13 * i));
    put_text(img, HALL_UNIT_TEXT, "hrs");
    const uint8_t scheme8[SCHEME_BYTES] = {14, 0, 6, 14, 1};
    const uint8_t scheme7[SCHEME_BYTES] = {15, 0, 8, 7, 1};
    put_bytes(img, HALL_SCHEME_8, scheme8, SCHEME_BYTES);
    put_bytes(img, HALL_SCHEME_7, scheme7, SCHEME_BYTES);
}

}  // namespace demo
