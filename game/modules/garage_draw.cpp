// Car composition, placement, motion and the tyre change; see garage_draw.h.
#include "modules/garage_draw.h"

#include <algorithm>
#include <vector>

#include "host/mem.h"
#include "host/modules.h"
#include "modules/garage_data.h"
#include "platform/anim_rect.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/sound.h"

void (*car_frame_observer)(int16_t frame, int16_t x) = nullptr;

namespace {

constexpr int16_t ARENA_LOW_STACK = 1, ARENA_HIGH = 2, ARENA_KEEP = 0;
// model_table has a record for models 0 to 25
constexpr int16_t MODEL_RECORDS = 26;

int16_t bm_w(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_WIDTH))); }
int16_t bm_h(uint32_t bm) { return int16_t(far_rw(far_add(bm, BM_HEIGHT))); }

// Bit (x, y) of a memory bitmap's mask plane: 1 transparent.
bool mask_bit(const bm_info& b, int x, int y) {
    if (!b.mask || x < 0 || y < 0 || x >= int(b.bpr) * 8 || y >= b.height) return true;
    return far_rb(far_add(b.mask, int32_t(unsigned(y) * b.bpr + unsigned(x / 8)))) >> (7 - x % 8) & 1;
}
void mask_clear(const bm_info& b, int x, int y) {
    if (!b.mask || x < 0 || y < 0 || x >= int(b.bpr) * 8 || y >= b.height) return;
    const uint32_t at = far_add(b.mask, int32_t(unsigned(y) * b.bpr + unsigned(x / 8)));
    far_wb(at, uint8_t(far_rb(at) & ~(0x80 >> (x % 8))));
}

// A sprite put behind what dst holds, at any x.
// DIFFERS: the pixels it adds become opaque in dst's mask too; left
// see-through there, the wheels, the driver and the ends were ORed into
// whatever lay under the car on the screen.
void put_behind(uint32_t sprite, uint32_t dst, int16_t x, int16_t y) {
    const bm_info s = bm_read(sprite), d = bm_read(dst);
    std::vector<std::pair<int, int>> added;
    for (int j = 0; j < s.height; j++)
        for (int i = 0; i < s.width; i++)
            if (!mask_bit(s, i, j) && mask_bit(d, x + i, y + j)) added.push_back({x + i, y + j});
    bitmap_composite_behind(sprite, dst, x, y);
    for (auto [px, py] : added) mask_clear(d, px, py);
}

// Picture n loaded for a moment and put behind dst; false when it did not load.
bool picture_behind(int16_t n, uint32_t dst, int16_t x, int16_t y_bottom, bool bottom_aligned) {
    if (n <= 0) return false;
    uint32_t p = pic_get(n, ARENA_HIGH);
    if (!p) return false;
    put_behind(p, dst, x, bottom_aligned ? int16_t(y_bottom - bm_h(p)) : y_bottom);
    arena_pop(1);
    return true;
}

uint8_t layout(int16_t m, uint16_t field) { return dg_rb(uint16_t(MODEL_LAYOUT + MODEL_LAYOUT_BYTES * m + field)); }
int16_t mod_picture(int16_t m, uint16_t field) { return dg_rsw(uint16_t(MODEL_MOD_TABLE + MODEL_BYTES * m + field)); }

void set_points(int16_t m) {
    const uint16_t p = uint16_t(MODEL_POINTS + MODEL_POINTS_BYTES * m);
    dg_ww(CAR_POINT_C, dg_rb(p));
    dg_ww(uint16_t(CAR_POINT_C + 2), dg_rb(uint16_t(p + 1)));
    dg_ww(CAR_POINT_B, dg_rb(uint16_t(p + 2)));
    dg_ww(uint16_t(CAR_POINT_B + 2), dg_rb(uint16_t(p + 3)));
    dg_ww(CAR_POINT_A, dg_rb(uint16_t(p + 4)));
    dg_ww(uint16_t(CAR_POINT_A + 2), dg_rb(uint16_t(p + 5)));
    dg_ww(CAR_POINT_B_ON, dg_rb(uint16_t(p + 2)) && dg_rb(uint16_t(p + 3)) ? 1 : 0);
}

