// The demo game's drive-in: its picture at night (1093), the dancing
// girl's strip of frames (1225) and her dance, the scene's dialog of
// hotspots (37), the list of racers met (36), and its messages.
#pragma once

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

void put_drivein_tables(load_image& img);
bool draw_drivein_picture(int16_t n, canvas& c);

// The girl's strip: 7 columns by 2 rows of 40 x 50.
constexpr int DEMO_GIRL_STRIP_W = 280, DEMO_GIRL_STRIP_H = 100;
// Where her dance's steps and frame table come from: (frame-table index,
// delay) per step, and the frame numbers by index.
struct demo_dance_step {
    uint8_t index, delay;
};
extern const demo_dance_step DEMO_DANCE[31];
extern const uint8_t DEMO_GIRL_FRAMES[14];

}  // namespace demo
