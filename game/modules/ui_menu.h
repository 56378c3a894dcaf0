// The dialog engine: the UI records of the data segment (boxes, labels,
// fields, buttons and invisible hotspots), grouped into numbered dialogs,
// drawn from their chains; the stack of at most four active dialogs with
// the background saved under a modal one; the hotspot search behind every
// click; and the modal dialogs and menus that turn clicks and keys into
// result codes.
//
// A UI record is 18 bytes at UI_RECORDS + 18 * index:
//   +0  kind     1-3 roots (3: a list dialog), 4 box, 5 text, 6 centred
//                text, 7/8 field, 9 nothing, 10 button, 11 invisible
//                hotspot, 12 group, 13 list row, 14 skipped; 0 ends
//   +2  scheme   colour scheme drawn with
//   +4  text     offset from UI_TEXT_POOL; 0 none (a hotspot's help line)
//   +6  code     a hotspot's result; a group's first record past the group
//   +8  x0, +10 y0, +12 x1, +14 y1   the box, right and bottom exclusive
//   +16 next     index of the next record of the drawing chain; 0 ends
// A dialog d's root record index is the word UI_ROOTS + 2 * d; the
// records right after the root are its hotspots, sorted by x0, up to the
// first of kind 9 or less.
#pragma once

#include <cstdint>

#include "platform/input.h"  // UI_DEPTH, HOT_REGION, HOT_CODE, MSG_SHOWING

// --- the record tables -------------------------------------------------------------
constexpr uint16_t UI_RECORDS = 0x09F4, UI_RECORD_BYTES = 18;
constexpr uint16_t UI_TEXT_POOL = 0x239E;
constexpr uint16_t UI_ROOTS = 0x2BAD;
// Indices the record table holds (it ends where the text pool starts); no
// walk takes more steps than this.
constexpr int UI_RECORD_COUNT = (UI_TEXT_POOL - UI_RECORDS) / UI_RECORD_BYTES;
constexpr uint16_t R_KIND = 0, R_SCHEME = 2, R_TEXT = 4, R_CODE = 6, R_X0 = 8, R_Y0 = 10, R_X1 = 12,
                   R_Y1 = 14, R_NEXT = 16;
enum ui_kind : int16_t {
    UK_ROOT = 1, UK_ROOT2 = 2, UK_LIST_ROOT = 3, UK_BOX = 4, UK_TEXT = 5, UK_TEXT_CENTRED = 6,
    UK_FIELD = 7, UK_FIELD_CENTRED = 8, UK_NOTHING = 9, UK_BUTTON = 10, UK_HOTSPOT = 11, UK_GROUP = 12,
    UK_ROW = 13, UK_SKIPPED = 14
};

// --- state words ---------------------------------------------------------------------
constexpr uint16_t UI_STACK = 0x8B86;  // 4 words: dialog numbers, bottom first
constexpr uint16_t UI_ROOT_IS_LIST = 0x8B98, UI_FIRST_ROW = 0x8B9A, UI_ROW_COUNT = 0x8B9C;
constexpr uint16_t UI_FIRST_FIELD = 0x8BA2, UI_HAS_FIELD7 = 0x8BA4, UI_HOT_LIST = 0x8BA6;
constexpr uint16_t HOT_RECORD = 0x8BA8, UI_CURRENT = 0x8EFE;
constexpr uint16_t UI_CHAIN_MASK = 0x07A8;  // -1 while a whole chain is drawn
constexpr uint16_t UI_DRAWN_BOX = 0x6C56;   // min x, min y, max x, max y
constexpr uint16_t CLASSIFIEDS_STATE = 0x051A;
constexpr int CLASSIFIEDS_STATE_BYTES = 6;
constexpr int UI_STACK_MAX = 4;
constexpr int16_t UI_MARGIN = 3;  // hotspots reach this far above their top
constexpr uint16_t SCHEME_BYTES = 5;

// --- records -------------------------------------------------------------------------
constexpr uint16_t ui_record(uint16_t index) { return uint16_t(UI_RECORDS + UI_RECORD_BYTES * index); }
int16_t ui_field(uint16_t rec, uint16_t field);
// The far pointer of a record's text (its offset from the text pool).
uint32_t ui_text(uint16_t rec);
uint16_t ui_root(int16_t dialog);
// Colour scheme s (five bytes of the scheme table in use) into UI_COLOURS.
void ui_load_scheme(int16_t s);
uint16_t ui_scheme_at(int16_t s);

// --- drawing and the stack ---------------------------------------------------------------
// One record at its offset, or the chain from it while UI_CHAIN_MASK is -1.
void ui_draw_records(uint16_t rec);
void ui_push(int16_t dialog);
void ui_pop(int16_t redraw);
void ui_state_reset();
// The screen rectangle dialog d's chain covers, with a 3-pixel margin.
void ui_bounds(int16_t dialog, int16_t* x, int16_t* y, int16_t* w, int16_t* h);
// The screen under dialog d into a new arena bitmap (allocation mode),
// whose place is returned in *x, *y; 0 when the arena has no room.
uint32_t ui_save_bg(int16_t dialog, int16_t mode, int16_t* x, int16_t* y);

// --- hotspots and modal dialogs ----------------------------------------------------------
uint16_t hotspot_at(int16_t x, int16_t y);
// The hotspots of the dialog on top were moved or switched on or off: the
// region the last lookup left is forgotten, so that the next click and the
// next help look again.
void ui_hotspots_moved();
// The pointer moved out of the hotspot region: find the hotspot under it
// and show its help line on the status line.
void ui_pointer_help(int16_t x, int16_t y);
int16_t ui_dialog(int16_t dialog);
int16_t ui_menu(int16_t dialog);
void hotspots_reset();