void move_point(uint16_t at, int16_t dx, int16_t dy) {
    dg_ww(at, uint16_t(dg_rsw(at) + dx));
    dg_ww(uint16_t(at + 2), uint16_t(dg_rsw(uint16_t(at + 2)) + dy));
}

// The body with its modification pieces, engine piece and sticker (steps 1
// to 5 of the composition); the clean sticker area into CAR_IMAGE.
uint32_t compose_body(int16_t m, uint8_t looks, int16_t sticker, int16_t* roof) {
    uint32_t body = pic_get(dg_rsw(uint16_t(MODEL_TABLE + MODEL_BYTES * m + MODEL_PICTURE)), ARENA_LOW_STACK);
    if (!body) return 0;
    set_points(m);
    const uint16_t xmask = dg_rw(GFX_X_MASK);
    const uint8_t sx = layout(m, LAY_STICKER_X), sy = layout(m, LAY_STICKER_Y);
    dg_ww(CAR_IMAGE_X, sx & xmask);
    dg_ww(CAR_IMAGE_DX, sx & uint16_t(~xmask));
    dg_ww(CAR_IMAGE_Y, sy);
    *roof = 0;
    if ((looks & LOOKS_MOD2) && mod_picture(m, MOD_2) > 0)
        pic_blit_at(body, mod_picture(m, MOD_2), 0, layout(m, LAY_MOD2_Y));
    if ((looks & LOOKS_MOD3) && mod_picture(m, MOD_3) > 0)
        pic_blit_at(body, mod_picture(m, MOD_3), layout(m, LAY_MOD3_X), layout(m, LAY_MOD3_Y));
    if ((looks & LOOKS_MOD1) && mod_picture(m, MOD_1) > 0) {
        pic_blit_at(body, mod_picture(m, MOD_1), layout(m, LAY_MOD1_X), 0);
        *roof = roof_first_row();
    }
    if ((looks & LOOKS_BIG_ENGINE) && m != MODEL_WITHOUT_ENGINE_PIECE && mod_picture(m, MOD_ENGINE_PIC) > 0) {
        // the engine piece may stand out above the body: its y is signed
        // DIFFERS: its x is read unsigned, as the other x bytes are: a hood
        // beyond column 127 of a long body would put it left of the car.
        uint32_t e = pic_get(mod_picture(m, MOD_ENGINE_PIC), ARENA_HIGH);
        if (e) {
            blit_rect r = {bm_w(e), bm_h(e), 0, 0, layout(m, LAY_ENGINE_X), int8_t(layout(m, LAY_ENGINE_Y))};
            bitmap_blit_masked_shift(e, body, &r, 1);
            arena_pop(1);
        }
    }
    const uint32_t image = dg_rfar(CAR_IMAGE);
    if (image) {
        blit_rect r = {STICKER_AREA_W, STICKER_AREA_H, sx, sy, 0, 0};
        drv_blit(body, image, &r, 1);
    }
    if (sticker > 0 && sticker <= 8) {
        const uint16_t rec = uint16_t(STICKER_SPRITES + STICKER_BYTES * sticker);
        const int16_t pic = dg_rsw(uint16_t(rec + STICKER_PIC));
        if (pic > 0)
            pic_draw_masked(body, pic, int16_t(sx + dg_rb(uint16_t(rec + STICKER_X))),
                            int16_t(sy + dg_rb(uint16_t(rec + STICKER_Y))), 0);
    }
    return body;
}

// The car at byte column x (any sign) on the draw page, and the area it
// and the previous position cover copied to the page shown.
void show_car_at(uint32_t frame, int16_t x, int16_t top) {
    blit_rect r = {bm_w(frame), bm_h(frame), 0, 0, x, top};
    drv_blit_masked(frame, draw_page(), &r, 0);
}

void to_view(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    if (draw_page() != view_page()) page_copy_rect(draw_page(), view_page(), x0, y0, x1, y1);
}

struct motion {
    int16_t start, dir, s1, s2, s3, f, g;
};

