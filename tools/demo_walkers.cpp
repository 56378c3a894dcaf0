// The carhop and the attendant; see demo_walkers.h.
#include "demo_walkers.h"

#include <cstdlib>

#include "modules/garage_draw.h"
#include "modules/race_gas.h"
#include "platform/anim_rect.h"

namespace demo {

namespace {

constexpr uint8_t SKIN = LMAGENTA, SKIN_FAR = MAGENTA, LINE = DGREY;

// One pose of the carhop facing left (forward is towards x 0): how far her
// body leans forward, where her near and far skates are, and where the
// hand with the tray is.
struct carhop_pose {
    int lean, near_foot, far_foot;
    int tray_x, tray_y;
    bool front;  // turned to the viewer
};

// frames 0-3 the skating stride, 4 standing with the tray, 5 turning,
// 6 braking, 7 handing the tray over
const carhop_pose CARHOP_POSES[CARHOP_FRAME_COUNT] = {
    {-2, 15, 31, 8, 11, false}, {-1, 20, 27, 9, 11, false}, {-2, 31, 16, 8, 12, false},
    {-1, 21, 26, 9, 11, false}, {0, 20, 27, 12, 14, false}, {0, 19, 29, 10, 15, true},
    {2, 13, 29, 11, 10, false}, {-1, 20, 27, 2, 12, false},
};

void skate(canvas& c, int x, int ground) {
    c.rect(x - 3, ground - 4, 7, 3, WHITE);  // boot
    c.rect(x - 3, ground - 4, 2, 1, LINE);
    c.set(x - 2, ground, LRED);  // wheels
    c.set(x - 1, ground, LRED);
    c.set(x + 2, ground, LRED);
    c.set(x + 3, ground, LRED);
}

void leg(canvas& c, int hip_x, int hip_y, int foot_x, int ground, uint8_t colour) {
    for (int d = 0; d < 2; d++) c.line(hip_x + d, hip_y, foot_x + d, ground - 5, colour);
}

// The tray held flat with a soda and a burger on it.
void tray(canvas& c, int x, int y) {
    c.rect(x, y, 12, 1, LGREY);
    c.rect(x + 1, y + 1, 10, 1, LINE);
    c.rect(x + 2, y - 5, 3, 5, WHITE);  // the soda
    c.set(x + 3, y - 6, RED);           // its straw
    c.set(x + 4, y - 7, RED);
    c.ellipse(x + 8, y - 2, 2, 1, BROWN);  // the burger
    c.rect(x + 6, y - 2, 5, 1, LGREEN);
}

// The carhop in one pose, facing left, her skates on the cell's bottom row.
void draw_carhop(canvas& c, int ox, const carhop_pose& p) {
    const int ground = CARHOP_CELL_H - 1, hip_y = 27, cx = ox + 24 + p.lean;
    // legs and skates, the far one first
    leg(c, cx + 1, hip_y, ox + p.far_foot, ground, SKIN_FAR);
    skate(c, ox + p.far_foot, ground);
    leg(c, cx - 1, hip_y, ox + p.near_foot, ground, SKIN);
    skate(c, ox + p.near_foot, ground);
    // the short flared dress with its white apron
    c.triangle(cx, 18, cx - 8, 28, cx + 8, 28, RED);
    c.rect(cx - 7, 28, 15, 1, LINE);
    c.rect(cx - (p.front ? 3 : 5), 20, 5, 7, WHITE);
    c.rect(cx - 3, 12, 7, 8, RED);
    c.rect(cx - 3, 19, 7, 1, WHITE);  // the belt
    c.rect(cx - 2, 12, 5, 1, WHITE);  // the collar
    // the free arm swings behind her
    if (!p.front) c.line(cx + 3, 13, cx + 6 - p.lean, 20, SKIN);
    else c.line(cx + 3, 13, cx + 5, 20, SKIN);
    // the head, the ponytail flying behind, the paper cap
    c.ellipse(cx, 7, 4, 4, SKIN);
    c.rect(cx - 3, 2, 8, 3, YELLOW);
    if (p.front) {
        c.rect(cx - 4, 3, 2, 6, YELLOW);
        c.rect(cx + 4, 3, 2, 6, YELLOW);
        c.set(cx - 2, 7, LINE);
        c.set(cx + 2, 7, LINE);
        c.rect(cx - 1, 9, 3, 1, RED);
    } else {
        const int tail = p.lean < 0 ? 6 : 4;
        c.rect(cx + 4, 4, tail, 2, YELLOW);
        c.set(cx + 4 + tail, 6, YELLOW);
        c.set(cx - 3, 6, LINE);  // the eye
        c.set(cx - 4, 9, RED);   // the smile
    }
    c.rect(cx - 2, 1, 6, 2, RED);
    c.set(cx + 1, 0, WHITE);
    // the tray arm: from the shoulder to the hand under the tray
    const int hand_x = ox + p.tray_x + 6, hand_y = p.tray_y + 2;
    c.line(cx - 3, 13, hand_x, hand_y, SKIN);
    c.line(cx - 3, 14, hand_x, hand_y + 1, SKIN);
    tray(c, ox + p.tray_x, p.tray_y);
}

// The attendant walking to the right: blue overalls over a white shirt, a
// red cap, a rag in his back pocket. Frame k of his stride.
void draw_attendant(canvas& c, int ox, int k) {
    const int ground = CARHOP_CELL_H - 1, cx = ox + 16;
    static const int STRIDE[ATTENDANT_FRAME_COUNT][2] = {{-6, 6}, {-2, 2}, {6, -6}, {2, -2}};
    const int near = STRIDE[k][0], far = STRIDE[k][1], bob = k % 2;
    for (int side = 0; side < 2; side++) {
        const int foot = side ? near : far;
        const uint8_t cloth = side ? BLUE : LINE;
        for (int d = -1; d < 2; d++) c.line(cx + d, 26 + bob, cx + foot + d, ground - 2, cloth);
        c.rect(cx + foot - 2, ground - 1, 6, 2, BROWN);  // boots
    }
    c.rect(cx - 5, 13 + bob, 11, 14, BLUE);  // overalls
    c.rect(cx - 3, 15 + bob, 7, 5, LBLUE);   // the bib
    c.set(cx - 2, 16 + bob, YELLOW);         // its buttons
    c.set(cx + 2, 16 + bob, YELLOW);
    c.rect(cx - 6, 22 + bob, 3, 3, LGREY);   // the rag
    c.rect(cx - 4, 11 + bob, 9, 3, WHITE);   // shirt shoulders
    const int swing = -near / 2;
    c.line(cx - 4, 13 + bob, cx - 4 + swing, 23 + bob, WHITE);
    c.line(cx + 4, 13 + bob, cx + 4 - swing, 23 + bob, WHITE);
    c.ellipse(cx, 7 + bob, 4, 4, SKIN);  // the head
    c.rect(cx - 4, 2 + bob, 9, 3, RED);  // the cap and its peak forward
    c.rect(cx + 3, 4 + bob, 4, 1, RED);
    c.set(cx + 2, 7 + bob, LINE);  // the eye
    c.rect(cx + 1, 10 + bob, 2, 1, BROWN);  // moustache
}

void mirror(canvas& c) {
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w / 2; x++) {
            const uint8_t a = c.get(x, y), b = c.get(c.w - 1 - x, y);
            c.set(x, y, b);
            c.set(c.w - 1 - x, y, a);
        }
}

// Her 84 steps: a turn at her stand, the stride (each pose for three
// steps), braking and standing at the end.
uint8_t carhop_frame_at(int i) {
    if (i < 2) return 5;
    if (i <= 80) return uint8_t((i - 2) / 3 % 4);
    return i < 83 ? 6 : 4;
}

void path(load_image& img, uint16_t at, const int8_t (*records)[3], int n) {
    for (int i = 0; i < n; i++) {
        put_word(img, uint16_t(at + STEP_BYTES * i), uint16_t(int16_t(records[i][0])));
        put_byte(img, uint16_t(at + STEP_BYTES * i + STEP_DX), uint8_t(records[i][1]));
        put_byte(img, uint16_t(at + STEP_BYTES * i + STEP_DY), uint8_t(records[i][2]));
    }
}

}  // namespace

