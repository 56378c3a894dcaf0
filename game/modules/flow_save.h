// Saved games: the fifteen slot files "DURIRO1.SAV" .. "DURIRO15.SAV" of
// the game folder, each a dump of the player's records in the data segment
// with the car and part chains written record by record; the slot scan
// that labels the slots with the saved players' names; the load and save
// screens. Files go through the DOS handles (platform/dos.h).
//
// A save file is the player's data and may be damaged: loading checks
// every chain against the pools and every field that later indexes a table,
// and refuses the file as a whole (the load-failed path) when one is out of
// its range. Saving writes a temporary file, commits it and renames it over
// the slot, so a failure never costs the previous save.
#pragma once

#include <cstdint>

#include "modules/flow_clock.h"  // GAME_START_TICKS
#include "modules/ui_list.h"
#include "modules/ui_msg.h"  // MSG_TEXTS

// --- data-segment places ------------------------------------------------------
// file name templates: drive letter, seven characters, the number's place,
// the suffix from byte 8 (13 bytes each)
constexpr uint16_t SAVE_TEMPLATE_SCAN = 0x4FF6, SAVE_TEMPLATE_LOAD = 0x5003,
                   SAVE_TEMPLATE_SAVE = 0x5010;
constexpr uint16_t SAVE_PATH = 0x94A0;        // the name is built here
constexpr int SAVE_PATH_BYTES = 24;           // drive, 7, two digits, suffix and the end
constexpr uint16_t SAVE_PRESENT = 0x4FC2;     // byte per slot 1..15: n when slot n is readable
constexpr uint16_t SLOT_TEXT = 0x4FD2;        // word per slot 1..15: its list line's text number
// the line of an empty slot: EMPTY_SLOT_LABEL (ui_list.h)
constexpr uint16_t SAVE_HEADER_BUF = 0x9400;  // the scan reads a player block here
constexpr uint16_t SAVE_CAR_BUF = 0x9430, SAVE_PART_BUF = 0x9460;
constexpr uint16_t TICKS_PLAYED = 0x9470;     // 32-bit: clock ticks played when saved
constexpr uint16_t SAVE_NAME_EDIT = 0x2A2E;   // the save screen's name field
constexpr uint16_t MSG_BLANK_NAME = 0x4FF2;   // word: text offset of "give a name"
constexpr uint16_t SAVE_TEXTS = MSG_TEXTS;       // the message pool's text area
constexpr uint16_t LIST_COUNT = LIST_LINES, LIST_TABLE = LIST_LINES + 2;  // the list box's lines
constexpr int SAVE_SLOTS = 15, SLOT_NAME_CHARS = 15;

// dialogs and pictures of the two screens
constexpr int16_t DLG_NO_SAVES = 15, DLG_LOAD_LIST = 3, DLG_SAVE_LIST = 5,
                  DLG_SAVE_FAILED = 6, DLG_OVERWRITE = 30, DLG_LOAD_FAILED = 31;
constexpr int16_t PIC_SAVE_BACK = 1015, PIC_SAVE_NAME = 1017, PIC_LOAD_BUTTON = 1018,
                  PIC_SAVE_BUTTON = 1019, PIC_CANCEL_BUTTON = 1020;
constexpr int16_t RESULT_CHOSEN = -3, RESULT_CANCELLED = -4;
constexpr int16_t OVERWRITE_NO = -21, OVERWRITE_REMOVE = -20;
constexpr int16_t LOAD_OK = 0, LOAD_NOTHING = -1, LOAD_FAILED = -666;

// the sizes of the file's fixed blocks
constexpr uint16_t SAVE_OPP_BYTES = 22 * 18;
// What a value of the file may be before it is used as an index.
constexpr int PART_CATALOGUE_ENTRIES = 44;
// TUNE_MIN, TUNE_MAX: garage_data.h
constexpr int STICKERS = 8;
// Rows of the challenge bias table: three words each from DGROUP:0x8BAE,
// and the third row ends where the race's contact flag (0x8BC2) begins.
constexpr int OPP_CHARACTERS = 3;
// The tyre wear a saved part may hold: the grip table's five wear columns
// cover 0..9999 in steps of 2000, and a wear of exactly 10000 reads the
// last one, as the grip look-up does.
constexpr int16_t TYRE_WEAR_MAX = 10000;
// The cars the king may drive: the table's 25 racers' models and model 25,
// his own, which no racer is given (it is the police car's model too).
constexpr int16_t KING_MODEL_LIMIT = 26;

// --- file names and the slot scan ------------------------------------------------
// The name of slot n from a template, built at dest; returns dest.
uint16_t fl_save_name(uint16_t dest, uint16_t tmpl, int16_t n);
// Fills SAVE_PRESENT and the fifteen list lines; the list count is 15.
void save_slots_scan();
// The list lines of the readable saves only (the load screen); their count.
int16_t save_slots_list_readable();

// --- chains ---------------------------------------------------------------------------
// Reading: 0 done, 1 a read failed, 2 the records are damaged.
int16_t load_part_chain(uint16_t handle, uint16_t head, uint16_t slot);
int16_t load_car_chain(uint16_t handle, uint16_t head, bool single);
// Writing: 0 done, 1 a write failed.
int16_t save_car_chain(uint16_t handle, uint16_t car, bool single);

// --- whole games ---------------------------------------------------------------------
// Reads slot n into the data segment. 0 loaded; 1 no file (nothing
// changed); 2 the file opened but was cut short or damaged (the data
// segment may hold a part of it).
int16_t load_game_file(int16_t slot);
// Writes the game into slot n through a temporary file; true when the slot
// now holds it. On false the slot's previous file is as it was.
bool save_game_file(int16_t slot);
// The temporary file's DOS name for a slot's name (never a slot's name).
void save_temp_name(const char* slot_name, char* out, int cap);

// --- screens ---------------------------------------------------------------------------
// 0 loaded, -1 nothing chosen or nothing to load, -666 loading failed.
int16_t load_game_screen();
// Returns when the game was saved or the player cancelled.
void save_game_screen();

// The calls the screens make into the toolkit and the garage's paint
// palette; a struct so tests can script the player's answers.
//  - ui_menu, ui_dialog, dialog_msg (a text's data-segment offset): the
//    toolkit's
//  - list_box, list_box_run (dialog, first selection) -> result code
//    (1..15 an entry, -3 the selection, -4 cancelled): ui_list's over the
//    slot lines at LIST_LINES; list_selected -> the 1-based entry
//  - set_paint_palette: the garage's
struct save_calls {
    int16_t (*ui_menu)(int16_t dialog);
    int16_t (*ui_dialog)(int16_t dialog);
    void (*dialog_msg)(uint16_t text);
    int16_t (*list_box)(int16_t dialog, int16_t first);
    int16_t (*list_selected)();
    int16_t (*list_box_run)(int16_t dialog, int16_t selection);
    void (*set_paint_palette)(uint8_t colour);
};
extern save_calls save_ui;
// Puts the real calls back.
void save_ui_defaults();
