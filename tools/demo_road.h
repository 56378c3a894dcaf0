// The demo game's road and dashboard: the image's tables that the road
// frame and the dashboard read (race page headers, roadside shapes as span
// lists, stripe widths, shrink masks, the opponents' picture sets, needle
// tables, steering-knob and shifter positions, gear labels) and the
// pictures of the drive (windscreen, mirror, start lights, horizon, the
// opponents' cars, the dashboard, wheel and shifter).
#pragma once

#include <cstddef>
#include <cstdint>

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

// Where the far data lives in the image (segments before relocation).
constexpr uint16_t ROAD_SPANS_REL_SEG = 0x2400;   // span lists, up to 0x2E3DF
constexpr uint16_t NEEDLE_REL_SEG = 0x2300;       // the two needle tables

// Picture numbers this area draws beyond the fixed ones.
//   1001-1004  shifter gates (automatic, three-, four-speed) and knob
//   1096-1098  steering wheel straight, turned left, turned right
//   1104       the race's horizon; 1105-1107 the town's (places 1-3)
//   1121-1136  the rivals' cars, four pictures for each of four sets
constexpr int16_t PIC_SHIFT_AUTO = 1001, PIC_SHIFT_THREE = 1002, PIC_SHIFT_FOUR = 1003,
                  PIC_SHIFT_KNOB = 1004, PIC_WHEEL = 1096, PIC_WHEEL_LEFT = 1097,
                  PIC_WHEEL_RIGHT = 1098, PIC_DASH = 1014, PIC_CLOCK = 1240,
                  PIC_OPP_FIRST = 1121, PIC_RACE_HORIZON = 1104, PIC_TOWN_HORIZON = 1105;
constexpr int DEMO_OPP_SETS = 4;

void put_road_tables(load_image& img);
// The size and mask mode of a picture of the drive; false for others.
bool road_picture_size(int16_t n, int* width, int* height, uint8_t* mask_mode);
bool draw_road_picture(int16_t n, canvas& c);

// The drive's screen keeps off the two greys: a new game's palette shows
// colour 8 as cyan from then on (and colour 7 is the player's paint), so
// a dashboard, a roadside pole or a rival's tyre drawn in them changed
// colour between a game begun at the name form and one that was not. The
// dark grey takes blue and the light grey light blue instead.
void keep_off_the_greys(uint8_t* px, size_t count);

// The span list of one shape at one size, as the image holds it (four
// signed bytes a span); exposed for the tests of the builder.
struct span_list {
    int16_t count;
    uint8_t bytes[1600];
};
bool road_shape_spans(int16_t shape, int size, span_list* out);

}  // namespace demo
