// The demo game's drive-in; see demo_drivein.h. The scene's offsets and
// numbers come from the racers' module header (race_bob.h), the dialog
// records' layout from the toolkit's.
#include "demo_drivein.h"
#include "demo_ui.h"

#include <cmath>
#include <string>
#include <vector>

#include "modules/race_bob.h"
#include "modules/ui_list.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// --- the picture: a drive-in on a summer night ----------------------------------------------
// Colours 6 and 7 are the paint of the car on show (its palette registers
// are set for each racer), so the scene keeps off brown and light grey.

void stars(canvas& c) {
    const int at[][2] = {{12, 8},  {40, 22}, {70, 6},  {92, 30}, {150, 12}, {166, 40},
                         {60, 48}, {24, 60}, {84, 64}, {312, 90}, {178, 96}, {140, 56}};
    for (const auto& s : at) c.set(s[0], s[1], WHITE);
    c.set(118, 24, YELLOW);
    c.set(30, 36, YELLOW);
}

void movie_screen(canvas& c) {
    // the posts, the frame, and tonight's picture: hills under a big moon
    c.rect(186, 78, 6, 42, DGREY);
    c.rect(290, 78, 6, 42, DGREY);
    c.rect(172, 6, 140, 76, DGREY);
    c.rect(176, 10, 132, 68, LCYAN);
    c.disc(268, 30, 14, WHITE);
    c.triangle(176, 77, 226, 40, 276, 77, CYAN);
    c.triangle(236, 77, 280, 50, 307, 77, BLUE);
    c.rect(176, 72, 132, 6, BLUE);
}

void neon_sign(canvas& c) {
    c.rect(132, 44, 5, 84, DGREY);  // the pole
    c.rect(98, 6, 72, 42, BLUE);
    c.frame(98, 6, 72, 42, LMAGENTA);
    c.frame(100, 8, 68, 38, LRED);
    c.text(104, 12, "DRIVE", LRED, 2);
    c.text(120, 30, "IN", LCYAN, 2);
    // the arrow down to the lot, its bulbs lit
    c.triangle(150, 52, 166, 52, 158, 64, YELLOW);
    for (int y = 48; y < 52; y += 2) c.set(158, y, YELLOW);
}

void snack_bar(canvas& c) {
    // walls, the striped awning over the counter, the flat roof the girl
    // dances on
    c.rect(0, 92, 98, 58, RED);
    c.rect(0, 88, 100, 4, WHITE);
    for (int x = 0; x < 98; x += 12) c.rect(x, 96, 6, 6, LRED);
    for (int x = 6; x < 98; x += 12) c.rect(x, 96, 6, 6, WHITE);
    // the board of the racers met
    c.rect(6, 106, 40, 26, GREEN);
    c.frame(6, 106, 40, 26, WHITE);
    c.text(9, 108, "RACERS", YELLOW);
    for (int y = 118; y < 130; y += 4) c.rect(10, y, 32, 1, LGREEN);
    // the counter's window, lit, where the carhop is called
    c.rect(54, 104, 38, 24, YELLOW);
    c.frame(54, 104, 38, 24, WHITE);
    c.rect(54, 122, 38, 6, LRED);
    c.text(58, 108, "EATS", RED);
    c.rect(0, 150, 98, 2, DGREY);
}

