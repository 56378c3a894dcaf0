// The demo's cars, drawn by code from a few measures per model; see
// demo_cars.h. Bodies face right and are painted in colours 6 (the paint)
// and 7 (its highlight), which the paint palette sets; outlines are dark
// grey, since colour 0 is the see-through colour of a masked picture.
#include "demo_cars.h"

#include <algorithm>
#include <cmath>

#include "modules/garage_data.h"
#include "modules/garage_draw.h"
#include "modules/garage_main.h"
#include "modules/race_gas.h"  // where the pump stands
#include "modules/ui_anim.h"

namespace demo {

namespace {

constexpr uint8_t PAINT = BROWN, SHINE = LGREY, LINE = DGREY, CHROME = WHITE, GLASS = BLACK;
constexpr int BODY_H = 44, WHEEL_W = 24, WHEEL_H = 20, SILL = BODY_H - 7;

enum style { SEDAN, COUPE, PICKUP, WAGON, ROADSTER, VAN, MUSCLE, ROD };

struct model_art {
    const char* name;  // for the reader only; the model table holds the names
    style kind;
    int w;             // body width, a multiple of 8
    int cab0, cab1;    // the cabin's rear and front x
    int roof, belt;    // rows of the roof and of the window sills
    int hood, deck;    // rows of the hood and of the rear deck
    bool chop, flames, scoop;  // which modifications the model takes
};

// Old beaters first, fast machines last; model 25 is the king's car.
const model_art MODELS[CAR_MODELS] = {
    {"Comet Dray", PICKUP, 144, 40, 78, 6, 20, 18, 20, false, false, false},
    {"Varga Ox", SEDAN, 152, 44, 104, 5, 19, 17, 17, true, false, false},
    {"Plover Six", SEDAN, 144, 40, 98, 7, 20, 18, 18, false, true, false},
    {"Hewitt Box", WAGON, 160, 20, 110, 5, 19, 17, 17, false, false, false},
    {"Comet Ranger", VAN, 152, 10, 120, 2, 16, 16, 16, false, false, false},
    {"Lark", COUPE, 136, 40, 92, 8, 20, 19, 19, true, false, true},
    {"Varga Ridge", PICKUP, 160, 46, 86, 5, 19, 16, 19, false, true, false},
    {"Marlin", SEDAN, 168, 50, 114, 6, 20, 17, 17, false, false, false},
    {"Plover Glide", COUPE, 160, 46, 102, 7, 20, 18, 18, false, false, false},
    {"Hewitt Bay", WAGON, 176, 26, 122, 6, 20, 18, 18, true, false, false},
    {"Dusty", ROADSTER, 136, 50, 80, 12, 21, 18, 18, false, true, true},
    {"Comet Arrow", COUPE, 160, 48, 100, 8, 21, 19, 19, false, false, true},
    {"Varga Brave", MUSCLE, 168, 50, 100, 8, 21, 18, 18, true, true, false},
    {"Sandpiper", ROADSTER, 152, 56, 92, 12, 21, 19, 19, false, false, false},
    {"Marlin GT", MUSCLE, 176, 52, 106, 8, 21, 18, 18, false, false, true},
    {"Hornet", COUPE, 152, 44, 94, 9, 21, 20, 20, true, true, false},
    {"Plover Flash", MUSCLE, 176, 54, 108, 9, 22, 19, 19, false, true, true},
    {"Comet Blaze", MUSCLE, 184, 56, 112, 8, 21, 18, 18, true, false, false},
    {"Bandit", ROD, 144, 36, 76, 6, 20, 15, 22, false, true, true},
    {"Varga Storm", COUPE, 176, 54, 112, 9, 22, 20, 20, false, false, false},
    {"Kestrel", ROADSTER, 168, 62, 100, 13, 22, 20, 20, false, false, false},
    {"Marlin Fury", MUSCLE, 184, 58, 114, 9, 22, 19, 19, true, false, true},
    {"Thunder Rod", ROD, 152, 38, 80, 6, 20, 14, 22, true, true, false},
    {"Comet Zenith", COUPE, 192, 60, 122, 10, 22, 20, 20, false, false, false},
    {"Varga Monarch", MUSCLE, 200, 62, 126, 9, 22, 19, 19, true, true, false},
    {"Crown Special", ROD, 208, 60, 120, 8, 21, 16, 20, false, false, true},
};

constexpr int16_t ENGINE_PICS[2] = {1193, 1194};  // air cleaner, big blower
const int16_t STICKER_PICS[STICKER_PIC_COUNT] = {1195, 1196, 1197, 1198, 1199, 1201, 1202, 1203};
constexpr int16_t DRIVER_PICS[2] = {1204, 1205};
const int16_t WHEEL_PICS[12] = {1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215, 1216, 1226};
constexpr int16_t TIMING_LAMP_PIC = 1238, PUMP_WHEEL_PIC = 1239;
constexpr int STICKER_W = 24, STICKER_H = 14, DRIVER_W = 24, DRIVER_H = 18;

// Pieces: modification k (0 chop, 1 flames, 2 scoop) of each model that
// takes it, numbered in model order from 1166 (1181 skipped).
struct piece_ref {
    int model, mod;
};
std::vector<piece_ref> piece_list() {
    std::vector<piece_ref> v;
    for (int m = 0; m < CAR_MODELS; m++) {
        if (MODELS[m].chop) v.push_back({m, 0});
        if (MODELS[m].flames) v.push_back({m, 1});
        if (MODELS[m].scoop) v.push_back({m, 2});
    }
    return v;
}
int16_t piece_number(int i) { return int16_t(1166 + i + (1166 + i >= END_PIECES_PIC ? 1 : 0)); }
int16_t piece_of(int m, int mod) {
    std::vector<piece_ref> v = piece_list();
    for (size_t i = 0; i < v.size(); i++)
        if (v[i].model == m && v[i].mod == mod) return piece_number(int(i));
    return 0;
}

// --- the layout the car drawing reads, from the measures ----------------------------

struct layout_bytes {
    int wheel1, wheel2, driver_x, driver_y, mod1_x, engine_x, engine_y, mod2_y, mod3_x, mod3_y, sticker_x, sticker_y;
};
int round8_down(int v) { return v & ~7; }
int hood_start(const model_art& a) { return a.cab1 + 4; }
// The body picture starts at the roof: a chopped roof's piece then begins
// exactly as many rows down as the roof was lowered.
int top_of(const model_art& a) { return a.roof; }
int height_of(const model_art& a) { return BODY_H - top_of(a); }

layout_bytes layout_of(int m) {
    const model_art& a = MODELS[m];
    const int t = top_of(a);
    layout_bytes l{};
    l.wheel1 = a.w / 7;
    l.wheel2 = a.w - a.w / 7 - WHEEL_W;
    l.driver_x = (a.cab0 + a.cab1) / 2 - DRIVER_W / 2 + 4;
    l.driver_y = a.belt + 3 - t;
    l.mod1_x = round8_down(a.cab0 - 8);
    l.engine_x = hood_start(a) + 10;
    l.engine_y = a.hood - 9 - t;
    l.mod2_y = a.belt + 3 - t;
    l.mod3_x = round8_down(hood_start(a) + 4);
    l.mod3_y = a.hood - 6 - t;
    l.sticker_x = std::min(round8_down(a.cab0) + 4, a.w - 64);
    l.sticker_y = a.belt - 2 - t;
    return l;
}
struct rect {
    int x, y, w, h;
};
rect piece_rect(int m, int mod) {
    const model_art& a = MODELS[m];
    const layout_bytes l = layout_of(m);
    switch (mod) {
    case 0: return {l.mod1_x, 0, std::min(round8_down(a.cab1 + 15) - l.mod1_x + 8, a.w - l.mod1_x), a.belt + 1 - top_of(a)};
    case 1: return {0, l.mod2_y, a.w, height_of(a) - l.mod2_y};
    default: return {l.mod3_x, l.mod3_y, std::min(32, a.w - l.mod3_x), 9};
    }
}

// --- drawing a body ---------------------------------------------------------------------------

// The top row of the body at column x.
int profile(const model_art& a, int x, bool chopped) {
    const int roof = a.roof + (chopped ? 4 : 0);
    if (a.kind == ROADSTER) {
        // only a raked windscreen stands above the sills
        if (x >= a.cab1 - 6 && x < a.cab1) return a.roof + (x - (a.cab1 - 6)) * 2;
        return x < a.cab0 ? a.deck : x < a.cab1 ? a.belt : a.hood + std::max(0, x - (a.w - 8));
    }
    if (a.kind == VAN) return x < 4 ? roof + 4 - x : x > a.w - 14 ? roof + (x - (a.w - 14)) * 1 : roof;
    const int rake_back = a.kind == COUPE || a.kind == MUSCLE ? 18 : a.kind == WAGON ? 2 : 8;
    const int rake_front = 10;
    if (x < a.cab0 - rake_back) {
        if (a.kind == PICKUP) return a.deck;
        return a.deck + (x < 6 ? (6 - x) / 2 : 0);
    }
    if (x < a.cab0) return a.deck + (roof - a.deck) * (x - (a.cab0 - rake_back)) / rake_back;
    if (x <= a.cab1 - rake_front) return roof;
    if (x < a.cab1) return roof + (a.hood - roof) * (x - (a.cab1 - rake_front)) / rake_front;
    const int nose = a.w - 10;
    return x < nose ? a.hood : a.hood + (x - nose) / 2;
}

bool in_window(const model_art& a, int x, int y, bool chopped) {
    if (a.kind == ROADSTER || y >= a.belt) return false;
    const int roof = a.roof + (chopped ? 4 : 0);
    if (y < roof + 2) return false;
    const int top = profile(a, x, chopped);
    if (y < top + 2) return false;
    if (a.kind == VAN) return x > a.w - 40 && x < a.w - 16;
    const int pillar = (a.cab0 + a.cab1) / 2;
    if (x > pillar - 2 && x < pillar + 2 && a.kind != PICKUP) return false;
    return x > a.cab0 - (a.kind == WAGON ? 0 : 4) && x < a.cab1 - 3;
}

void wheel_well(canvas& c, int x) {
    const int cx = x + WHEEL_W / 2, cy = BODY_H - WHEEL_H / 2;
    c.ellipse(cx, cy, 13, 11, LINE);
    c.ellipse(cx, cy, 12, 10, GLASS);
    c.rect(cx - 14, cy, 29, BODY_H - cy, GLASS);
}

void draw_body(canvas& c, int m, bool chop, bool flames, bool scoop) {
    const model_art& a = MODELS[m];
    const layout_bytes l = layout_of(m);
    // paint and shine
    for (int x = 1; x < a.w - 1; x++) {
        const int top = profile(a, x, chop);
        for (int y = top; y <= SILL; y++) {
            uint8_t col = y <= top + 1 ? SHINE : PAINT;
            if (y == top || y == SILL) col = LINE;
            if (in_window(a, x, y, chop)) col = GLASS;
            c.set(x, y, col);
        }
    }
    // the outline at the ends and the bed of a pickup
    for (int y = 0; y < BODY_H; y++) {
        if (c.get(1, y) != GLASS) c.set(1, y, LINE);
        if (c.get(a.w - 2, y) != GLASS) c.set(a.w - 2, y, LINE);
    }
    if (a.kind == PICKUP) c.rect(4, a.deck, a.cab0 - 14, 1, SHINE);
    // a shine line along the flank, the door and its handle
    c.rect(3, a.belt + 6, a.w - 6, 1, SHINE);
    const int door = (a.cab0 + a.cab1) / 2;
    c.rect(a.cab0, a.belt, 1, SILL - a.belt, LINE);
    if (a.kind != VAN && a.kind != ROADSTER) c.rect(door + 2, a.belt, 1, SILL - a.belt, LINE);
    c.rect(door - 6, a.belt + 3, 4, 1, CHROME);
    // lights
    c.rect(a.w - 4, a.hood + 3, 2, 3, YELLOW);
    c.rect(2, a.deck + 2, 2, 3, RED);
    // flames along the front half
    if (flames) {
        const int y0 = a.belt + 5;
        for (int i = 0; i < 6; i++) {
            const int x0 = a.w - 8 - i * 12, len = 20 + i * 3;
            c.triangle(x0, y0 + 2, x0, y0 + 10, x0 - len, y0 + 3 + (i % 3) * 2, i % 2 ? RED : YELLOW);
        }
        c.rect(a.w - 8, y0 + 2, 4, 9, YELLOW);
    }
    // the hood scoop
    if (scoop) {
        const int sx = l.mod3_x + 6;
        c.rect(sx, a.hood - 5, 18, 5, PAINT);
        c.rect(sx, a.hood - 5, 18, 1, LINE);
        c.rect(sx + 17, a.hood - 4, 2, 4, LINE);
        c.rect(sx + 1, a.hood - 4, 16, 1, SHINE);
    }
    // the wells the wheels show through, and the sills' see-through gap
    wheel_well(c, l.wheel1);
    wheel_well(c, l.wheel2);
    c.rect(0, SILL + 1, a.w, BODY_H - SILL - 1, GLASS);
}

// The body drawn on the design's 44 rows, cut from its roof down.
void draw_cut_body(canvas& c, int m, bool chop, bool flames, bool scoop, int x0, int y0) {
    canvas full(MODELS[m].w, BODY_H, GLASS);
    draw_body(full, m, chop, flames, scoop);
    const int t = top_of(MODELS[m]);
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) c.set(x, y, full.get(x0 + x, t + y0 + y));
}

void draw_piece(canvas& c, int m, int mod) {
    const rect r = piece_rect(m, mod);
    draw_cut_body(c, m, mod == 0, mod == 1, mod == 2, r.x, r.y);
}

// --- small pictures ------------------------------------------------------------------------

void draw_wheel(canvas& c, int grade, int phase) {
    const int cx = WHEEL_W / 2, cy = WHEEL_H / 2;
    c.ellipse(cx, cy, 11, 9, LINE);
    c.ellipse(cx, cy, 10, 8, DGREY);
    c.ellipse(cx, cy, 9, 7, BLUE);  // the tyre's tread, dark
    if (grade == 1) c.ellipse(cx, cy, 7, 6, WHITE);     // white walls
    const uint8_t rim = grade == 2 ? YELLOW : CHROME;
    c.ellipse(cx, cy, 5, 4, rim);
    c.ellipse(cx, cy, 2, 2, LINE);
    // a cross of spokes turned a sixteenth of a turn each phase (the cross
    // repeats every quarter turn), and tread marks turning with it
    const double turn = 3.14159265358979 / 8 * phase;
    for (int i = 0; i < 4; i++) {
        const double a = turn + 3.14159265358979 / 2 * i;
        c.line(cx, cy, cx + int(std::lround(5 * std::cos(a))), cy + int(std::lround(4 * std::sin(a))), LINE);
        c.set(cx + int(std::lround(10 * std::cos(a))), cy + int(std::lround(8 * std::sin(a))), LGREY);
    }
}

void draw_sticker(canvas& c, int n) {
    switch (n) {
    case 0:  // a star
        c.triangle(12, 0, 4, 12, 20, 12, YELLOW);
        c.triangle(2, 4, 22, 4, 12, 13, YELLOW);
        break;
    case 1:  // a lightning bolt
        c.triangle(14, 0, 4, 8, 12, 8, YELLOW);
        c.triangle(12, 5, 20, 5, 8, 13, YELLOW);
        break;
    case 2:  // a racing number roundel
        c.ellipse(12, 7, 11, 6, WHITE);
        c.text(6, 4, "38", LINE);
        break;
    case 3:  // a chequered flag
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 18; x++) c.set(3 + x, y + 1, ((x / 3 + y / 3) & 1) ? WHITE : LINE);
        c.rect(2, 0, 1, 14, CHROME);
        break;
    case 4:  // twin stripes
        c.rect(0, 3, 24, 3, WHITE);
        c.rect(0, 8, 24, 3, LBLUE);
        break;
    case 5:  // a flame-eyed skull... kept friendly: a grinning moon
        c.ellipse(12, 7, 8, 6, YELLOW);
        c.rect(8, 5, 2, 2, LINE);
        c.rect(14, 5, 2, 2, LINE);
        c.line(8, 9, 16, 9, LINE);
        break;
    case 6:  // a winged wheel
        c.ellipse(12, 7, 5, 4, CHROME);
        c.triangle(0, 2, 8, 6, 0, 10, WHITE);
        c.triangle(24, 2, 16, 6, 24, 10, WHITE);
        break;
    default:  // "TQ" club plate
        c.rect(0, 1, 24, 12, LBLUE);
        c.frame(0, 1, 24, 12, WHITE);
        c.text(6, 4, "TQ", WHITE);
        break;
    }
}

