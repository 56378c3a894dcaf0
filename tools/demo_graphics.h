// The data the graphics driver reads from the demo image: the static screen
// descriptors (the video-page layout), the driver table's code addresses,
// the blinds rows, the shifted copy's edge masks, the set/reset function,
// the span clip rectangle, the driver's default colours and palettes, and
// a font of our own.
#pragma once

#include <cstdint>

#include "load_image.h"

namespace demo {

// The font's place in the image (a code area the game never reads
// otherwise): image-relative segment, offset 0. 91 glyphs of 9 bytes.
constexpr uint16_t FONT_REL_SEG = 0x3600;
constexpr uint32_t FONT_IMAGE_OFFSET = uint32_t(FONT_REL_SEG) << 4;

// The font as text pixel art: rows of '#' (ink) and '.' for each character
// from ' ' to 'z'. Exposed for the tests that read the drawn text back.
struct glyph_art {
    char ch;
    uint8_t advance;
    const char* rows[8];
};
extern const glyph_art FONT_ART[];
extern const int FONT_ART_COUNT;
// The 9 font bytes of character c (advance, then 8 rows), from the art.
void font_glyph_bytes(char c, uint8_t out[9]);

void put_graphics_tables(load_image& img);

}  // namespace demo