void lot(canvas& c) {
    // dark trees behind the lot, the asphalt, the bays and the speakers
    for (int x = 98; x < 320; x += 18) c.ellipse(x + 8, 116, 14, 10, GREEN);
    c.rect(98, 118, 222, 6, GREEN);
    c.rect(0, 124, 320, 66, DGREY);
    c.rect(0, 124, 98, 28, RED);  // the snack bar stands on the lot
    c.rect(98, 124, 222, 2, BLACK);
    for (int x = 20; x < 320; x += 80) {
        c.line(x, 166, x + 14, 189, YELLOW);
        c.line(x + 1, 166, x + 15, 189, YELLOW);
    }
    const int speakers[] = {40, 284};
    for (int x : speakers) {
        c.rect(x, 134, 3, 30, BLACK);
        c.rect(x - 4, 130, 11, 7, GREEN);
        c.rect(x - 3, 132, 4, 3, LGREEN);
    }
    // the lane out, with its sign: the way home
    c.rect(2, 160, 30, 14, WHITE);
    c.text(4, 164, "EXIT", RED);
    c.triangle(20, 176, 20, 186, 8, 181, WHITE);
    c.rect(20, 179, 12, 4, WHITE);
    // where the car on show stands: a faint shadow under its wheels
    c.ellipse(160, 166, 86, 4, BLACK);
}

void draw_drivein(canvas& c) {
    c.rect(0, 0, c.w, 124, BLUE);
    c.rect(0, 0, c.w, 40, BLACK);
    c.dither(0, 40, c.w, 4, BLACK, BLUE);
    stars(c);
    movie_screen(c);
    neon_sign(c);
    lot(c);
    snack_bar(c);
}

// --- the dancing girl: 14 poses in a 7 x 2 strip, 40 x 50 each -----------------------------------
// Colour 0 is see-through; she is drawn without black.

struct pose {
    int left_arm, right_arm;  // degrees from hanging down, outwards
    int spread;               // feet apart
    int sway;                 // the skirt's swing
    int lift;                 // one knee up (1 left, 2 right)
};
const pose POSES[14] = {
    {10, 10, 2, 0, 0},     // 0: at rest
    {60, 20, 4, -2, 0},    {120, 30, 6, -3, 0},  {160, 60, 6, -2, 1}, {150, 150, 8, 0, 0},
    {60, 120, 6, 2, 0},    {30, 160, 4, 3, 2},   {90, 90, 10, 0, 0},  {170, 170, 4, 0, 0},
    {45, 135, 6, -3, 1},   {135, 45, 6, 3, 2},   {100, 20, 8, -2, 0}, {20, 100, 8, 2, 0},
    {175, 30, 12, 0, 0},   // 13: the big finish
};

void thick_line(canvas& c, int x0, int y0, int x1, int y1, uint8_t col) {
    c.line(x0, y0, x1, y1, col);
    c.line(x0 + 1, y0, x1 + 1, y1, col);
}

void draw_girl(canvas& c, int ox, int oy, const pose& p) {
    const int cx = ox + 20;
    auto arm = [&](int shoulder_x, int dir, int deg) {
        const double a = deg * 3.14159265 / 180;
        const int hx = shoulder_x + int(std::lround(dir * 11 * std::sin(a)));
        const int hy = oy + 15 + int(std::lround(11 * std::cos(a) / 1.2));
        thick_line(c, shoulder_x, oy + 15, hx, hy, LRED);
        c.rect(hx - 1, hy - 1, 2, 2, LRED);
    };
    arm(cx - 4, -1, p.left_arm);
    arm(cx + 3, 1, p.right_arm);
    // legs and shoes
    const int lf = cx - 2 - p.spread / 2, rf = cx + 1 + p.spread / 2;
    const int lfy = oy + 46 - (p.lift == 1 ? 6 : 0), rfy = oy + 46 - (p.lift == 2 ? 6 : 0);
    thick_line(c, cx - 3, oy + 34, lf, lfy, LRED);
    thick_line(c, cx + 2, oy + 34, rf, rfy, LRED);
    c.rect(lf - 2, lfy, 4, 2, RED);
    c.rect(rf - 1, rfy, 4, 2, RED);
    // the dress: bodice and a swinging skirt with a white hem
    c.rect(cx - 4, oy + 13, 8, 10, LMAGENTA);
    c.triangle(cx, oy + 20, cx - 10 + p.sway, oy + 36, cx + 10 + p.sway, oy + 36, LMAGENTA);
    c.rect(cx - 9 + p.sway, oy + 35, 19, 2, WHITE);
    c.rect(cx - 4, oy + 22, 8, 1, WHITE);  // the belt
    // head and hair, a ponytail swinging with the skirt
    c.rect(cx - 1, oy + 10, 3, 3, LRED);
    c.disc(cx, oy + 7, 4, LRED);
    c.rect(cx - 4, oy + 2, 9, 3, YELLOW);
    c.rect(cx + 4 + (p.sway > 0 ? 1 : 0), oy + 4, 3, 7, YELLOW);
    c.set(cx - 2, oy + 7, BLUE);
    c.set(cx + 1, oy + 7, BLUE);
    c.set(cx - 1, oy + 9, RED);
}

