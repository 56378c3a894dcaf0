// The demo game's town outside the drive-in: the gas station at dusk with
// its pump and nozzle, the county jail's cell with the night street behind
// the barred window; dialog 23 with the pump's hotspots, the pieces of the
// cell drawn over a car that drove by, the jail's status texts and the
// gas station's messages.
#pragma once

#include <cstdint>

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

// The size and mask mode of a town picture; false for another number.
bool town_picture_size(int16_t n, int* width, int* height, uint8_t* mask_mode);
bool draw_town_picture(int16_t n, canvas& c);

// The cell window's bars: x of the first, the step to the next, their
// width, and the rows they span (the pieces of the jail table). The blits
// copy whole bytes: the bars lie on byte columns.
constexpr int JAIL_BAR_X = 48, JAIL_BAR_STEP = 40, JAIL_BAR_W = 8, JAIL_WINDOW_TOP = 40,
              JAIL_WINDOW_BOTTOM = 168;

void put_town_tables(load_image& img);

}  // namespace demo