bool walker_picture_size(int16_t n, int* w, int* h, uint8_t* mask_mode) {
    *mask_mode = 1;
    *h = 2 * CARHOP_CELL_H;
    switch (n) {
    case CARHOP_COMING_PIC:
    case CARHOP_LEAVING_PIC: *w = CARHOP_PER_ROW * CARHOP_CELL_W; return true;
    case ATTENDANT_PIC: *w = ATTENDANT_FRAME_COUNT * ATTENDANT_CELL_W; return true;
    default: return false;
    }
}

bool draw_walker_picture(int16_t n, canvas& c) {
    if (n == CARHOP_COMING_PIC || n == CARHOP_LEAVING_PIC) {
        for (int f = 0; f < CARHOP_FRAME_COUNT; f++) {
            canvas cell(CARHOP_CELL_W, CARHOP_CELL_H);
            draw_carhop(cell, 0, CARHOP_POSES[f]);
            if (n == CARHOP_LEAVING_PIC) mirror(cell);
            const int ox = f % CARHOP_PER_ROW * CARHOP_CELL_W, oy = f / CARHOP_PER_ROW * CARHOP_CELL_H;
            for (int y = 0; y < CARHOP_CELL_H; y++)
                for (int x = 0; x < CARHOP_CELL_W; x++)
                    if (cell.get(x, y)) c.set(ox + x, oy + y, cell.get(x, y));
        }
        return true;
    }
    if (n == ATTENDANT_PIC) {
        // the upper row walks to the right (back to his office), the lower
        // row, mirrored, to the left (out to the pump)
        for (int k = 0; k < ATTENDANT_FRAME_COUNT; k++) {
            canvas cell(ATTENDANT_CELL_W, CARHOP_CELL_H);
            draw_attendant(cell, 0, k);
            for (int row = 0; row < 2; row++) {
                if (row == 1) mirror(cell);
                for (int y = 0; y < CARHOP_CELL_H; y++)
                    for (int x = 0; x < ATTENDANT_CELL_W; x++)
                        if (cell.get(x, y)) c.set(k * ATTENDANT_CELL_W + x, row * CARHOP_CELL_H + y, cell.get(x, y));
            }
        }
        return true;
    }
    return false;
}

