// The game's top level: the title and the one-time set-up, the choice of a
// new or a saved game, the garage and its menu, which sends the player to
// every other activity and back, the quit menu, the checks for a full
// garage and for a broke player, and the end of a game and the next start.
#pragma once

#include <cstdint>

#include "modules/ui_menu.h"  // the UI records
#include "platform/screen.h"  // STATUS_LABEL_AT
#include "modules/garage_main.h"  // GARAGE_TITLE, the car hotspots, MSG_NO_CAR
#include "modules/garage_shop.h"  // SWAP_*, MSG_TOO_MANY_*
#include "modules/flow_save.h"    // LOAD_FAILED

// --- flow state (data segment) ---------------------------------------------------
// GAME_END_FLAGS: flow_clock.h; LOCATION: race_track.h
constexpr uint16_t DEMO_SWITCH = 0x8BCE;    // the "demo" switch; DEMO_RUNNING copies it
constexpr uint16_t DRIVE_IN_DONE = 0x4F4A;  // a car has driven into the garage
constexpr uint16_t GARAGE_STATUS_TEXT = 0x50B5;
constexpr uint16_t GARAGE_LEAVING_TITLE = GARAGE_NAME_EMPTY;
constexpr uint16_t NO_CAR_CODES = NOCAR_HOTSPOT_CODES;  // 5 words: hotspot codes without a garage car
constexpr uint16_t COUNT_DIGITS = 0x50B6;   // the characters a count may be written over
// the garage menu's hotspot records (UI records, modules/ui_menu.h) and
// what a disabled one becomes
constexpr int16_t GARAGE_HOT_FIRST = 116, GARAGE_HOT_COUNT = 18, NO_CAR_CODE_COUNT = 5;
constexpr uint16_t UI_KIND_SKIPPED = 14;
constexpr uint16_t MSG_POOL_TEXT = MSG_TEXTS;  // message m's lines start at MSG_POOL_TEXT + m

constexpr int16_t GARAGE_DIALOG = 10, QUIT_DIALOG = 27;
constexpr int16_t GARAGE_PICTURE = 1032, GARAGE_CAR_Y = 152;
constexpr int16_t ANIM_STANDS = 3, ANIM_DRIVES_IN = 4;
constexpr int16_t MAX_CARS_OK = 15, MAX_PARTS_OK = 130;
constexpr int32_t BROKE_MONEY = 399;
constexpr int16_t FUEL_DRIVE_IN_MIN = 9, FUEL_FULL = 140;

// garage modes
constexpr int16_t GARAGE_MENU_ONLY = 0, GARAGE_DRAW = 1, GARAGE_DRAW_FILL = 2, GARAGE_SWAP = 3;

// codes of the garage menu and the quit menu
enum garage_code : int16_t {
    GC_LOAD = 0,
    GC_CLASSIFIEDS = 1,
    GC_DRIVE_IN = 2,
    GC_CALENDAR = 3,
    GC_QUIT_MENU = 4,
    GC_SELL_PARTS = 5,
    GC_YOUR_CARS = 6,
    GC_PAINT = 7,
    GC_TIRES = 8,
    GC_TRANSMISSION = 9,
    GC_ENGINE_BAY = 10,
    GC_CUSTOM_2 = 11,
    GC_CUSTOM_1 = 12,
    GC_CUSTOM_4 = 13,
    GC_STICKERS = 14,
    GC_GAS_STATION = 15,
    GC_CAR_INFO = 16,
    GC_HELP = 17,
    GC_MUSIC = -40,
    GC_GAME_OVER = 666,
};
enum quit_code : int16_t { QC_NEW_GAME = -1, QC_SAVE = -3, QC_BACK = -4, QC_QUIT = -20, QC_BACK_TOO = -22 };
constexpr int16_t GAME_OVER_LEAVE = 4;  // LOAD_FAILED: flow_save.h

// messages
constexpr uint16_t MSG_CARS_STORED_NOT_HERE = 3862, MSG_CAR_WONT_RUN = 3711;
constexpr uint16_t MSG_NO_FUEL_TO_TOWN = 5934, MSG_TANK_FULL = 6577, MSG_NO_CASH_FOR_GAS = 6559;
constexpr uint16_t MSG_HELP = 6390, MSG_BROKE = 6143, MSG_SAME_CAR = 6247;
constexpr uint16_t MSG_WARN_CARS = 3376, MSG_WARN_PART = 3446, MSG_WARN_PARTS = 3527;

// Never returns: the race-debugging entry, the game, then the exit.
[[noreturn]] void game_main();
// The game until the player quits.
void game_loop();
void title_and_setup();
// The hot-rod data and the pictures kept loaded, unless they were loaded
// before the program started.
void load_game_data();
void title_sequence();
// The garage in a mode, and its menu's code (GC_GAME_OVER when the game is over).
int16_t garage_screen(int16_t mode);
int16_t quit_menu();
// 1 after it showed that there are too many cars or parts, else 0.
int16_t garage_full_check();
// 1 when the player owns no car and no part and has $399 or less.
int16_t broke_check();

// What the main loop does after a garage menu code.
enum flow_next : int16_t {
    NEXT_GARAGE,     // the garage again in the mode given
    NEXT_CHOOSE,     // the new-game prompt (-1) or the load screen (other codes)
    NEXT_GAME_OVER,  // the end of the game
    NEXT_LEAVE,      // the player quits
};
struct flow_step {
    flow_next next;
    int16_t value;  // the garage mode, or the code that chooses the game
};
// Runs the activity of a garage menu code and says where the loop goes.
flow_step garage_dispatch(int16_t code);
// The end of a game: the end of the season shown when the season ran out,
// the hall of fame (the player entered when the king was beaten), the end
// flags cleared and the game-over menu; the menu's code (GAME_OVER_LEAVE
// quits, the others choose the next game).
int16_t game_over();
// The count of parts beyond the 130 written into the second line of a
// message (over its first character of the COUNT_DIGITS set).
void message_put_count(uint16_t msg, int16_t count);
