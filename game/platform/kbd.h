// The game's keyboard interrupt: every byte of the keyboard controller (scan
// code set 1) is looked up in a class table of the data segment and becomes
// a key code in a one-key buffer, a press of the pointer's buttons, a
// direction for the pointer, or the sound switch. Screens change the class
// table for their own keys and put it back afterwards.
#pragma once

#include <cstdint>
#include "platform/input.h"  // CURSOR_X

// data-segment variables of the keyboard handler
constexpr uint16_t KBD_MAP = 0x4766;        // 87 classes: make codes 0-85, entry 86 for the rest
constexpr int KBD_MAP_LAST = 86;
constexpr uint16_t KEY_DIR_PAIRS = 0x4666;  // + class: (dx, dy) of a direction class
constexpr uint16_t KEY_HELD = 0x46E8;       // + class: a direction key of that class is down
constexpr uint16_t KEY_HELD_HIGH = 0x47D8;  // the held flags of classes 240-255
constexpr int KEY_HELD_HIGH_COUNT = 16;
constexpr uint16_t CURSOR_KEY_DX = 0x472E, CURSOR_KEY_DY = 0x472F;  // signed bytes
constexpr uint16_t CURSOR_KEY_LAST = 0x4730;  // word: (dx, dy) of the last direction pressed
constexpr uint16_t CURSOR_KEYS_OFF = 0x4740;  // -1 while the sums change
constexpr uint16_t CURSOR_POS = CURSOR_X;      // the pointer (x word, y word)
constexpr uint16_t BUTTON_STATE = 0x4732;     // bit 0 key, bit 1 joystick, bit 2 mouse
constexpr uint16_t BUTTON1_CODE = 0x4736, BUTTON1_AT = 0x4738;
constexpr uint16_t BUTTON2_CODE = 0x4737, BUTTON2_AT = 0x473C;
constexpr uint16_t CLICK_FLAG = 0x47CD, QUIT_REQUEST = 0x47EE;  // sound_on: sfx.h
constexpr uint16_t KEY_CODE = 0x47D0, OLD_KBD_VECTOR = 0x47D4, DEMO_KEY_BYTE = 0x47CC;
constexpr uint16_t SCREEN_KEYS = 0x6C4C, REMAP_ACTIVE = 0x064E, REMAP_BACKUP = 0x0650;
constexpr uint16_t REMAP_LISTS = 0x579F, REMAP_EXTRA = 0x57F3;
constexpr int REMAP_LIST_MAX = 29;

// classes of the table
constexpr uint8_t KEY_CLASS_SOUND = 29, KEY_CLASS_BUTTON2 = 30, KEY_CLASS_BUTTON1 = 31;
constexpr uint8_t KEY_CLASS_DIR_FIRST = 226;

constexpr int16_t DEMO_ABORTED = 99;  // demo_running after Esc

void kbd_install();
void kbd_restore();
// One controller byte (the host's keyboard handler).
void kbd_isr(uint8_t byte);
// The key in the one-key buffer, which is cleared; 0 for none.
uint8_t key_read();
// The race's gear-shift request (1 up, 0xFF down, 0 none), cleared.
uint8_t kbd_take_shift_dir();
// Releases every held key (the window lost the focus).
void kbd_focus_lost();
// The keys of screen type t; the previous remapping is undone first.
void kbd_remap_screen(uint16_t t);
// Undoes the remapping (only its classes 32-127 when keep_text is non-zero,
// leaving it active); returns the remapping that was active.
uint16_t kbd_remap_restore(uint16_t keep_text);
// Typing mode for text entry: Backspace, comma and full stop give their
// characters, and Space (unless keep_space) a space instead of a click.
void kbd_text_mode_on(uint16_t keep_space);
void kbd_text_mode_off();

// Feeds the scan code byte at DEMO_KEY_BYTE through the keyboard
// interrupt's classification: pointer keys move the pointer, the button
// keys press the buttons, the sound key flips the sound, any other key
// becomes the pending key; a break code releases.
void kbd_inject_scancode();
