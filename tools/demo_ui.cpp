// The demo image's dialogs and messages; see demo_ui.h. Each dialog is a
// table of its records in index order: the root, the hotspots (sorted by
// their left edge), then what is only drawn; "next" links the drawing
// chain. The offsets come from the toolkit's own headers.
#include "demo_ui.h"

#include "demo_pictures.h"

#include <string>
#include <utility>
#include <vector>

#include "modules/flow_state.h"  // NAME_ENTER
#include "modules/race_gas.h"    // the gas station's dialog and answers
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// --- colour schemes: text, text background, fill, line, frame style -------------------
enum : int16_t { S_PANEL = 2, S_BUTTON = 3, S_ROWS = 4, S_PAPER = 5, S_WARN = 6 };
const struct {
    int16_t number;
    uint8_t c[5];
} SCHEMES[] = {
    // not light grey: colours 6 and 7 are the paint of the car on show
    {S_PANEL, {0, 11, 11, 0, 1}},      // black on light cyan, a black frame
    {S_BUTTON, {15, 1, 1, 11, 2}},     // white on blue, light cyan double frame
    {S_ROWS, {0, 15, 15, 12, 0}},      // list rows and fields: black on white, red marks
    {S_PAPER, {0, 14, 14, 0, 1}},      // the newspaper's buttons: black on yellow
    {S_WARN, {15, 4, 4, 14, 2}},       // the fatal message: white on red, yellow frame
    {MSG_SCHEME, {0, 15, 15, 0, 0}},   // messages: black on the boxes' white face
};

// --- records ----------------------------------------------------------------------------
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
    std::vector<rec> records;  // the first is the root
    std::vector<std::pair<uint8_t, int16_t>> keys;  // make code -> result code
};

constexpr uint8_t K_ESC = 0x01, K_ENTER = 0x1C, K_Y = 0x15, K_N = 0x31, K_S = 0x1F, K_L = 0x26, K_Q = 0x10,
                  K_UP = 0x48, K_DOWN = 0x50, K_PGUP = 0x49, K_PGDN = 0x51, K_F1 = 0x3B,
                  K_C = 0x2E, K_P = 0x19, K_D = 0x20, K_G = 0x22, K_B = 0x30;
// a list's class for Enter that makes it a click where the pointer is
constexpr int16_t ENTER_CLICKS = KEY_CLASS_BUTTON1 + 50;

constexpr uint16_t SAVE_NAME_FIELD = 0x2A2E;  // the save screen's name, 15 characters
constexpr int16_t NAME_CHARS = 15;

