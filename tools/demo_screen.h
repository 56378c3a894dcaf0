// The data the screen helpers read from the demo image: the status line's
// colour scheme and the height of the picture area.
#pragma once

#include <cstdint>

#include "load_image.h"

namespace demo {

// The status colours: white text on blue, fill blue, lines black, frame
// style 1. Not light grey: a new game turns colours 6 to 8 into blues and
// cyan, and the paint shop lends 6 and 7 to the car, so only colours 0-5
// and 9-15 look the same on every screen.
constexpr uint8_t STATUS_SCHEME[5] = {15, 1, 1, 0, 1};
// The picture area ends where the status line of the two-page screen starts.
constexpr uint16_t DEMO_PICTURE_ROWS = 190;

void put_screen_tables(load_image& img);

}  // namespace demo
