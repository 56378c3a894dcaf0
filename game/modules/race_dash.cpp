// The dashboard; see race_dash.h.
#include "modules/race_dash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/mem.h"
#include "modules/flow_clock.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"

namespace {

void frame_end_nothing() {}
int16_t rc_word(uint16_t field) { return dg_rsw(uint16_t(PLAYER_RACE_CAR + field)); }

// The shifter's gate and knob pictures, decoded once per drive.
uint32_t gate_bm, knob_bm;

bool two_pages() { return dg_rsw(VIDEO_MODE) == VIDEO_MODE_EGA; }
uint32_t dash_page() { return dg_rfar(DASH_PAGE); }
// the page that holds the save strip
uint32_t save_page() { return two_pages() ? dash_page() : dg_rfar(RACE_BACK_PAGE); }
int16_t page_y(int y) { return int16_t(two_pages() ? y - DASH_TOP : y); }
int16_t strip_row(int row) { return int16_t(two_pages() ? row + DASH_TOP : row); }

uint16_t page_seg(uint32_t page) {
    uint32_t data = far_rdw(far_add(page, BM_DATA));
    return uint16_t(far_seg(data) + (far_off(data) >> 4));
}

// A rectangle of one screen page copied to another at byte columns; cut
// to both pages, nothing when it falls outside.
void copy_rect(uint32_t src, uint32_t dst, int sx, int sy, int w, int h, int dx, int dy) {
    if (sx < 0 || sy < 0 || dx < 0 || dy < 0) return;
    w = std::min({w, SCREEN_W - sx, SCREEN_W - dx});
    h = std::min({h, SCREEN_H - sy, SCREEN_H - dy});
    if (w <= 0 || h <= 0) return;
    blit_rect r = {int16_t(w), int16_t(h), int16_t(sx), int16_t(sy), int16_t(dx), int16_t(dy)};
    drv_blit(src, dst, &r, 1);
}

struct widened {
    int x, w;
};
// DIFFERS: the strip is 56 pixels wide; a rectangle wider than that (from
// needle tables reaching far out) is cut to it instead of running past the
// page's right edge into the next row.
widened widen(int x, int w) {
    int bx = x & ~7;
    return {bx, std::min(w + 16, int(SAVE_W))};
}

uint8_t needle_colour() {
    int16_t c = dg_rsw(NEEDLE_COLOUR);
    if (c < 0) {
        int16_t mode = dg_rsw(VIDEO_MODE);
        c = (mode == VIDEO_MODE_VGA || mode == VIDEO_MODE_EGA) ? 11 : 3;
        dg_ww(NEEDLE_COLOUR, uint16_t(c));
    }
    return uint8_t(c & 15);
}

// A line on a page, drawn only when both ends lie on it.
void line_on(uint32_t page, int x0, int y0, int x1, int y1, uint8_t colour) {
    auto on = [](int x, int y) { return x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H; };
    if (!on(x0, y0) || !on(x1, y1)) return;
    uint16_t seg = dg_rw(DRAW_SEG);
    dg_ww(DRAW_SEG, page_seg(page));
    drv_line(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), colour);
    dg_ww(DRAW_SEG, seg);
}

// --- needles --------------------------------------------------------------------------------

struct needle {
    int x0, y0, x1, y1;  // page coordinates
};
struct gauge {
    int16_t cx, cy, row;
};
gauge gauge_of(int16_t which) {
    return which == 0 ? gauge{SPEEDO_CX, SPEEDO_CY, SAVE_ROW_SPEEDO} : gauge{TACH_CX, TACH_CY, SAVE_ROW_TACH};
}

needle needle_at(int16_t index, int16_t which) {
    const uint16_t seg = dg_rw(NEEDLE_SEG_VAR);
    const gauge g = gauge_of(which);
    auto b = [&](uint16_t off) { return int(int8_t(mem_rb(seg, off))); };
    const uint16_t i = uint16_t(2 * index);
    return {g.cx + b(uint16_t(NEEDLE_INNER + i)), page_y(g.cy - b(uint16_t(NEEDLE_INNER + i + 1))),
            g.cx + b(uint16_t(NEEDLE_OUTER + i)), page_y(g.cy - b(uint16_t(NEEDLE_OUTER + i + 1)))};
}

