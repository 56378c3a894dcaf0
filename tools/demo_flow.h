// The demo game's data for the game flow: the title's second palette, the
// calendar's layout, month names and date format, the garage's labels and
// codes, the newspaper's first photo, the flow's messages, and the town's
// names in the message pool.
#pragma once

#include "load_image.h"

namespace demo {

// The month names, as they are put into the image.
extern const char* const DEMO_MONTHS[4];
void put_flow_tables(load_image& img);

}  // namespace demo