void draw_driver(canvas& c, int n) {
    const uint8_t hair = n ? YELLOW : RED, shirt = n ? LGREEN : LBLUE;
    c.ellipse(12, 12, 10, 6, shirt);  // shoulders
    c.rect(2, 12, 21, 6, shirt);
    c.ellipse(12, 6, 5, 5, LMAGENTA);  // face
    c.rect(7, 1, 11, 3, hair);
    if (n) c.rect(6, 2, 3, 8, hair);  // long hair behind
    c.rect(9, 5, 8, 2, LINE);  // sunglasses
}

// What a wheel leaves when it comes off: the brake drum on its axle, the
// lug studs round the hub, a shadow in the wheel arch and a spot of grease
// on the floor.
void draw_bare_hub(canvas& c) {
    c.ellipse(20, 13, 13, 8, DGREY);   // shadow in the arch
    c.rect(6, 13, 8, 2, LINE);         // the axle going in
    c.ellipse(20, 15, 8, 7, LGREY);    // the drum
    c.ellipse(20, 15, 6, 5, DGREY);
    c.ellipse(20, 15, 3, 2, CHROME);   // the hub
    for (int k = 0; k < 5; k++) {
        static const int STUD[5][2] = {{0, -4}, {4, -1}, {3, 3}, {-3, 3}, {-4, -1}};
        c.set(20 + STUD[k][0], 15 + STUD[k][1], YELLOW);
    }
    c.ellipse(22, 23, 9, 1, BROWN);    // grease on the floor
}