void needle_box(const needle& n, int* x, int* y, int* w, int* h) {
    *x = std::min(n.x0, n.x1);
    *y = std::min(n.y0, n.y1);
    *w = std::abs(n.x1 - n.x0) + 1;
    // DIFFERS: the save area of a needle has room for 23 rows; the box of a
    // taller needle is cut to that height, so the speedometer's area never
    // runs into the tachometer's, and such a needle is not drawn at all
    // (needle_draw): a line taller than its box would leave a trail.
    *h = std::min(std::abs(n.y1 - n.y0) + 1, int(SAVE_ROWS_NEEDLE));
}

bool needle_fits(const needle& n) {
    return std::abs(n.y1 - n.y0) + 1 <= SAVE_ROWS_NEEDLE && (n.x0 & ~7) + std::min(std::abs(n.x1 - n.x0) + 17, int(SAVE_W)) <= SCREEN_W &&
           std::max(n.x0, n.x1) < (std::min(n.x0, n.x1) & ~7) + SAVE_W;
}

void needle_save(const needle& n, int16_t which) {
    int x, y, w, h;
    needle_box(n, &x, &y, &w, &h);
    widened r = widen(x, w);
    copy_rect(dash_page(), save_page(), r.x, y, r.w, h, SAVE_X, strip_row(gauge_of(which).row));
}
void needle_restore(const needle& n, int16_t which) {
    int x, y, w, h;
    needle_box(n, &x, &y, &w, &h);
    widened r = widen(x, w);
    copy_rect(save_page(), dash_page(), SAVE_X, strip_row(gauge_of(which).row), r.w, h, r.x, y);
}
void needle_draw(const needle& n) {
    // a needle its save area cannot hold is not drawn: it would leave a trail
    if (!needle_fits(n)) return;
    line_on(dash_page(), n.x0, n.y0, n.x1, n.y1, needle_colour());
}

void needle_init(int16_t value, int16_t which) {
    needle n = needle_at(needle_index(value, which), which);
    needle_save(n, which);
    needle_draw(n);
}

// --- the steering knob ------------------------------------------------------------------------

struct spot {
    int x, y;  // page coordinates
};
spot knob_at(int16_t steer) {
    steer = int16_t(std::clamp<int>(steer, -STEER_MAX, STEER_MAX));
    uint16_t at = uint16_t(KNOB_POSITIONS + 2 * steer);
    return {dg_rb(at), page_y(dg_rb(uint16_t(at + 1)))};
}
void knob_save(spot s) {
    widened r = widen(s.x - KNOB_SIZE / 2, KNOB_SIZE);
    copy_rect(dash_page(), save_page(), r.x, s.y - KNOB_SIZE / 2, r.w, KNOB_SIZE, SAVE_X, strip_row(SAVE_ROW_KNOB));
}
void knob_restore(spot s) {
    widened r = widen(s.x - KNOB_SIZE / 2, KNOB_SIZE);
    copy_rect(save_page(), dash_page(), SAVE_X, strip_row(SAVE_ROW_KNOB), r.w, KNOB_SIZE, r.x, s.y - KNOB_SIZE / 2);
}
// The knob's dot in a video segment, the clipping opened to the whole page.
void knob_dot(uint16_t draw_seg, spot s) {
    const uint16_t keep[4] = {dg_rw(CLIP_LEFT), dg_rw(CLIP_TOP), dg_rw(CLIP_RIGHT), dg_rw(CLIP_BOTTOM)};
    const uint16_t seg = dg_rw(DRAW_SEG);
    dg_ww(CLIP_LEFT, 0);
    dg_ww(CLIP_TOP, 0);
    dg_ww(CLIP_RIGHT, SCREEN_W - 1);
    dg_ww(CLIP_BOTTOM, SCREEN_H - 1);
    dg_ww(DRAW_SEG, draw_seg);
    shape_draw_dot(int16_t(s.x), int16_t(s.y));
    dg_ww(DRAW_SEG, seg);
    dg_ww(CLIP_LEFT, keep[0]);
    dg_ww(CLIP_TOP, keep[1]);
    dg_ww(CLIP_RIGHT, keep[2]);
    dg_ww(CLIP_BOTTOM, keep[3]);
}