// The car moved from its start along the distance d in three phases of
// step sizes, over the band saved in bg.
void drive(const uint32_t frames[], int16_t n, const motion& mv, int16_t d, int16_t top, uint32_t bg) {
    const int16_t h = bm_h(frames[0]), fw = bm_w(frames[n - 1]);
    const int32_t p1 = int32_t(d) * mv.f / 100, p2 = int32_t(d) * (mv.f + mv.g) / 100;
    int32_t t = 0;
    int16_t old = -1000;
    for (int16_t i = 0;; i++) {
        const int16_t p = int16_t(mv.start + mv.dir * t);
        const int16_t bx = int16_t(p & ~7), k = int16_t(std::min<int>((p & 7) >> 1, n - 1));
        if (old != -1000) {
            blit_rect back = {int16_t(fw + 8), h, old, 0, old, top};
            drv_blit(bg, draw_page(), &back, 1);
        }
        show_car_at(frames[k], bx, top);
        const int16_t lo = std::min(old == -1000 ? bx : old, bx), hi = int16_t(std::max(old, bx) + fw + 8);
        to_view(std::max<int16_t>(lo, 0), top, std::min<int16_t>(hi, SCREEN_W - 1), int16_t(top + h - 1));
        wait_vretraces(1);
        if (car_frame_observer) car_frame_observer(i, p);
        old = bx;
        if (t >= d) break;
        const int16_t step = t < p1 ? mv.s1 : t < p2 ? mv.s2 : mv.s3;
        t = std::min<int32_t>(t + step, d);
    }
}

// The scene behind a moving car. A car that arrives drives over the page
// as it is; one that leaves stands on it, so the band under it comes from
// the place's own picture where it has one (the garage, the gas station).
void leaving_background(int16_t mode, uint32_t bg, int16_t top) {
    const int16_t h = bm_h(bg);
    blit_rect r = {SCREEN_W, h, 0, top, 0, 0};
    drv_blit(draw_page(), bg, &r, 1);
    if (mode != CAR_DRIVE_OUT && mode != CAR_DRIVE_OUT_RIGHT) return;
    const int16_t loc = dg_rsw(LOCATION);
    const int16_t pic = loc == LOCATION_GARAGE ? GARAGE_PIC : loc == LOCATION_GAS_STATION ? GAS_STATION_PIC : 0;
    const uint32_t p = pic ? pic_get(pic, ARENA_HIGH) : 0;
    if (!p) return;
    drv_blit(p, bg, &r, 1);
    arena_pop(1);
}

}  // namespace

int16_t roof_first_row() {
    const bm_info b = bm_read(dg_rfar(LAST_PIC_BITMAP));
    if (!b.mask || !b.sane) return 0;
    for (int y = 0; y < b.height; y++)
        for (unsigned i = 0; i < b.bpr; i++)
            if (far_rb(far_add(b.mask, int32_t(unsigned(y) * b.bpr + i))) != 0xFF) return int16_t(y);
    return 0;
}

bool car_compose(uint32_t frames[], int16_t m, uint8_t looks, int16_t sticker, int16_t driver, uint16_t tyres,
                 bool ends, int16_t n) {
    // DIFFERS: a model outside the tables is not drawn (the DOS program read
    // whatever lay beyond them).
    if (m < 0 || m >= MODEL_RECORDS) return false;
    n = std::clamp<int16_t>(n, 1, CAR_FRAMES_MAX);
    int16_t roof;
    const uint32_t body = compose_body(m, looks, sticker, &roof);
    if (!body) return false;
    frames[0] = body;
    const int16_t w = bm_w(body), h = bm_h(body);
    if (driver) {
        const int16_t pic = dg_rsw(DRIVER_PIC);
        uint32_t p = pic > 0 ? pic_get(pic, ARENA_HIGH) : 0;
        if (p) {
            put_behind(p, body, layout(m, LAY_DRIVER_X),
                       int16_t(layout(m, LAY_DRIVER_Y) + roof - bm_h(p) + 1));
            arena_pop(1);
        }
    }
    for (int16_t k = 1; k < n; k++) {
        // room for the 8 pixels a shift may add to the previous frame's
        // width as well as to this one's
        frames[k] = arena_bitmap(int16_t(w + 16), h, true, ARENA_LOW_STACK);
        if (!frames[k]) {
            n = k;
            break;
        }
        bitmap_make_shifted(frames[k - 1], 2, frames[k]);
    }
    for (int16_t k = 0; k < n && tyres; k++) {
        const int16_t pic = dg_rsw(uint16_t(tyres + 2 * k));
        uint32_t p = pic > 0 ? pic_get(pic, ARENA_HIGH) : 0;
        if (!p) continue;
        put_behind(p, frames[k], int16_t(layout(m, LAY_WHEEL1) + 2 * k), int16_t(h - bm_h(p)));
        put_behind(p, frames[k], int16_t(layout(m, LAY_WHEEL2) + 2 * k), int16_t(h - bm_h(p)));
        arena_pop(1);
    }
    if (ends) {
        int16_t left, right;
        bitmap_opaque_extent(body, &left, &right);
        uint32_t p = pic_get(END_PIECES_PIC, ARENA_HIGH);
        if (p) {
            for (int16_t k = 0; k < n; k++) {
                put_behind(p, frames[k], int16_t(left + 2 * k), int16_t(h - bm_h(p)));
                put_behind(p, frames[k], int16_t(right + 2 * k - bm_w(p) + 1), int16_t(h - bm_h(p)));
            }
            arena_pop(1);
        }
    }
    (void)w;
    return true;
}

