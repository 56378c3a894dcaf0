// The demo's cars: 26 models of our own design (bodies, the pieces of their
// body modifications, engine pieces), stickers, drivers, wheels in four
// turning phases per tyre grade, the jack, the paint colours, the
// workshop's animation programs (timing light, pump counter) and the
// per-model tables the car drawing reads.
//
// Picture numbers:
//   1140-1165  bodies of models 0-25
//   1166-1180, 1182-1194  modification pieces and the two engine pieces
//   1195-1199, 1201-1203  stickers 1-8
//   1204, 1205  drivers
//   1206-1216, 1226  wheels: grade g phase k is WHEEL_PICS[4g + k]
//   1234 the loose wheel, 1235-1237 the jack and its crank
//   1238 the timing light's lamp, 1239 the pump's counter wheel
#pragma once

#include <cstdint>
#include <vector>

#include "demo_canvas.h"
#include "demo_pictures.h"
#include "load_image.h"

namespace demo {

constexpr int CAR_MODELS = 26;
constexpr int16_t BODY_PIC_FIRST = 1140, STICKER_PIC_COUNT = 8;

// Size and mask mode of a car picture; false for a number not of the cars.
bool car_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode);
bool draw_car_picture(int16_t n, canvas& c);
// The image's tables: tyre pictures, paint colours, animation programs.
void put_car_tables(load_image& img);
// HOT_DATA: the model layouts, points, hotspot boxes and stickers as new
// blocks, and the picture words of the model and modification tables
// written into those blocks when the list has them.
void add_car_hot_blocks(std::vector<hot_block>& blocks);

}  // namespace demo
