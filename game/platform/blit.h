// Whole bitmaps and sprites on top of the driver's copies: drawing a bitmap
// at a position, cutting a piece out, copying into a refitted header,
// pre-shifting a sprite to a sub-byte x, masked sprites at any x, merging
// masks, compositing a sprite behind what a bitmap holds or over a saved
// background, and saving a screen rectangle.
//
// Bitmaps are 48-byte headers (memory.h); x and y are pixels and rows.
// Temporary bitmaps come from the work arena's high stack and are popped
// before returning.
#pragma once

#include <cstdint>

#include "platform/drv_ega.h"

// the arena bitmap of the last picture drawn by the picture helpers
constexpr uint16_t LAST_PIC_BITMAP = 0x70A8;

// A bitmap (header, data and, when asked, a mask plane) carved from the
// work arena with an allocation discipline (0 to 3, memory.h); kind 0xFF.
// 0 when it would not fit 65000 bytes.
uint32_t arena_bitmap(int16_t width, int16_t height, bool with_mask, int16_t discipline);

// The whole source at (x, y) of the destination through drv_blit.
void bitmap_blit_at(uint32_t dst, uint32_t src, int16_t x, int16_t y, uint8_t flags);
// The piece (width, height, source x, y of r) copied into a new arena
// bitmap (with a mask when the source has one); returns it.
uint32_t bitmap_extract(uint32_t src, const blit_rect* r, int16_t discipline);
// Refits dst to the source's size (its mask kept when it has one, kind
// 0xFF) and copies the whole source into it.
void bitmap_copy_into(uint32_t src, uint32_t dst, uint8_t flags);
// dst (a header with a data pointer) becomes the source shifted right by
// shift pixels, 8 pixels wider when an opaque pixel would fall off.
void bitmap_make_shifted(uint32_t src, int16_t shift, uint32_t dst);
// Masked sprite at any destination x (the OR rule); with merge set the
// sprite's mask is also ANDed into the destination's mask.
void bitmap_blit_masked_shift(uint32_t src, uint32_t dst, const blit_rect* r, int16_t merge);
// The sprite drawn where the destination's own mask is transparent:
// dst |= sprite AND NOT sprite mask AND dst mask.
void bitmap_composite_behind(uint32_t sprite, uint32_t dst, int16_t x, int16_t y);
// dst = sprite OR (sprite mask AND background), plane by plane, over the
// clipped rectangle. The background is addressed at the destination's
// byte column and row; an offset record (far pointer to two words: byte
// column, row count; 0 for none) moves its origin right by that many
// bytes and draws at most that many rows.
void ega_sprite_over_bg(uint32_t sprite, uint32_t dst, uint32_t bg, uint32_t offset_rec, const blit_rect* r);
// Rows of bytes from src (src_stride apart) packed into dst, in write mode 1.
void ega_save_rect(uint32_t src, uint16_t bytes, int16_t rows, uint32_t dst, uint16_t src_stride);
// Every destination mask byte in the clipped rectangle ANDed with the
// source's mask byte.
void mask_and_rect(uint32_t src, uint32_t dst, const blit_rect* r);
// Leftmost and rightmost columns that may hold an opaque pixel, from the
// mask's first and last bytes over all rows.
void bitmap_opaque_extent(uint32_t bm, int16_t* left, int16_t* right);