const dialog DIALOGS[] = {
    // 24: under a timed message: no records, any key or click ends it
    {DLG_TIMED_MESSAGE, {{1, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}}, {}},

    // 29: a one-line message and OK
    {DLG_MESSAGE,
     {{2, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 4},
      {3, UK_BUTTON, S_BUTTON, "OK", 0, 1, 136, 104, 184, 118, 0},
      {4, UK_BOX, S_PANEL, nullptr, 0, 0, 60, 70, 260, 126, 5},
      {5, UK_TEXT_CENTRED, S_PANEL, nullptr, DLG_MESSAGE_LABEL, 0, 60, 76, 260, 98, 3}},
     {{K_ENTER, 1}, {K_ESC, 1}}},

    // 27: the quit menu over the garage
    {27,
     {{6, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 12},
      {7, UK_BUTTON, S_BUTTON, "Save game", 0, -3, 110, 56, 210, 70, 8},
      {8, UK_BUTTON, S_BUTTON, "Load game", 0, -2, 110, 78, 210, 92, 9},
      {9, UK_BUTTON, S_BUTTON, "New game", 0, -1, 110, 100, 210, 114, 10},
      {10, UK_BUTTON, S_BUTTON, "Quit Tarmaq", 0, -20, 110, 122, 210, 136, 11},
      {11, UK_BUTTON, S_BUTTON, "Back", 0, -22, 110, 144, 210, 158, 0},
      {12, UK_BOX, S_PANEL, "Menu", 0, 0, 96, 36, 224, 166, 7}},
     // the demonstration takes the sixth entry: Back
     {{K_ESC, -22}, {K_S, -3}, {K_L, -2}, {K_N, -1}, {K_Q, -20}, {K_B, -22}}},

    // 2: the name on the entry form (picture 1016 at (16, 6))
    {2,
     {{13, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 14},
      {14, UK_FIELD, S_ROWS, nullptr, 0, 0, 64, 124, 64 + 6 * NAME_CHARS, 132, 15},
      {15, UK_TEXT, S_ROWS, "Type your name and press Enter", 0, 0, 64, 140, 244, 148, 0}},
     // Enter signs the form (-3: a new game); Esc turns to the saved
     // games. The demonstration presses the second entry on this screen,
     // so Enter must stay there: without it the name was never confirmed.
     {{K_ESC, -2}, {K_ENTER, NAME_ENTER}}},

    // 7: the newspaper's front page (picture 1021): what to read
    {7,
     {{16, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 17},
      {17, UK_BUTTON, S_PAPER, "Cars for sale", 0, 1, 132, 140, 224, 154, 18},
      {18, UK_BUTTON, S_PAPER, "Parts for sale", 0, 2, 132, 160, 224, 174, 19},
      {19, UK_BUTTON, S_PAPER, "To the garage", 0, 3, 236, 150, 316, 164, 0},
      {20, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
     // the demonstration reads the cars (the first entry) while it has
     // no car; C and P are the buttons' keys for everyone
     {{K_C, 1}, {K_P, 2}, {K_ESC, 3}, {K_ENTER, 3}}},

    // 15, 31, 6: the saved games' notices
    {15,
     {{21, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 23},
      {22, UK_BUTTON, S_BUTTON, "OK", 0, -1, 136, 104, 184, 118, 0},
      {23, UK_BOX, S_PANEL, nullptr, 0, 0, 60, 70, 260, 126, 24},
      {24, UK_TEXT_CENTRED, S_PANEL, "There are no saved games yet.", 0, 0, 60, 76, 260, 98, 22}},
     {{K_ENTER, -1}, {K_ESC, -1}}},
    {31,
     {{25, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 27},
      {26, UK_BUTTON, S_BUTTON, "OK", 0, -1, 136, 104, 184, 118, 0},
      {27, UK_BOX, S_PANEL, nullptr, 0, 0, 50, 70, 270, 126, 28},
      {28, UK_TEXT_CENTRED, S_PANEL, "That saved game is damaged.", 0, 0, 50, 76, 270, 98, 26}},
     {{K_ENTER, -1}, {K_ESC, -1}}},
    {6,
     {{29, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 31},
      {30, UK_BUTTON, S_BUTTON, "OK", 0, -1, 136, 104, 184, 118, 0},
      {31, UK_BOX, S_PANEL, nullptr, 0, 0, 50, 70, 270, 126, 32},
      {32, UK_TEXT_CENTRED, S_PANEL, "The game could not be saved.", 0, 0, 50, 76, 270, 98, 30}},
     {{K_ENTER, -1}, {K_ESC, -1}}},

    // 30: save over an old game?
    {30,
     {{33, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 36},
      {34, UK_BUTTON, S_BUTTON, "Replace", 0, -20, 86, 104, 150, 118, 35},
      {35, UK_BUTTON, S_BUTTON, "Cancel", 0, -21, 170, 104, 234, 118, 0},
      {36, UK_BOX, S_PANEL, nullptr, 0, 0, 60, 70, 260, 126, 37},
      {37, UK_TEXT_CENTRED, S_PANEL, "Replace the game saved here?", 0, 0, 60, 76, 260, 98, 34}},
     {{K_Y, -20}, {K_ENTER, -20}, {K_N, -21}, {K_ESC, -21}}},

    // 3: the saved games to load (picture 1015; buttons 1018, 1020 at x 240)
    {3,
     {{38, UK_LIST_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 49},
      {39, UK_ROW, S_ROWS, nullptr, 0, 1, 24, 40, 200, 50, 40},
      {40, UK_ROW, S_ROWS, nullptr, 0, 2, 24, 50, 200, 60, 41},
      {41, UK_ROW, S_ROWS, nullptr, 0, 3, 24, 60, 200, 70, 42},
      {42, UK_ROW, S_ROWS, nullptr, 0, 4, 24, 70, 200, 80, 43},
      {43, UK_ROW, S_ROWS, nullptr, 0, 5, 24, 80, 200, 90, 44},
      {44, UK_BUTTON, S_BUTTON, "Up", 0, LIST_UP, 208, 40, 228, 62, 45},
      {45, UK_BUTTON, S_BUTTON, "Dn", 0, LIST_DOWN, 208, 68, 228, 90, 0},
      {46, UK_HOTSPOT, 0, "Load the chosen game", 0, -3, 240, 100, 312, 132, 0},
      {47, UK_HOTSPOT, 0, "Back", 0, -4, 240, 140, 312, 172, 0},
      {48, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0},
      {49, UK_BOX, S_PANEL, "Load a game", 0, 0, 16, 26, 236, 96, 39}},
     {{K_ESC, -4}, {K_ENTER, -3}, {K_UP, LIST_UP}, {K_DOWN, LIST_DOWN}, {K_PGUP, LIST_PAGE_UP},
      {K_PGDN, LIST_PAGE_DOWN}}},

    // 5: the save slots with the name field (picture 1017 at (72, 169))
    {DLG_SAVE,
     {{50, UK_LIST_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 62},
      {51, UK_ROW, S_ROWS, nullptr, 0, 1, 24, 40, 200, 50, 52},
      {52, UK_ROW, S_ROWS, nullptr, 0, 2, 24, 50, 200, 60, 53},
      {53, UK_ROW, S_ROWS, nullptr, 0, 3, 24, 60, 200, 70, 54},
      {54, UK_ROW, S_ROWS, nullptr, 0, 4, 24, 70, 200, 80, 55},
      {55, UK_ROW, S_ROWS, nullptr, 0, 5, 24, 80, 200, 90, 57},
      {56, UK_HOTSPOT, 0, "Click to type a name", 0, LIST_EDIT, 80, 173, 80 + 6 * NAME_CHARS, 183, 0},
      {57, UK_BUTTON, S_BUTTON, "Up", 0, LIST_UP, 208, 40, 228, 62, 58},
      {58, UK_BUTTON, S_BUTTON, "Dn", 0, LIST_DOWN, 208, 68, 228, 90, 61},
      {59, UK_HOTSPOT, 0, "Save in the chosen slot", 0, -3, 240, 100, 312, 132, 0},
      {60, UK_HOTSPOT, 0, "Back", 0, -4, 240, 140, 312, 172, 0},
      {61, UK_FIELD, S_ROWS, nullptr, SAVE_NAME_FIELD, 0, 80, 175, 80 + 6 * NAME_CHARS, 183, 0},
      {62, UK_BOX, S_PANEL, "Save the game", 0, 0, 16, 26, 236, 96, 51}},
     {{K_ESC, -4}, {K_ENTER, -3}, {K_UP, LIST_UP}, {K_DOWN, LIST_DOWN}, {K_PGUP, LIST_PAGE_UP},
      {K_PGDN, LIST_PAGE_DOWN}}},

    // 13: the buyer's counter-offer (message 4087 says it)
    {13,
     {{63, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 64},
      {64, UK_BUTTON, S_BUTTON, "Deal", 0, -20, 96, 150, 150, 164, 65},
      {65, UK_BUTTON, S_BUTTON, "No deal", 0, -21, 170, 150, 224, 164, 0},
      {66, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 0}},
     {{K_Y, -20}, {K_ENTER, -20}, {K_N, -21}, {K_ESC, -21}}},

    // 10: the garage (picture 1032): the things in it answer clicks, the
    // status line says what each does
    {10,
     {{115, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 134},
      {116, UK_HOTSPOT, 0, "Your cars", 0, 6, 0, 142, 40, 188, 0},
      {117, UK_HOTSPOT, 0, "The paper: cars and parts", 0, 1, 8, 82, 60, 148, 0},
      {118, UK_HOTSPOT, 0, "Work on the engine", 0, 10, 16, 18, 56, 74, 0},
      {119, UK_HOTSPOT, 0, "Paint body", 0, 11, 40, 142, 100, 188, 0},
      {120, UK_HOTSPOT, 0, "Change the gearbox", 0, 9, 56, 18, 96, 74, 0},
      {121, UK_HOTSPOT, 0, "Sell spare parts", 0, 5, 60, 82, 100, 148, 0},
      {122, UK_HOTSPOT, 0, "Change tires", 0, 8, 96, 18, 136, 74, 0},
      {123, UK_HOTSPOT, 0, "Paint job", 0, 7, 100, 76, 148, 148, 0},
      {124, UK_HOTSPOT, 0, "Wheels and trim", 0, 12, 100, 142, 160, 188, 0},
      {125, UK_BUTTON, S_BUTTON, "Menu", 0, 4, 142, 4, 170, 16, 0},
      {126, UK_HOTSPOT, 0, "Stance and body kit", 0, 13, 160, 142, 220, 188, 0},
      {127, UK_HOTSPOT, 0, "The calendar", 0, 3, 176, 16, 232, 56, 0},
      {128, UK_HOTSPOT, 0, "Radio: music on or off", 0, -40, 176, 60, 232, 90, 0},
      {129, UK_HOTSPOT, 0, "Stickers", 0, 14, 220, 142, 280, 188, 0},
      {130, UK_HOTSPOT, 0, "About the garage", 0, 17, 236, 8, 250, 40, 0},
      {131, UK_HOTSPOT, 0, "Drive to the drive-in", 0, 2, 252, 8, 316, 74, 0},
      {132, UK_HOTSPOT, 0, "Drive to the gas station", 0, 15, 252, 74, 316, 140, 0},
      {133, UK_HOTSPOT, 0, "About this car", 0, 16, 280, 142, 320, 188, 0},
      {134, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 125},
      // past the list's end, so never drawn nor hit: the box the
      // demonstration's pointer goes to when it picks the Enter entry
      // below (the entry's code is the click class's), so that its click
      // lands on the door to the drive-in and not wherever it was
      {135, UK_NOTHING, 0, nullptr, 0, ENTER_CLICKS, 252, 8, 316, 74, 0}},
     // N opens the newspaper: the key the demonstration presses while
     // the garage is empty. With a car the demonstration clicks (Enter)
     // the hotspot of an entry drawn at random: these entries are the
     // places it visits, as they are a player's shortcuts.
     {{K_N, 1}, {K_ESC, 4}, {K_F1, 17}, {K_G, 15}, {K_D, 2}, {K_ENTER, ENTER_CLICKS}}},

    // 32: the fatal message; its five records are moved down 80 rows
    // (5 during a race) while it shows
    {DLG_FATAL,
     {{277, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0, 279},
      {278, UK_BUTTON, S_BUTTON, "OK", 0, 1, 136, 36, 184, 50, 0},
      {279, UK_BOX, S_WARN, "Trouble", 0, 0, 30, 0, 290, 58, 280},
      {280, UK_TEXT_CENTRED, S_WARN, nullptr, FATAL_LABEL, 0, 30, 11, 290, 21, 281},
      {281, UK_TEXT_CENTRED, S_WARN, nullptr, FATAL_LINE2, 0, 30, 21, 290, 31, 282},
      {282, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0, 278}},
     {{K_ENTER, 1}, {K_ESC, 1}}},
};

// Key lists of dialogs whose records another area lays out: the gas
// station's (the demonstration draws its picks from entry 1 on there, so
// the pump comes first after Esc).
const struct {
    int16_t number;
    std::vector<std::pair<uint8_t, int16_t>> keys;
} KEYS_ONLY[] = {
    {GAS_DIALOG, {{K_ESC, GAS_LEAVE}, {K_P, GAS_PUMP}, {K_L, GAS_LEAVE}}},
};

// --- messages: number (its pool offset), style, lines -------------------------------------
struct msg_style {
    int16_t k, picture, lines, x, y, text_x, text_y;
};
const msg_style STYLES[] = {
    {1, 1010, 2, 72, 60, 0, 13},  // the note: two lines
    {2, 1011, 4, 40, 50, 0, 12},  // the board: four lines
    {3, 1012, 1, 96, 70, 0, 12},  // the tag: one line
};
struct message {
    uint16_t number;
    int8_t style;
    std::vector<const char*> lines;
};
const message MESSAGES[] = {
    {3376, 1, {"Too many cars here!", "Sell one to make room."}},
    {3446, 1, {"The shelves are full.", "One more part won't fit."}},
    {3527, 1, {"Too many spare parts!", "Sell 00 of them first."}},
    {3623, 3, {"Garage full!"}},
    {3647, 3, {"Shelves full!"}},
    {3711, 1, {"Car won't run!", "Fix it first."}},
    {3834, 3, {"You have no car!"}},
    {3862, 3, {"No car in garage!"}},
    {3918, 3, {"No parts to show."}},  // no spare tyres to fit, no parts on the car sheet
    {3954, 1, {"No spare gearbox.", "Buy one first."}},
    {DEMO_MSG_OFFER, 3, {"$?              "}},
    {5934, 1, {"The tank is nearly empty.", "Get gas first."}},  // ends before 5985
    {6143, 1, {"You are broke!", "The summer ends here."}},
    {6204, 1, {"You beat the king!", "The crown is yours."}},
    {6247, 3, {"Same car!"}},
    {6261, 1, {"Take the old gearbox", "out first."}},
    // the garage's help, short enough to end before the body shop's
    // refusals that follow it in the pool (a longer text ran into them,
    // and the refusals drew its last words over the garage)
    {6390, 3, {"Click what to fix."}},  // ends before 6420
    {6420, 3, {"Not on this car."}},         // the lowered stance
    {6454, 3, {"Not on this car."}},         // the body kit and the wheels
    {6489, 3, {"Not enough money."}},
    {6517, 3, {"Stickers are $5."}},
};

// The fixed texts the list box, the text entry and the fatal message use.
const struct {
    uint16_t at;
    const char* text;
} FIXED_TEXTS[] = {
    {LIST_SFX_TEXT, " "},      // the byte before a percentage: its blank
    {LIST_ZERO_TEXT, " new"},  // the suffix of a part as good as new
    {LIST_SFX_GAP, ""},        // between an entry and its suffix in a field
    {LIST_EMPTY_TEXT, ""},
    {LIST_EDIT_START, ""},     // typing into an empty slot starts from nothing
    {TEXT_BLANK, " "},
    // EMPTY_SLOT_LABEL is the save screen's (tools/demo_save.cpp)
    {FATAL_LINE2_FROM, "Press Enter to go on."},
    {FATAL_PREFIX, ""},
};

// Where the key lists go: the tail of the text pool, after the texts and
// before the labels the toolkit writes into (a test checks the room).
constexpr uint16_t KEY_LISTS = 0x2800;

}  // namespace

void put_ui_record(load_image& img, uint16_t index, int16_t kind, int16_t scheme, uint16_t text, int16_t code,
                   int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t next) {
    const int16_t v[9] = {kind, scheme, int16_t(text), code, x0, y0, x1, y1, int16_t(next)};
    for (uint16_t i = 0; i < 9; i++) put_word(img, uint16_t(ui_record(index) + 2 * i), uint16_t(v[i]));
}

uint16_t put_key_list(load_image& img, uint16_t at, int16_t dialog, std::span<const demo_key> keys) {
    put_word(img, uint16_t(REMAP_LISTS + 2 * dialog), at);
    for (auto [make, code] : keys) {
        // a class of 128 and up gives the menu code int8(class) + 50
        put_byte(img, at++, make);
        put_byte(img, at++, uint8_t(code - 50));
    }
    put_byte(img, at++, 0);
    return uint16_t(at);
}

const uint16_t DEMO_MSG_OFFER_LINE = uint16_t(MSG_POOL + 1 + DEMO_MSG_OFFER);

void put_ui_tables(load_image& img) {
    for (const auto& s : SCHEMES) put_bytes(img, uint16_t(DRIVER_COLOURS + SCHEME_BYTES * s.number), s.c, 5);

    uint16_t text_at = 1;  // offset 0 means no text
    uint16_t keys_at = KEY_LISTS;
    for (const dialog& d : DIALOGS) {
        put_word(img, uint16_t(UI_ROOTS + 2 * d.number), d.records.front().index);
        for (const rec& r : d.records) {
            uint16_t text = 0;
            if (r.label) {
                text = uint16_t(r.label - UI_TEXT_POOL);
            } else if (r.text) {
                text = text_at;
                put_text(img, uint16_t(UI_TEXT_POOL + text_at), r.text);
                text_at = uint16_t(text_at + std::string(r.text).size() + 1);
            }
            put_ui_record(img, r.index, r.kind, r.scheme, text, r.code, r.x0, r.y0, r.x1, r.y1, r.next);
        }
        if (!d.keys.empty()) keys_at = put_key_list(img, keys_at, d.number, d.keys);
    }
    for (const auto& d : KEYS_ONLY) keys_at = put_key_list(img, keys_at, d.number, d.keys);

    for (const msg_style& s : STYLES) {
        const int16_t v[8] = {s.picture, s.lines, s.x, s.y, 0, 0, s.text_x, s.text_y};
        const uint16_t at = uint16_t(MSG_STYLES + MSG_STYLE_BYTES * s.k);
        for (uint16_t i = 0; i < 8; i++) put_word(img, uint16_t(at + 2 * i), uint16_t(v[i]));
        for (const demo_message_picture& p : DEMO_MESSAGE_PICTURES)
            if (p.number == s.picture) {
                put_word(img, uint16_t(at + MS_WIDTH), uint16_t(p.width));
                put_word(img, uint16_t(at + MS_HEIGHT), uint16_t(p.height));
            }
    }
    for (const message& m : MESSAGES) {
        put_byte(img, uint16_t(MSG_POOL + m.number), uint8_t(m.style));
        uint16_t at = uint16_t(MSG_POOL + 1 + m.number);
        for (const char* line : m.lines) {
            put_text(img, at, line);
            at = uint16_t(at + std::string(line).size() + 1);
        }
    }
    put_word(img, MSG_WAIT_TICKS, DEMO_MSG_WAIT_TICKS);
    for (const auto& t : FIXED_TEXTS) put_text(img, t.at, t.text);
}

}  // namespace demo
