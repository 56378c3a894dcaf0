// The title pictures: 1, a summer evening on the road into town with the
// game's name; 3, the badge shown first on a black screen; 4, the drive-in
// at night with the name on its screen.
#include "demo_pictures.h"

namespace demo {

namespace {

// the evening sky in bands, darkest at the top
void evening_sky(canvas& c, int horizon) {
    const uint8_t bands[] = {BLUE, BLUE, MAGENTA, LMAGENTA, RED, LRED, YELLOW};
    int band_h = horizon / int(sizeof bands);
    for (int i = 0; i < int(sizeof bands); i++) c.rect(0, i * band_h, c.w, band_h + 1, bands[i]);
    c.rect(0, band_h * int(sizeof bands), c.w, horizon - band_h * int(sizeof bands), YELLOW);
}

void town_skyline(canvas& c, int horizon) {
    const int blocks[][2] = {{0, 22}, {26, 34}, {52, 18}, {70, 40}, {96, 26}, {124, 14},
                             {212, 30}, {236, 46}, {262, 20}, {280, 36}, {300, 24}};
    for (size_t i = 0; i < sizeof blocks / sizeof blocks[0]; i++) {
        int x = blocks[i][0], h = blocks[i][1];
        c.rect(x, horizon - h, 22, h, DGREY);
        for (int y = horizon - h + 4; y < horizon - 4; y += 8) c.rect(x + 5, y, 3, 3, YELLOW);
    }
    // the water tower on its legs
    c.ellipse(180, horizon - 44, 14, 8, DGREY);
    c.rect(166, horizon - 44, 29, 8, DGREY);
    c.line(170, horizon - 36, 166, horizon, DGREY);
    c.line(190, horizon - 36, 194, horizon, DGREY);
}

void road(canvas& c, int horizon) {
    c.rect(0, horizon, c.w, c.h - horizon, GREEN);
    c.triangle(160, horizon, 20, c.h, 300, c.h, DGREY);
    c.triangle(160, horizon, 150, c.h, 170, c.h, DGREY);
    for (int y = horizon + 6, len = 3; y < c.h; y += len * 2, len++) c.rect(159 - len / 3, y, 2 + len / 2, len, YELLOW);
    // the fence posts along the left
    for (int i = 0; i < 8; i++) {
        int y = horizon + 4 + i * i * 2, h = 3 + i * 2;
        c.rect(120 - i * i * 3 - 10, y, 2 + i / 2, h, BROWN);
    }
}

// a low car seen from behind, its tail lights on
void car_from_behind(canvas& c, int cx, int bottom) {
    c.rect(cx - 34, bottom - 22, 68, 16, RED);
    c.rect(cx - 24, bottom - 34, 48, 13, RED);
    c.rect(cx - 20, bottom - 31, 40, 8, CYAN);
    c.rect(cx - 34, bottom - 22, 68, 2, LRED);
    c.rect(cx - 32, bottom - 17, 10, 4, YELLOW);
    c.rect(cx + 22, bottom - 17, 10, 4, YELLOW);
    c.rect(cx - 10, bottom - 14, 20, 5, LGREY);
    c.rect(cx - 34, bottom - 6, 14, 8, BLACK);
    c.rect(cx + 20, bottom - 6, 14, 8, BLACK);
}

void draw_title(canvas& c) {
    const int horizon = 120;
    evening_sky(c, horizon);
    c.ellipse(160, horizon, 40, 33, WHITE);
    c.ellipse(160, horizon, 34, 28, YELLOW);
    town_skyline(c, horizon);
    road(c, horizon);
    car_from_behind(c, 160, 188);
    // the name with a shadow
    const std::string name = "TARMAQ";
    int x = (c.w - canvas::text_width(name, 6)) / 2;
    c.text(x + 3, 15, name, BLACK, 6);
    c.text(x, 12, name, YELLOW, 6);
    const std::string line = "ONE SUMMER. ONE ROAD. ONE KING.";
    c.text((c.w - canvas::text_width(line)) / 2, 62, line, WHITE);
}

// A round badge with a checkered band across and the two words.
void draw_badge(canvas& c) {
    c.ellipse(120, 50, 110, 48, DGREY);
    c.ellipse(120, 50, 104, 44, RED);
    c.ellipse(120, 50, 96, 40, BLACK);
    for (int i = 0; i < 24; i++)
        for (int j = 0; j < 2; j++) c.rect(48 + i * 6, 44 + j * 6, 6, 6, ((i + j) & 1) ? WHITE : BLACK);
    c.text(120 - canvas::text_width("A SMALL TOWN", 2) / 2, 20, "A SMALL TOWN", YELLOW, 2);
    c.text(120 - canvas::text_width("RACING STORY", 2) / 2, 64, "RACING STORY", YELLOW, 2);
}

// The drive-in at night: stars, the big screen with the name, the sign and
// rows of parked cars seen from behind.
void draw_drive_in(canvas& c) {
    c.rect(0, 0, c.w, 130, BLUE);
    const int stars[][2] = {{12, 8}, {40, 30}, {77, 14}, {110, 5}, {290, 12}, {305, 40}, {270, 33}, {20, 60}, {300, 70}};
    for (const auto& s : stars) c.set(s[0], s[1], WHITE);
    c.disc(280, 24, 12, LGREY);
    c.disc(285, 21, 10, BLUE);  // the moon's crescent
    c.rect(60, 18, 200, 90, LGREY);
    c.rect(64, 22, 192, 82, WHITE);
    c.rect(90, 108, 6, 30, DGREY);
    c.rect(224, 108, 6, 30, DGREY);
    const std::string name = "TARMAQ";
    c.text(160 - canvas::text_width(name, 5) / 2, 40, name, RED, 5);
    c.text(160 - canvas::text_width("TONIGHT", 2) / 2, 84, "TONIGHT", BLUE, 2);
    c.rect(0, 130, c.w, 70, DGREY);
    // the sign by the road
    c.rect(8, 70, 40, 22, LRED);
    c.text(12, 73, "DRIVE", YELLOW);
    c.text(18, 82, "IN", YELLOW);
    c.rect(26, 92, 4, 40, LGREY);
    for (int row = 0; row < 2; row++)
        for (int i = 0; i < 5; i++) {
            int cx = 32 + i * 64 + row * 30, bottom = 160 + row * 34;
            uint8_t body = uint8_t(row ? (i & 1 ? BROWN : CYAN) : (i & 1 ? GREEN : MAGENTA));
            c.rect(cx - 22, bottom - 14, 44, 11, body);
            c.rect(cx - 15, bottom - 22, 30, 9, body);
            c.rect(cx - 12, bottom - 20, 24, 5, BLACK);
            c.rect(cx - 21, bottom - 11, 6, 3, LRED);
            c.rect(cx + 15, bottom - 11, 6, 3, LRED);
            c.rect(cx - 22, bottom - 3, 9, 4, BLACK);
            c.rect(cx + 13, bottom - 3, 9, 4, BLACK);
        }
    const std::string line = "PRESS A KEY";
    c.text(160 - canvas::text_width(line) / 2, 190, line, WHITE);
}

}  // namespace

bool draw_title_picture(int16_t n, canvas& c) {
    switch (n) {
    case 1: draw_title(c); return true;
    case 3: draw_badge(c); return true;
    case 4: draw_drive_in(c); return true;
    default: return false;
    }
}

}  // namespace demo