void put_walker_tables(load_image& img) {
    const int16_t walks[2][3] = {{CARHOP_LEAVING_PIC, CARHOP_PER_ROW, CARHOP_FRAME_COUNT},
                                 {CARHOP_COMING_PIC, CARHOP_PER_ROW, CARHOP_FRAME_COUNT}};
    for (int d = 0; d < 2; d++)
        for (int k = 0; k < 3; k++) put_word(img, uint16_t(CARHOP_WALKS + WALK_BYTES * d + 2 * k), uint16_t(walks[d][k]));
    for (int i = 0; i < CARHOP_STEP_COUNT; i++) put_byte(img, uint16_t(CARHOP_STEPS + i), carhop_frame_at(i));
    // from her stand at x 200 out past the left edge to the player's car,
    // and back from beyond it to rest at her stand again (81 steps of 3
    // pixels each way)
    const int8_t coming[WALK_PATH_RECORDS][3] = {{2, 0, 0}, {81, -3, 0}, {1, 0, 0}, {-1, 0, 0}};
    const int8_t leaving[WALK_PATH_RECORDS][3] = {{81, 3, 0}, {3, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    path(img, CARHOP_PATH_COMING, coming, WALK_PATH_RECORDS);
    path(img, CARHOP_PATH_LEAVING, leaving, WALK_PATH_RECORDS);

    // the attendant: one strip, two rows of his stride (8 frames, 4 a row)
    for (int d = 0; d < 2; d++) {
        const uint16_t rec = uint16_t(ATTENDANT_WALKS + WALK_BYTES * d);
        put_word(img, uint16_t(rec + WALK_PICTURE), uint16_t(ATTENDANT_PIC));
        put_word(img, uint16_t(rec + WALK_PER_ROW), uint16_t(ATTENDANT_FRAME_COUNT));
        put_word(img, uint16_t(rec + WALK_FRAMES), uint16_t(2 * ATTENDANT_FRAME_COUNT));
    }
    // a step in place, then 44 steps of 4 pixels between the office door
    // (x 236) and the pump (x 60), and a step in place; a stride pose
    // every two steps
    constexpr int8_t WALK_STEPS = (ATTENDANT_X_OFFICE - ATTENDANT_X_PUMP) / 4;
    static_assert(WALK_STEPS + 2 == ATTENDANT_STEP_COUNT, "the frame bytes cover the whole path");
    const int8_t out[WALK_PATH_RECORDS][3] = {{1, 0, 0}, {WALK_STEPS, -4, 0}, {1, 0, 0}, {-1, 0, 0}};
    const int8_t back[WALK_PATH_RECORDS][3] = {{1, 0, 0}, {WALK_STEPS, 4, 0}, {1, 0, 0}, {-1, 0, 0}};
    path(img, ATTENDANT_PATH_OUT, out, WALK_PATH_RECORDS);
    path(img, ATTENDANT_PATH_BACK, back, WALK_PATH_RECORDS);
    for (int i = 0; i < ATTENDANT_STEP_COUNT; i++) {
        const uint8_t stride = uint8_t(i / 2 % ATTENDANT_FRAME_COUNT);
        put_byte(img, uint16_t(ATTENDANT_STEPS_BACK + i), stride);
        put_byte(img, uint16_t(ATTENDANT_STEPS_OUT + i), uint8_t(ATTENDANT_FRAME_COUNT + stride));
    }
}

}  // namespace demo
