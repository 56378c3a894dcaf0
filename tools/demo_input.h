// The keyboard and pointer data of the demo image: the class table of the
// keyboard handler, the pointer directions of the arrow keys, the screen
// key lists and the colours cycled while music plays.
#pragma once

#include "load_image.h"

namespace demo {

// where the demo's screen key lists lie in the data segment
constexpr uint16_t DEMO_REMAP_LIST_1 = 0x5760, DEMO_REMAP_LIST_22 = 0x5768, DEMO_REMAP_EXTRA = 0x5770;

void put_input_tables(load_image& img);

}  // namespace demo