// --- the shifter ---------------------------------------------------------------------------

int16_t shift_count(uint16_t rec) { return int16_t(std::clamp<int>(dg_rsw(uint16_t(rec + SR_COUNT)), 0, SHIFT_POSITIONS_MAX)); }
spot shift_spot(uint16_t rec, int16_t pos) {
    uint16_t at = uint16_t(dg_rw(uint16_t(rec + SR_POSITIONS)) + 2 * pos);
    return {dg_rb(at), page_y(dg_rb(uint16_t(at + 1)))};
}
int bm_w(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_WIDTH))); }
int bm_h(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_HEIGHT))); }

// The knob's box at a position (centred there), in page coordinates.
void knob_box(spot s, int* x, int* y) {
    *x = s.x - (knob_bm ? bm_w(knob_bm) / 2 : 0);
    *y = s.y - (knob_bm ? bm_h(knob_bm) / 2 : 0);
}

// The gate picture's pixels under the knob at a position put back.
void gate_restore(uint32_t page, spot s) {
    if (!gate_bm || !knob_bm) return;
    int x, y;
    knob_box(s, &x, &y);
    const int gx = SHIFTER_X, gy = page_y(SHIFTER_Y);
    int sx = (x - gx) & ~7, sy = y - gy;
    int w = bm_w(knob_bm) + 16, h = bm_h(knob_bm);
    if (sx < 0 || sy < 0) return;
    w = std::min(w, bm_w(gate_bm) - sx);
    h = std::min(h, bm_h(gate_bm) - sy);
    if (w <= 0 || h <= 0 || gx + sx + w > SCREEN_W || gy + sy + h > SCREEN_H) return;
    blit_rect r = {int16_t(w), int16_t(h), int16_t(sx), int16_t(sy), int16_t(gx + sx), int16_t(gy + sy)};
    drv_blit(gate_bm, page, &r, 1);
}

void knob_put(uint32_t page, spot s) {
    if (!knob_bm) return;
    int x, y;
    knob_box(s, &x, &y);
    // whole bytes of the knob: its last partial byte is transparent
    int w = (bm_w(knob_bm) + 7) & ~7, h = bm_h(knob_bm);
    if (x < 0 || y < 0 || x + w > SCREEN_W || y + h > SCREEN_H) return;
    blit_rect r = {int16_t(w), int16_t(h), 0, 0, int16_t(x), int16_t(y)};
    bitmap_blit_masked_shift(knob_bm, page, &r, 0);
}

}  // namespace

void (*dash_clock_hm)(int16_t* hours, int16_t* minutes) = clock_hm;

// --- save areas --------------------------------------------------------------------------------

void dash_save_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t row) {
    widened r = widen(x, w);
    copy_rect(dash_page(), save_page(), r.x, page_y(y), r.w, h, SAVE_X, strip_row(row));
}

void dash_restore_rect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t row) {
    widened r = widen(x, w);
    copy_rect(save_page(), dash_page(), SAVE_X, strip_row(row), r.w, h, r.x, page_y(y));
}

// --- needles ----------------------------------------------------------------------------------

int16_t needle_index(int16_t value, int16_t which) {
    int v = which == 0 ? value : value / RPM_PER_STEP;
    return int16_t(std::clamp(v, 0, NEEDLE_VALUES - 1));
}

void speedo_init(int16_t speed) { needle_init(speed, 0); }
void tach_init(int16_t rpm) { needle_init(rpm, 1); }

