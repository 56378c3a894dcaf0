// Car composition, placement, motion and the tyre change; see garage_draw.h.
#include "modules/garage_draw.h"

#include <algorithm>
#include <vector>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/garage_data.h"
#include "modules/race_gas.h"  // the jail's pieces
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
#include "platform/timer.h"
#include "platform/vga.h"

void (*car_frame_observer)(int16_t frame, int16_t x) = nullptr;

namespace {
void no_front_layer(int16_t, uint32_t) {}
}  // namespace
car_scene_calls car_scene = {no_front_layer};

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
        drv_blit(body, image, &r, bm_read(image).mask ? 3 : 1);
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
void drive(const uint32_t frames[], int16_t n, const motion& mv, int16_t d, int16_t top, uint32_t bg,
           int16_t scene) {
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
        if (scene) car_scene.front(scene, draw_page());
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

// The spare page that keeps a place's scene without its car, and whether
// it holds the scene of the place shown now.
uint32_t car_free_page() {
    const uint32_t p = dg_rfar(GFX_PAGE3);
    if (!p) return 0;
    const bm_info b = bm_read(p);
    return b.sane && b.screen && b.width == SCREEN_W && b.height >= SCREEN_H ? p : 0;
}
bool car_free_scene_kept() { return car_free_page() && dg_rsw(CAR_FREE_SCENE) == dg_rsw(LOCATION); }

// a car passing by leaves the page as it found it: nothing to keep
bool arriving(int16_t mode) { return mode != CAR_DRIVE_OUT && mode != CAR_DRIVE_OUT_RIGHT && mode != CAR_DRIVE_BY; }

// The scene behind a moving car. A car that arrives drives over the page
// as it is, which away from the garage is kept as the place's scene
// without a car; one that leaves stands on the page, so the band under it
// comes from the place's own picture (the garage, the gas station) or from
// that kept scene.
void moving_background(int16_t mode, uint32_t bg, int16_t top) {
    const int16_t h = bm_h(bg);
    blit_rect r = {SCREEN_W, h, 0, top, 0, 0};
    drv_blit(draw_page(), bg, &r, 1);
    const int16_t loc = dg_rsw(LOCATION);
    if (arriving(mode)) {
        if (loc != LOCATION_GARAGE && car_free_page()) {
            drv_copy_page(draw_page(), car_free_page());
            dg_ww(CAR_FREE_SCENE, uint16_t(loc));
        }
        return;
    }
    const int16_t pic = loc == LOCATION_GARAGE ? GARAGE_PIC : loc == LOCATION_GAS_STATION ? GAS_STATION_PIC : 0;
    if (!pic) {
        // DIFFERS: elsewhere the band came from the page with the car on
        // it, and the car left a copy of itself behind as it drove away
        if (car_free_scene_kept()) drv_blit(car_free_page(), bg, &r, 1);
        return;
    }
    const uint32_t p = pic_get(pic, ARENA_HIGH);
    if (!p) return;
    drv_blit(p, bg, &r, 1);
    arena_pop(1);
}

// The rows a car standing on the baseline may cover, put back from the
// place's scene kept without a car: a car shown where another stood is not
// drawn over it. A place without a kept scene is left as it is.
void car_place_clear(int16_t baseline) {
    if (dg_rsw(LOCATION) == LOCATION_GARAGE || !car_free_scene_kept()) return;
    const int16_t top = int16_t(std::max(0, baseline - CAR_ROWS_MAX + 1));
    const int16_t rows = int16_t(std::min<int>(baseline, SCREEN_H - 1) - top + 1);
    if (rows <= 0) return;
    blit_rect r = {SCREEN_W, rows, 0, top, 0, top};
    drv_blit(car_free_page(), draw_page(), &r, 1);
    to_view(0, top, SCREEN_W - 1, int16_t(top + rows - 1));
}

}  // namespace

