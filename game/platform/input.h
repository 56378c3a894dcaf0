// The mouse driver, the joystick, the input reset and the input waits
// through which every screen of the game takes its input: ui_wait pumps
// events, moves the pointer, runs due timer-queue calls and turns clicks
// into hotspot codes and keys into menu codes.
#pragma once

#include <cstdint>

// data-segment variables of the mouse, the joystick and the waits
constexpr uint16_t MOUSE_DX = 0x05E2, MOUSE_DY = 0x05E4;
constexpr uint16_t MOUSE_SCALE = 0x05E6;  // remainder x, remainder y, shift x, shift y
constexpr uint16_t MOUSE_LEFT = 0x05EE, MOUSE_RIGHT = 0x05F0, MOUSE_PRESENT = 0x05F2;
constexpr uint16_t JOY_X = 0x4718, JOY_Y = 0x471A, JOY_BUTTONS = 0x471C, JOY_PRESENT = 0x471D;
constexpr uint16_t JOY_CENTRE_X = 0x471E, JOY_CENTRE_Y = 0x4720;
constexpr uint16_t CURSOR_X = 0x472A, CURSOR_Y = 0x472C, CURSOR_MOVED = 0x6C4A;
constexpr uint16_t CURSOR_KEYS_ON = 0x4733;
constexpr uint16_t CURSOR_SHOWN_X = 0x6C46, CURSOR_SHOWN_Y = 0x6C48;
constexpr uint16_t CLICK_CODE = 0x6C4E;
constexpr uint16_t INPUT_DEADLINE = 0x05CC, KEY_WAIT_MODE = 0x05D0, WAIT_KEY = 0x05D2;
constexpr uint16_t MSG_SHOWING = 0x05DE, UI_DEPTH = 0x8B8E;
constexpr uint16_t HOT_REGION = 0x8B90;  // x low, x high, y low, y high
constexpr uint16_t HOT_CODE = 0x8BAA;
constexpr int16_t HOT_NONE = 32000;  // HOT_CODE: no hotspot under the pointer
constexpr uint16_t PAL_CYCLE = 0x0698, PAL_CYCLE_ON = 0x4AC9, DEMO_ABORT = 0x06A4;

constexpr int16_t CURSOR_X_MAX = 314, CURSOR_Y_MAX = 194;
// results of ui_wait besides hotspot and menu codes
constexpr int16_t UI_DEADLINE = 1000, UI_KEY_OR_CLICK = 1003;
// key codes the waits know
constexpr uint8_t KEY_ENTER = 13, KEY_ESC = 27, KEY_MUSIC = 77, KEY_QUIT = 127, KEY_MENU_MUSIC = 166;

// --- the mouse driver ------------------------------------------------------------
// Makes the pointer query known to the host, turns relative motion on,
// forgets pending motion; -1: a mouse is present.
int16_t mouse_reset();
bool pointer_query(int16_t* x, int16_t* y);
// The buttons into mouse_left (1) and mouse_right (2); returns mouse_right.
uint16_t mouse_buttons();
void mouse_motion(int16_t* dx, int16_t* dy);
// Pending motion through the scale into mouse_dx and mouse_dy; the left
// button into a pending click.
void mouse_poll();

// --- the joystick ----------------------------------------------------------------
// The gamepad into joy_x, joy_y (centred) and joy_buttons; a button into a
// pending click. Nothing changes without a gamepad.
void joy_read();
// A gamepad is there and none of its buttons is held (the platform then
// calibrates it).
bool joy_connected_idle();

// What the wait calls when the pointer moves out of the hotspot region
// while dialogs are active (nullptr: only the hotspot query of slot 3).
void input_set_pointer_help(void (*help)(int16_t x, int16_t y));

// --- resets and waits ------------------------------------------------------------
void input_reset();
void click_clear();
// Waits at most ticks timer ticks: 0 when they run out, a hotspot code, a
// menu code (key code 128-255 as a signed byte plus 50), 1000 at the
// deadline of wait_ticks_or_input, 1003 for a key or click in key mode.
int16_t ui_wait(int16_t ticks);
int16_t wait_ticks_or_input(int16_t ticks);
// Waits for a click, Enter or Esc, or the ticks.
void wait_click_or_key(int16_t ticks);
// One step of the colour cycling: rotates the three colours of pal_cycle
// and writes them to palette registers 6, 7 and 8.
void pal_cycle_rotate();