void car_draw(int16_t mode, int16_t model, uint8_t looks, int16_t sticker, int16_t driver, int16_t baseline,
              int16_t scene, uint16_t tyres) {
    (void)scene;  // the gas station's extra layers are its own
    cursor_ctl(CURSOR_HIDE);
    const bool still = mode == CAR_IN_PLACE || mode == CAR_SHOW || mode == CAR_REDRAW;
    const int16_t n = still ? 1 : CAR_FRAMES_MAX;
    if (!dg_rfar(CAR_IMAGE)) dg_wfar(CAR_IMAGE, arena_bitmap(STICKER_AREA_W, STICKER_AREA_H, false, ARENA_KEEP));
    uint32_t frames[CAR_FRAMES_MAX] = {};
    if (car_compose(frames, model, looks, sticker, driver, tyres, true, n)) {
        int16_t frames_made = 1;
        while (frames_made < n && frames[frames_made]) frames_made++;
        const int16_t w = bm_w(frames[0]), h = bm_h(frames[0]);
        const int16_t x = int16_t(((SCREEN_W - w) / 2 + 4) & ~7), top = int16_t(baseline - h + 1);
        if (dg_rsw(CAR_POINT_A) > 0) move_point(CAR_POINT_A, x, top);
        move_point(CAR_POINT_B, x, top);
        move_point(CAR_POINT_C, x, top);
        move_point(CAR_IMAGE_X, x, top);
        if (still) {
            show_car_at(frames[0], x, top);
            to_view(x, top, int16_t(x + w - 1), int16_t(top + h - 1));
        } else {
            uint32_t bg = arena_bitmap(SCREEN_W, h, false, ARENA_HIGH);
            if (bg) {
                leaving_background(mode, bg, top);
                const bool garage = dg_rsw(LOCATION) == 1;
                if (mode == CAR_DRIVE_OUT) {
                    drive(frames, frames_made, {x, -1, 2, 4, 4, 40, 60}, int16_t(w + x + 8), top, bg);
                } else if (mode == CAR_DRIVE_OUT_RIGHT) {
                    drive(frames, frames_made, {x, 1, 2, 4, 8, 10, 60}, int16_t(SCREEN_W - x), top, bg);
                } else {
                    // modes 4 and 1, and the caller's own types, arrive from the left
                    drive(frames, frames_made, {int16_t(-w), 1, 8, 4, 2, int16_t(garage ? 0 : 25),
                                                int16_t(garage ? 60 : 55)},
                          int16_t(w + x), top, bg);
                }
            }
        }
    }
    dg_wdw(SCENE_STATE, 0);
    dg_ww(SCENE_WORD_A, 0);
    dg_ww(SCENE_WORD_B, 0);
    arena_reset_stacks();
    cursor_ctl(CURSOR_SHOW);
}