void draw_girl_strip(canvas& c) {
    for (int f = 0; f < 14; f++) draw_girl(c, f % 7 * 40, f / 7 * 50, POSES[f]);
}

// --- the scene's dialogs ------------------------------------------------------------------------------
// the toolkit's colour schemes, as the ui area puts them: panel, button, rows
constexpr int16_t S_PANEL = 2, S_BUTTON = 3, S_ROWS = 4;
// records 140-158; the texts and then the key lists in the drive-in's room
constexpr uint16_t DRIVEIN_TEXTS = DEMO_ROOM_DRIVEIN;

struct rec {
    uint16_t index;
    int16_t kind, scheme;
    const char* text;
    int16_t code, x0, y0, x1, y1;
    uint16_t next;
};
struct dialog {
    int16_t number;
    std::vector<rec> records;
    std::vector<std::pair<uint8_t, int16_t>> keys;  // make code -> answer
};

constexpr uint8_t K_ESC = 0x01, K_ENTER = 0x1C, K_SPACE = 0x39, K_UP = 0x48, K_DOWN = 0x50, K_C = 0x2E, K_G = 0x22;

const dialog DIALOGS[] = {
    // 37: the scene's hotspots; the driver's and the hood's are placed over
    // the car on show, and off until one drives in
    {DIALOG_DRIVEIN,
     {{140, UK_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 0},
      {141, UK_HOTSPOT, 0, "Drive home", DI_LEAVE, 0, 158, 34, 188, 0},
      {142, UK_HOTSPOT, 0, "The racers you have met", DI_MET, 6, 106, 46, 132, 0},
      {143, UK_HOTSPOT, 0, "Call the carhop", DI_CARHOP, 54, 104, 92, 128, 0},
      {144, UK_SKIPPED, 0, "Challenge the driver", DI_CHALLENGE, 120, 124, 200, 163, 0},
      {145, UK_SKIPPED, 0, "Look under the hood", DI_HOOD, 200, 130, 250, 150, 0},
      {146, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0}},
     // C challenges the driver on show; G goes home (the demonstration
     // turns its G into Enter until it has raced, so it stays to race)
     {{K_ESC, DI_LEAVE}, {K_C, DI_CHALLENGE}, {K_G, DI_LEAVE}}},

    // 36: the racers met, five rows at a time
    {DIALOG_MET_LIST,
     {{147, UK_LIST_ROOT, 0, nullptr, 0, 0, 0, 0, 0, 158},
      {148, UK_ROW, S_ROWS, nullptr, 1, 88, 52, 228, 62, 149},
      {149, UK_ROW, S_ROWS, nullptr, 2, 88, 62, 228, 72, 150},
      {150, UK_ROW, S_ROWS, nullptr, 3, 88, 72, 228, 82, 151},
      {151, UK_ROW, S_ROWS, nullptr, 4, 88, 82, 228, 92, 152},
      {152, UK_ROW, S_ROWS, nullptr, 5, 88, 92, 228, 102, 153},
      {153, UK_BUTTON, S_BUTTON, "Show him", -3, 100, 110, 160, 124, 154},
      {154, UK_BUTTON, S_BUTTON, "Back", -4, 170, 110, 220, 124, 155},
      {155, UK_BUTTON, S_BUTTON, "Up", LIST_UP, 234, 52, 254, 74, 156},
      {156, UK_BUTTON, S_BUTTON, "Dn", LIST_DOWN, 234, 80, 254, 102, 0},
      {157, UK_NOTHING, 0, nullptr, 0, 0, 0, 0, 0, 0},
      {158, UK_BOX, S_PANEL, "Racers you have met", 0, 80, 38, 262, 130, 148}},
     {{K_ESC, -4}, {K_ENTER, -3}, {K_UP, LIST_UP}, {K_DOWN, LIST_DOWN}}},
};