int16_t needle_update(int16_t value, int16_t shown, int16_t which) {
    which = which ? 1 : 0;
    needle_restore(needle_at(needle_index(shown, which), which), which);
    needle n = needle_at(needle_index(value, which), which);
    needle_save(n, which);
    needle_draw(n);
    return value;
}

// --- the clock ----------------------------------------------------------------------------------

void clock_hand(int16_t angle, int16_t spread, uint16_t length_offset) {
    auto dbl = [](uint16_t off) {
        double d;
        uint64_t bits = uint64_t(dg_rdw(off)) | (uint64_t(dg_rdw(uint16_t(off + 4))) << 32);
        memcpy(&d, &bits, sizeof d);
        return std::isfinite(d) ? d : 0.0;
    };
    const double num = dbl(CLOCK_DEG_NUM), den = dbl(CLOCK_DEG_DEN);
    if (den == 0.0) return;
    const double rad = double(angle) * num / den, side = double(spread) * num / den;
    // DIFFERS: the lengths come from the program file; they are kept to
    // the clock's save area (20 pixels each way of the centre), so a hand
    // the image makes longer cannot draw outside the face it puts back.
    auto len = [&](uint16_t off) { return std::clamp(dbl(off), -20.0, 20.0); };
    const double tail = len(CLOCK_TAIL), tip = len(length_offset), half = len(CLOCK_HALF_W);
    const int cx = TACH_CX, cy = page_y(TACH_CY);
    // DIFFERS: heights shrink by 1.2, as the screen's pixels are 1.2 times
    // as tall as wide: the hands keep their length all round the round
    // face (a hand at 12 would otherwise reach past the face's rim at 3).
    // Points are rounded to the nearest pixel rather than truncated, which
    // would pull every hand a pixel towards the centre on one side.
    auto pt = [&](double r, double a, int* x, int* y) {
        *x = cx + int(std::lround(r * std::cos(a)));
        *y = cy - int(std::lround(r * std::sin(a) / 1.2));
    };
    int tx, ty, px, py, ax, ay, bx, by;
    pt(-tail, rad, &tx, &ty);
    pt(tip, rad, &px, &py);
    pt(half, rad + side, &ax, &ay);
    pt(half, rad - side, &bx, &by);
    const uint8_t c = needle_colour();
    const uint32_t page = dash_page();
    line_on(page, tx, ty, px, py, c);
    line_on(page, tx, ty, ax, ay, c);
    line_on(page, tx, ty, bx, by, c);
    line_on(page, px, py, ax, ay, c);
    line_on(page, px, py, bx, by, c);
}

namespace {
bool near_axis(int deg) {
    int a = ((deg % 90) + 90) % 90;
    return a <= 10 || a >= 80;
}
bool clock_saved;
}  // namespace

void clock_draw_at(int16_t h, int16_t m) {
    // the face under the hands: saved once, put back before every drawing
    const int16_t x = TACH_CX - 20, y = TACH_CY - SAVE_ROWS_CLOCK / 2;
    if (clock_saved)
        dash_restore_rect(x, y, 40, SAVE_ROWS_CLOCK, SAVE_ROW_TACH);
    else
        dash_save_rect(x, y, 40, SAVE_ROWS_CLOCK, SAVE_ROW_TACH);
    clock_saved = true;
    const int hour = 360 * ((h / 2 + 20) / 12) - m / 2 - 30 * (h / 2) - 540;
    const int minute = 90 - 6 * m;
    clock_hand(int16_t(hour), int16_t(near_axis(hour) ? 8 : 5), CLOCK_HOUR_LEN);
    clock_hand(int16_t(minute), int16_t(near_axis(minute) ? 8 : 4), CLOCK_MINUTE_LEN);
}

void clock_draw() {
    int16_t h = 0, m = 0;
    dash_clock_hm(&h, &m);
    clock_draw_at(h, m);
}

// --- the steering wheel -----------------------------------------------------------------------

