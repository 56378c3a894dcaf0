// Pop-up messages and the dialogs built on them: a message of the message
// pool drawn in its box style over a picture and erased again, timed
// messages, the one-line message dialog and the fatal-error dialog.
//
// Message m is addressed by its offset in the pool: the signed byte at
// MSG_POOL + m is its box style, its lines follow from MSG_POOL + 1 + m as
// consecutive zero-terminated texts. A style is 18 bytes at
// MSG_STYLES + 18 * k:
//   +0 picture, +2 line count, +4 x, +6 y, +8 width, +10 height,
//   +12 text x offset, +14 text y offset.
#pragma once

#include <cstdint>
#include "platform/gfx.h"

constexpr uint16_t MSG_POOL = 0x2C01, MSG_TEXTS = MSG_POOL + 1;
constexpr uint16_t MSG_STYLES = 0x04B2, MSG_STYLE_BYTES = 18;
constexpr uint16_t MS_PICTURE = 0, MS_LINES = 2, MS_X = 4, MS_Y = 6, MS_WIDTH = 8, MS_HEIGHT = 10,
                   MS_TEXT_X = 12, MS_TEXT_Y = 14;
constexpr uint16_t MSG_SAVED_BG = 0x04FA;   // far: the screen under the message shown
constexpr uint16_t MSG_STYLE_CUR = 0x6C40;  // style record of the message shown
constexpr uint16_t MSG_WAIT_TICKS = 0x05DC;
constexpr int16_t MSG_SCHEME = 14;
constexpr int16_t MSG_LINE_STEP = 9;

// The dialogs this module runs, and the labels it writes into.
constexpr int16_t DLG_TIMED_MESSAGE = 24, DLG_MESSAGE = 29, DLG_FATAL = 32;
constexpr uint16_t DLG_MESSAGE_LABEL = 0x291F;  // up to the fatal dialog's label
constexpr uint16_t FATAL_LABEL = 0x293E, FATAL_LINE2 = 0x2967;
constexpr uint16_t FATAL_LINE2_FROM = 0x0490, FATAL_LINE2_BYTES = 26;
constexpr uint16_t FATAL_PREFIX = 0x04AA;  // before the text on standard error
constexpr uint16_t FATAL_PALETTE = 0x04AC;
constexpr uint16_t FATAL_FIRST_RECORD = 278, FATAL_RECORDS = 5;
constexpr int16_t FATAL_DROP = 80, FATAL_DROP_RACE = 5;
constexpr uint16_t RACE_SCREEN_COUNT = 0x58EE;  // RACE_VIEW: platform/gfx.h

// Draws message m (m < 0: message -m, to stay: it cannot be erased);
// returns 1.
int16_t msg_draw(int16_t m);
// msg_draw with the style's x and y replaced by x and y where they are not
// negative; the message waits for no click.
void msg_draw_at(int16_t m, int16_t x, int16_t y);
void msg_erase();
// Message m over dialog 24 for msg_wait_ticks or until input.
void msg_box(int16_t m);
// Message m at (x, y) for msg_wait_ticks or until input; no dialog.
void message_at(int16_t m, int16_t x, int16_t y);

// The text (a data-segment offset, or a text of ours) as the label of the
// message dialog 29, run modally; returns its result.
int16_t dialog_msg(uint16_t text);
int16_t dialog_msg_text(const char* text);

// The fatal-message hook: the text (a data-segment offset) in dialog 32,
// or on standard error before the graphics start; returns the dialog's
// result or the key that dismissed it.
uint16_t fatal_message(uint16_t text);