void draw_jack(canvas& c, int part) {
    if (part == 0) {  // the trolley jack, seen from the side
        c.rect(0, 10, 32, 6, RED);
        c.rect(0, 10, 32, 1, YELLOW);
        c.triangle(6, 10, 22, 10, 14, 0, RED);
        c.rect(10, 0, 10, 2, LINE);
        c.disc(4, 15, 2, LINE);
        c.disc(27, 15, 2, LINE);
    } else {  // the crank handle, up or down
        if (part == 1) c.line(0, 15, 12, 0, CHROME);
        else c.line(0, 15, 15, 12, CHROME);
        c.rect(0, 13, 3, 3, LINE);
    }
}

}  // namespace

// --- sizes and pictures ---------------------------------------------------------------------

bool car_picture_size(int16_t n, int* w, int* h, uint8_t* mask) {
    *mask = 1;
    if (n >= BODY_PIC_FIRST && n < BODY_PIC_FIRST + CAR_MODELS) {
        *w = MODELS[n - BODY_PIC_FIRST].w;
        *h = height_of(MODELS[n - BODY_PIC_FIRST]);
        return true;
    }
    std::vector<piece_ref> v = piece_list();
    for (size_t i = 0; i < v.size(); i++)
        if (piece_number(int(i)) == n) {
            const rect r = piece_rect(v[i].model, v[i].mod);
            *w = r.w;
            *h = r.h;
            return true;
        }
    if (n == ENGINE_PICS[0] || n == ENGINE_PICS[1]) {
        *w = 24;
        *h = 12;
        return true;
    }
    for (int16_t s : STICKER_PICS)
        if (s == n) {
            *w = STICKER_W;
            *h = STICKER_H;
            return true;
        }
    for (int16_t d : DRIVER_PICS)
        if (d == n) {
            *w = DRIVER_W;
            *h = DRIVER_H;
            return true;
        }
    for (int16_t wp : WHEEL_PICS)
        if (wp == n) {
            *w = WHEEL_W;
            *h = WHEEL_H;
            return true;
        }
    switch (n) {
    case END_PIECES_PIC: *w = 16; *h = 24; return true;
    case LOOSE_WHEEL_PIC: *w = WHEEL_W; *h = WHEEL_H; return true;
    case WHEEL_MARK_PIC: *w = 40; *h = 24; return true;
    case 1235: *w = 32; *h = 16; return true;
    case 1236:
    case 1237: *w = 16; *h = 16; return true;
    case TIMING_LAMP_PIC: *w = 32; *h = 16; *mask = 0; return true;
    case PUMP_WHEEL_PIC: *w = 16; *h = 8; *mask = 0; return true;
    case SPRAY_PIC: *w = 32; *h = 25; return true;
    case PAINT_SHOP_PIC: *w = 264; *h = 69; *mask = 0; return true;
    default: return false;
    }
}

