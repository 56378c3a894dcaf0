// The road's and the dashboard's tables in the demo image; see demo_road.h.
//
// Roadside objects are drawn here once at their nearest size with the
// canvas and cut into spans (runs of one colour on a row) for every size
// the road asks for, scaled by how far away that size is seen.
#include "demo_road.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "modules/race_dash.h"
#include "modules/race_road.h"
#include "platform/gfx.h"
#include "host/mem.h"
#include "platform/memory.h"

namespace demo {

namespace {

constexpr uint8_t CLEAR = 255;  // canvas pixels no shape covers

// The shapes keep off colours 6 and 7 (the player's paint all through a
// race) and 12 and 3 (the rival's): brown wood is barn red, light grey
// white or light cyan, light red red.
struct shape_art {
    int16_t number;
    int w, h;
    int ax, ay;  // the anchor: the column on the line, the row on the road
    void (*draw)(canvas&);
};

// --- the shapes at their nearest size ---------------------------------------------------

void tree(canvas& c) {  // 274: a roadside oak
    c.rect(13, 26, 5, 14, RED);
    c.rect(13, 26, 1, 14, BLACK);
    c.ellipse(15, 14, 14, 13, GREEN);
    c.ellipse(11, 10, 7, 6, LGREEN);
    c.ellipse(20, 16, 5, 4, LGREEN);
}
void post(canvas& c) {  // 275: a white marker post with a red reflector
    c.rect(0, 0, 3, 16, WHITE);
    c.rect(0, 2, 3, 3, RED);
    c.rect(2, 0, 1, 16, LCYAN);
}
void lamp(canvas& c) {  // 276: a street lamp
    c.rect(2, 6, 2, 38, DGREY);
    c.rect(2, 4, 14, 2, DGREY);
    c.rect(11, 6, 6, 3, YELLOW);
    c.rect(12, 9, 4, 1, WHITE);
}
void billboard(canvas& c) {  // 277: the sign before a destination
    c.rect(4, 14, 2, 16, DGREY);
    c.rect(26, 14, 2, 16, DGREY);
    c.rect(0, 0, 32, 16, YELLOW);
    c.frame(0, 0, 32, 16, RED);
    c.triangle(20, 3, 28, 8, 20, 13, RED);
    c.rect(6, 6, 14, 4, RED);
}
void bush(canvas& c) {  // 278: a bush
    c.ellipse(10, 8, 10, 7, GREEN);
    c.ellipse(7, 6, 4, 3, LGREEN);
}
void cone(canvas& c) {  // 279: a marker cone on the road
    c.triangle(5, 0, 0, 11, 10, 11, RED);
    c.rect(3, 5, 5, 2, WHITE);
    c.rect(0, 11, 11, 2, DGREY);
}
void barrier(canvas& c) {  // 280: a concrete barrier with warning stripes
    c.rect(0, 4, 40, 14, WHITE);
    for (int x = 0; x < 40; x += 10) c.rect(x, 4, 5, 8, RED);
    c.rect(0, 16, 40, 2, DGREY);
}
void house(canvas& c) {  // 281: a house with a lit window
    c.rect(2, 16, 40, 22, WHITE);
    c.triangle(0, 17, 44, 17, 22, 0, RED);
    c.rect(8, 22, 8, 7, YELLOW);
    c.rect(26, 24, 7, 14, DGREY);
    c.rect(11, 22, 1, 7, RED);
}
void tower(canvas& c) {  // 282: a tall block with lit windows
    c.rect(0, 0, 26, 60, DGREY);
    for (int y = 4; y < 54; y += 8)
        for (int x = 3; x < 24; x += 7) c.rect(x, y, 4, 4, (x + y) % 3 ? YELLOW : BLACK);
    c.rect(0, 0, 26, 2, WHITE);
}
void pole(canvas& c) {  // 283: a telephone pole
    c.rect(7, 0, 3, 48, RED);
    c.rect(0, 4, 17, 2, RED);
    c.rect(0, 3, 2, 1, WHITE);
    c.rect(15, 3, 2, 1, WHITE);
}
void fence(canvas& c) {  // 284: a picket fence
    c.rect(0, 4, 36, 2, WHITE);
    c.rect(0, 10, 36, 2, WHITE);
    for (int x = 0; x < 36; x += 6) c.rect(x, 0, 3, 16, WHITE);
}
void hedge(canvas& c) {  // 285: a low hedge
    c.rect(0, 3, 28, 9, GREEN);
    c.rect(0, 3, 28, 2, LGREEN);
    c.rect(4, 0, 6, 3, GREEN);
    c.rect(17, 1, 7, 2, GREEN);
}
void banner_stripes(canvas& c) {  // 286: a red and yellow banner
    for (int x = 0; x < 150; x += 15) c.rect(x, 0, 15, 14, (x / 15) % 2 ? YELLOW : RED);
    c.rect(0, 14, 150, 2, RED);
}
void banner_finish(canvas& c) {  // 287: the chequered finish
    for (int y = 0; y < 20; y += 10)
        for (int x = 0; x < 160; x += 16) c.rect(x, y, 16, 10, ((x / 16) + (y / 10)) % 2 ? BLACK : WHITE);
}
void banner_stars(canvas& c) {  // 288: a blue banner with white stars
    c.rect(0, 0, 150, 14, BLUE);
    for (int x = 8; x < 150; x += 24) {
        c.rect(x + 2, 4, 2, 6, WHITE);
        c.rect(x, 6, 6, 2, WHITE);
    }
    c.rect(0, 12, 150, 2, LBLUE);
}
void diamond(canvas& c) {
    c.rect(9, 18, 2, 16, DGREY);
    c.triangle(10, 0, 0, 9, 20, 9, YELLOW);
    c.triangle(0, 9, 20, 9, 10, 18, YELLOW);
}
void sign_narrow(canvas& c) {  // 289
    diamond(c);
    c.line(7, 4, 8, 14, BLACK);
    c.line(13, 4, 12, 14, BLACK);
}
void sign_left(canvas& c) {  // 290
    diamond(c);
    c.rect(7, 8, 8, 3, BLACK);
    c.triangle(4, 9, 8, 5, 8, 13, BLACK);
}
void sign_right(canvas& c) {  // 291
    diamond(c);
    c.rect(5, 8, 8, 3, BLACK);
    c.triangle(16, 9, 12, 5, 12, 13, BLACK);
}
void sign_s(canvas& c) {  // 292
    diamond(c);
    c.rect(8, 5, 5, 2, BLACK);
    c.rect(7, 6, 2, 3, BLACK);
    c.rect(8, 8, 5, 2, BLACK);
    c.rect(12, 9, 2, 3, BLACK);
    c.rect(7, 11, 5, 2, BLACK);
}
void sign_s_back(canvas& c) {  // 293
    diamond(c);
    c.rect(7, 5, 5, 2, BLACK);
    c.rect(11, 6, 2, 3, BLACK);
    c.rect(7, 8, 5, 2, BLACK);
    c.rect(6, 9, 2, 3, BLACK);
    c.rect(8, 11, 5, 2, BLACK);
}
void knob_dot(canvas& c) {  // 294: the steering wheel's knob
    c.rect(1, 0, 3, 5, WHITE);
    c.rect(0, 1, 5, 3, WHITE);
    c.rect(1, 1, 2, 2, LCYAN);
}

const shape_art SHAPES[] = {
    {SHAPE_OBJ_A, 30, 40, 15, 39, tree},          {SHAPE_POST, 3, 16, 0, 15, post},
    {SHAPE_POST_B, 18, 44, 2, 43, lamp},          {SHAPE_SIGN, 32, 30, 4, 29, billboard},
    {SHAPE_OBJ_D, 21, 15, 10, 14, bush},          {SHAPE_MARKER, 11, 13, 5, 12, cone},
    {SHAPE_SOLID, 40, 18, 0, 17, barrier},        {SHAPE_BLOCK, 45, 38, 22, 37, house},
    {SHAPE_TALL, 26, 60, 13, 59, tower},          {SHAPE_RIGHT_OBJECT, 17, 48, 8, 47, pole},
    {SHAPE_OBJ_B, 36, 16, 18, 15, fence},         {SHAPE_OBJ_C, 28, 12, 14, 11, hedge},
    {SHAPE_BANNER_A, 150, 16, 75, 0, banner_stripes}, {SHAPE_DRAG_BANNER, 160, 20, 80, 0, banner_finish},
    {SHAPE_BANNER_B, 150, 14, 75, 0, banner_stars}, {SHAPE_SIGN_NARROW, 21, 34, 10, 33, sign_narrow},
    {SHAPE_SIGN_LEFT_BEND, 21, 34, 10, 33, sign_left}, {SHAPE_SIGN_RIGHT_BEND, 21, 34, 10, 33, sign_right},
    {SHAPE_SBEND_1, 21, 34, 10, 33, sign_s},      {SHAPE_SBEND_2, 21, 34, 10, 33, sign_s_back},
    {SHAPE_DOT, 5, 5, 2, 2, knob_dot},
};

// How big each size is against the nearest: size s is seen about on row
// 9 - s, eight eighths of a segment apart.
const double SIZE_SCALE[SHAPE_SIZES] = {0.28, 0.31, 0.36, 0.42, 0.5, 0.62, 1.0};

const shape_art* art_of(int16_t n) {
    for (const shape_art& a : SHAPES)
        if (a.number == n) return &a;
    return nullptr;
}

// Runs of one colour on each row of the scaled drawing, as spans from the
// scaled anchor; runs longer than a signed byte are cut.
void spans_of(const shape_art& a, double scale, span_list* out) {
    canvas c(a.w, a.h, CLEAR);
    a.draw(c);
    const int w = std::max(1, int(std::lround(a.w * scale))), h = std::max(1, int(std::lround(a.h * scale)));
    const int ax = int(std::lround(a.ax * scale)), ay = int(std::lround(a.ay * scale));
    out->count = 0;
    auto put = [&](int x0, int x1, int y, uint8_t colour) {
        while (x0 <= x1 && out->count < int16_t(sizeof out->bytes / SPAN_BYTES)) {
            int end = std::min(x1, x0 + 120);
            uint8_t* b = &out->bytes[SPAN_BYTES * out->count++];
            b[0] = uint8_t(int8_t(x0 - ax));
            b[1] = uint8_t(int8_t(y - ay));
            b[2] = uint8_t(int8_t(end - x0));
            b[3] = colour;
            x0 = end + 1;
        }
    };
    // each scaled pixel covers a block of the drawing: its centre's colour,
    // or any colour in the block, so thin posts and lines do not drop out
    auto sample = [&](int x, int y) {
        const int x0 = std::min(a.w - 1, int(x / scale)), x1 = std::min(a.w - 1, std::max(x0, int((x + 1) / scale) - 1));
        const int y0 = std::min(a.h - 1, int(y / scale)), y1 = std::min(a.h - 1, std::max(y0, int((y + 1) / scale) - 1));
        uint8_t centre = c.px[size_t(((y0 + y1) / 2) * a.w + (x0 + x1) / 2)];
        if (centre != CLEAR) return centre;
        for (int sy = y0; sy <= y1; sy++)
            for (int sx = x0; sx <= x1; sx++)
                if (c.px[size_t(sy * a.w + sx)] != CLEAR) return c.px[size_t(sy * a.w + sx)];
        return CLEAR;
    };
    for (int y = 0; y < h; y++) {
        int x = 0;
        while (x < w) {
            const uint8_t col = sample(x, y);
            int e = x;
            while (e + 1 < w && sample(e + 1, y) == col) e++;
            if (col != CLEAR) {
                uint8_t kept = col;
                keep_off_the_greys(&kept, 1);
                put(x, e, y, kept);
            }
            x = e + 1;
        }
    }
}

// The dashboard page as the course builder sets it with two display pages.
constexpr uint32_t dg_dash_page() { return far_ptr(0x3FA3, 0x0000); }

// --- pages --------------------------------------------------------------------------------

void put_screen_header(std::vector<uint8_t>& bytes, uint32_t at, uint16_t seg) {
    uint8_t h[BM_HEADER_SIZE] = {};
    auto w16 = [&](int o, uint16_t v) {
        h[o] = uint8_t(v);
        h[o + 1] = uint8_t(v >> 8);
    };
    w16(BM_WIDTH, 320);
    w16(BM_HEIGHT, 200);
    w16(BM_SIZE, PAGE_BYTES);
    w16(BM_DATA, 0);
    w16(BM_DATA + 2, seg);
    w16(BM_ROW_BYTES, 40);
    h[BM_KIND] = KIND_SCREEN;
    memcpy(&bytes[at], h, sizeof h);
}

// --- the needles, knob and shifter ----------------------------------------------------------

constexpr double PI = 3.14159265358979;


// Value 0 points left, 130 right, over the top of the dial.
void put_needles(load_image& img) {
    const uint32_t base = uint32_t(NEEDLE_REL_SEG) << 4;
    for (int i = 0; i < NEEDLE_VALUES; i++) {
        const double a = PI - PI * i / (NEEDLE_VALUES - 1);
        const double inner = 5, outer = 19;
        img.bytes[base + NEEDLE_INNER + 2 * i] = uint8_t(int8_t(std::lround(inner * std::cos(a))));
        img.bytes[base + NEEDLE_INNER + 2 * i + 1] = uint8_t(int8_t(std::lround(inner * std::sin(a) / 1.2)));
        img.bytes[base + NEEDLE_OUTER + 2 * i] = uint8_t(int8_t(std::lround(outer * std::cos(a))));
        img.bytes[base + NEEDLE_OUTER + 2 * i + 1] = uint8_t(int8_t(std::lround(outer * std::sin(a) / 1.2)));
    }
    put_word(img, NEEDLE_SEG_VAR, NEEDLE_REL_SEG);
    img.fixups.push_back(dgroup_offset(NEEDLE_SEG_VAR));
    put_word(img, NEEDLE_COLOUR, 0xFFFF);  // chosen by the display at the first needle
}

// The knob rides the top of the wheel's rim: straight up at rest.
constexpr int WHEEL_CX = 160, WHEEL_CY = 190, RIM_RX = 50, RIM_RY = 34;
void put_knob_positions(load_image& img) {
    for (int s = -STEER_MAX; s <= STEER_MAX; s++) {
        const double a = PI / 2 - s * (PI / 2.6) / STEER_MAX;
        put_byte(img, uint16_t(KNOB_POSITIONS + 2 * s), uint8_t(std::lround(WHEEL_CX + RIM_RX * std::cos(a))));
        put_byte(img, uint16_t(KNOB_POSITIONS + 2 * s + 1), uint8_t(std::lround(WHEEL_CY - RIM_RY * std::sin(a))));
    }
}

// Shifter gates: the positions' (x, y) pairs in the data segment.
constexpr uint16_t SHIFT_POSITIONS_AT = 0x6240;
struct gate {
    uint16_t record;
    int16_t picture;
    std::vector<std::pair<int, int>> spots;  // gate picture coordinates
};
std::vector<gate> gates() {
    return {
        {SHIFT_AUTO, PIC_SHIFT_AUTO, {{28, 12}, {28, 30}, {28, 48}, {28, 64}}},
        {SHIFT_THREE, PIC_SHIFT_THREE, {{28, 38}, {14, 12}, {14, 64}, {42, 12}}},
        {SHIFT_FOUR, PIC_SHIFT_FOUR, {{28, 38}, {14, 12}, {14, 64}, {42, 12}, {42, 64}}},
    };
}
void put_shifters(load_image& img) {
    uint16_t at = SHIFT_POSITIONS_AT;
    for (const gate& g : gates()) {
        put_word(img, uint16_t(g.record + SR_COUNT), uint16_t(g.spots.size()));
        put_word(img, uint16_t(g.record + SR_PICTURE), uint16_t(g.picture));
        put_word(img, uint16_t(g.record + SR_KNOB), uint16_t(PIC_SHIFT_KNOB));
        put_word(img, uint16_t(g.record + SR_POSITIONS), at);
        for (auto [x, y] : g.spots) {
            put_byte(img, at++, uint8_t(SHIFTER_X + x));
            put_byte(img, at++, uint8_t(SHIFTER_Y + y));
        }
    }
}

// Gear labels: manual gears 0..4, then the automatic's modes + 4.
constexpr uint16_t GEAR_TEXTS_AT = 0x6260;
void put_gear_labels(load_image& img) {
    const char* labels[GEAR_LABEL_COUNT] = {"N", "1", "2", "3", "4", "P", "D"};
    uint16_t at = GEAR_TEXTS_AT;
    for (int n = 0; n < GEAR_LABEL_COUNT; n++) {
        put_word(img, uint16_t(GEAR_LABELS + 2 * n), at);
        put_text(img, at, labels[n]);
        at = uint16_t(at + strlen(labels[n]) + 1);
    }
}

void put_clock(load_image& img) {
    auto dbl = [&](uint16_t off, double v) { put_bytes(img, off, &v, sizeof v); };
    dbl(CLOCK_DEG_NUM, PI);
    dbl(CLOCK_DEG_DEN, 180.0);
    dbl(CLOCK_TAIL, 3.0);
    dbl(CLOCK_HOUR_LEN, 10.0);
    dbl(CLOCK_HALF_W, 3.0);
    dbl(CLOCK_MINUTE_LEN, 15.0);
}

// Shape records go to the two stretches of the data segment around the
// shape table's used entries; their spans to the far segment.
constexpr uint16_t SHAPE_RECORDS_A = 0x5E88, SHAPE_RECORDS_A_END = 0x6078, SHAPE_RECORDS_B = 0x60A4;

}  // namespace

void keep_off_the_greys(uint8_t* px, size_t count) {
    for (size_t i = 0; i < count; i++) px[i] = px[i] == DGREY ? uint8_t(BLUE) : px[i] == LGREY ? uint8_t(LBLUE) : px[i];
}

bool road_shape_spans(int16_t shape, int size, span_list* out) {
    const shape_art* a = art_of(shape);
    if (!a || size < 0 || size >= SHAPE_SIZES) return false;
    spans_of(*a, shape == SHAPE_DOT ? 1.0 : SIZE_SCALE[size], out);
    return true;
}

void put_road_tables(load_image& img) {
    put_screen_header(img.bytes, DGROUP_IMAGE_OFFSET + RACE_PAGE_HEADER, SWAP_SEG_A);
    put_screen_header(img.bytes, DGROUP_IMAGE_OFFSET + BACK_PAGE_HEADER, BACK_SEG);
    // the dashboard's page: its header at 3FA3:0000, the front page's memory
    put_screen_header(img.bytes, uint32_t(far_seg(dg_dash_page()) - LOAD_SEG) << 4, 0xA000);

    // shapes
    uint16_t rec_at = SHAPE_RECORDS_A;
    uint32_t span_at = 0;
    const uint32_t span_base = uint32_t(ROAD_SPANS_REL_SEG) << 4;
    for (const shape_art& a : SHAPES) {
        const int sizes = a.number == SHAPE_DOT ? 1 : SHAPE_SIZES;
        const uint16_t rec_len = uint16_t(2 + SHAPE_ENTRY * sizes);
        if (rec_at < SHAPE_RECORDS_B && rec_at + rec_len > SHAPE_RECORDS_A_END) rec_at = SHAPE_RECORDS_B;
        put_word(img, uint16_t(SHAPE_TABLE + 2 * a.number), rec_at);
        put_word(img, rec_at, uint16_t(sizes));
        for (int s = 0; s < sizes; s++) {
            span_list l;
            road_shape_spans(a.number, s, &l);
            const uint16_t e = uint16_t(rec_at + 2 + SHAPE_ENTRY * s);
            put_word(img, e, uint16_t(l.count));
            put_far(img, uint16_t(e + 2), ROAD_SPANS_REL_SEG, uint16_t(span_at));
            memcpy(&img.bytes[span_base + span_at], l.bytes, size_t(l.count) * SPAN_BYTES);
            span_at += uint32_t(l.count) * SPAN_BYTES;
        }
        rec_at = uint16_t(rec_at + rec_len);
    }

    // the centre stripe: 40 units wide, seen on each row at its depth
    for (int k = 0; k < ROWS_AHEAD; k++) {
        const int d = k == 0 ? 4 : 8 + 8 * (k - 1) + 4;
        put_word(img, uint16_t(STRIPE_WIDTH + 2 * k), uint16_t(std::max(1, 160 / d)));
    }
    // the opponent's smaller copies: three quarters, a half, a quarter
    const uint8_t masks[3] = {0xEE, 0xAA, 0x88};
    for (int i = 0; i < 3; i++) {
        put_byte(img, uint16_t(SHRINK_ROW_MASKS + i), masks[i]);
        put_byte(img, uint16_t(SHRINK_COL_MASKS + i), masks[i]);
    }
    put_word(img, HORIZON_PICS, uint16_t(PIC_RACE_HORIZON));
    for (int loc = 1; loc <= 3; loc++)
        put_word(img, uint16_t(HORIZON_PICS + 2 * loc), uint16_t(PIC_TOWN_HORIZON + loc - 1));
    // seven picture sets; the demo's four cars take turns
    for (int set = 0; set < 7; set++)
        for (int i = 0; i < 4; i++)
            put_word(img, uint16_t(OPP_PIC_SETS + 8 * set + 2 * i), uint16_t(PIC_OPP_FIRST + 4 * (set % DEMO_OPP_SETS) + i));
    put_word(img, WHEEL_PIC_NUMBERS, uint16_t(PIC_WHEEL));
    put_word(img, uint16_t(WHEEL_PIC_NUMBERS + 2), uint16_t(PIC_WHEEL_LEFT));
    put_word(img, uint16_t(WHEEL_PIC_NUMBERS + 4), uint16_t(PIC_WHEEL_RIGHT));
    put_needles(img);
    put_knob_positions(img);
    put_shifters(img);
    put_gear_labels(img);
    put_clock(img);
}

}  // namespace demo