void wheel_load() {
    for (int i = 0; i < 3; i++) {
        int16_t n = dg_rsw(uint16_t(WHEEL_PIC_NUMBERS + 2 * i));
        // DIFFERS: a number that names no picture (a damaged program file)
        // takes the straight wheel's picture instead of decoding nothing.
        if (!pic_entry(n)) n = dg_rsw(WHEEL_PIC_NUMBERS);
        dg_wfar(uint16_t(WHEEL_PICS + 4 * i), pic_entry(n) ? pic_get(n, 0) : 0);
    }
    dg_ww(WHEEL_SHOWN, uint16_t(-1));
    clock_saved = false;
}

void wheel_draw(int16_t steer, int16_t old, uint32_t page) {
    // DIFFERS: the knob's old spot is put back before a new wheel picture
    // is blitted, not after: put back after, it would lay a patch of the
    // old picture over the new one.
    if (old != KNOB_NOT_DRAWN) knob_restore(knob_at(old));
    int16_t which = steer < 0 ? 1 : steer > 0 ? 2 : 0;
    if (dg_rsw(WHEEL_SHOWN) != which) {
        uint32_t bm = dg_rfar(uint16_t(WHEEL_PICS + 4 * which));
        if (bm && WHEEL_X + bm_w(bm) <= SCREEN_W && page_y(WHEEL_Y) + bm_h(bm) <= SCREEN_H)
            bitmap_blit_at(page, bm, WHEEL_X, page_y(WHEEL_Y), 1);
        dg_ww(WHEEL_SHOWN, uint16_t(which));
    }
    spot s = knob_at(steer);
    knob_save(s);
    knob_dot(page_seg(page), s);
}

void wheel_knob_crash(int16_t steer) {
    spot s = knob_at(steer);
    s.y += DASH_TOP;
    knob_dot(0xA200, s);  // the crash picture's copy of the dashboard
}

// --- the shifter ----------------------------------------------------------------------------

void shifter_draw(int16_t automatic, int16_t top_gear) {
    const uint16_t rec = automatic ? SHIFT_AUTO : top_gear == 3 ? SHIFT_THREE : SHIFT_FOUR;
    dg_ww(SHIFT_RECORD, rec);
    gate_bm = pic_get(dg_rsw(uint16_t(rec + SR_PICTURE)), 0);
    knob_bm = pic_get(dg_rsw(uint16_t(rec + SR_KNOB)), 0);
    const uint32_t page = dash_page();
    if (gate_bm && SHIFTER_X + bm_w(gate_bm) <= SCREEN_W && page_y(SHIFTER_Y) + bm_h(gate_bm) <= SCREEN_H)
        bitmap_blit_at(page, gate_bm, SHIFTER_X, page_y(SHIFTER_Y), 1);
    dg_ww(SHIFT_LAST, uint16_t(-1));
}

void shifter_knob(uint32_t page, uint16_t rec) {
    const bool automatic = dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC)) != 0;
    int16_t pos;
    if (automatic) {
        int16_t mode = dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_AUTO_MODE));
        pos = mode > 0 ? int16_t(mode - 1) : 0;
    } else {
        pos = dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_GEAR));
    }
    const int16_t count = shift_count(rec), last = dg_rsw(SHIFT_LAST);
    // DIFFERS: the previous position is put back before the knob is drawn
    // at the new one, not after: two positions whose boxes overlap would
    // otherwise cut the gate's background into the new knob.
    if (last >= 0 && last < count) gate_restore(page, shift_spot(rec, last));
    // a position the layout does not have draws no knob
    if (pos >= 0 && pos < count) {
        knob_put(page, shift_spot(rec, pos));
        dg_ww(SHIFT_LAST, uint16_t(pos));
    } else {
        dg_ww(SHIFT_LAST, uint16_t(-1));
    }
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_GEAR_CHANGED), 0);
}

// --- the gear label --------------------------------------------------------------------------

