// The EGA driver's pixel movers: rectangle copies between bitmaps and
// screen pages, masked (sprite) and pixel-shifted copies, text in the
// game's 8-pixel font, colour replacement in a rectangle, the blinds
// transition, whole-page and latch copies in video memory, and the
// set/reset primitives (spans, filled rows, lines).
//
// Two kinds of bitmap are drawn on (48-byte header, see memory.h):
//  - a screen page, kind 0xFE, 40 bytes per row, data in a video segment;
//    all four planes share one address and are chosen with the sequencer's
//    map mask (writes) or the graphics controller's read map (reads);
//  - a memory bitmap: planes 0 to 3 one after another, each height * bytes
//    per row, an optional mask plane of the same size after plane 3. A
//    picture parked in video memory has the same linear layout inside one
//    plane of a video pool (the caller selects that plane).
// A mask bit of 1 is transparent (the destination shows), 0 draws.
//
// Everything here programs the emulated card (vga.h) exactly as an EGA
// program does, and leaves the map mask at 15, write mode 0 and the bit
// mask at 0xFF.
#pragma once

#include <cstdint>

// --- data-segment variables ---------------------------------------------------
constexpr uint16_t DRAW_SEG = 0x787A;            // video segment of spans, rows and lines
constexpr uint16_t CLIP_LEFT = 0x5E4E, CLIP_TOP = 0x5E50, CLIP_BOTTOM = 0x5E52,
                   CLIP_RIGHT = 0x5E54;          // inclusive clip rectangle of the span
constexpr uint16_t SETRESET_FUNCTION = 0x5C1F;   // byte: function select under set/reset
constexpr uint16_t BLINDS_ROWS = 0x5C0C;         // 5 words: row-start byte offsets
constexpr uint16_t EDGE_MASKS = 0x5C15;          // 8 bytes, by x mod 8: bits kept at the left
constexpr uint16_t FONT_SEG = 0x6A2A;            // word: segment of the font (offset 0)
constexpr uint16_t FONT_SEG_MEASURE = 0x691A;    // word: the same segment, for measuring
constexpr uint16_t TEXT_END_X = 0x824C, TEXT_Y = 0x824E;

// Font: 91 glyphs for characters 32 to 122, 9 bytes each: the advance in
// pixels, then 8 rows top first, leftmost pixel in bit 7.
constexpr int FONT_FIRST = 32, FONT_LAST = 122, FONT_GLYPHS = 91, FONT_GLYPH_BYTES = 9;

// Rectangle record of the copy routines: pixels and rows.
struct blit_rect {
    int16_t w, h, sx, sy, dx, dy;
};
// The 12-byte record at a far address (six little-endian words).
blit_rect blit_rect_at(uint32_t fp);

// The result of clip_rect: byte columns and rows.
struct byte_rect {
    int sx, sy, dx, dy, bytes, rows;
};

// A bitmap header read once.
struct bm_info {
    int width, height;       // signed words of the header
    unsigned size, bpr;      // data size, bytes per row
    uint32_t data, mask;     // far pointers
    uint8_t kind;
    bool screen;             // kind 0xFE: planes through the card's registers
    uint16_t stride;         // plane stride: 0 for a screen, else height * bpr
    bool sane;               // one plane fits one segment (see clip_rect)
};
bm_info bm_read(uint32_t header);

// --- memory that may be video memory ------------------------------------------
constexpr bool seg_is_video(uint16_t seg) { return seg >= 0xA000 && seg <= 0xAFFF; }
// Video offset of a far pointer into video memory (modulo 0x10000).
constexpr uint16_t video_off(uint32_t fp) { return uint16_t((fp >> 16) * 16u + (fp & 0xFFFF)); }
// One byte through the card (read map and latches) or from the image.
uint8_t gfx_rb(uint32_t fp);
// One byte through the card (map mask, write mode) or into the image.
void gfx_wb(uint32_t fp, uint8_t v);

