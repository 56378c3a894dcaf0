// Memory inside the image at the addresses the DOS program used: checked far
// allocations, the 65000-byte work arena carved from both ends, the picture
// pools in unused video memory, the car and part record pools, and the
// 48-byte bitmap header every picture, sprite and screen page is drawn
// through.
#pragma once

#include <cstdint>

// bitmap header fields
constexpr uint16_t BM_WIDTH = 0, BM_HEIGHT = 2, BM_SIZE = 4, BM_DATA = 36, BM_MASK = 40,
                   BM_ROW_BYTES = 44, BM_KIND = 46, BM_HEADER_SIZE = 48;
constexpr uint16_t ARENA_SIZE = 65000;
// far: a low linear block of the arena that outlives its stacks (the
// garage car's clean sticker area); emptying the arena forgets it
constexpr uint16_t ARENA_SCRATCH = 0x0294;

// The car and part record pools and the player's holdings that
// pools_reset rebuilds (the records' use: modules/garage_data.h).
constexpr uint16_t CAR_POOL = 0x83B0, PART_POOL = 0x866A;
constexpr int CAR_RECORDS = 16, CAR_BYTES = 40, PART_RECORDS = 140, PART_BYTES = 8;
constexpr uint16_t MONEY = 0x7EAA, PLAYER_RATING = 0x7EAE, GARAGE_CAR = 0x7EB0,
                   STORED_CARS = 0x7EB2, CAR_FREE_LIST = 0x7EB4, CARS_USED = 0x7EB6,
                   SPARE_PARTS = 0x7EB8, PART_FREE_LIST = 0x7EBA, PARTS_USED = 0x7EBC;
// the free mark (-1) and the link of each kind of record
constexpr uint16_t CAR_MODEL = 2, CAR_LINK = 38, PART_CATALOGUE_NO = 4, PART_LINK = 6;

void mem_pools_init();
void pools_reset(bool clear_holdings);
uint16_t get_ds();

uint32_t far_alloc(uint16_t count, bool fatal);
void far_free(uint32_t fp);
[[noreturn]] void out_of_memory();

void arena_init();
void arena_clear();
void arena_reset();
void arena_reset_stacks();
uint32_t arena_alloc(uint16_t count, int16_t discipline);
void arena_pop(int16_t blocks);
int16_t arena_pop_low(int16_t blocks);
void arena_low_shrink(uint16_t count);

// A far pointer into video memory, and the pool (the plane) in *pool; 0 and
// pool 255 when no pool has room.
uint32_t vram_pool_alloc(uint16_t count, uint8_t* pool);

uint32_t bitmap_alloc(int16_t width, int16_t height, int16_t mask_mode, uint8_t kind,
                      uint32_t header);
void bitmap_init(uint32_t header, uint32_t data, uint32_t mask, int16_t width, int16_t height,
                 uint8_t kind);
uint32_t bitmap_make(uint32_t data, uint32_t mask, int16_t width, int16_t height, uint8_t kind);
