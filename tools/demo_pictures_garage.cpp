// The garage (picture 1032): a cluttered home garage at evening, the
// workbench and the tools on the wall, the window, the open door onto the
// street, the floor where the player's car stands. The status line covers
// rows 190-199.
#include "demo_pictures.h"

namespace demo {

namespace {

void wrench(canvas& c, int x, int y, int len) {
    c.rect(x, y + 4, 3, len, LGREY);
    c.disc(x + 1, y + 2, 4, LGREY);
    c.rect(x, y, 3, 3, BROWN);  // the jaw's gap against the board
}

void hammer(canvas& c, int x, int y) {
    c.rect(x + 4, y + 4, 3, 22, BROWN);
    c.rect(x, y, 12, 5, DGREY);
}

void draw_garage(canvas& c) {
    // the back wall of planks
    c.rect(0, 0, c.w, 140, BROWN);
    for (int y = 10; y < 140; y += 14) c.rect(0, y, c.w, 1, BLACK);
    // the pegboard with tools
    c.rect(16, 18, 120, 56, LGREY);
    c.rect(18, 20, 116, 52, BROWN);
    for (int i = 0; i < 5; i++) wrench(c, 26 + i * 10, 26, 16 + i * 4);
    hammer(c, 84, 26);
    c.ellipse(116, 40, 10, 12, DGREY);   // a coil of hose
    c.ellipse(116, 40, 5, 6, BROWN);
    // the workbench, a vice and a tool box
    c.rect(8, 92, 140, 8, BROWN);
    c.rect(8, 92, 140, 2, YELLOW);
    c.rect(14, 100, 6, 48, BROWN);
    c.rect(136, 100, 6, 48, BROWN);
    c.rect(24, 82, 18, 10, DGREY);
    c.rect(96, 78, 40, 14, RED);
    c.rect(110, 74, 12, 4, DGREY);
    // the window with the evening outside
    c.rect(176, 16, 56, 40, LGREY);
    c.rect(180, 20, 22, 15, LMAGENTA);
    c.rect(206, 20, 22, 15, LMAGENTA);
    c.rect(180, 37, 22, 15, LRED);
    c.rect(206, 37, 22, 15, LRED);
    // the open door onto the street
    c.rect(252, 8, 64, 132, LGREY);
    c.rect(256, 12, 56, 128, BLUE);
    c.rect(256, 100, 56, 40, DGREY);
    c.rect(256, 12, 56, 10, DGREY);      // the rolled-up door
    // the lamp hanging from the ceiling
    c.line(160, 0, 160, 12, BLACK);
    c.triangle(150, 22, 170, 22, 160, 12, DGREY);
    c.disc(160, 24, 3, YELLOW);
    // the concrete floor, an oil stain, a tyre leaning on the wall
    c.rect(0, 140, c.w, 60, LGREY);
    c.rect(0, 140, c.w, 2, DGREY);
    c.ellipse(190, 176, 26, 6, DGREY);
    c.ellipse(228, 128, 14, 16, BLACK);
    c.ellipse(228, 128, 6, 7, DGREY);
}

}  // namespace

// Colours 6 and 7 are the paint of the car standing in the garage (the
// paint shop reprograms their palette registers), so the room keeps off
// them: the brown planks and bench become barn red, the light grey floor
// and frames dark grey, and what was dark grey black.
void keep_off_paint(canvas& c) {
    for (uint8_t& p : c.px) p = p == BROWN ? RED : p == LGREY ? DGREY : p == DGREY ? BLACK : p;
}

bool draw_garage_picture(int16_t n, canvas& c) {
    if (n != 1032) return false;
    draw_garage(c);
    keep_off_paint(c);
    return true;
}

}  // namespace demo
