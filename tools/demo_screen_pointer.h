// The pointer's and the palette's data in the demo image: the hot spot of
// each of the four pointer shapes (picture 2) and the alternative palette
// that the shadow swap exchanges with the normal one.
#pragma once

#include <cstdint>

#include "load_image.h"

namespace demo {

// (x, y) of the hot spot of shapes 0 to 3: arrow tip, finger tip, the
// hourglass's waist, the cross-hair's centre.
constexpr int16_t POINTER_HOT_SPOTS[4][2] = {{0, 0}, {4, 0}, {5, 7}, {7, 7}};
// The alternative palette: the normal order with the low colours dimmed
// a step (colour numbers), and its spare byte.
constexpr uint8_t ALT_PALETTE[17] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 8, 0};

void put_pointer_tables(load_image& img);

}  // namespace demo
