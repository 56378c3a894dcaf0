// The pictures of a drive at night: the windscreen's frame, the mirror's
// housing and the pillars, the start lights, the horizon over the county
// road and the town's streets, the four rivals' cars from behind, from the
// side and in the mirror, and the dashboard with its gauges, clock,
// steering wheel and shifter gates.
//
// The road itself is drawn by the game in the palette's colours: 1 the
// asphalt, 9 the verges, 4 the stripe. Pictures with a mask lose their
// colour-0 pixels, so their dark lines are drawn in dark grey.
#include <cmath>

#include "demo_pictures.h"
#include "demo_road.h"
#include "modules/race_dash.h"
#include "modules/race_road.h"

namespace demo {

namespace {

struct road_size {
    int16_t n;
    int w, h;
    uint8_t mask;
};
const road_size ROAD_SIZES[] = {
    {PIC_SHIFT_AUTO, 56, 76, 0},  {PIC_SHIFT_THREE, 56, 76, 0}, {PIC_SHIFT_FOUR, 56, 76, 0},
    {PIC_SHIFT_KNOB, 10, 10, 1},  {PIC_ROAD_PAGE, 320, 100, 0}, {PIC_OVERLAY_LEFT, 24, 84, 1},
    {PIC_OVERLAY_RIGHT, 24, 56, 1}, {PIC_TOWN_FOOT, 320, 20, 1}, {PIC_OVERLAY_TOP, 84, 27, 1},
    {PIC_WHEEL, 112, 38, 0},      {PIC_WHEEL_LEFT, 112, 38, 0}, {PIC_WHEEL_RIGHT, 112, 38, 0},
    {PIC_START_LIGHTS, 64, 48, 1}, {PIC_DASH, 320, 100, 0},     {PIC_CLOCK, 48, 40, 0},
    {PIC_RACE_HORIZON, 320, 68, 0}, {PIC_TOWN_HORIZON, 320, 72, 0}, {PIC_TOWN_HORIZON + 1, 320, 72, 0},
    {PIC_TOWN_HORIZON + 2, 320, 72, 0}, {PIC_TOWN_BANNER_A, 192, 40, 0}, {PIC_TOWN_BANNER_B, 192, 40, 0},
    {PIC_ROAD_FOOT, 320, 40, 0},  {PIC_POLICE_A, 64, 30, 1},   {PIC_POLICE_B, 32, 16, 1},
    {PIC_POLICE_C, 64, 24, 1},    {PIC_OVERLAY_EXTRA, 64, 10, 1},
};
// the opponents' four pictures: side, close three-quarter, rear, front
const int OPP_W[4] = {64, 72, 64, 32}, OPP_H[4] = {24, 32, 30, 14};

constexpr double PI = 3.14159265358979;
// Only a rival's paint is drawn in light red and cyan: a race lends those
// two to it, as it lends 6 and 7 to the player's (the tail lights, the
// start lights, the red line and the radio are plain red and light cyan).
constexpr uint8_t PANEL = DGREY, PANEL_LIGHT = LGREY, PAINT = LRED, PAINT_SHADE = CYAN;

// --- the windscreen ----------------------------------------------------------------------

void road_page(canvas& c) {
    // the roof's lining and the sun visors above the glass
    c.rect(0, 0, 320, 18, PANEL);
    c.rect(0, 16, 320, 2, BLACK);
    c.rect(20, 3, 96, 12, BROWN);
    c.rect(20, 13, 96, 2, BLACK);
    c.rect(204, 3, 60, 12, BROWN);
    c.rect(150, 6, 20, 6, PANEL_LIGHT);  // the dome light
    c.rect(154, 8, 12, 2, YELLOW);
}
void pillar_left(canvas& c) {
    for (int y = 0; y < c.h; y++) c.rect(0, y, 22 - y / 5, 1, PANEL);
    for (int y = 0; y < c.h; y++) c.set(22 - y / 5, y, PANEL_LIGHT);
}
void pillar_right(canvas& c) {
    for (int y = 0; y < c.h; y++) c.rect(2 + y / 4, y, 24, 1, PANEL);
    for (int y = 0; y < c.h; y++) c.set(1 + y / 4, y, PANEL_LIGHT);
}
void mirror_housing(canvas& c) {
    // the stem from the roof and the frame round the glass (4..82, 5..24)
    c.rect(40, 0, 6, 5, PANEL);
    c.rect(2, 3, 82, 24, PANEL);
    c.rect(3, 4, 80, 1, PANEL_LIGHT);
    c.rect(6, 5, 75, 20, BLACK);  // the glass: left open
}
void town_foot(canvas& c) {
    c.rect(0, 0, 320, 3, BROWN);
    for (int x = 10; x < 320; x += 40) c.rect(x, 3, 2, 6, BROWN);
}
void road_foot(canvas& c) {
    c.rect(0, 0, 320, 40, PANEL);
    c.rect(0, 0, 320, 3, BLACK);
}

void start_lights(canvas& c) {
    for (int half = 0; half < 2; half++) {
        int x = half * 32;
        c.rect(x + 14, 0, 4, 6, PANEL);
        c.rect(x + 6, 6, 20, 42, PANEL);
        c.frame(x + 6, 6, 20, 42, PANEL_LIGHT);
        for (int i = 0; i < 3; i++) {
            int cy = 14 + 12 * i;
            bool lit_red = half == 0 && i < 2, lit_green = half == 1 && i == 2;
            c.disc(x + 16, cy, 5, lit_red ? RED : lit_green ? LGREEN : DGREY);
            if (lit_red || lit_green) c.rect(x + 14, cy - 2, 2, 2, WHITE);
        }
    }
}

// --- the horizon ------------------------------------------------------------------------

void stars(canvas& c, int rows, unsigned seed) {
    for (int i = 0; i < 60; i++) {
        seed = seed * 1103515245u + 12345u;
        int x = int((seed >> 8) % 320), y = int((seed >> 20) % unsigned(rows));
        c.set(x, y, i % 5 ? LGREY : WHITE);
    }
}
void race_horizon(canvas& c) {
    // far band: the night sky, the moon and the hills
    c.rect(0, 0, 320, 30, BLACK);
    stars(c, 14, 7);
    c.disc(250, 6, 5, YELLOW);
    c.disc(252, 5, 4, BLACK);
    for (int x = 0; x < 320; x++) {
        int top = 14 + int(4 * std::sin(x * PI / 80) + 3 * std::sin(x * PI / 23 + 1));
        c.rect(x, top, 1, 30 - top, BLUE);
    }
    // near band: trees and the farms' lit windows, the verge below
    c.rect(0, 30, 320, 16, BLACK);
    for (int x = 0; x < 320; x += 11) c.ellipse(x + 4, 38, 6, 5 + (x / 11) % 3, GREEN);
    for (int x = 20; x < 320; x += 70) {
        c.rect(x, 34, 18, 8, DGREY);
        c.triangle(x - 2, 34, x + 20, 34, x + 9, 29, DGREY);
        c.rect(x + 4, 36, 3, 3, YELLOW);
        c.rect(x + 11, 36, 3, 3, YELLOW);
    }
    c.rect(0, 43, 320, 3, LBLUE);
    // the road-finish banner, taken from here
    c.rect(0, 48, 128, 20, WHITE);
    for (int x = 0; x < 128; x += 8) c.rect(x, 48 + ((x / 8) % 2) * 4, 8, 4, BLACK);
    c.text(64 - canvas::text_width("FINISH", 1) / 2, 56, "FINISH", RED);
    c.rect(0, 64, 128, 4, RED);
}
void town_horizon(canvas& c, int loc) {
    c.rect(0, 0, 320, 45, BLACK);
    stars(c, 12, unsigned(loc));
    const uint8_t walls[3] = {BROWN, DGREY, MAGENTA};
    for (int x = 0, i = 0; x < 320; x += 26, i++) {
        int top = 14 + (i * 7 + loc * 3) % 13;
        c.rect(x, top, 24, 45 - top, walls[(i + loc) % 3]);
        for (int y = top + 3; y < 40; y += 6)
            for (int wx = x + 3; wx < x + 22; wx += 6)
                if ((wx + y + loc) % 4) c.rect(wx, y, 3, 3, YELLOW);
    }
    // below the street, the destinations' signs in the order their marks
    // come along the road: home, the drive-in, the gas station
    const char* names[DEST_SIGNS] = {"HOME", "EATS", "GAS"};
    const uint8_t boards[DEST_SIGNS] = {GREEN, MAGENTA, BLUE};
    for (int i = 0; i < DEST_SIGNS; i++) {
        const int x = i * DEST_SIGN_W, y = DEST_SIGN_Y;
        // copied as it is, so the board fills its whole cell
        c.rect(x, y, DEST_SIGN_W, DEST_SIGN_H, boards[i]);
        c.frame(x, y, DEST_SIGN_W, DEST_SIGN_H, YELLOW);
        c.frame(x + 2, y + 2, DEST_SIGN_W - 4, DEST_SIGN_H - 4, WHITE);
        c.text(x + DEST_SIGN_W / 2 - canvas::text_width(names[i], 1) / 2, y + 8, names[i], WHITE, 1);
    }
}
void town_banner(canvas& c, bool second) {
    c.rect(0, 0, 192, 40, second ? BLUE : RED);
    c.frame(0, 0, 192, 40, YELLOW);
    const char* text = second ? "DRIVE-IN" : "SUMMER FAIR";
    c.text(96 - canvas::text_width(text, 2) / 2, 13, text, WHITE, 2);
}

// --- the rivals' cars -----------------------------------------------------------------------

// A car from behind, filling the picture; `style` gives each rival its
// silhouette: 0 a coupe, 1 a pickup, 2 a long sedan, 3 a low racer.
void car_rear(canvas& c, int style) {
    const int w = c.w, h = c.h;
    const int roof_w = style == 3 ? w / 2 : style == 1 ? w * 2 / 3 : w * 3 / 5;
    const int roof_h = style == 3 ? h / 4 : h * 2 / 5;
    const int rx = (w - roof_w) / 2;
    // tyres, body, cabin, rear window, lamps, bumper and plate
    c.rect(2, h - 6, w / 5, 6, DGREY);
    c.rect(w - 2 - w / 5, h - 6, w / 5, 6, DGREY);
    c.rect(0, roof_h, w, h - roof_h - 4, PAINT);
    c.rect(0, h - 8, w, 2, PAINT_SHADE);
    c.rect(rx, 1, roof_w, roof_h, PAINT);
    c.rect(rx + 3, 3, roof_w - 6, roof_h - 3, style == 1 ? DGREY : LCYAN);
    c.rect(2, roof_h + 3, w / 5, 4, RED);
    c.rect(w - 2 - w / 5, roof_h + 3, w / 5, 4, RED);
    c.rect(w / 2 - 6, h - 12, 12, 4, WHITE);
    c.rect(0, h - 6, w, 2, LGREY);
    if (style == 3) c.rect(2, roof_h - 2, w - 4, 2, PAINT_SHADE);  // the spoiler
}
// The car alongside, its nose to the left as it passes.
void car_side(canvas& c, int style) {
    const int w = c.w, h = c.h;
    const int cab_x = style == 1 ? 6 : w / 4, cab_w = style == 1 ? w / 3 : w / 2;
    c.rect(0, h / 3, w, h / 2, PAINT);
    c.rect(cab_x, 1, cab_w, h / 3, PAINT);
    c.rect(cab_x + 3, 3, cab_w - 6, h / 3 - 2, LCYAN);
    c.rect(0, h / 3 + h / 2 - 2, w, 2, PAINT_SHADE);
    c.disc(w / 5, h - 5, 5, DGREY);
    c.disc(w - w / 5, h - 5, 5, DGREY);
    c.disc(w / 5, h - 5, 2, LGREY);
    c.disc(w - w / 5, h - 5, 2, LGREY);
    c.rect(0, h / 3 + 2, 3, 3, YELLOW);
    c.rect(w - 3, h / 3 + 2, 3, 3, RED);
}
// Seen in the mirror: the nose with its headlamps on.
void car_front(canvas& c, int style) {
    const int w = c.w, h = c.h;
    c.rect(w / 5, 0, w * 3 / 5, h / 2, PAINT);
    c.rect(w / 5 + 2, 1, w * 3 / 5 - 4, h / 2 - 2, LCYAN);
    c.rect(0, h / 2, w, h / 2 - 2, PAINT);
    c.rect(1, h / 2 + 1, 6, 3, YELLOW);
    c.rect(w - 7, h / 2 + 1, 6, 3, YELLOW);
    c.rect(w / 2 - 4, h / 2 + 1, 8, 3, style == 3 ? DGREY : LGREY);
    c.rect(0, h - 2, w, 2, DGREY);
}

// --- the police car ----------------------------------------------------------------------

// The police car from behind: a black-and-white sedan (its body in the
// paint colour the police paint turns), the light bar across its roof.
void police_rear(canvas& c) {
    const int w = c.w, h = c.h, roof_w = w * 3 / 5, roof_h = h * 2 / 5, rx = (w - roof_w) / 2;
    c.rect(2, h - 6, w / 5, 6, DGREY);
    c.rect(w - 2 - w / 5, h - 6, w / 5, 6, DGREY);
    c.rect(0, roof_h, w, h - roof_h - 4, PAINT);
    c.rect(w / 4, roof_h + 2, w / 2, h - roof_h - 10, WHITE);  // the white boot lid
    c.rect(rx, 4, roof_w, roof_h - 3, WHITE);
    c.rect(rx + 3, 6, roof_w - 6, roof_h - 6, LCYAN);
    c.rect(rx + 4, 1, roof_w / 2 - 4, 3, LBLUE);  // the light bar: blue and red
    c.rect(w / 2, 1, roof_w / 2 - 4, 3, RED);
    c.rect(2, roof_h + 3, w / 5, 4, LMAGENTA);
    c.rect(w - 2 - w / 5, roof_h + 3, w / 5, 4, LMAGENTA);
    c.rect(w / 2 - 6, h - 12, 12, 4, YELLOW);
    c.rect(0, h - 6, w, 2, LGREY);
}
// In the mirror: the nose, headlamps blazing under the light bar.
void police_front(canvas& c) {
    const int w = c.w, h = c.h;
    c.rect(w / 2 - 8, 0, 8, 3, LBLUE);
    c.rect(w / 2, 0, 8, 3, RED);
    c.rect(w / 5, 3, w * 3 / 5, h / 2 - 3, WHITE);
    c.rect(w / 5 + 2, 4, w * 3 / 5 - 4, h / 2 - 5, LCYAN);
    c.rect(0, h / 2, w, h / 2 - 2, PAINT);
    c.rect(1, h / 2 + 1, 6, 3, YELLOW);
    c.rect(w - 7, h / 2 + 1, 6, 3, YELLOW);
    c.rect(w / 2 - 4, h / 2 + 1, 8, 3, LGREY);
    c.rect(0, h - 2, w, 2, DGREY);
}
// Alongside: white doors with the star, the light bar on the roof.
void police_side(canvas& c) {
    const int w = c.w, h = c.h, cab_x = w / 4, cab_w = w / 2;
    c.rect(0, h / 3, w, h / 2, PAINT);
    c.rect(cab_x, h / 3, cab_w, h / 2 - 2, WHITE);
    c.disc(w / 2, h / 3 + h / 4, 3, YELLOW);
    c.rect(cab_x, 4, cab_w, h / 3 - 3, WHITE);
    c.rect(cab_x + 3, 6, cab_w - 6, h / 3 - 5, LCYAN);
    c.rect(w / 2 - 8, 1, 8, 3, LBLUE);
    c.rect(w / 2, 1, 8, 3, RED);
    c.rect(0, h / 3 + h / 2 - 2, w, 2, DGREY);
    c.disc(w / 5, h - 5, 5, DGREY);
    c.disc(w - w / 5, h - 5, 5, DGREY);
    c.disc(w / 5, h - 5, 2, LGREY);
    c.disc(w - w / 5, h - 5, 2, LGREY);
}

// The bonnet's edge at the foot of the windscreen, its badge in the middle.
void bonnet(canvas& c) {
    c.rect(0, 4, c.w, c.h - 4, DGREY);
    c.rect(4, 2, c.w - 8, 2, DGREY);
    c.line(4, 2, c.w - 5, 2, LGREY);
    c.disc(c.w / 2, 4, 3, YELLOW);
    c.disc(c.w / 2, 4, 1, WHITE);
}

// --- the dashboard -----------------------------------------------------------------------

// A gauge face: the upper half of a dial with ticks, on the panel.
void gauge(canvas& c, int cx, int cy, const char* label) {
    c.ellipse(cx, cy, 24, 20, PANEL_LIGHT);
    c.ellipse(cx, cy, 22, 18, BLACK);
    c.rect(cx - 24, cy + 3, 49, 18, PANEL);
    c.rect(cx - 24, cy + 1, 49, 2, PANEL_LIGHT);
    for (int i = 0; i <= 6; i++) {
        double a = PI - PI * i / 6;
        int x0 = cx + int(std::lround(16 * std::cos(a))), y0 = cy - int(std::lround(16 * std::sin(a) / 1.2));
        int x1 = cx + int(std::lround(21 * std::cos(a))), y1 = cy - int(std::lround(21 * std::sin(a) / 1.2));
        c.line(x0, y0, x1, y1, i >= 5 && label[0] == 'R' ? RED : WHITE);
    }
    c.disc(cx, cy, 2, LGREY);
    c.text(cx - canvas::text_width(label, 1) / 2, cy + 3, label, LGREY);
}
void dashboard(canvas& c) {
    c.rect(0, 0, 320, 100, PANEL);
    c.rect(0, 0, 320, 3, BLACK);
    c.rect(0, 3, 320, 1, PANEL_LIGHT);
    // the binnacle behind the gauges
    c.ellipse(170, 40, 64, 30, BLACK);
    c.ellipse(170, 40, 62, 28, PANEL);
    gauge(c, TACH_CX, TACH_CY - DASH_TOP, "RPM");
    gauge(c, SPEEDO_CX, SPEEDO_CY - DASH_TOP, "MPH");
    // a radio and the glove box on the right
    c.rect(236, 14, 60, 22, BLACK);
    c.rect(240, 18, 34, 8, LCYAN);
    c.text(242, 19, "88.5", BLACK);
    c.disc(284, 24, 4, LGREY);
    c.rect(236, 44, 72, 36, PANEL_LIGHT);
    c.rect(238, 46, 68, 32, PANEL);
    c.rect(264, 60, 14, 3, LGREY);
}
void clock_face(canvas& c) {
    c.rect(0, 0, 48, 40, PANEL);
    c.ellipse(24, 20, 22, 18, PANEL_LIGHT);
    c.ellipse(24, 20, 20, 16, BLACK);
    for (int i = 0; i < 12; i++) {
        double a = PI / 2 - i * PI / 6;
        c.set(24 + int(std::lround(17 * std::cos(a))), 20 - int(std::lround(17 * std::sin(a) / 1.2)), i % 3 ? LGREY : WHITE);
    }
}
// The upper part of the wheel: rim and spokes, turned by `turn` radians.
void wheel(canvas& c, double turn) {
    c.rect(0, 0, c.w, c.h, PANEL);
    const int cx = 56, cy = 38;
    for (int t = 0; t < 4; t++) {
        for (int i = 0; i <= 200; i++) {
            double a = PI * i / 200;
            c.set(cx + int(std::lround((50 - t) * std::cos(a))), cy - int(std::lround((34 - t) * std::sin(a))), t == 0 ? LGREY : BLACK);
        }
    }
    for (double a : {PI / 6 + turn, PI - PI / 6 + turn}) {
        for (int r = 8; r < 47; r++) {
            int x = cx + int(std::lround(r * std::cos(a))), y = cy - int(std::lround(r * 0.68 * std::sin(a)));
            c.rect(x - 1, y - 1, 3, 3, BLACK);
        }
    }
    c.ellipse(cx, cy, 12, 9, BLACK);
    c.ellipse(cx, cy - 1, 8, 6, PANEL_LIGHT);
}
void shifter_gate(canvas& c, int kind) {
    c.rect(0, 0, 56, 76, PANEL);
    c.rect(2, 2, 52, 72, BLACK);
    c.rect(4, 4, 48, 68, PANEL_LIGHT);
    if (kind == 0) {
        c.rect(26, 10, 4, 58, BLACK);
        const char* modes[4] = {"P", "D", "2", "L"};
        for (int i = 0; i < 4; i++) c.text(8, 8 + 18 * i, modes[i], BLACK);
        return;
    }
    // the H: a bar across the middle, the slots up and down
    c.rect(12, 37, 34, 4, BLACK);
    c.rect(12, 10, 4, 58, BLACK);
    c.rect(40, 10, 4, kind == 1 ? 31 : 58, BLACK);
    c.text(6, 4, "1", BLACK);
    c.text(6, 64, "2", BLACK);
    c.text(46, 4, "3", BLACK);
    if (kind == 2) c.text(46, 64, "4", BLACK);
}
void shift_knob(canvas& c) {
    c.disc(5, 5, 5, DGREY);
    c.disc(5, 5, 4, RED);
    c.rect(3, 3, 2, 2, YELLOW);
}

}  // namespace

bool road_picture_size(int16_t n, int* width, int* height, uint8_t* mask_mode) {
    for (const road_size& s : ROAD_SIZES)
        if (s.n == n) {
            *width = s.w;
            *height = s.h;
            *mask_mode = s.mask;
            return true;
        }
    if (n >= PIC_OPP_FIRST && n < PIC_OPP_FIRST + 4 * DEMO_OPP_SETS) {
        int k = (n - PIC_OPP_FIRST) % 4;
        *width = OPP_W[k];
        *height = OPP_H[k];
        *mask_mode = 1;
        return true;
    }
    return false;
}

static bool draw_road_picture_greys(int16_t n, canvas& c) {
    if (n >= PIC_OPP_FIRST && n < PIC_OPP_FIRST + 4 * DEMO_OPP_SETS) {
        int set = (n - PIC_OPP_FIRST) / 4, k = (n - PIC_OPP_FIRST) % 4;
        if (k == 0) car_side(c, set);
        else if (k == 3) car_front(c, set);
        else car_rear(c, set);
        return true;
    }
    switch (n) {
    case PIC_SHIFT_AUTO: shifter_gate(c, 0); return true;
    case PIC_SHIFT_THREE: shifter_gate(c, 1); return true;
    case PIC_SHIFT_FOUR: shifter_gate(c, 2); return true;
    case PIC_SHIFT_KNOB: shift_knob(c); return true;
    case PIC_ROAD_PAGE: road_page(c); return true;
    case PIC_OVERLAY_LEFT: pillar_left(c); return true;
    case PIC_OVERLAY_RIGHT: pillar_right(c); return true;
    case PIC_TOWN_FOOT: town_foot(c); return true;
    case PIC_OVERLAY_TOP: mirror_housing(c); return true;
    case PIC_WHEEL: wheel(c, 0); return true;
    case PIC_WHEEL_LEFT: wheel(c, 0.35); return true;
    case PIC_WHEEL_RIGHT: wheel(c, -0.35); return true;
    case PIC_START_LIGHTS: start_lights(c); return true;
    case PIC_DASH: dashboard(c); return true;
    case PIC_CLOCK: clock_face(c); return true;
    case PIC_RACE_HORIZON: race_horizon(c); return true;
    case PIC_TOWN_BANNER_A: town_banner(c, false); return true;
    case PIC_TOWN_BANNER_B: town_banner(c, true); return true;
    case PIC_ROAD_FOOT: road_foot(c); return true;
    case PIC_POLICE_A: police_rear(c); return true;
    case PIC_POLICE_B: police_front(c); return true;
    case PIC_POLICE_C: police_side(c); return true;
    case PIC_OVERLAY_EXTRA: bonnet(c); return true;
    default: break;
    }
    if (n >= PIC_TOWN_HORIZON && n < PIC_TOWN_HORIZON + 3) {
        town_horizon(c, n - PIC_TOWN_HORIZON + 1);
        return true;
    }
    return false;
}

bool draw_road_picture(int16_t n, canvas& c) {
    if (!draw_road_picture_greys(n, c)) return false;
    keep_off_the_greys(c.px.data(), c.px.size());
    return true;
}

}  // namespace demo
