// The demonstration: with the "demo" switch the game plays itself. The
// timer calls demo_step every 128 ticks (every 16 while a key waits to be
// released); each step picks an entry of the current screen's script or a
// key, glides the pointer to the entry's hotspot, and presses its key.
#pragma once

#include <cstdint>

#include "modules/race_phys.h"  // AUTO_UPSHIFTS
#include "modules/ui_menu.h"   // UI_ROOTS and the UI records

// --- demonstration state (data segment) -------------------------------------------
constexpr uint16_t DEMO_FAST = 0x06A6;       // byte: a key was pressed, release it next
constexpr uint16_t DEMO_MOVING = 0x06A7;     // byte: the pointer still glides
constexpr uint16_t DEMO_COUNTER = 0x06A8;
constexpr uint16_t DEMO_LAST_TYPE = 0x06AA;  // the screen type of the last step
// AUTO_UPSHIFTS (0x06AC): modules/race_phys.h
constexpr uint16_t CURSOR_GOAL_X = 0x06AE, CURSOR_GOAL_Y = 0x06B0;
constexpr uint16_t DEMO_SEQ_INDEX = 0x06B2, DEMO_SEQ = 0x06B4;  // screen type 20's picks
constexpr uint16_t DEMO_PICK = 0x6C50;
constexpr uint16_t FREE_PART_PRICE = 0x4956;
constexpr int16_t FREE_PART = 42;
// The scripts are the screens' key lists (REMAP_LISTS, platform/kbd.h): a
// word per screen type, (scancode, hotspot code - 50) pairs.
constexpr int16_t DEMO_SCREEN_TYPES = 42;
constexpr int16_t DEMO_SEQ_MAX = 16;      // the sequence's words read at most
constexpr int DEMO_SCRIPT_MAX_PAIRS = 30; // a script's pairs read at most
constexpr int DEMO_RECORDS_SEARCHED = 33; // the root and the 32 after it

// set-1 scan codes the demonstration presses
constexpr uint8_t SC_ENTER = 0x1C, SC_SPACE = 0x39, SC_UP = 0x48, SC_DOWN = 0x50, SC_LEFT = 0x4B,
                  SC_RIGHT = 0x4D, SC_PAD5 = 0x4C, SC_N = 0x31, SC_ESC = 0x01, SC_P = 0x19,
                  SC_G = 0x22, SC_F12_SCROLL = 0x46;

// The number of (scancode, code) pairs of a screen type's script.
int16_t demo_script_pairs(int16_t type);
// The scancode a pick a judged against a count c stands for: an entry of
// the script (0 .. c-1) gives 0 (the caller takes the entry's key);
// otherwise the key.
uint8_t demo_key_pick(int16_t a, int16_t c);
// One step of the demonstration (the demo hook).
void demo_step();