void gear_label(int16_t n) {
    // DIFFERS: the gear comes from the car record; one outside the label
    // table prints nothing rather than a text from an arbitrary offset.
    if (n < 0 || n >= GEAR_LABEL_COUNT) return;
    const uint16_t text = dg_rw(uint16_t(GEAR_LABELS + 2 * n));
    const uint16_t keep = dg_rw(STATUS_CLEAR);
    dg_ww(STATUS_CLEAR, 1);
    status_print(dg_rsw(MONEY_X), far_ptr(DGROUP_SEG, text), GEAR_FIELD);
    dg_ww(STATUS_CLEAR, keep);
}

// --- the drive loop's calls -------------------------------------------------------------------

namespace {

// What the instruments show now, so a frame redraws only what moved.
struct dash_shown {
    int16_t speed, rpm, steer;
};
dash_shown shown;

constexpr int16_t PIC_DASHBOARD = 1014, PIC_CLOCK_FACE = 1240;
constexpr int16_t IDLE_RPM_SHOWN = 0;

bool automatic_car() { return dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC)) != 0; }

}  // namespace

void dash_screen_setup() {
    gfx_screen_mode(3);
    arena_reset();
    drv_pal_black();
    const uint32_t dash = dash_page();
    pic_blit_at(dash, PIC_DASHBOARD, 0, page_y(DASH_TOP));
    // the clock face over the tachometer
    if (dg_rsw(AUTOMATIC_CAR)) pic_blit_at(dash, PIC_CLOCK_FACE, TACH_CX - 24, page_y(TACH_CY - 20));
    road_load_graphics();
    shifter_draw(automatic_car() ? 1 : 0, dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_TOP_GEAR)));
    shifter_knob(dash, dg_rw(SHIFT_RECORD));
    wheel_load();
    wheel_draw(0, KNOB_NOT_DRAWN, dash);
    shown = {rc_word(RC_SPEED), rc_word(RC_RPM), 0};
    speedo_init(shown.speed);
    if (dg_rsw(AUTOMATIC_CAR))
        clock_draw();
    else
        tach_init(shown.rpm);
}

void dash_screen_restore() {
    const uint32_t race = dg_rfar(RACE_PAGE);
    if (dg_rsw(VIDEO_MODE) != VIDEO_MODE_EGA || far_seg(race) != DGROUP_SEG) return;
    // the dashboard down to the screen's lower half, the road view shown
    // last (the page the race page is not drawing on) to its upper half
    const uint32_t dash = dash_page();
    copy_rect(dash, dash, 0, 0, SCREEN_W, DASH_TOP, 0, DASH_TOP);
    const uint32_t data = far_rdw(far_add(race, BM_DATA));
    const uint16_t shown_seg = far_seg(data) == SWAP_SEG_A ? SWAP_SEG_B : SWAP_SEG_A;
    far_wdw(far_add(race, BM_DATA), far_ptr(shown_seg, 0));
    copy_rect(race, dash, 0, 0, SCREEN_W, DASH_TOP, 0, 0);
    far_wdw(far_add(race, BM_DATA), data);
}

void dash_frame() {
    const uint32_t dash = dash_page();
    if (dg_rsw(uint16_t(PLAYER_RACE_CAR + RC_GEAR_CHANGED))) shifter_knob(dash, dg_rw(SHIFT_RECORD));
    const int16_t speed = rc_word(RC_SPEED), rpm = rc_word(RC_RPM), steer = rc_word(RC_STEER);
    if (std::abs(speed - shown.speed) > 1) shown.speed = needle_update(speed, shown.speed, 0);
    if (!automatic_car() && std::abs(rpm - shown.rpm) > 1) shown.rpm = needle_update(rpm, shown.rpm, 1);
    if (steer != shown.steer) {
        wheel_draw(steer, shown.steer, dash);
        shown.steer = steer;
    }
}

void dash_register() {
    drive_ui.screen_setup = dash_screen_setup;
    drive_ui.screen_restore = dash_screen_restore;
    drive_ui.dash_frame = dash_frame;
    drive_ui.gear_label = gear_label;
    // the road's frame waits out its own frame time, pumping the ticks
    drive_ui.frame_end = frame_end_nothing;
}
