// The demo game's gas station and jail; see demo_town.h.
//
// The pictures keep clear of colours 6 and 7 (the player's paint) and 12
// and 3 (the opponent's in a race), which the palette changes under them.
#include "demo_town.h"
#include "demo_ui.h"

#include <string>
#include <vector>

#include "modules/race_gas.h"
#include "modules/race_phys.h"  // the town drive's gear tables
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "platform/gfx.h"

namespace demo {

namespace {

// --- the gas station at dusk (1090) --------------------------------------------------------

void dusk_sky(canvas& c) {
    // deep blue above, through magenta to a warm glow on the horizon
    c.rect(0, 0, c.w, 40, BLUE);
    c.dither(0, 40, c.w, 12, BLUE, MAGENTA);
    c.rect(0, 52, c.w, 22, MAGENTA);
    c.dither(0, 74, c.w, 8, MAGENTA, LRED);
    c.rect(0, 82, c.w, 14, LRED);
    c.rect(0, 96, c.w, 6, YELLOW);
    c.set(30, 10, WHITE);  // the first stars
    c.set(112, 18, WHITE);
    c.set(200, 6, WHITE);
    // hills far off
    c.ellipse(60, 104, 90, 12, DGREY);
    c.ellipse(250, 106, 110, 10, DGREY);
}

void station(canvas& c) {
    // the office and its two bays, white walls under a red band
    c.rect(196, 62, 124, 70, WHITE);
    c.rect(196, 56, 124, 8, RED);
    c.rect(196, 56, 124, 1, BLACK);
    c.frame(196, 56, 124, 76, BLACK);
    // the lit office window and its door (the office answers a click)
    c.rect(204, 74, 40, 26, YELLOW);
    c.frame(204, 74, 40, 26, BLACK);
    c.line(224, 74, 224, 99, BLACK);
    c.rect(252, 80, 20, 52, LCYAN);
    c.frame(252, 80, 20, 52, BLACK);
    c.rect(268, 104, 2, 4, BLACK);  // the door knob
    // the bay door, half open, the lamp inside
    c.rect(280, 70, 36, 62, DGREY);
    c.rect(280, 70, 36, 20, CYAN);
    for (int y = 72; y < 90; y += 4) c.rect(280, y, 36, 1, BLUE);
    c.frame(280, 70, 36, 62, BLACK);
    // the sign on its pole, lit
    c.rect(176, 14, 4, 90, BLACK);
    c.ellipse(178, 26, 30, 14, WHITE);
    c.ellipse(178, 26, 27, 12, RED);
    c.text(160, 22, "GAS", YELLOW, 1);
    c.rect(158, 42, 40, 10, WHITE);
    c.text(161, 44, "24 HR", BLUE, 1);
    // the canopy over the pump island, with its lights
    c.rect(8, 44, 120, 8, WHITE);
    c.rect(8, 52, 120, 3, RED);
    c.frame(8, 44, 120, 11, BLACK);
    for (int x = 20; x < 128; x += 24) c.rect(x, 55, 8, 2, YELLOW);
    c.rect(12, 55, 4, 77, WHITE);
    c.rect(120, 55, 4, 77, WHITE);
}

void forecourt(canvas& c) {
    c.rect(0, 102, c.w, 30, DGREY);   // the lot behind
    c.rect(0, 132, c.w, 58, DGREY);   // the forecourt
    c.dither(0, 132, c.w, 2, DGREY, BLACK);
    // no pool of light on the concrete: the car stands across it when it
    // has driven in, and a bright patch beside a car reads as a leftover
    // the pump island's kerb at the roadside, in front of the lane: a car
    // drives in behind the pump
    c.rect(14, 174, 60, 6, WHITE);
    c.rect(14, 180, 60, 2, BLACK);
    // oil stains and the road's edge
    c.ellipse(150, 178, 20, 4, BLACK);
    c.rect(0, 186, c.w, 4, YELLOW);
}

void draw_gas_station(canvas& c) {
    dusk_sky(c);
    forecourt(c);
    station(c);
}

// --- the pump (1138 idle, 1137 running, 1048 its cut-out), 32 by 64 at (24, 112) ---------

constexpr int PUMP_W = 32, PUMP_H = 64;

// The pump without any black (colour 0 is see-through in the cut-out that
// is drawn in front of a passing car), over the scene behind it or over
// nothing.
void draw_pump(canvas& c, bool running, bool over_scene) {
    if (over_scene) {
        canvas scene(320, 190);
        draw_gas_station(scene);
        for (int y = 0; y < PUMP_H; y++)
            for (int x = 0; x < PUMP_W; x++) c.set(x, y, scene.get(PUMP_X + x, PUMP_Y + y));
    }
    // the body, the lit globe on top, the counter's window
    c.rect(4, 14, 24, 50, RED);
    c.frame(4, 14, 24, 50, DGREY);
    c.ellipse(16, 7, 10, 7, running ? YELLOW : WHITE);
    c.text(11, 4, "G", RED, 1);
    // the counter: its wheel turns at (16, 36), the marks at (24, 47)
    c.rect(14, 34, 12, 12, BLUE);
    c.rect(15, 35, 10, 10, WHITE);
    c.rect(22, 46, 8, 3, BLUE);
    c.rect(8, 52, 16, 8, DGREY);
    c.text(9, 53, running ? "ON" : "  ", LGREEN, 1);
    if (!running) {
        // the hose and the nozzle in its holster
        c.line(28, 20, 30, 50, BLUE);
        c.line(29, 20, 31, 50, BLUE);
        c.rect(26, 18, 6, 8, WHITE);
    } else {
        c.line(28, 20, 31, 63, BLUE);  // the hose runs off to the car
    }
}

// --- the nozzle (1139), 16 by 10, masked ---------------------------------------------------

void draw_nozzle(canvas& c) {
    c.rect(0, 3, 10, 4, DGREY);
    c.rect(10, 4, 6, 2, LCYAN);
    c.rect(2, 7, 3, 3, BLACK);
    c.frame(0, 3, 10, 4, BLACK);
}

// --- the jail: the night street (1255), the cell wall (1257), the bunk (1256) ------------

void draw_night_street(canvas& c) {
    c.rect(0, 0, c.w, 110, BLUE);
    c.dither(0, 90, c.w, 20, BLUE, BLACK);
    c.disc(270, 56, 10, WHITE);  // the moon, low over the roofs
    c.disc(275, 53, 8, BLUE);
    for (int i = 0; i < 12; i++) c.set((i * 53) % c.w, 42 + (i * 17) % 24, WHITE);
    // the houses across the street, a lit window here and there
    const int roofs[6][3] = {{0, 70, 56}, {56, 84, 48}, {104, 66, 64}, {168, 80, 52}, {220, 72, 60},
                             {280, 86, 40}};
    for (const auto& r : roofs) {
        c.rect(r[0], r[1], r[2], 130 - r[1], BLACK);
        c.rect(r[0] + r[2] / 3, r[1] + 12, 8, 8, YELLOW);
    }
    // the street lamp
    c.rect(150, 60, 3, 70, DGREY);
    c.disc(151, 58, 5, YELLOW);
    // the pavement and the road where the cars go by
    c.rect(0, 130, c.w, 8, DGREY);
    c.rect(0, 138, c.w, 52, BLACK);
    for (int x = 8; x < c.w; x += 40) c.rect(x, 170, 20, 2, YELLOW);
}

void bricks(canvas& c, int x, int y, int rw, int rh) {
    c.rect(x, y, rw, rh, DGREY);
    for (int row = y; row < y + rh; row += 8) {
        c.rect(x, row, rw, 1, BLACK);
        const int shift = ((row - y) / 8) % 2 ? 8 : 0;
        for (int col = x + shift; col < x + rw; col += 16) c.rect(col, row, 1, 8, BLACK);
    }
}

void draw_cell_wall(canvas& c) {
    // colour 0 is see-through: the window's opening shows the street
    bricks(c, 0, 0, c.w, JAIL_WINDOW_TOP);
    bricks(c, 0, JAIL_WINDOW_BOTTOM, c.w, c.h - JAIL_WINDOW_BOTTOM);
    bricks(c, 0, JAIL_WINDOW_TOP, 16, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP);
    bricks(c, c.w - 16, JAIL_WINDOW_TOP, 16, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP);
    c.frame(15, JAIL_WINDOW_TOP - 1, c.w - 30, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP + 2, WHITE);
    for (int k = 0; k < JAIL_PIECE_COUNT; k++) {
        const int x = JAIL_BAR_X + JAIL_BAR_STEP * k;
        c.rect(x, JAIL_WINDOW_TOP, JAIL_BAR_W, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP, DGREY);
        c.rect(x + 2, JAIL_WINDOW_TOP, 2, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP, WHITE);
        c.rect(x + JAIL_BAR_W - 1, JAIL_WINDOW_TOP, 1, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP, BLACK);
    }
}

void draw_bunk(canvas& c) {
    c.rect(0, 4, c.w, 10, DGREY);    // the plank
    c.rect(0, 2, c.w, 3, WHITE);     // the blanket's edge
    c.rect(6, 0, 28, 4, LCYAN);      // the pillow
    c.rect(4, 14, 4, 8, BLACK);      // the legs
    c.rect(c.w - 8, 14, 4, 8, BLACK);
    c.frame(0, 2, c.w, 12, BLACK);
}

constexpr int BUNK_W = 120, BUNK_H = 22;

// --- dialog 23 -----------------------------------------------------------------------------

constexpr uint16_t GAS_RECORDS = 345;  // five records from here
constexpr int16_t S_BUTTON = 3;        // the toolkit's demo scheme of buttons

struct message {
    uint16_t number;
    uint8_t style;
    std::vector<std::string> lines;
};
// Message 4277's next neighbour is 4301, 4342's 4371, 6365's 6390 and
// 6625 has 36 bytes before the saved games' texts: the texts are short on
// purpose, and the dialog's three labels take the room left after the
// first three.
const message MESSAGES[] = {
    {MSG_GAS_CANNOT, 3, {"Can't pump now."}},
    {MSG_GAS_ASK, 3, {"Restroom's out back."}},
    {MSG_GAS_STOPPED, 3, {"Not full yet."}},
    {MSG_GAS_ATTENDANT, 1, {"Let me fill it!", "Double price."}},
};

uint16_t put_message(load_image& img, const message& m) {
    put_byte(img, uint16_t(MSG_POOL + m.number), m.style);
    uint16_t at = uint16_t(MSG_POOL + 1 + m.number);
    for (const std::string& line : m.lines) {
        put_text(img, at, line);
        at = uint16_t(at + line.size() + 1);
    }
    return at;
}


// A label at a data-segment offset, as a record's text (its offset from
// the text pool).
uint16_t label(load_image& img, uint16_t at, const std::string& s) {
    put_text(img, at, s);
    return uint16_t(at - UI_TEXT_POOL);
}

void put_gas_dialog(load_image& img, uint16_t after_cannot, uint16_t after_stopped, uint16_t after_ask) {
    const uint16_t office = label(img, after_cannot, "Office"), pump = label(img, after_stopped, "The pump"),
                   leave = label(img, after_ask, "Leave");
    const uint16_t r = GAS_RECORDS;
    put_word(img, uint16_t(UI_ROOTS + 2 * GAS_DIALOG), r);
    put_ui_record(img, r, UK_ROOT, 0, 0, 0, 0, 0, 0, 0, uint16_t(r + 4));
    // the hotspots, by their left edge; the scene moves the pump's onto
    // the pump's picture
    put_ui_record(img, uint16_t(r + 1), UK_HOTSPOT, 0, pump, GAS_PUMP, PUMP_X, PUMP_Y, PUMP_X + PUMP_W,
               PUMP_Y + PUMP_H, 0);
    put_ui_record(img, uint16_t(r + 2), UK_HOTSPOT, 0, office, GAS_ASK, 250, 78, 274, 132, 0);
    put_ui_record(img, uint16_t(r + 3), UK_BUTTON, S_BUTTON, leave, GAS_LEAVE, 276, 4, 316, 18, 0);
    put_ui_record(img, uint16_t(r + 4), UK_NOTHING, 0, 0, 0, 0, 0, 0, 0, uint16_t(r + 3));
}

// --- the jail's table and texts ----------------------------------------------------------

void put_jail(load_image& img) {
    for (int k = 0; k < JAIL_PIECE_COUNT; k++) {
        const uint16_t rec = uint16_t(JAIL_PIECES + JAIL_PIECE_BYTES * k);
        const int16_t x = int16_t(JAIL_BAR_X + JAIL_BAR_STEP * k);
        // cut from the cell as first drawn, kept on the first spare page
        const int16_t v[7] = {int16_t(GFX_PAGE2), JAIL_BAR_W, JAIL_WINDOW_BOTTOM - JAIL_WINDOW_TOP, x,
                              JAIL_WINDOW_TOP, x, JAIL_WINDOW_TOP};
        for (uint16_t i = 0; i < 7; i++) put_word(img, uint16_t(rec + 2 * i), uint16_t(v[i]));
    }
    // the first two only clear the status line
    put_text(img, JAIL_TEXT_ARRIVE, "");
    put_text(img, JAIL_TEXT_DANCE, "");
    put_text(img, JAIL_TEXT_CAR, "A car cruises by.");
}

}  // namespace

bool town_picture_size(int16_t n, int* width, int* height, uint8_t* mask_mode) {
    switch (n) {
    case PIC_GAS_STATION:
    case PIC_JAIL_STREET: *width = 320; *height = 190; *mask_mode = 0; return true;
    case PIC_JAIL_WALL: *width = 320; *height = 190; *mask_mode = 1; return true;
    case PIC_JAIL_BUNK: *width = BUNK_W; *height = BUNK_H; *mask_mode = 1; return true;
    case PIC_PUMP_IDLE:
    case PIC_PUMP_RUNNING: *width = PUMP_W; *height = PUMP_H; *mask_mode = 0; return true;
    case PIC_PUMP_FRONT: *width = PUMP_W; *height = PUMP_H; *mask_mode = 1; return true;
    case PIC_NOZZLE: *width = 16; *height = 10; *mask_mode = 1; return true;
    default: return false;
    }
}

bool draw_town_picture(int16_t n, canvas& c) {
    switch (n) {
    case PIC_GAS_STATION: draw_gas_station(c); return true;
    case PIC_PUMP_IDLE: draw_pump(c, false, true); return true;
    case PIC_PUMP_RUNNING: draw_pump(c, true, true); return true;
    case PIC_PUMP_FRONT: draw_pump(c, false, false); return true;
    case PIC_NOZZLE: draw_nozzle(c); return true;
    case PIC_JAIL_STREET: draw_night_street(c); return true;
    case PIC_JAIL_WALL: draw_cell_wall(c); return true;
    case PIC_JAIL_BUNK: draw_bunk(c); return true;
    default: return false;
    }
}

void put_town_tables(load_image& img) {
    uint16_t end[4] = {};
    for (int k = 0; k < 4; k++) end[k] = put_message(img, MESSAGES[k]);
    put_gas_dialog(img, end[0], end[2], end[1]);
    put_jail(img);
}

}  // namespace demo
