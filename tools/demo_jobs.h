// The demo image's dialogs of the garage jobs (the paint shop, the body
// shop's question, the sticker board) and of the game-over menu.
#pragma once

#include "load_image.h"

namespace demo {

void put_job_tables(load_image& img);

}  // namespace demo