void garage_car_drive_in(int16_t model, uint8_t looks, int16_t sticker, uint16_t tyres) {
    car_draw(CAR_DRIVE_IN, model, looks, sticker, 1, GARAGE_BASELINE, 0, tyres);
}

void garage_car_drive_out(int16_t model, uint8_t looks, int16_t sticker, uint16_t tyres) {
    car_draw(CAR_DRIVE_OUT, model, looks, sticker, 1, GARAGE_BASELINE, 0, tyres);
}

int16_t walk_cell_width(int16_t strip_width, int16_t per_row) {
    // the frames per row come from the image: a zero ends the program
    // with the run time's message, as the DOS program's division did
    return div_s16(strip_width, per_row);
}

// --- the tyre change ------------------------------------------------------------------

namespace {

// What stands at each wheel position during the change.
enum wheel_state : int { WHEEL_NONE, WHEEL_OLD, WHEEL_NEW };

struct tyre_scene {
    int16_t model, x, top, lift_max;
    uint32_t body, work, bg, jack, crank_up, crank_down, loose;
    uint16_t old_tyres, new_tyres;
    int16_t bg_top;
};

// One picture of the change: the saved floor, the jack and its crank, the
// car raised by lift with its two wheels, and a loose wheel when one is
// being carried (loose_x < -100: none).
void tyre_frame(const tyre_scene& s, int16_t lift, const wheel_state at[2], int16_t loose_x, int16_t loose_y,
                int16_t crank_phase) {
    const uint32_t page = view_page();
    const int16_t band_h = bm_h(s.bg);
    blit_rect back = {SCREEN_W, band_h, 0, 0, 0, s.bg_top};
    drv_blit(s.bg, page, &back, 1);
    const int16_t h = bm_h(s.body);
    const int16_t bottom = int16_t(s.top + h - 1);
    // the jack stands under the middle of the car, its pad up to the sill
    const int16_t mid = int16_t(s.x + (layout(s.model, LAY_WHEEL1) + layout(s.model, LAY_WHEEL2)) / 2 + 16);
    if (s.jack) {
        blit_rect r = {bm_w(s.jack), bm_h(s.jack), 0, 0, int16_t(mid - bm_w(s.jack) / 2), int16_t(bottom - bm_h(s.jack) + 1)};
        bitmap_blit_masked_shift(s.jack, page, &r, 0);
    }
    const uint32_t crank = crank_phase ? s.crank_down : s.crank_up;
    if (crank) {
        blit_rect r = {bm_w(crank), bm_h(crank), 0, 0, int16_t(mid + 8), int16_t(bottom - bm_h(crank) + 1)};
        bitmap_blit_masked_shift(crank, page, &r, 0);
    }
    bitmap_copy_into(s.body, s.work, 3);
    for (int i = 0; i < 2; i++) {
        if (at[i] == WHEEL_NONE) continue;
        const uint16_t rec = at[i] == WHEEL_OLD ? s.old_tyres : s.new_tyres;
        picture_behind(dg_rsw(rec), s.work, layout(s.model, i ? LAY_WHEEL2 : LAY_WHEEL1), h, true);
    }
    blit_rect car = {bm_w(s.work), h, 0, 0, s.x, int16_t(s.top - lift)};
    drv_blit_masked(s.work, page, &car, 0);
    if (s.loose && loose_x > -100) {
        blit_rect r = {bm_w(s.loose), bm_h(s.loose), 0, 0, loose_x, loose_y};
        bitmap_blit_masked_shift(s.loose, page, &r, 0);
    }
    wait_vretraces(2);
}

void key_frame(int16_t k) {
    if (car_frame_observer) car_frame_observer(int16_t(-1 - k), 0);
}

}  // namespace

