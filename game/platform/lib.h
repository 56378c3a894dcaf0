// The game's run-time helpers that are not tied to a device: the random
// numbers every random choice of the game draws from, the picture archives
// LIB1 and LIB2 with the picture table and the picture decoder, the start-up
// data file HOT_DATA and the hall-of-fame file.
#pragma once

#include <cstdint>

// --- random numbers ----------------------------------------------------------------

// A number from 0 to n-1 (n > 0), advancing the state; n <= 0 seeds the
// state from the clock and returns -1.
int16_t rnd(int16_t n);
// The same call, sign-extended: the random source handed to the sound code.
int32_t rnd_for_sound(int32_t n);
// Seeding from a given calendar time in seconds (rnd uses the clock).
void rnd_seed_from(int64_t seconds);

// --- picture archives and the picture table ---------------------------------------

constexpr int PIC_COUNT = 277;  // pictures of both archives together
constexpr uint8_t PIC_MARKER = 0xBC;  // before every record and after the last
constexpr uint16_t PIC_DIR_ENTRY = 30;  // bytes of a directory entry in the file
constexpr uint16_t PIC_ENTRY = 48;      // bytes of a picture table entry
constexpr int PIC_CODES = 16;           // code bytes of a picture

// The picture table: 277 entries at PIC_TABLE_SEG:0, the segment held in
// this word of the data segment.
constexpr uint16_t PIC_TABLE_SEG_VAR = 0x691C;
// table entry fields (the first 30 bytes are the directory entry)
constexpr uint16_t PE_WIDTH = 0, PE_HEIGHT = 2, PE_MASK_MODE = 6, PE_CODES = 7, PE_OFFSET = 24,
                   PE_SIZE = 28, PE_PLANE = 30, PE_LOADED = 32, PE_CLEARED = 36, PE_FFFF = 44,
                   PE_ONE = 46;
constexpr uint8_t PIC_NOT_PARKED = 255;

// archive variables
constexpr uint16_t LIB1_HANDLE = 0x4ED8, LIB2_HANDLE = 0x4EDA;
constexpr uint16_t LIB1_NAME_PTR = 0x4EDC, LIB2_NAME_PTR = 0x4EE0;  // offsets of "A:LIB1" ...
constexpr uint16_t MSG_LIB_MISSING = 0x4EE6, MSG_LIB_BAD = 0x4EE8;  // offsets of the texts
constexpr uint16_t UNPACK_TABLE = 0x4EEE;  // 16 run lengths, then 16 run values
constexpr uint16_t PIC_ALLOC_FLAG = 0x4F0E;
constexpr uint16_t CUR_DRIVE = 0x6C68;
constexpr uint16_t LIB_SEL = 0x6C6A;  // count, handle, name, other handle (offsets)
constexpr uint16_t LIB1_COUNT = 0x8BC8, LIB2_COUNT = 0x8DD2;
constexpr uint16_t LIB1_NAME = 0x8DD4, LIB2_NAME = 0x8DD6;
constexpr uint16_t WORK_BUFFER = 0x7564;  // far pointer to the picture work buffer
// picture lists of the start-up, zero-terminated words
constexpr uint16_t PRELOAD_LIST = 0x4C20, PARK_LIST = 0x4C28;
constexpr uint16_t DATA_PRELOADED = 0x70E2;

// pic_load results
constexpr uint16_t PIC_NO_MEMORY = 0, PIC_WAS_LOADED = 1, PIC_LOADED = 2, PIC_PARKED = 3;

// Bytes of the work buffer for the current video mode: 18000 for the EGA
// and VGA drivers, 16000 for the others. Records must fit it.
uint16_t lib_work_buffer_size();

// Opens both archives and checks their counts; does not return on failure.
void lib_open_all(int16_t ignored, int16_t open_type);
// Reads the directory of LIB1 (which = 1) or LIB2 (else) into the picture
// table; returns the largest record size. Does not return on failure.
uint16_t lib_read_dir(int16_t which);
// Makes the archive holding picture n the selected one.
void lib_select(int16_t n);
// The drive letter of the current drive.
uint16_t data_disk_check();

// Table index of a picture number; may lie outside the table.
int16_t pic_index(int16_t n);
// The far pointer to a picture's table entry, or 0 for a number outside it.
uint32_t pic_entry(int16_t n);
uint16_t pic_load(int16_t n, int16_t park, uint32_t buffer);
uint32_t pic_decode(int16_t n, uint32_t bitmap);
uint32_t pic_get(int16_t n, int16_t discipline);
void pic_info(int16_t n, int16_t* width, int16_t* height, int16_t* mask_mode);
void pic_free(int16_t n);
int16_t pic_load_list(uint16_t list, int16_t all);
void pic_free_list(uint16_t list);
int16_t pic_park_list(uint16_t list);
// Decompresses len bytes from src to dst with a picture's code bytes (far
// pointer, count at most 16), writing at most capacity bytes; returns the
// bytes written. Either side may be in video memory.
uint16_t pic_unpack(uint32_t src, uint32_t dst, uint16_t len, uint32_t codes, int16_t ncodes,
                    uint16_t capacity);

// --- HOT_DATA and the hall of fame -------------------------------------------------

constexpr int HOT_BLOCKS = 13;
constexpr uint16_t HOT_DATA_NAME = 0x6C72;  // the name in use, built at start
constexpr int HOT_DATA_NAME_MAX = 80;       // bytes it may take, terminator included
constexpr uint16_t HOT_NAME_FROM = 0x4EA2;  // offset of the image's "HOT_DATA" name
constexpr uint16_t HOT_BLOCK_DEST = 0x4EA4, HOT_BLOCK_SIZE = 0x4EBE;  // 13 words each
constexpr uint16_t MSG_HOT_MISSING = 0x4F10, MSG_HOT_BAD = 0x4F25;    // the texts themselves
constexpr uint16_t HALL_NAME = 0x4F3A;
constexpr uint16_t HALL_COUNT = 0x7646, HALL_ENTRIES = 0x82CA;
constexpr uint16_t MSG_HALL_WRITE = 0x4EEA;  // offset of the text
constexpr int HALL_MAX = 10, HALL_ENTRY = 23, HALL_NAME_BYTES = 16;
constexpr uint16_t HALL_BYTES = HALL_MAX * HALL_ENTRY;
// Set over every byte of the entries in the file; the entries hold 7-bit
// text, so the bit carries nothing of theirs.
constexpr uint8_t HALL_MASK = 0x80;

// Loads HOT_DATA into the data segment, then the hall of fame. Does not
// return on failure.
void hot_data_load();
void hall_load();
// Writes the hall of fame through a temporary file; on failure the old
// file stays as it was and the message shows.
void hall_save();
void hall_scramble();
void hall_unscramble();
// The name of the temporary file hall_save writes first, from a hall name.
void hall_temp_name(const char* hall_name, char* out, int cap);

// --- start-up --------------------------------------------------------------------

// The start-up's picture step: the pre-load list, and when it loaded whole
// the LIB2 directory, HOT_DATA and the parked and loaded lists.
void lib_start_up_data();
