// The data the screen helpers read from the demo image: the status line's
// colour scheme and the height of the picture area.
#pragma once

#include <cstdint>

#include "load_image.h"

namespace demo {

// The status colours: black text on light grey, fill light grey, lines
// black, frame style 1.
constexpr uint8_t STATUS_SCHEME[5] = {0, 7, 7, 0, 1};
// The picture area ends where the status line of the two-page screen starts.
constexpr uint16_t DEMO_PICTURE_ROWS = 190;

void put_screen_tables(load_image& img);

}  // namespace demo
