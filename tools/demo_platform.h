// The data the game's platform reads at start-up: the DOS run time's heap
// words and break table, its DOS-error to errno table, the timer queue's
// records and free list, the picture pools, the pointer steps and the
// messages of the out-of-memory and end-of-demo paths.
#pragma once

#include "load_image.h"

namespace demo {

constexpr int DEMO_TQ_RECORDS = 5;

void put_platform_tables(load_image& img);

}  // namespace demo