void tire_change_anim(uint16_t old_tyres, uint16_t new_tyres) {
    const uint16_t car = dg_rw(GARAGE_CAR);
    if (!car) return;
    const int16_t m = int16_t(dg_rw(uint16_t(car + CAR_MODEL)));
    if (m < 0 || m >= MODEL_RECORDS) return;
    cursor_ctl(CURSOR_HIDE);
    const uint16_t double_buffered = dg_rw(DOUBLE_BUFFERED);
    const uint16_t image_x = dg_rw(CAR_IMAGE_X), image_y = dg_rw(CAR_IMAGE_Y);
    dg_ww(DOUBLE_BUFFERED, 0);
    arena_reset_stacks();
    tyre_scene s{};
    s.model = m;
    s.old_tyres = old_tyres;
    s.new_tyres = new_tyres;
    s.jack = pic_get(JACK_PICS[0], ARENA_LOW_STACK);
    s.crank_up = pic_get(JACK_PICS[1], ARENA_LOW_STACK);
    s.crank_down = pic_get(JACK_PICS[2], ARENA_LOW_STACK);
    s.loose = pic_get(LOOSE_WHEEL_PIC, ARENA_LOW_STACK);
    int16_t roof;
    const uint16_t flags = dg_rw(uint16_t(car + CAR_FLAGS));
    s.body = compose_body(m, car_flags(car), int16_t(flags >> 8 & 0x1F), &roof);
    if (s.body) {
        const int16_t w = bm_w(s.body), h = bm_h(s.body);
        s.x = int16_t(((SCREEN_W - w) / 2 + 4) & ~7);
        s.top = int16_t(GARAGE_BASELINE - h + 1);
        // the garage, the end pieces behind the body, the floor saved
        show_picture(GARAGE_PIC, -1);
        drv_copy_page(draw_page(), view_page());
        int16_t left, right;
        bitmap_opaque_extent(s.body, &left, &right);
        picture_behind(END_PIECES_PIC, s.body, left, h, true);
        uint32_t ends = pic_get(END_PIECES_PIC, ARENA_HIGH);
        if (ends) {
            put_behind(ends, s.body, int16_t(right - bm_w(ends) + 1), int16_t(h - bm_h(ends)));
            arena_pop(1);
        }
        s.work = arena_bitmap(int16_t(w + 8), h, true, ARENA_LOW_STACK);
        s.lift_max = 6;
        s.bg_top = int16_t(s.top - s.lift_max - 2);
        s.bg = arena_bitmap(SCREEN_W, int16_t(GARAGE_BASELINE - s.bg_top + 1), false, ARENA_LOW_STACK);
        if (s.work && s.bg) {
            blit_rect r = {SCREEN_W, bm_h(s.bg), 0, s.bg_top, 0, 0};
            drv_blit(view_page(), s.bg, &r, 1);
            music_mute(1);
            wheel_state at[2] = {WHEEL_OLD, WHEEL_OLD};
            tyre_frame(s, 0, at, -1000, 0, 0);
            key_frame(0);
            // up on the jack, the crank turning
            loop_crank(1);
            for (int16_t lift = 1; lift <= s.lift_max; lift++) tyre_frame(s, lift, at, -1000, 0, lift & 1);
            loop_crank(0);
            key_frame(1);
            // each wheel off and away to the front, the new one on
            for (int i = 0; i < 2; i++) {
                const int16_t wx = int16_t(s.x + layout(m, i ? LAY_WHEEL2 : LAY_WHEEL1));
                const int16_t wy = int16_t(s.top + h - (s.loose ? bm_h(s.loose) : 0) - s.lift_max);
                at[i] = WHEEL_NONE;
                for (int16_t step = 0; step < 6; step++)
                    tyre_frame(s, s.lift_max, at, wx, int16_t(wy + 2 * step), 0);
                key_frame(int16_t(2 + 2 * i));
                at[i] = WHEEL_NEW;
                tyre_frame(s, s.lift_max, at, -1000, 0, 0);
                key_frame(int16_t(3 + 2 * i));
            }
            // and down again, the crank the other way
            loop_crank(1);
            for (int16_t lift = int16_t(s.lift_max - 1); lift >= 0; lift--)
                tyre_frame(s, lift, at, -1000, 0, lift & 1);
            loop_crank(0);
            key_frame(6);
            music_mute(0);
        }
        drv_copy_page(view_page(), draw_page());
    }
    arena_reset_stacks();
    dg_ww(DOUBLE_BUFFERED, double_buffered);
    dg_ww(CAR_IMAGE_X, image_x);
    dg_ww(CAR_IMAGE_Y, image_y);
    cursor_ctl(CURSOR_SHOW);
}
