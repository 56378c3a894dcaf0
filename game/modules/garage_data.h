// Car and part records: everything the player owns, and every car offered,
// raced against or examined, is made of 40-byte car records and 8-byte part
// records kept in two pools of the data segment (platform/memory.h lays the
// pools out). Records are named by their data-segment offset; 0 is "none".
// A car holds the offsets of the parts fitted in its seven slots; loose
// parts hang in the player's spare-parts list. The save file writes these
// records as they are, so their layout is the DOS program's.
#pragma once

#include <cstdint>

#include "modules/ui_list.h"  // LIST_LINES
#include "platform/memory.h"

// --- the player block (36 bytes, saved and loaded as one piece) -------------
constexpr uint16_t PLAYER_BLOCK = 0x7E9A, PLAYER_BLOCK_BYTES = 36;
constexpr uint16_t PLAYER_NAME = 0x7E9A, PLAYER_NAME_BYTES = 16;
// MONEY (32-bit signed), PLAYER_RATING, GARAGE_CAR, STORED_CARS,
// CAR_FREE_LIST, CARS_USED, SPARE_PARTS, PART_FREE_LIST, PARTS_USED: memory.h

// --- part record (8 bytes) ----------------------------------------------------
constexpr uint16_t PART_VALUE = 0;  // dollars; the catalogue price when new
constexpr uint16_t PART_WEAR = 2;   // condition; -128 is listed without a percentage
// PART_CATALOGUE_NO (4): catalogue number, -1 when free
// PART_LINK (6): next in the spares or the free list, 0 while fitted

// --- car record (40 bytes) -------------------------------------------------------
constexpr uint16_t CAR_VALUE = 0;  // dollars
// CAR_MODEL (2): model number, -1 when free
constexpr uint16_t CAR_COLOUR = 4, CAR_CLASS = 5;  // bytes
// the seven part slots, words
constexpr uint16_t CAR_TRANS = 6, CAR_ENGINE = 8, CAR_INTAKE = 10, CAR_CARB1 = 12,
                   CAR_CARB2 = 14, CAR_CARB3 = 16, CAR_TYRES = 18;
constexpr int CAR_CARB_SLOTS = 3;
// fastening bytes, each 0 (nothing there) to 3 (fully fastened): the
// driveline's two, the engine's and intake's three, then two per carburettor
// slot (+12 uses +25/+26, +14 +27/+28, +16 +29/+30)
constexpr uint16_t CAR_FASTEN_DRIVE = 20, CAR_FASTEN_ENGINE = 22, CAR_FASTEN_CARB = 25;
constexpr uint8_t FASTENED = 3;
constexpr uint16_t CAR_IGNITION = 31;  // signed byte; the car cannot start at 0 or below
constexpr uint16_t CAR_TUNE = 32;      // signed byte, -8..+4, 0 perfect
constexpr int8_t TUNE_MIN = -8, TUNE_MAX = 4;
constexpr uint16_t CAR_FUEL = 34;
constexpr uint16_t CAR_FLAGS = 36;  // bits 13-15 body modifications 1-3, bits 8-12 sticker
// CAR_LINK (38): next in the stored cars or the free list

constexpr uint16_t CAR_FLAG_MOD1 = 0x2000, CAR_FLAG_MOD2 = 0x4000, CAR_FLAG_MOD3 = 0x8000;
constexpr int16_t NEW_CAR_FUEL = 40;

// --- the part catalogue (8-byte entries) -------------------------------------
constexpr uint16_t PART_CATALOGUE = 0x4806, CAT_BYTES = 8;
constexpr uint16_t CAT_PRICE = 0, CAT_GRADE = 2, CAT_FIT = 3, CAT_CATEGORY = 4, CAT_NAME = 6;
enum part_category : int8_t {
    CAT_ENGINE = 0,
    CAT_TRANSMISSION = 1,
    CAT_CARBURETTOR = 2,
    CAT_INTAKE = 3,
    CAT_TYRES = 4,
};
// carburettors per intake grade, one word each
constexpr uint16_t CARB_COUNT_TABLE = 0x5126;
// wear of a newly made part, one word per category; the classifieds set them
constexpr uint16_t NEW_PART_WEAR = 0x4966;

// --- the model tables (10-byte records, indexed by model number) -----------
constexpr uint16_t MODEL_TABLE = 0x7D88, MODEL_BYTES = 10, MODEL_COUNT = 25;
constexpr uint16_t MODEL_CLASS = 0, MODEL_CONFIG = 2, MODEL_NAME = 4, MODEL_PICTURE = 6;
// word +2, +6, +8: body modification 1, 2, 3 can be made on the model
constexpr uint16_t MODEL_MOD_TABLE = 0x8DF0, MOD_1 = 2, MOD_2 = 6, MOD_3 = 8;

