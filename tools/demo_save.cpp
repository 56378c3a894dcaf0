// The demo game's saved-game data; see demo_save.h.
#include "demo_save.h"

#include <string>

#include "modules/flow_end.h"
#include "modules/flow_save.h"
#include "platform/lib.h"
#include "demo_ending.h"

namespace demo {

namespace {

// The fifteen list lines of the slots: 16 bytes each in the message pool,
// in a stretch no message uses (3024-3263: after the classified ads, before
// the ad page's headings at 3288; the race results' messages lie in
// 5300-5539), and the message that asks for a name.
constexpr uint16_t SLOT_LINES_FIRST = 3024;
constexpr uint16_t BLANK_NAME_MSG = 5560;

// A message of the pool: its box style, then its lines.
void put_message(load_image& img, uint16_t number, uint8_t style, const std::string& line) {
    put_byte(img, uint16_t(SAVE_TEXTS - 1 + number), style);
    put_text(img, uint16_t(SAVE_TEXTS + number), line);
    put_byte(img, uint16_t(SAVE_TEXTS + number + line.size() + 1), 0);
}

// The king's ending's records: source x, source y, width, height,
// destination x (+ 80 for the window's frames), destination y.
struct king_rec {
    uint8_t sx, sy, w, h, dx, dy;
};
// The sheet of picture 6: the king's poses at x 0 (standing), 24 (bowing),
// 48 (the crown held up), 72 (without it), all 24 by 40; the crown 16 by
// 12 at (96, 28); the cup 16 by 16 at (112, 24). In the 80 by 44 window
// over the car's roof the king stands at x 28, so his x is 80 + 28.
constexpr uint8_t KING_AT = 108, CUP_AT = 80 + 62, CROWN_AT = 80 + 32;
const king_rec KING_CUP = {112, 24, 16, 16, CUP_AT, 0};
const king_rec KING_FRAMES_DEMO[KING_FRAME_COUNT] = {
    // he rises out of the car, head first
    {0, 0, 24, 7, KING_AT, 0}, {0, 0, 24, 14, KING_AT, 0}, {0, 0, 24, 21, KING_AT, 0},
    {0, 0, 24, 28, KING_AT, 0}, {0, 0, 24, 35, KING_AT, 0}, {0, 0, 24, 40, KING_AT, 0},
    // bows twice, then holds the crown up (the long pause after frame 12)
    {24, 0, 24, 40, KING_AT, 0}, {0, 0, 24, 40, KING_AT, 0}, {24, 0, 24, 40, KING_AT, 0},
    {0, 0, 24, 40, KING_AT, 0}, {48, 0, 24, 40, KING_AT, 0}, {48, 0, 24, 40, KING_AT, 0},
    // and sinks back without it
    {72, 0, 24, 40, KING_AT, 0}, {72, 0, 24, 33, KING_AT, 0}, {72, 0, 24, 26, KING_AT, 0},
    {72, 0, 24, 19, KING_AT, 0}, {72, 0, 24, 12, KING_AT, 0}, {72, 0, 24, 5, KING_AT, 0},
    // the crown left on the roof, the last picture of the scene
    {96, 28, 16, 12, CROWN_AT, 0},
};
// Picture 7: bursts 16 by 12 at x 0, 32 by 24 at 16, 48 by 36 at 48;
// three fireworks growing over the garage's back wall, left to right.
const king_rec KING_MOVES_DEMO[KING_MOVE_COUNT] = {
    {0, 0, 16, 12, 60, 40},   {16, 0, 32, 24, 52, 34},  {48, 0, 48, 36, 44, 28},
    {0, 0, 16, 12, 150, 24},  {16, 0, 32, 24, 142, 18}, {48, 0, 48, 36, 134, 12},
    {0, 0, 16, 12, 236, 44},  {16, 0, 32, 24, 228, 38}, {48, 0, 48, 36, 220, 32},
};

void put_king_rec(load_image& img, uint16_t at, const king_rec& r, bool with_y) {
    const uint8_t b[6] = {r.sx, r.sy, r.w, r.h, r.dx, r.dy};
    put_bytes(img, at, b, with_y ? 6 : 5);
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

    // the king's ending: its two animations and the pictures they load
    put_king_rec(img, KING_FRAME_FIRST, KING_CUP, false);
    for (int k = 0; k < KING_FRAME_COUNT; k++)
        put_king_rec(img, uint16_t(KING_FRAMES + KING_RECORD_BYTES * k), KING_FRAMES_DEMO[k], false);
    for (int k = 0; k < KING_MOVE_COUNT; k++)
        put_king_rec(img, uint16_t(KING_MOVES + KING_RECORD_BYTES * k), KING_MOVES_DEMO[k], true);
    put_word(img, KING_PIC_LIST_A, uint16_t(PIC_FAREWELL));
    put_word(img, uint16_t(KING_PIC_LIST_A + 2), 0);
    put_word(img, KING_PIC_LIST_B, uint16_t(PIC_FIREWORKS));
    put_word(img, uint16_t(KING_PIC_LIST_B + 2), 0);
}

}  // namespace demo