// The dance dialog's keys (dialog 24 has no records): any of these stops her.
const std::pair<uint8_t, int16_t> DANCE_KEYS[] = {{K_ESC, DANCE_STOP}, {K_ENTER, DANCE_STOP}, {K_SPACE, DANCE_STOP}};

struct message {
    uint16_t number;
    int8_t style;
    const char* line;
};
// A refused look under the hood shows the challenge's refusal, "Maybe
// later." (the same message; tools/demo_opponents.cpp puts it).
const message MESSAGES[] = {
    {MSG_NO_MET_LIST, 3, "No one met yet."},
};

}  // namespace

// 31 steps through her frame table; the last step's delay is the table's
// first entry (the two share a byte).
const demo_dance_step DEMO_DANCE[31] = {
    {2, 10}, {3, 8},  {4, 8},  {5, 10}, {6, 8},  {7, 12}, {2, 8},  {3, 8},  {8, 10}, {9, 8},  {10, 8},
    {11, 10}, {12, 8}, {7, 12}, {13, 10}, {8, 8}, {9, 8},  {10, 8}, {11, 8}, {12, 10}, {5, 8}, {6, 8},
    {4, 10}, {2, 8},  {3, 8},  {11, 8}, {12, 8}, {7, 10}, {8, 8},  {13, 20}, {1, 6},
};
const uint8_t DEMO_GIRL_FRAMES[14] = {6, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};

bool draw_drivein_picture(int16_t n, canvas& c) {
    if (n == DRIVEIN_PIC) {
        draw_drivein(c);
        return true;
    }
    if (n == GIRL_PIC) {
        draw_girl_strip(c);
        return true;
    }
    return false;
}

void put_drivein_tables(load_image& img) {
    uint16_t text_at = DRIVEIN_TEXTS;
    for (const dialog& d : DIALOGS) {
        put_word(img, uint16_t(UI_ROOTS + 2 * d.number), d.records.front().index);
        for (const rec& r : d.records) {
            uint16_t text = 0;
            if (r.text) {
                text = uint16_t(text_at - UI_TEXT_POOL);
                put_text(img, text_at, r.text);
                text_at = uint16_t(text_at + std::string(r.text).size() + 1);
            }
            put_ui_record(img, r.index, r.kind, r.scheme, text, r.code, r.x0, r.y0, r.x1, r.y1, r.next);
        }
    }
    uint16_t keys_at = text_at;
    for (const dialog& d : DIALOGS) keys_at = put_key_list(img, keys_at, d.number, d.keys);
    put_key_list(img, keys_at, DIALOG_DANCE, DANCE_KEYS);

    for (const message& m : MESSAGES) {
        put_byte(img, uint16_t(MSG_POOL + m.number), uint8_t(m.style));
        put_text(img, uint16_t(MSG_POOL + 1 + m.number), m.line);
    }

    for (int k = 0; k < GIRL_STEP_COUNT; k++) {
        put_byte(img, uint16_t(GIRL_STEPS + 2 * k), DEMO_DANCE[k].index);
        put_byte(img, uint16_t(GIRL_DELAYS + 2 * k), DEMO_DANCE[k].delay);
    }
    put_bytes(img, GIRL_FRAMES, DEMO_GIRL_FRAMES, sizeof DEMO_GIRL_FRAMES);
}

}  // namespace demo
