// The garage car as the screens around the garage show it: drawn standing
// or driving in, driving off when swapped or sold, its hotspots, its paint.
// Apart from garage_main.h so that the classifieds and the game flow,
// which keep messages of their own, can reach it.
#pragma once

#include <cstdint>

// "You have no car here": every screen that needs the garage car says it.
constexpr int16_t MSG_NO_CAR = 3834;

// Its drawing parameters noted for the screens that redraw it, its paint
// set, and drawn at the garage's baseline by the animation (3 standing,
// 4 driving in).
void garage_car_show(uint16_t car, int16_t anim);
// A car swapped out drives off to the left.
void garage_car_leave(uint16_t car);
// The garage car sold: it drives off and the garage's title empties.
void garage_car_sold(uint16_t car);
// The garage car's hotspots where its drawing left the view window.
void garage_hotspots_here();
// Palette registers 6 and 7 for a paint colour (palette display modes only).
void set_paint_palette(int16_t colour);
