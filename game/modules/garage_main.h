// The garage's work on the car standing in it, apart from the engine bay:
// the clickable areas over the car picture, the paint shop and the paint
// palette every screen showing the player's car sets, the three body
// modifications, the stickers and the tyre change. Each job costs money
// and game time (clock ticks added to TIME_OFFSET, 546 to a game hour).
#pragma once

#include <cstdint>

#include "modules/garage_car.h"
#include "modules/race_bob.h"  // TIME_OFFSET, named with the opponents
#include "modules/ui_menu.h"  // UI_RECORDS

// --- data-segment variables ---------------------------------------------------------
constexpr uint16_t PAINT_PALETTE = 0x50C2;  // per colour 0..5: palette registers 6 and 7
constexpr uint16_t PAINT_REGS = 0x0446;     // the two bytes last chosen
constexpr uint16_t CAR_HOTSPOT_BOXES = 0x70E4, CAR_HOTSPOT_BOX_BYTES = 20;  // per model: 5 x (dx, dy, w, h)
constexpr uint16_t NOCAR_HOTSPOT_CODES = 0x508A;  // five words
constexpr uint16_t GARAGE_TITLE = 0x29FF, GARAGE_NAME_EMPTY = 0x5094;
// the dialog toolkit's record table, as the garage's hotspots use it
constexpr uint16_t UI_RECORD_TABLE = UI_RECORDS, UI_RECORD_SIZE = 18;
constexpr uint16_t REC_KIND = 0, REC_TEXT = 4, REC_CODE = 6, REC_X0 = 8, REC_Y0 = 10, REC_X1 = 12, REC_Y1 = 14;
constexpr int16_t GARAGE_FIRST_RECORD = 116, GARAGE_LAST_RECORD = 133;
constexpr int16_t CUSTOMIZE_QUESTION_RECORD = 288;
constexpr int16_t KIND_INVISIBLE_HOTSPOT = 11, KIND_SKIPPED = 14;
constexpr int16_t CAR_HOTSPOT_CODES[5] = {11, 13, 9, 10, 12};
constexpr int PAINT_COLOURS = 6;
constexpr int16_t GARAGE_TITLE_BYTES = 32;

// dialogs, pictures, messages, prices and times of the jobs
constexpr int16_t DIALOG_TYRES = 4, DIALOG_PAINT = 14, DIALOG_CUSTOMIZE = 34, DIALOG_STICKERS = 35;
constexpr int16_t PAINT_SHOP_PIC = 1200, SPRAY_PIC = 1218;
constexpr int16_t MSG_NO_PALETTE = 6317, MSG_PAINT_MONEY = 4257,
                  MSG_MOD_MONEY = 6489, MSG_STICKER_MONEY = 6517, MSG_NO_TYRES = 3918;
constexpr int16_t PAINT_PRICE = 20, STICKER_PRICE = 5;
constexpr int32_t PAINT_TICKS = 2184, STICKER_TICKS = 546, TYRE_TICKS = 1092;
// results of the waits the jobs read
constexpr int16_t CODE_PREV = 1, CODE_NEXT = 2, CODE_BUY = 3, CODE_YES = -20, CODE_NO = -22,
                  CODE_STICKER_FIRST = -31, CODE_STICKER_LAST = -38, CODE_LIST_CHOSEN = -3,
                  CODE_LIST_LEAVE = -4, CODE_LIST_EMPTY = 1002;

struct body_mod {
    int16_t which;       // customize's argument
    uint16_t table_word; // model_mod_table word telling it can be made
    int16_t refusal, price;
    int32_t ticks;
    uint16_t text_not_done, text_done;  // question texts (text pool offsets)
    uint16_t flag;                      // bit of the car's flags word
};
constexpr body_mod BODY_MODS[3] = {
    {4, 2, 6420, 70, 8736, 1283, 1299, 0x2000},
    {2, 6, 6454, 15, 2184, 1318, 1337, 0x4000},
    {1, 8, 6454, 15, 2184, 1318, 1337, 0x8000},
};

// The dialog toolkit's calls the jobs make, kept replaceable so tests can
// answer for the player: msg_box, the dialog stack (a dialog pushed over
// its saved background, mode 2, and popped with the background put back on
// both pages), ui_wait, ui_sort_records, and the list box over LIST_LINES
// with the jobs' wear suffixes.
struct garage_ui_calls {
    void (*msg_box)(int16_t m);
    void (*dialog_save_push)(int16_t d);  // background saved (mode 2), dialog pushed
    void (*dialog_pop_restore)();         // popped with redraw, background back, arena popped
    void (*dialog_push)(int16_t d);
    void (*dialog_pop)();                 // popped with redraw
    int16_t (*wait)(int16_t ticks);
    void (*sort_records)(int16_t first, int16_t last);  // records first..last
    int16_t (*list_run)(int16_t dialog, int16_t first, const int8_t* percents);
    int16_t (*list_selected)();
};
extern garage_ui_calls garage_ui;
void garage_ui_defaults();

// Palette registers 6 and 7 for a paint colour (palette display modes only).
void set_paint_palette(int16_t colour);
void garage_hotspots_car(int16_t model, int16_t x, int16_t y);
void paint_job();
void customize(int16_t which);
void stickers();
void change_tires();
void garage_name_clear();

// The pieces of the jobs, each usable alone.
// The refusal message for a job on the garage car, 0 when it can be done.
int16_t paint_refusal();
int16_t customize_refusal(const body_mod& mod);
int16_t sticker_refusal();
// The sticker sprayed onto the garage car's picture.
void sticker_spray(int16_t n);
void add_game_time(int32_t ticks);
// The body modification record of customize's argument, or nullptr.
const body_mod* body_mod_of(int16_t which);
// The tyre picture record of a tyre part (0 for none).
uint16_t tyre_record_of(uint16_t part);