void car_free_scene_keep(int16_t location) {
    const uint32_t p = car_free_page();
    if (!p) return;
    drv_copy_page(view_page(), p);
    dg_ww(CAR_FREE_SCENE, uint16_t(location));
}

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
        // DIFFERS: w + 16 wide, not w + 8: room for the 8 pixels a shift
        // may add to the previous frame's width as well as to this one's,
        // so the last frame's right end is not cut off.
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
    cursor_ctl(CURSOR_HIDE);
    const bool still = mode == CAR_IN_PLACE || mode == CAR_SHOW || mode == CAR_REDRAW;
    const int16_t n = still ? 1 : CAR_FRAMES_MAX;
    // DIFFERS: the sticker area keeps the body's mask with it, so that what
    // is put back of it covers only the body: the area may take in the
    // see-through parts of a body (a wheel's arch, the gap under the sills),
    // where a plain copy put back punched black into the wheel and the floor.
    if (!dg_rfar(CAR_IMAGE)) dg_wfar(CAR_IMAGE, arena_bitmap(STICKER_AREA_W, STICKER_AREA_H, true, ARENA_KEEP));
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
        // the view window is the car's place: the garage lays the car's
        // hotspots from its origin
        dg_ww(VIEW_LEFT, uint16_t(x));
        dg_ww(VIEW_TOP, uint16_t(top));
        dg_ww(VIEW_HEIGHT, uint16_t(h));
        if (still) {
            // DIFFERS: a car shown in another's place at a scene kept
            // without a car (the drive-in's next car) first takes the one
            // before away; drawn over it, the two cars showed together.
            if (mode == CAR_SHOW) car_place_clear(baseline);
            show_car_at(frames[0], x, top);
            if (scene) car_scene.front(scene, draw_page());
            // DIFFERS: modes 3, 7 and 8 copy the car's rectangle to the
            // view page; as written mode 3 copies the whole page. The rest
            // of the page is the caller's, who has shown it already (a
            // scene's picture goes to the view page as it is drawn).
            to_view(x, top, int16_t(x + w - 1), int16_t(top + h - 1));
        } else {
            // DIFFERS: the car of a time-out pulls in where the one before
            // stood: that one is taken away first, as for a car shown in
            // place, or the new one drove in over it.
            if (mode == CAR_PULL_IN) car_place_clear(baseline);
            uint32_t bg = arena_bitmap(SCREEN_W, h, false, ARENA_HIGH);
            if (bg) {
                moving_background(mode, bg, top);
                const bool garage = dg_rsw(LOCATION) == LOCATION_GARAGE;
                if (mode == CAR_DRIVE_OUT) {
                    // DIFFERS: w + x + 8 rather than w + x: the shifted
                    // frames are 8 wider than the body, and at w + x the
                    // last of them left a few pixels of wheel at the edge.
                    drive(frames, frames_made, {x, -1, 2, 4, 4, 40, 60}, int16_t(w + x + 8), top, bg, scene);
                } else if (mode == CAR_DRIVE_OUT_RIGHT) {
                    drive(frames, frames_made, {x, 1, 2, 4, 8, 10, 60}, int16_t(SCREEN_W - x), top, bg, scene);
                } else if (mode == CAR_DRIVE_BY) {
                    // a car passing by (the jail's street, a drive-by at the
                    // drive-in): in at the left, out past the right edge at
                    // an even 4 pixels a frame
                    drive(frames, frames_made, {int16_t(-w), 1, 4, 4, 4, 50, 50}, int16_t(SCREEN_W + w), top, bg,
                          scene);
                } else if (mode == CAR_PULL_IN) {
                    drive(frames, frames_made, {int16_t(-w), 1, 8, 4, 2, 20, 50}, int16_t(w + x), top, bg, scene);
                } else {
                    // modes 4 and 1, and the callers' other types, arrive from the left
                    drive(frames, frames_made, {int16_t(-w), 1, 8, 4, 2, int16_t(garage ? 0 : 25),
                                                int16_t(garage ? 60 : 55)},
                          int16_t(w + x), top, bg, scene);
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

// --- walking figures ------------------------------------------------------------------

namespace {

constexpr uint16_t PAGE_ROW_BYTES = 40;
constexpr int16_t NO_REST = WALK_NO_REST;
// the pages the walk flips between: the scene's rows above the status line
constexpr int16_t SCENE_ROWS = 190;

// Waits until tick_count has moved on by n, pumping the host's events.
// DIFFERS: it also gives up after a quarter second of host time, so that
// a stopped timer cannot hang the walk.
void wait_ticks_pumping(uint32_t n) {
    const uint32_t began = dg_rdw(TICK_COUNT);
    const uint64_t give_up = host_now_ns() + 250000000ull;
    while (dg_rdw(TICK_COUNT) - began < n && host_now_ns() < give_up) host_pump();
}

// The scene's background: the spare page behind the two shown ones, which
// the walk composites over and restores from.
uint32_t scene_background() {
    const uint32_t bg = dg_rfar(GFX_PAGE2);
    if (!bg) return 0;
    const bm_info b = bm_read(bg);
    return b.sane && b.screen && b.width == SCREEN_W && b.height >= SCENE_ROWS ? bg : 0;
}

// The walker's frames cut from its strip (low stack); their number, 0 when
// the strip is missing or its record makes no cells.
int16_t cut_frames(const walker& w, uint32_t out[WALK_FRAMES_MAX], int16_t* cell_w, int16_t* cell_h) {
    const uint32_t strip = w.picture > 0 ? pic_get(w.picture, ARENA_LOW_STACK) : 0;
    if (!strip) return 0;
    const int16_t cw = walk_cell_width(bm_w(strip), w.per_row);
    if (w.per_row < 1 || cw < 1) return 0;
    const int16_t frames = int16_t(std::clamp<int>(w.frames, 1, std::min<int>(2 * w.per_row, WALK_FRAMES_MAX)));
    const int16_t ch = int16_t(bm_h(strip) / (frames > w.per_row ? 2 : 1));
    if (ch < 1) return 0;
    for (int16_t f = 0; f < frames; f++) {
        blit_rect r = {cw, ch, int16_t(f % w.per_row * cw), int16_t(f / w.per_row * ch), 0, 0};
        out[f] = bitmap_extract(strip, &r, ARENA_LOW_STACK);
        if (!out[f]) return f;
    }
    *cell_w = cw;
    *cell_h = ch;
    return frames;
}

// The path copied from the image with an end mark after its records, so a
// path without one still ends.
void copy_path(uint16_t path) {
    for (uint16_t i = 0; i < WALK_PATH_RECORDS * STEP_BYTES; i++)
        dg_wb(uint16_t(WALK_PATH + i), dg_rb(uint16_t(path + i)));
    dg_ww(uint16_t(WALK_PATH + WALK_PATH_RECORDS * STEP_BYTES), 0xFFFF);
    dg_ww(uint16_t(WALK_PATH + WALK_PATH_RECORDS * STEP_BYTES + 2), 0);
}

// Where the path leads without being walked: the driver's steps over its
// records (with the end mark after them), as many as the walk has.
void path_end(const walker& w, int16_t* x, int16_t* y) {
    int16_t count[WALK_PATH_RECORDS + 1];
    for (uint16_t i = 0; i < WALK_PATH_RECORDS; i++) count[i] = dg_rsw(uint16_t(w.path + STEP_BYTES * i + STEP_COUNT));
    count[WALK_PATH_RECORDS] = -1;
    int32_t px = w.x, py = w.y;
    unsigned at = 0;
    for (int16_t i = 0; i < w.steps && count[at] >= 0; i++) {
        if (--count[at] == 0) at++;
        if (count[at] == -1) continue;
        const uint16_t rec = uint16_t(w.path + STEP_BYTES * at);
        px += int8_t(dg_rb(uint16_t(rec + STEP_DX)));
        py += int8_t(dg_rb(uint16_t(rec + STEP_DY)));
    }
    *x = int16_t(std::clamp<int32_t>(px, -1000, 1000));
    *y = int16_t(std::clamp<int32_t>(py, -1000, 1000));
}

void page_record(uint16_t rec, uint32_t page, uint16_t number, uint16_t next) {
    dg_wfar(uint16_t(rec + PAGE_HEADER), page);
    rect_put(far_ptr(DGROUP_SEG, uint16_t(rec + PAGE_RECT)), RECT_EMPTY);
    dg_ww(uint16_t(rec + PAGE_NUMBER), number);
    dg_ww(uint16_t(rec + PAGE_NEXT), next);
}

// The animation record of the walk: pages 0 and 1 in a ring starting at
// the one shown, the scene's background under both, the path copied.
void walk_scene(const walker& w, uint32_t bg) {
    page_record(WALK_PAGE_FRONT, FRONT_PAGE, 0, WALK_PAGE_BACK);
    page_record(WALK_PAGE_BACK, BACK_PAGE, 1, WALK_PAGE_FRONT);
    for (uint16_t i = 0; i < WALK_FRAME_NEXT_WORDS; i++) dg_ww(uint16_t(WALK_FRAME + FRAME_NEXT + 2 * i), WALK_FRAME);
    dg_ww(uint16_t(WALK_FRAME + FRAME_OFFSET_REC), 0);
    copy_path(w.path);
    dg_ww(uint16_t(WALK_ANIM + ANIM_FRAME), WALK_FRAME);
    dg_wfar(uint16_t(WALK_ANIM + ANIM_CLEAN_BG), far_ptr(DGROUP_SEG, WALK_CLEAN));
    dg_wfar(uint16_t(WALK_ANIM + ANIM_BG), bg);
    dg_ww(uint16_t(WALK_ANIM + ANIM_OVERLAYS), 0);
    dg_ww(uint16_t(WALK_ANIM + ANIM_OVERLAYS + 2), 0);
    dg_ww(uint16_t(WALK_ANIM + ANIM_X), uint16_t(w.x));
    dg_ww(uint16_t(WALK_ANIM + ANIM_Y), uint16_t(w.y));
    dg_ww(uint16_t(WALK_ANIM + ANIM_STEP), WALK_PATH);
    dg_ww(uint16_t(WALK_ANIM + ANIM_PAGE), WALK_PAGE_FRONT);
    dg_ww(ANIM_HEIGHT_CUT, 0);
}

// The clean band the driver restores uncovered parts from: for a move
// along x the background's rows from the sprite's top, for one along y its
// columns from the sprite's left byte.
void clean_band(uint32_t bg, int16_t cell_h) {
    const uint16_t step = dg_rw(uint16_t(WALK_ANIM + ANIM_STEP));
    const bool along_x = int8_t(dg_rb(uint16_t(step + STEP_DX))) != 0;
    const int16_t x = dg_rsw(uint16_t(WALK_ANIM + ANIM_X)), y = dg_rsw(uint16_t(WALK_ANIM + ANIM_Y));
    const int row = std::clamp<int>(y, 0, SCENE_ROWS - 1), col = std::clamp<int>(x >> 3, 0, PAGE_ROW_BYTES - 1);
    const uint32_t data = far_rdw(far_add(bg, BM_DATA));
    const uint32_t from = far_add(data, along_x ? row * PAGE_ROW_BYTES : col);
    bitmap_init(far_ptr(DGROUP_SEG, WALK_CLEAN), from, 0, SCREEN_W, along_x ? cell_h : SCENE_ROWS, KIND_SCREEN);
    far_ww(far_add(far_ptr(DGROUP_SEG, WALK_CLEAN), BM_ROW_BYTES), PAGE_ROW_BYTES);
}

// The rest piece into the scene's background and both pages, cut to the
// scene's rows.
void put_rest_image(uint32_t image, uint32_t bg, int16_t x, int16_t y) {
    const int16_t rows = int16_t(std::min<int>(bm_h(image), SCENE_ROWS - y));
    if (rows <= 0 || y < 0) return;
    blit_rect r = {bm_w(image), rows, 0, 0, x, y};
    for (uint32_t page : {bg, FRONT_PAGE, BACK_PAGE}) drv_blit(image, page, &r, 1);
    // she is part of the scene a car drives away from, too
    if (car_free_scene_kept()) drv_blit(image, car_free_page(), &r, 1);
}

// The steps of the walk: each shows the step's frame at the sprite's
// sub-byte position, lets the driver move it and flip the pages, and waits
// two ticks. Returns with the figure's last frame and place.
int16_t walk_steps(const walker& w, const uint32_t frames[], int16_t count, uint32_t bg, int16_t cell_w,
                   int16_t cell_h) {
    walk_scene(w, bg);
    int16_t last = 0;
    for (int16_t i = 0; i < w.steps; i++) {
        last = std::min<int16_t>(dg_rb(uint16_t(w.frame_bytes + i)), int16_t(count - 1));
        const int16_t x = dg_rsw(uint16_t(WALK_ANIM + ANIM_X));
        const uint32_t sprite = arena_bitmap(int16_t(cell_w + 8), cell_h, true, ARENA_HIGH);
        if (!sprite) break;
        bitmap_make_shifted(frames[last], int16_t(x & 7), sprite);
        dg_wfar(uint16_t(WALK_FRAME + FRAME_SPRITE), sprite);
        dg_ww(uint16_t(WALK_ANIM + ANIM_FRAME), WALK_FRAME);
        clean_band(bg, cell_h);
        const int16_t moved = drv_anim_step(WALK_ANIM);
        arena_pop(1);
        if (!moved) return last;
        if (car_frame_observer) car_frame_observer(i, dg_rsw(ANIM_LAST_X));
        wait_ticks_pumping(2);
    }
    // the steps ran out before the path: end it, so that the pages agree
    dg_ww(dg_rw(uint16_t(WALK_ANIM + ANIM_STEP)), 0xFFFF);
    drv_anim_step(WALK_ANIM);
    return last;
}

}  // namespace

void walker_anim(const walker& w) {
    const uint32_t bg = scene_background();
    if (!bg) return;
    arena_reset_stacks();
    uint32_t frames[WALK_FRAMES_MAX] = {};
    int16_t cell_w = 0, cell_h = 0;
    const int16_t count = cut_frames(w, frames, &cell_w, &cell_h);
    if (count > 0) {
        // the pointer off the page shown too: the scene is kept from it
        cursor_hide_shown();
        // the scene as shown, on both pages and behind them
        const uint32_t shown = view_page();
        drv_copy_page(shown, bg);
        if (shown != FRONT_PAGE) drv_copy_page(shown, FRONT_PAGE);
        if (shown != BACK_PAGE) drv_copy_page(shown, BACK_PAGE);
        ega_show_page(0);
        const bool rests = w.rest_x != NO_REST;
        uint32_t piece = dg_rfar(WALK_REST_PIECE);
        if (rests && !piece) {
            // the first walk of a scene keeps the empty spot it comes to rest on
            blit_rect r = {WALK_REST_W, WALK_REST_H, w.rest_x, w.y, 0, 0};
            piece = bitmap_extract(bg, &r, ARENA_KEEP);
            dg_wfar(WALK_REST_PIECE, piece);
        }
        // she leaves her place: the spot is empty behind her
        if (rests && piece) put_rest_image(piece, bg, w.rest_x, w.y);
        int16_t last = int16_t(std::min<int>(dg_rb(uint16_t(w.frame_bytes + w.steps - 1)), count - 1));
        int16_t end_x, end_y;
        if (w.shown) {
            last = walk_steps(w, frames, count, bg, cell_w, cell_h);
            end_x = dg_rsw(uint16_t(WALK_ANIM + ANIM_X));
            end_y = dg_rsw(uint16_t(WALK_ANIM + ANIM_Y));
        } else {
            path_end(w, &end_x, &end_y);
        }
        if (rests && piece) {
            const uint32_t image = arena_bitmap(WALK_REST_W, WALK_REST_H, false, ARENA_HIGH);
            if (image) {
                blit_rect r = {WALK_REST_W, WALK_REST_H, 0, 0, 0, 0};
                drv_blit(piece, image, &r, 1);
                blit_rect f = {cell_w, cell_h, 0, 0, int16_t(end_x - w.rest_x), int16_t(end_y - w.y)};
                bitmap_blit_masked_shift(frames[last], image, &f, 0);
                put_rest_image(image, bg, w.rest_x, w.y);
                arena_pop(1);
            }
        }
        if (dg_rsw(LOCATION) == LOCATION_JAIL) jail_pieces_draw(view_page());
        cursor_ctl(CURSOR_SHOW);
    }
    dg_wdw(SCENE_STATE, 0);
    dg_ww(SCENE_WORD_A, 0);
    dg_ww(SCENE_WORD_B, 0);
    arena_reset_stacks();
}

walker walker_of_record(uint16_t rec) {
    walker w{};
    w.picture = dg_rsw(uint16_t(rec + WALK_PICTURE));
    w.per_row = dg_rsw(uint16_t(rec + WALK_PER_ROW));
    w.frames = dg_rsw(uint16_t(rec + WALK_FRAMES));
    return w;
}

void carhop_anim(int16_t direction, int16_t with_car) {
    if (direction != 0 && direction != 1) return;
    walker w = walker_of_record(uint16_t(CARHOP_WALKS + WALK_BYTES * direction));
    w.x = direction ? CARHOP_X_COMING : CARHOP_X_LEAVING;
    w.y = CARHOP_Y;
    w.path = direction ? CARHOP_PATH_COMING : CARHOP_PATH_LEAVING;
    w.frame_bytes = CARHOP_STEPS;
    w.steps = CARHOP_STEP_COUNT;
    w.rest_x = WALK_REST_X;
    w.shown = with_car != 0;
    walker_anim(w);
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

// Picture 1223 at each wheel position, its top on row 120, laid into the
// saved scene so that it shows wherever a wheel is off. Centred on the
// wheel, it fills the 40-pixel strip kept around it for the swap.
void wheel_marks(const tyre_scene& s) {
    const uint32_t mark = pic_get(WHEEL_MARK_PIC, ARENA_HIGH);
    if (!mark) return;
    const uint16_t wheel_pic = uint16_t(dg_rsw(s.old_tyres));
    int16_t ww = 0, wh, wmode;
    if (int16_t(wheel_pic) > 0) pic_info(int16_t(wheel_pic), &ww, &wh, &wmode);
    for (uint16_t field : {LAY_WHEEL1, LAY_WHEEL2}) {
        const int16_t x = int16_t(s.x + layout(s.model, field) + ww / 2 - bm_w(mark) / 2);
        blit_rect r = {bm_w(mark), bm_h(mark), 0, 0, x, int16_t(WHEEL_MARK_ROW - s.bg_top)};
        bitmap_blit_masked_shift(mark, s.bg, &r, 0);
    }
    arena_pop(1);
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
            wheel_marks(s);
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
