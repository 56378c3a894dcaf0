// The demo game's end: the pictures of the hall of fame and of the king's
// ending (drawn in demo_pictures_ending.cpp), and the tables of the king's
// ending (written by put_save_tables).
#pragma once

#include <cstdint>

namespace demo {

constexpr int16_t PIC_HALL_BOARD = 5, PIC_FAREWELL = 6, PIC_FIREWORKS = 7, PIC_SMALL_CROWN = 8, PIC_CARD = 9,
                  PIC_KING_AT_WHEEL = 1217;

}  // namespace demo
