// The scrolling list box (save slots, spare parts, cars, the drive-in's
// menu), one-line text entry with its blinking cursor, number entry, and
// the sorting of hotspot records.
//
// A list comes as up to four arrays of the data segment (their offsets;
// 0 for an array not given), indexed by entry 1..M:
//   labels    words: labels[0] = M; labels[k] >= 0 the message text at
//             MSG_POOL + 1 + labels[k], -j the text at the offset extras[j - 1]
//   indents   words: x added to the entry's row
//   percents  signed bytes: -128 no suffix, 0 the text LIST_ZERO_TEXT,
//             otherwise "p%" built at LIST_SFX_TEXT
//   extras    words: offsets of texts for negative labels
// The rows are the list dialog's kind-13 records; row r (0-based) answers
// with code r + 1.
#pragma once

#include <cstdint>

constexpr uint16_t LIST_LINES = 0x49E0;      // the usual labels array
constexpr uint16_t LIST_SELECTION = 0x8BA0;  // selected entry, 1-based
constexpr uint16_t LIST_SFX_TEXT = 0x07AA;   // a fixed byte, then the digits and "%"
constexpr uint16_t LIST_ZERO_TEXT = 0x07B6, LIST_SFX_GAP = 0x07BE;
constexpr uint16_t LIST_EMPTY_TEXT = 0x07C2, LIST_EDIT_START = 0x07C4;
constexpr uint16_t EMPTY_SLOT_LABEL = 0x4607;
constexpr uint16_t TEXT_NUMERIC = 0x09F2;    // byte: 1 while a number is entered
constexpr uint16_t TEXT_BLANK = 0x09F0;      // a blank and its terminator
constexpr uint16_t TEXT_ENTRY_FLAG = 0x290C; // byte cleared while a line is entered
constexpr int8_t LIST_NO_SUFFIX = -128;
constexpr int16_t LIST_EMPTY = 1002;
constexpr int16_t DLG_SAVE = 5, DLG_CAR_SHEET = 38, DLG_EDIT = 24;
// the list's scroll and edit codes
constexpr int16_t LIST_DOWN = -10, LIST_PAGE_DOWN = -9, LIST_PAGE_UP = -8, LIST_UP = -7, LIST_EDIT = -6;
constexpr int16_t TEXT_CONFIRMED = 13;
constexpr int16_t CHAR_W = 6;
constexpr int16_t TEXT_BLINK_TICKS = 35;

int16_t list_box(int16_t dialog, int16_t initial, uint16_t indents, uint16_t labels, uint16_t percents,
                 uint16_t extras);
int16_t list_box_run(int16_t dialog, int16_t initial, uint16_t indents, uint16_t labels, uint16_t percents,
                     uint16_t extras);
int16_t list_selected();
void edit_line_fill(int16_t dialog, uint16_t buffer, uint16_t labels, uint16_t percents, int16_t index,
                    int16_t clicked);
// One-line entry into buffer (a data-segment offset) at (x, y), at most
// max characters; 13 when confirmed with Enter, else the negative code.
int16_t text_input(int16_t x, int16_t y, uint16_t buffer, int16_t max);
int16_t ui_edit(int16_t dialog, int16_t max, uint16_t buffer);
// A number typed into the top dialog's first field; *out (a data-segment
// word) takes it. 0 when confirmed, else the negative code.
int16_t edit_number(uint16_t out, uint16_t buffer);
void ui_sort_records(uint16_t first, int16_t count);
