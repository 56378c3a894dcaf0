// The demo's walking figures: the drive-in's carhop on roller skates with
// her tray (a frame strip for each direction), her walk records, the frame
// bytes of her 84 steps and her two paths; and the gas station's attendant
// in overalls.
//
// Picture numbers:
//   1227  the carhop skating to the player's car (facing left), 2 rows of 4 cells
//   1228  the carhop skating back to her stand (facing right), 2 rows of 4 cells
//   1233  the attendant walking across the gas station: 4 cells to the right,
//         below them the same 4 to the left
#pragma once

#include <cstdint>

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

constexpr int16_t CARHOP_COMING_PIC = 1227, CARHOP_LEAVING_PIC = 1228, ATTENDANT_PIC = 1233;
constexpr int CARHOP_CELL_W = 48, CARHOP_CELL_H = 41, CARHOP_PER_ROW = 4, CARHOP_FRAME_COUNT = 8;
constexpr int ATTENDANT_CELL_W = 32, ATTENDANT_FRAME_COUNT = 4;

bool walker_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode);
bool draw_walker_picture(int16_t n, canvas& c);
// The image's tables: the carhop's and the attendant's walk records,
// frame bytes and paths.
void put_walker_tables(load_image& img);

}  // namespace demo