bool draw_car_picture(int16_t n, canvas& c) {
    if (n >= BODY_PIC_FIRST && n < BODY_PIC_FIRST + CAR_MODELS) {
        draw_cut_body(c, n - BODY_PIC_FIRST, false, false, false, 0, 0);
        return true;
    }
    std::vector<piece_ref> v = piece_list();
    for (size_t i = 0; i < v.size(); i++)
        if (piece_number(int(i)) == n) {
            draw_piece(c, v[i].model, v[i].mod);
            return true;
        }
    if (n == ENGINE_PICS[0]) {  // a chrome air cleaner
        c.ellipse(12, 7, 9, 4, CHROME);
        c.rect(3, 7, 19, 3, CHROME);
        c.rect(3, 10, 19, 2, LINE);
        return true;
    }
    if (n == ENGINE_PICS[1]) {  // the big blower with its scoop
        c.rect(4, 4, 16, 8, CHROME);
        c.rect(4, 4, 16, 1, LINE);
        for (int x = 6; x < 20; x += 3) c.rect(x, 5, 1, 6, LINE);
        c.rect(2, 0, 20, 4, RED);
        return true;
    }
    for (int i = 0; i < STICKER_PIC_COUNT; i++)
        if (STICKER_PICS[i] == n) {
            draw_sticker(c, i);
            return true;
        }
    for (int i = 0; i < 2; i++)
        if (DRIVER_PICS[i] == n) {
            draw_driver(c, i);
            return true;
        }
    for (int i = 0; i < 12; i++)
        if (WHEEL_PICS[i] == n) {
            draw_wheel(c, i / 4, i % 4);
            return true;
        }
    switch (n) {
    case END_PIECES_PIC:  // chrome bumper ends standing out below the body
        c.rect(0, 16, 16, 4, CHROME);
        c.rect(0, 19, 16, 1, LINE);
        return true;
    case LOOSE_WHEEL_PIC: draw_wheel(c, 0, 1); return true;
    case WHEEL_MARK_PIC: draw_bare_hub(c); return true;
    case 1235: draw_jack(c, 0); return true;
    case 1236: draw_jack(c, 1); return true;
    case 1237: draw_jack(c, 2); return true;
    case TIMING_LAMP_PIC:  // dark lamp, then its flash
        c.rect(0, 0, 32, 16, DGREY);
        c.disc(8, 8, 5, LINE);
        c.disc(8, 8, 3, BLUE);
        c.disc(24, 8, 7, WHITE);
        c.disc(24, 8, 4, YELLOW);
        return true;
    case PUMP_WHEEL_PIC:  // the counter's wheel in two positions
        c.rect(0, 0, 16, 8, WHITE);
        c.text(1, 0, "0", LINE);
        c.rect(8, 0, 8, 8, WHITE);
        c.text(9, 0, "5", LINE);
        return true;
    case PAINT_SHOP_PIC: {
        // the sticker board, shown at (24, 11): eight stickers in cells of
        // 60 by 23 at (12 + 62 * (k % 4), 19 + 25 * (k / 4)), sticker k + 1
        c.rect(0, 0, c.w, c.h, BLUE);
        c.frame(0, 0, c.w, c.h, WHITE);
        // the title on the left: Cancel (dialog 35) stands on the right
        c.text(12, 4, "PICK A STICKER  $5", YELLOW);
        for (int k = 0; k < STICKER_PIC_COUNT; k++) {
            const int x = 12 + 62 * (k % 4), y = 19 + 25 * (k / 4);
            c.rect(x, y, 60, 23, DGREY);
            c.frame(x, y, 60, 23, LBLUE);
            canvas st(STICKER_W, STICKER_H, DGREY);
            draw_sticker(st, k);
            for (int j = 0; j < STICKER_H; j++)
                for (int i = 0; i < STICKER_W; i++) c.set(x + 18 + i, y + 5 + j, st.get(i, j));
        }
        return true;
    }
    case SPRAY_PIC:  // a cloud of paint mist
        for (int i = 0; i < 9; i++) c.ellipse(6 + (i * 7) % 20, 4 + (i * 5) % 17, 5, 4, i % 2 ? LGREY : WHITE);
        return true;
    default: return false;
    }
}