// --- register shorthands ----------------------------------------------------------
void ega_map_mask(uint8_t planes);
void ega_read_map(uint8_t plane);
void ega_gc(uint8_t reg, uint8_t value);  // graphics controller register
constexpr uint8_t GC_SET_RESET = 0, GC_ENABLE_SR = 1, GC_COMPARE = 2, GC_FUNCTION = 3,
                  GC_READ_MAP = 4, GC_MODE = 5, GC_DONT_CARE = 7, GC_BIT_MASK = 8;

// --- copies -----------------------------------------------------------------------
// Byte-column rectangle clipped to both bitmaps (x values lose their low
// three bits); false when nothing is left.
bool clip_rect(uint32_t src, uint32_t dst, const blit_rect* r, byte_rect* out);
// Copy; flags bit 0 the four image planes, bit 1 also the mask plane when
// both have one (bit 1 alone: the mask alone). Two screen pages: one latch
// copy of all planes.
void ega_blit(uint32_t src, uint32_t dst, const blit_rect* r, uint8_t flags);
// Sprite copy through the source's mask: mode non-zero the OR rule
// (dst AND mask) OR src, 0 the blend rule (dst AND mask) OR (src AND NOT mask).
void ega_blit_masked(uint32_t src, uint32_t dst, const blit_rect* r, int16_t mode);
// Pixel-exact copy for any source and destination x; rows of at most 40
// bytes; the caller passes a rectangle inside both bitmaps.
void ega_blit_shifted(uint32_t src, uint32_t dst, const blit_rect* r);

// Per-row combiners; the far pointers may name video memory (the caller
// selects the plane). The mask rows lie src_stride apart like the source.
void rows_mask_or(uint32_t src, uint32_t mask, uint32_t dst, uint16_t src_stride, uint16_t dst_stride,
                  int rows, int bytes);
void rows_mask_blend(uint32_t src, uint32_t mask, uint32_t dst, uint16_t src_stride,
                     uint16_t dst_stride, int rows, int bytes);
// dst = a OR (b AND c); a and b rows ab_stride apart, c rows c_stride apart.
void rows_composite(uint32_t a, uint32_t b, uint32_t c, uint32_t dst, uint16_t ab_stride,
                    uint16_t c_stride, uint16_t dst_stride, int rows, int bytes);
// Mask plane from colour 0 of a four-plane source of data_size bytes:
// mask = NOT (p0 OR p1 OR p2 OR p3).
void make_mask_plane(uint32_t src, uint32_t dst, uint16_t data_size);

// --- video memory ------------------------------------------------------------------
// Whole-page latch copy (8000 bytes, all planes) between page headers.
void ega_copy_page(uint32_t src_page, uint32_t dst_page);
// Latch copy of rows: both sides start at extra + row_index * stride.
void ega_latch_copy(uint32_t src, uint32_t dst, uint16_t bytes, int16_t rows, uint16_t extra,
                    int16_t row_index, uint16_t stride);
// Latch copy into rows 40 bytes apart.
void ega_latch_copy_to40(uint32_t src, uint16_t bytes, int16_t rows, uint32_t dst, uint16_t src_stride);
// Blinds transition from the source page to the destination page (headers),
// five passes of every fifth row, three timer ticks apart.
void ega_blinds(uint32_t dst_page, uint32_t src_page);
// Every pixel of the old colour in columns x0..x1-1, rows y0..y1-1 takes
// the new colour.
void ega_recolour_rect(uint32_t bm, uint8_t old_colour, uint8_t new_colour, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1);

// --- text ----------------------------------------------------------------------------
// Opaque text in UI_COLOURS byte 0 (glyphs) on byte 1 (the cells); the
// text is a far pointer to zero-terminated bytes. Sets TEXT_END_X, TEXT_Y.
void ega_draw_text(uint32_t dst, int16_t x, int16_t y, uint32_t text);

// --- set/reset primitives on DRAW_SEG -----------------------------------------------
void ega_setreset_on();
void ega_setreset_off();
// Span x0..x1 inclusive on row y, clipped; set/reset must be on.
void ega_hspan(int16_t x0, int16_t x1, int16_t y, uint8_t colour);
// Whole rows from first down to CLIP_BOTTOM - 1.
void ega_fill_rows(int16_t first, uint8_t colour);
// Line, unclipped.
void ega_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);
