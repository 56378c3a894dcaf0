// Rectangles of the animations, byte-aligned by small helpers, and the two
// animation primitives of the driver table: one step of a sprite moving
// over a background with page flipping (slot 9), and a sprite sliding
// vertically inside a band (slot 11).
//
// Animation records live in the data segment (built by the screens that
// animate sprites); the routines take their data-segment offsets.
//
//   animation  +0  offset of the current frame record
//              +2  far: header of the clean background (uncovered areas)
//              +6  far: header of the background composited over
//             +10  offsets of up to two overlay rectangles, 0 for none
//             +14  sprite x, +16 sprite y
//             +18  offset of the current step record
//             +20  offset of the current page record
//   frame      +0  far: the frame's sprite header (with mask)
//              +4  offset of an offset record (byte column, row count) or 0
//              +6  words: the next frame for each speed, by |dx| / 4
//   step       +0  steps left (0: next record, -1: end), +2 dx, +3 dy (signed bytes)
//   page       +0  far: page header, +4 the sprite rectangle last drawn there,
//             +12  page number for the CRTC start, +14 offset of the next page record
#pragma once

#include <cstdint>

#include "platform/drv_ega.h"

constexpr uint16_t VIEW_BITMAP = 0x825A;  // far: its width is the view's width
constexpr uint16_t VIEW_LEFT = 0x825E, VIEW_TOP = 0x8260, VIEW_HEIGHT = 0x8262;
constexpr uint16_t ANIM_LAST_X = 0x8B7C;        // sprite x before the last path step
constexpr uint16_t ANIM_LAST_SPRITE = 0x0288;   // far: sprite of the current frame
constexpr uint16_t ANIM_HEIGHT_CUT = 0x02D0;    // rows left off the bottom of each frame
constexpr uint16_t LOCATION = 0x0284;           // the screen being shown
// its values: the places a town trip heads for (1..3), the classifieds, the jail
constexpr int16_t LOCATION_NONE = 0, LOCATION_GARAGE = 1, LOCATION_DRIVE_IN = 2, LOCATION_GAS_STATION = 3,
                  LOCATION_ADS = 5, LOCATION_JAIL = 6;
constexpr int16_t LOCATION_SPANS_SCREEN = 6;
constexpr uint16_t LOCATION_SPANS = 0x539A;     // six (x, width) word pairs
constexpr uint16_t SLIDE_OVERLAY = 0x0792;      // far: masked bitmap redrawn over a slide
constexpr uint16_t SLIDE_OVERLAY_RECT = 0x70AC; // its 12-byte copy rectangle
constexpr uint16_t SLIDE_SAVE_OFFSET = 10992;   // band save area after the draw page's data

constexpr uint16_t ANIM_FRAME = 0, ANIM_CLEAN_BG = 2, ANIM_BG = 6, ANIM_OVERLAYS = 10, ANIM_X = 14,
                   ANIM_Y = 16, ANIM_STEP = 18, ANIM_PAGE = 20;
constexpr uint16_t FRAME_SPRITE = 0, FRAME_OFFSET_REC = 4, FRAME_NEXT = 6;
constexpr uint16_t STEP_COUNT = 0, STEP_DX = 2, STEP_DY = 3, STEP_BYTES = 4;
constexpr uint16_t PAGE_HEADER = 0, PAGE_RECT = 4, PAGE_NUMBER = 12, PAGE_NEXT = 14;

// Inclusive rectangle; the empty one is (1000, 1000, -1, -1).
struct rect4 {
    int16_t x0, y0, x1, y1;
    bool operator==(const rect4&) const = default;
};
constexpr rect4 RECT_EMPTY = {1000, 1000, -1, -1};
rect4 rect_at(uint32_t fp);
void rect_put(uint32_t fp, const rect4& r);

// Each returns false (and the empty rectangle) when nothing is left. x0 is
// rounded down to a multiple of 8; in the first two x1 becomes (x1 + 7)
// rounded down to a multiple of 8.
bool rect_intersect(const rect4& a, const rect4& b, rect4* out);
bool rect_clip_to_view(int16_t x, int16_t y, int16_t w, int16_t h, rect4* out);
// A w by h sprite at (x rounded down to 8, y) inside a W by H bitmap.
bool rect_clip_make(int16_t w, int16_t h, int16_t x, int16_t y, int16_t W, int16_t H, rect4* out);
// b less the part of it that a covers along x (horizontal) or y, when a
// covers an edge of b.
bool rect_subtract_edge(const rect4& a, const rect4& b, rect4* out, bool horizontal);

// One step along the path of animation record anim.
void sprite_anim_advance(uint16_t anim);
// The part of the span [x, x + w) that the sprite covers: out's dx, sx, w.
bool sprite_hspan_clip(int16_t x, int16_t w, uint16_t anim, blit_rect* out);
// One animation step onto the next page of the ring; 0 at the end of the
// path, else 1.
int16_t ega_anim_step(uint16_t anim);
// A sprite sliding down from y_first to y_last (2 rows a step) inside the
// band of rows top..bottom of the draw page at byte column x / 8.
void ega_slide_sprite(int16_t top, int16_t bottom, int16_t x, int16_t y_first, int16_t y_last, uint32_t sprite);