// --- tables -----------------------------------------------------------------------------------

void put_car_tables(load_image& img) {
    // tyre pictures by grade: four wheel phases each
    for (int g = 0; g < TYRE_PICTURE_GRADES; g++)
        for (int k = 0; k < 4; k++)
            put_word(img, uint16_t(TYRE_PICTURES + TYRE_RECORD_BYTES * g + 2 * k),
                     uint16_t(WHEEL_PICS[4 * std::min(g, 2) + k]));
    // paint colours: registers 6 and 7 (colour numbers, 0x10 the bright
    // half): cherry (bright, clear of the garage's barn red), sky, canary, racing green, midnight, pearl
    const uint8_t paint[PAINT_COLOURS][2] = {{0x14, 0x17}, {0x01, 0x11}, {0x16, 0x17},
                                             {0x02, 0x12}, {0x10, 0x07}, {0x17, 0x07}};
    for (int i = 0; i < PAINT_COLOURS; i++) put_bytes(img, uint16_t(PAINT_PALETTE + 2 * i), paint[i], 2);

    // animation programs: step 0 the header of every animation not made,
    // whose program stops at once
    auto step = [&](int n, uint8_t op, uint8_t mode, int16_t a1, int16_t a2) {
        put_byte(img, anim_step(n), op);
        put_byte(img, uint16_t(anim_step(n) + 1), mode);
        put_word(img, uint16_t(anim_step(n) + 2), uint16_t(a1));
        put_word(img, uint16_t(anim_step(n) + 4), uint16_t(a2));
    };
    for (int n = 0; n < ANIM_STEP_COUNT; n++) step(n, 0, 0, 0, 0);
    for (int a = 0; a < ANIM_COUNT; a++) put_word(img, uint16_t(ANIM_INDEX + 2 * a), 0);
    step(0, 0, 0, -1, 0);
    step(1, OP_STOP, 0, 0, 0);
    // the timing light over the bay's timing picture: a flash of 4 ticks
    // every 18
    int h = 2;
    put_word(img, uint16_t(ANIM_INDEX + 2 * ANIM_TIMING_LIGHT), uint16_t(h));
    step(h, 0, 0, -1, 0);
    step(h + 1, OP_PICTURE, 0, TIMING_LAMP_PIC, 0);
    step(h + 2, OP_SIZE, 0, 16, 16);
    step(h + 3, OP_PLACE, POS_DEST, 104, 14);
    step(h + 4, OP_BLIT, POS_SOURCE, 16, 0);
    step(h + 5, OP_WAIT, POS_COPY_ON_WAIT, 4, int16_t(h + 6));
    step(h + 6, OP_BLIT, POS_SOURCE, 0, 0);
    step(h + 7, OP_WAIT, POS_COPY_ON_WAIT, 14, int16_t(h + 4));
    // the pump's counter: thirty turns of its wheel, a step each 6 ticks
    h = 10;
    put_word(img, uint16_t(ANIM_INDEX + 2 * ANIM_PUMP), uint16_t(h));
    step(h, 0, 0, -1, 0);
    step(h + 1, OP_PICTURE, 0, PUMP_WHEEL_PIC, 0);
    step(h + 2, OP_SIZE, 0, 8, 8);
    step(h + 3, OP_PLACE, POS_DEST, PUMP_X + 16, PUMP_Y + 36);  // the pump's counter window
    step(h + 4, OP_END, 0, 30, 0);
    step(h + 5, OP_BLIT, POS_SOURCE, 8, 0);
    step(h + 6, OP_WAIT, POS_COPY_ON_WAIT, 3, int16_t(h + 7));
    step(h + 7, OP_BLIT, POS_SOURCE, 0, 0);
    step(h + 8, OP_WAIT, POS_COPY_ON_WAIT, 3, int16_t(h + 9));
    step(h + 9, OP_END, 0, 0, 0);
    step(h + 10, OP_JUMP, 0, int16_t(h + 5), 0);
}

