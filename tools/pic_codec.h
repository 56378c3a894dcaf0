// Pictures as the game stores them: the planar bitmap data a picture
// decodes to, and the run-length coding of the archives (the exact inverse
// of the game's decoder).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/lib.h"  // PIC_CODES

namespace demo {

constexpr int PIC_CODE_COUNT = PIC_CODES;  // the game's own count

// The image's 16 runs that a picture's code bytes stand for.
struct unpack_runs {
    std::array<uint8_t, PIC_CODE_COUNT> len, val;
};
const unpack_runs& demo_unpack_runs();

// Bytes per row of one plane of a picture w pixels wide.
int pic_row_bytes(int w);
// The data a picture decodes to from one colour index (0-15) per pixel,
// row by row: planes 0 to 3 one after another (mask modes 0 and 1), or the
// mask plane alone (mode 2: bit set where the colour is 0, transparent).
std::vector<uint8_t> pic_planar(const std::vector<uint8_t>& pixels, int w, int h, int mask_mode);

struct packed_picture {
    std::array<uint8_t, PIC_CODE_COUNT> codes;
    std::vector<uint8_t> stream;  // without the record's marker
};
// Codes planar data: 00 and FF always as runs (value, count - 1), runs of
// the table through code bytes chosen among the values the data never
// holds (unused positions get 00, which the decoder never takes for a
// code), every other byte as itself.
packed_picture pic_encode(const std::vector<uint8_t>& planar, const unpack_runs& runs);

}  // namespace demo
