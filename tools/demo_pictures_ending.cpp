// The pictures of the end of a game: 5, the hall of fame's board; 6, the
// sprite sheet of the king's farewell on his car's roof; 7, the fireworks
// over the garage; 8, a small crown; 9, the card "you beat the king" shown
// over the last race; 1217, the king at the wheel with his crown on.
//
// The hall of fame is shown through the other palette, in which colour
// index i shows as: 0, 1 black; 2 blue; 3 green; 4 cyan; 5 red; 6 magenta;
// 7 brown; 8 light grey; 9-14 as 1-6; 15 dark grey.
#include "demo_pictures.h"

#include "demo_ending.h"

namespace demo {

namespace {

// Colours of the hall board as they show through the hall's palette.
constexpr uint8_t HALL_BLACK = 0, HALL_BLUE = 2, HALL_RED = 5, HALL_BROWN = 7, HALL_GREY = 8,
                  HALL_DARK = 15;

void draw_hall(canvas& c) {
    c.rect(0, 0, c.w, c.h, HALL_BLUE);
    // wood panels on the wall
    for (int x = 0; x < c.w; x += 40) c.rect(x, 0, 1, c.h, HALL_DARK);
    // the title plate
    c.rect(30, 6, 196, 26, HALL_BROWN);
    c.frame(30, 6, 196, 26, HALL_GREY);
    const std::string title = "HALL OF FAME";
    c.text(30 + (196 - canvas::text_width(title, 2)) / 2, 12, title, HALL_GREY, 2);
    // the board the ten rows are written on
    c.rect(36, 38, 184, 140, HALL_BROWN);
    c.rect(40, 40, 176, 136, HALL_BLACK);
    // the cup on its stand, right of the board
    c.rect(252, 150, 48, 10, HALL_BROWN);
    c.rect(258, 140, 36, 10, HALL_DARK);
    c.rect(272, 120, 8, 20, HALL_GREY);
    c.ellipse(276, 96, 22, 26, HALL_GREY);
    c.rect(252, 70, 48, 26, HALL_BLUE);
    c.ellipse(276, 96, 16, 20, HALL_BROWN);
    c.rect(254, 70, 44, 24, HALL_BLUE);
    c.ellipse(276, 74, 22, 5, HALL_GREY);
    c.ellipse(276, 74, 18, 3, HALL_DARK);
    c.ellipse(252, 92, 6, 9, HALL_GREY);
    c.ellipse(252, 92, 3, 6, HALL_BLUE);
    c.ellipse(300, 92, 6, 9, HALL_GREY);
    c.ellipse(300, 92, 3, 6, HALL_BLUE);
    c.text(258, 166, "FASTEST", HALL_RED);
    c.text(250, 180, "IN TOWN", HALL_RED);
    c.text(52, 184, "GAME HOURS TO BEAT THE KING", HALL_GREY);
}

// The king: crown, face with a beard, a red cape over a white suit. pose
// 0 stands, 1 bows, 2 holds the crown up, 3 stands without it.
void draw_king(canvas& c, int x0, int pose) {
    const int head_y = pose == 1 ? 16 : 12;
    const int dx = pose == 1 ? 3 : 0;
    // the cape and the suit
    c.triangle(x0 + 2, 39, x0 + 12, 18, x0 + 22, 39, MAGENTA);
    c.rect(x0 + 8, 22, 8, 18, WHITE);
    c.rect(x0 + 8, 30, 8, 2, YELLOW);  // the belt
    // the face and the beard
    c.ellipse(x0 + 12 + dx, head_y, 5, 5, LMAGENTA);
    c.rect(x0 + 9 + dx, head_y + 2, 7, 4, LGREY);
    c.rect(x0 + 10 + dx, head_y - 1, 2, 1, DGREY);
    c.rect(x0 + 14 + dx, head_y - 1, 2, 1, DGREY);
    if (pose == 0 || pose == 1) {  // the crown on his head
        c.rect(x0 + 7 + dx, head_y - 8, 11, 4, YELLOW);
        for (int k = 0; k < 3; k++) c.rect(x0 + 7 + dx + 5 * k, head_y - 10, 1, 2, YELLOW);
        c.set(x0 + 12 + dx, head_y - 6, LRED);
    } else {
        c.rect(x0 + 8, head_y - 6, 9, 2, DGREY);  // his hair
    }
    if (pose == 2) {  // one arm up with the crown over his head
        c.rect(x0 + 18, 4, 2, 20, WHITE);
        c.rect(x0 + 14, 0, 10, 4, YELLOW);
        c.set(x0 + 19, 1, LRED);
    }
}

void draw_crown(canvas& c, int x0, int y0) {
    c.rect(x0, y0 + 5, 16, 7, YELLOW);
    c.triangle(x0, y0 + 5, x0 + 2, y0, x0 + 4, y0 + 5, YELLOW);
    c.triangle(x0 + 6, y0 + 5, x0 + 8, y0, x0 + 10, y0 + 5, YELLOW);
    c.triangle(x0 + 12, y0 + 5, x0 + 14, y0, x0 + 16, y0 + 5, YELLOW);
    c.rect(x0, y0 + 10, 16, 2, BROWN);
    c.set(x0 + 4, y0 + 7, LRED);
    c.set(x0 + 8, y0 + 7, LBLUE);
    c.set(x0 + 12, y0 + 7, LGREEN);
}

// The sheet of the first animation: the king in four poses (24 by 40 at
// x 0, 24, 48, 72), the crown (16 by 12 at (96, 28)), the cup (16 by 16
// at (112, 24)).
void draw_farewell_sheet(canvas& c) {
    for (int p = 0; p < 4; p++) draw_king(c, 24 * p, p);
    draw_crown(c, 96, 28);
    c.rect(115, 36, 10, 4, BROWN);
    c.rect(118, 32, 4, 4, YELLOW);
    c.ellipse(120, 29, 6, 5, YELLOW);
    c.rect(113, 24, 14, 4, YELLOW);
}

// A burst of sparks of radius r around (cx, cy), in the colours given.
void burst(canvas& c, int cx, int cy, int r, uint8_t a, uint8_t b) {
    for (int k = 0; k < 8; k++) {
        static const int dir[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
        const int ex = cx + dir[k][0] * r * (dir[k][1] ? 7 : 10) / 10;
        const int ey = cy + dir[k][1] * r * (dir[k][0] ? 6 : 8) / 10;
        c.line(cx, cy, ex, ey, k % 2 ? a : b);
        c.set(ex, ey, WHITE);
    }
    c.disc(cx, cy, r / 5 + 1, WHITE);
}

// Three bursts growing: 16 by 12 at x 0, 32 by 24 at 16, 48 by 36 at 48.
void draw_fireworks(canvas& c) {
    burst(c, 7, 5, 6, YELLOW, LRED);
    burst(c, 31, 11, 14, YELLOW, LRED);
    burst(c, 71, 17, 22, LCYAN, YELLOW);
}

void star(canvas& c, int x, int y) {
    c.set(x, y, WHITE);
    c.set(x - 1, y, LGREY);
    c.set(x + 1, y, LGREY);
}

// The card: the town at night under the stars, the crown and the words.
void draw_card(canvas& c) {
    c.rect(0, 0, c.w, c.h, BLUE);
    c.frame(0, 0, c.w, c.h, YELLOW);
    c.frame(2, 2, c.w - 4, c.h - 4, YELLOW);
    for (int i = 0; i < 40; i++) star(c, 8 + (i * 71) % (c.w - 16), 6 + (i * 37) % 70);
    c.ellipse(260, 28, 14, 12, LGREY);
    c.ellipse(266, 24, 12, 10, BLUE);  // the moon's crescent
    // the skyline, lit windows
    const int base = c.h - 6;
    const int blocks[][2] = {{6, 30}, {34, 44}, {66, 24}, {92, 52}, {126, 34}, {166, 40},
                             {200, 28}, {230, 56}, {262, 32}, {282, 46}};
    for (const auto& b : blocks) {
        c.rect(b[0], base - b[1], 24, b[1], DGREY);
        for (int y = base - b[1] + 5; y < base - 4; y += 9) c.rect(b[0] + 6, y, 3, 3, YELLOW);
    }
    c.rect(4, base, c.w - 8, 2, DGREY);
    // the crown and the words
    draw_crown(c, 144, 40);
    const std::string a = "YOU BEAT", b = "THE KING!";
    c.text((c.w - canvas::text_width(a, 3)) / 2 + 2, 60, a, RED, 3);
    c.text((c.w - canvas::text_width(a, 3)) / 2, 58, a, YELLOW, 3);
    c.text((c.w - canvas::text_width(b, 3)) / 2 + 2, 86, b, RED, 3);
    c.text((c.w - canvas::text_width(b, 3)) / 2, 84, b, YELLOW, 3);
}

// The king at the wheel: as the racers' drivers (24 by 18), his crown on.
void draw_king_driving(canvas& c) {
    c.ellipse(12, 14, 10, 5, RED);  // the cape on his shoulders
    c.rect(2, 14, 21, 4, RED);
    c.ellipse(12, 9, 5, 4, LMAGENTA);
    c.rect(8, 10, 9, 3, LGREY);  // the beard
    c.rect(7, 2, 11, 4, YELLOW);
    for (int k = 0; k < 3; k++) c.rect(7 + 5 * k, 0, 1, 2, YELLOW);
    c.set(12, 3, LRED);
}

}  // namespace

bool draw_ending_picture(int16_t n, canvas& c) {
    switch (n) {
    case PIC_HALL_BOARD: draw_hall(c); return true;
    case PIC_FAREWELL: draw_farewell_sheet(c); return true;
    case PIC_FIREWORKS: draw_fireworks(c); return true;
    case PIC_SMALL_CROWN: draw_crown(c, 0, 0); return true;
    case PIC_CARD: draw_card(c); return true;
    case PIC_KING_AT_WHEEL: draw_king_driving(c); return true;
    default: return false;
    }
}

}  // namespace demo