void add_car_hot_blocks(std::vector<hot_block>& blocks) {
    std::vector<uint8_t> lay(CAR_MODELS * MODEL_LAYOUT_BYTES), pts(CAR_MODELS * MODEL_POINTS_BYTES),
        boxes(CAR_MODELS * CAR_HOTSPOT_BOX_BYTES), stick(9 * STICKER_BYTES);
    for (int m = 0; m < CAR_MODELS; m++) {
        const model_art& a = MODELS[m];
        const layout_bytes l = layout_of(m);
        const int v[12] = {l.wheel1, l.wheel2, l.driver_x, l.driver_y, l.mod1_x, l.engine_x,
                           l.engine_y, l.mod2_y, l.mod3_x, l.mod3_y, l.sticker_x, l.sticker_y};
        for (int i = 0; i < 12; i++) lay[size_t(m * MODEL_LAYOUT_BYTES + i)] = uint8_t(v[i]);
        // C the filler cap, B the headlight, A the exhaust
        const int t = top_of(a);
        const int p[6] = {10, a.deck + 4 - t, a.w - 4, a.hood + 4 - t, 4, BODY_H - 8 - t};
        for (int i = 0; i < 6; i++) pts[size_t(m * MODEL_POINTS_BYTES + i)] = uint8_t(p[i]);
        // the garage's five areas over the car: hood, cabin, rear wheel,
        // front wheel, rear deck
        const int b[5][4] = {{hood_start(a), a.hood - 4 - t, a.w - hood_start(a), 16},
                             {a.cab0, 0, a.cab1 - a.cab0, a.belt - a.roof + 8},
                             {l.wheel1, BODY_H - WHEEL_H - t, WHEEL_W, WHEEL_H},
                             {l.wheel2, BODY_H - WHEEL_H - t, WHEEL_W, WHEEL_H},
                             {0, a.deck - 2 - t, std::max(8, a.cab0 - 8), 16}};
        for (int k = 0; k < 5; k++)
            for (int i = 0; i < 4; i++) boxes[size_t(m * CAR_HOTSPOT_BOX_BYTES + 4 * k + i)] = uint8_t(b[k][i]);
    }
    for (int s = 1; s <= STICKER_PIC_COUNT; s++) {
        stick[size_t(s * STICKER_BYTES)] = uint8_t(STICKER_PICS[s - 1]);
        stick[size_t(s * STICKER_BYTES + 1)] = uint8_t(STICKER_PICS[s - 1] >> 8);
        stick[size_t(s * STICKER_BYTES + 2)] = uint8_t(20 + (s % 3) * 4);
        stick[size_t(s * STICKER_BYTES + 4)] = uint8_t(7);
    }
    // picture words of the model and modification tables (10-byte records;
    // the model table's block starts two bytes before its first record)
    for (hot_block& b : blocks) {
        auto put = [&](size_t at, int16_t v) {
            if (at + 1 < b.bytes.size()) {
                b.bytes[at] = uint8_t(v);
                b.bytes[at + 1] = uint8_t(uint16_t(v) >> 8);
            }
        };
        for (int m = 0; m < CAR_MODELS; m++) {
            if (b.dest == MODEL_TABLE - 2) put(size_t(2 + MODEL_BYTES * m + MODEL_PICTURE), int16_t(BODY_PIC_FIRST + m));
            if (b.dest == MODEL_MOD_TABLE) {
                const model_art& a = MODELS[m];
                put(size_t(MODEL_BYTES * m + MOD_1), piece_of(m, 0));
                put(size_t(MODEL_BYTES * m + MOD_ENGINE_PIC), ENGINE_PICS[a.kind == MUSCLE || a.kind == ROD ? 1 : 0]);
                put(size_t(MODEL_BYTES * m + MOD_2), piece_of(m, 1));
                put(size_t(MODEL_BYTES * m + MOD_3), piece_of(m, 2));
            }
        }
    }
    blocks.push_back({MODEL_LAYOUT, lay});
    blocks.push_back({MODEL_POINTS, pts});
    blocks.push_back({CAR_HOTSPOT_BOXES, boxes});
    blocks.push_back({STICKER_SPRITES, stick});
}

}  // namespace demo
