// The demo game's data for saved games, the endings and the hall of fame
// screen: the slot file names, the slot lines, the texts, the hall of
// fame's rows and colours, and the king's ending's sprite tables.
#pragma once

#include "load_image.h"

namespace demo {

void put_save_tables(load_image& img);

}  // namespace demo