// --- the list box's text table that spares_collect fills ---------------------
// LIST_LINES (modules/ui_list.h): the count, then one text number per entry

// The parts a model leaves the factory with, unpacked from its stock
// configuration word.
struct stock_parts {
    int16_t transmission, engine, intake, carburettor, tyres;  // catalogue numbers
    int16_t intake_type;  // indexes CARB_COUNT_TABLE
};
stock_parts stock_parts_of(uint16_t config);

// record and table accessors
inline uint16_t car_record(int i) { return uint16_t(CAR_POOL + CAR_BYTES * i); }
inline uint16_t part_record(int j) { return uint16_t(PART_POOL + PART_BYTES * j); }
uint16_t catalogue_entry(int16_t number);
int8_t catalogue_category(int16_t number);
int8_t catalogue_grade(int16_t number);
uint16_t model_record(int16_t model);
uint8_t model_class(int16_t model);
uint16_t model_config(int16_t model);
// A carburettor count for an intake grade, kept within the three slots.
int carb_count(int16_t intake_grade);

// --- the pools --------------------------------------------------------------------
// Take the head of the free list, or 0 when the list is empty.
uint16_t part_alloc();
uint16_t car_alloc();
void part_free(uint16_t part);
void car_release(uint16_t car);

// --- operations ----------------------------------------------------------------------
// The value a part adds to its car: its value field, except that the lowest
// engine (category 0, grade 0) always counts 100.
int16_t part_value(uint16_t part);
// A new spare part of the catalogue number and value; 0 when no record is free.
uint16_t spare_add(int16_t catalogue, int16_t value);
// A colour 0..5 drawn for a new car; 5 is half as likely as each other one.
uint8_t car_random_colour();
// Makes a car of the model with its stock parts. car 0 makes a new one (the
// garage car when there is none, else the head of the stored cars); a given
// car is re-made in place, its parts reused. Returns the car, or 0 when the
// pools could not supply it (nothing is then changed).
uint16_t car_new(int16_t model, int16_t value, uint16_t car);
// Gives a part back: its value field, and the part pushed on the spares
// (keep) or freed. 0 for part 0.
int16_t part_release(uint16_t part, bool keep);
// Frees a car and its parts (the engine bay's parts kept as spares with
// keep); returns the car's value less its parts, at least 0.
int16_t car_free(uint16_t car, bool keep);
// Drawing flags: 0x01 modification 3, 0x02 modification 2, 0x04
// modification 1, 0x08 an engine of grade 2.
uint8_t car_flags(uint16_t car);
// Appends the spare parts of a category to a list starting after entry n:
// parts[k] and percents[k] for k = n + 1 .., the text table LIST_LINES
// entry k, and the count word. Both arrays hold SPARES_LIST_SIZE entries;
// returns the new count.
constexpr int SPARES_LIST_SIZE = PART_RECORDS + 1;
int16_t spares_collect(int8_t category, uint16_t parts[], int8_t percents[], int16_t n);
// The list box reads its arrays in the data segment. The DOS program kept
// the wear suffixes, the car sheet's indents and the entered asking price
// in locals on its stack, which lay in the data segment's top; the port
// runs no code on that stack, so the same room holds them while a list or
// a number entry is up.
constexpr uint16_t LIST_SUFFIXES = 0xFD00;  // SPARES_LIST_SIZE signed bytes
constexpr uint16_t LIST_INDENTS = 0xFDA0;   // LIST_INDENT_WORDS words
constexpr uint16_t NUMBER_ENTERED = 0xFDE0; // word: edit_number's result
constexpr int LIST_INDENT_WORDS = 16;
// Copies entries 1..count of a screen's wear suffixes (count from the
// list table, bounded by the room) to LIST_SUFFIXES; returns its offset,
// or 0 for no suffixes.
uint16_t list_suffixes_put(const int8_t* percents);
// The same for a list's indents (words), kept to LIST_INDENT_WORDS.
uint16_t list_indents_put(const int16_t* indents);
// Fits a part (already out of the spares) into a slot of the garage car
// (slot: the slot word's offset), the part it replaces going to the spares.
void part_install(uint16_t part, uint16_t slot);
// Takes the part out of a slot of the garage car into the spares.
void part_uninstall(uint16_t slot);
// Removes a part from the spare-parts list; returns it.
uint16_t spare_unlink(uint16_t part);
// Whether the car's engine can start (full: and the car can be driven).
bool car_runnable(uint16_t car, bool full);

// The player's money (32-bit, signed). Changes stop at the limits of its
// 32 bits instead of wrapping round; money_change returns the new amount.
int32_t money_get();
void money_set(int32_t v);
int32_t money_change(int64_t delta);

// Makes sure the player's name ends within its 16 bytes, whatever was
// typed or loaded.
void player_name_terminate();
