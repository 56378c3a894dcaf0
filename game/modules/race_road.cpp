// The road frame; see race_road.h.
//
// All projection is the DOS program's 16-bit integer arithmetic: one
// division per row edge, products and sums wrapping at 16 bits. What the
// course and the road state say is not trusted to land on the screen: every
// projected row, span and object position is clipped to the view (or the
// mirror) before anything is written, so a wild height, heading or sideways
// position draws nothing rather than writing outside the page.
#include "modules/race_road.h"

#include <algorithm>

#include "host/host.h"
#include "host/mem.h"
#include "modules/race_dash.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "platform/blit.h"
#include "platform/drv_ega.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

// The far addresses of the road view's decoded pictures, kept by the
// renderer between road_load_graphics and the end of the drive (the arena
// holds the bitmaps themselves).
struct road_pictures {
    uint32_t overlay_top, overlay_left, overlay_right, overlay_bonnet, lights;
};
road_pictures pics;

// The opponent's sprite for this frame: drawn after the row it stands on.
struct opponent_sprite {
    bool shown;
    int row;  // 0..15 ahead (15: beyond the rows), -1 in the mirror
    int16_t x, y, pose;
};
opponent_sprite opp;

// --- small helpers ------------------------------------------------------------------------

int16_t w16(int v) { return int16_t(uint16_t(v)); }
int16_t div16(int16_t a, int16_t d) { return d == 0 ? a : int16_t(a / d); }

int16_t row_word(uint16_t table, int k) { return dg_rsw(uint16_t(table + 2 * k)); }
void row_put(uint16_t table, int k, int16_t v) { dg_ww(uint16_t(table + 2 * k), uint16_t(v)); }

bool two_pages() { return dg_rsw(VIDEO_MODE) == VIDEO_MODE_EGA; }
bool in_race() { return dg_rb(RACING) != 0; }

void segment_edges(uint16_t flags, int16_t* l, int16_t* r) {
    *l = ROAD_EDGE_LEFT;
    *r = ROAD_EDGE_RIGHT;
    if (flags & RF_NARROW_BOTH) {
        *l = NARROW_EDGE_LEFT;
        *r = NARROW_EDGE_RIGHT;
    } else if (flags & RF_NARROW_LEFT) {
        *l = NARROW_EDGE_LEFT;
    } else if (flags & RF_NARROW_RIGHT) {
        *r = NARROW_EDGE_RIGHT;
    }
}

// The span primitives draw into the segment in DRAW_SEG: the page's data.
uint16_t page_seg(uint32_t page) {
    uint32_t data = far_rdw(far_add(page, BM_DATA));
    return uint16_t(far_seg(data) + (far_off(data) >> 4));
}
void draw_on(uint32_t page) { dg_ww(DRAW_SEG, page_seg(page)); }

void set_clip(int16_t l, int16_t t, int16_t r, int16_t b) {
    dg_ww(CLIP_LEFT, uint16_t(l));
    dg_ww(CLIP_TOP, uint16_t(t));
    dg_ww(CLIP_RIGHT, uint16_t(r));
    dg_ww(CLIP_BOTTOM, uint16_t(b));
}
struct clip_box {
    int l, t, r, b;
};
clip_box clip_now() {
    return {dg_rsw(CLIP_LEFT), dg_rsw(CLIP_TOP), dg_rsw(CLIP_RIGHT), dg_rsw(CLIP_BOTTOM)};
}

// A span clipped here as well as by the driver: the driver trusts the
// clip words, which a damaged image could widen past the page.
void span(int x0, int x1, int y, uint8_t colour) {
    clip_box c = clip_now();
    c.l = std::max(c.l, 0);
    c.r = std::min(c.r, SCREEN_W - 1);
    c.t = std::max(c.t, 0);
    c.b = std::min(c.b, SCREEN_H - 1);
    if (y < c.t || y > c.b) return;
    if (x0 > x1) std::swap(x0, x1);
    x0 = std::max(x0, c.l);
    x1 = std::min(x1, c.r);
    if (x0 > x1) return;
    drv_hspan(int16_t(x0), int16_t(x1), int16_t(y), colour);
}

// A vertical line from y0 to y1 clipped to the clip box.
void vline_clipped(int x, int y0, int y1, uint8_t colour) {
    clip_box c = clip_now();
    if (x < std::max(c.l, 0) || x > std::min(c.r, SCREEN_W - 1)) return;
    if (y0 > y1) std::swap(y0, y1);
    y0 = std::max(y0, std::max(c.t, 0));
    y1 = std::min(y1, std::min(c.b, SCREEN_H - 1));
    if (y0 > y1) return;
    drv_line(int16_t(x), int16_t(y0), int16_t(x), int16_t(y1), colour);
    // the driver's line leaves set/reset off; the spans that follow need it
    ega_setreset_on();
}

// A masked sprite at (x, y), cut to the box: nothing when it lies outside.
void sprite_clipped(uint32_t bm, uint32_t page, int x, int y, int l, int t, int r, int b) {
    if (!bm) return;
    int w = int16_t(far_rw(far_add(bm, BM_WIDTH))), h = int16_t(far_rw(far_add(bm, BM_HEIGHT)));
    if (w <= 0 || h <= 0 || w > SCREEN_W || h > SCREEN_H) return;
    int sx = 0, sy = 0;
    if (x < l) {
        sx = l - x;
        w -= sx;
        x = l;
    }
    if (y < t) {
        sy = t - y;
        h -= sy;
        y = t;
    }
    w = std::min(w, r - x + 1);
    h = std::min(h, b - y + 1);
    if (w <= 0 || h <= 0) return;
    // the copies count whole bytes: a last partial byte (transparent in the
    // sprite's mask) is taken along
    blit_rect rr = {int16_t((w + 7) & ~7), int16_t(h), int16_t(sx), int16_t(sy), int16_t(x), int16_t(y)};
    bitmap_blit_masked_shift(bm, page, &rr, 0);
}

// Left cuts mid-byte happen only for sprites partly off the left edge of
// the view; they are drawn from their first whole byte inside.
void sprite_in_box(uint32_t bm, uint32_t page, int x, int y, int l, int t, int r, int b) {
    if (x < l) {
        int cut = (l - x + 7) & ~7;  // whole source bytes
        int w = int16_t(far_rw(far_add(bm, BM_WIDTH)));
        if (cut >= w) return;
        int h = int16_t(far_rw(far_add(bm, BM_HEIGHT)));
        int sy = y < t ? t - y : 0;
        int hh = std::min(h - sy, b - std::max(y, t) + 1);
        int ww = std::min(w - cut, r - (x + cut) + 1);
        if (hh <= 0 || ww <= 0) return;
        blit_rect rr = {int16_t((ww + 7) & ~7), int16_t(hh), int16_t(cut), int16_t(sy), int16_t(x + cut), int16_t(std::max(y, t))};
        bitmap_blit_masked_shift(bm, page, &rr, 0);
        return;
    }
    sprite_clipped(bm, page, x, y, l, t, r, b);
}

// A piece of one screen page copied to another, cut to the rows and
// columns of the box.
void page_blit(uint32_t src, uint32_t dst, int sx, int sy, int w, int h, int dx, int dy, int top, int bottom) {
    if (dy < top) {
        sy += top - dy;
        h -= top - dy;
        dy = top;
    }
    h = std::min(h, bottom - dy + 1);
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    w = std::min(w, SCREEN_W - dx);
    if (w <= 0 || h <= 0 || sy < 0 || sy + h > SCREEN_H) return;
    blit_rect r = {int16_t(w), int16_t(h), int16_t(sx), int16_t(sy), int16_t(dx), int16_t(dy)};
    drv_blit(src, dst, &r, 1);
}

uint32_t race_page() { return dg_rfar(RACE_PAGE); }
uint32_t back_page() { return dg_rfar(RACE_BACK_PAGE); }

// --- projection ------------------------------------------------------------------------------

// Depth of forward row k in eighths of a segment; never 0 or less, even
// for a fraction the course data put out of range.
int16_t depth_ahead(int k) {
    int16_t frac = dg_rsw(TRACK_FRAC);
    int16_t d = k == 0 ? 4 : w16(12 - frac + 8 * (k - 1));
    // DIFFERS: a fraction outside 0..7 (a damaged saved game) could make the
    // depth 0 and stop the program with a division by zero; it is kept at 1.
    return d > 0 ? d : 1;
}
int16_t depth_behind(int m) {
    int16_t frac = dg_rsw(TRACK_FRAC);
    int16_t d = m == 0 ? 8 : w16(frac + 8 * m);
    return d > 0 ? d : 1;
}

}  // namespace

void road_project() {
    const int16_t pos = dg_rsw(TRACK_POS), px = dg_rsw(PLAYER_X), heading = dg_rsw(CAR_HEADING),
                  cur = dg_rsw(CUR_HEIGHT), cam = dg_rsw(CAM_HEIGHT);
    for (int k = 0; k < ROWS_AHEAD; k++) {
        int seg = pos + k;
        int16_t d = depth_ahead(k);
        int16_t l, r;
        segment_edges(uint16_t(course_word(ROAD_FLAGS, seg)), &l, &r);
        int16_t s = w16(w16((heading - course_word(ROAD_HEADING, seg)) * d) >> 2);
        auto x_of = [&](int16_t edge) { return w16(ROAD_VIEW_CX - div16(w16(4 * w16(px - s - edge)), d)); };
        int16_t lift = w16(d * w16(cur - course_word(ROAD_HEIGHT, seg)));
        row_put(ROW_LEFT, k, x_of(l));
        row_put(ROW_RIGHT, k, x_of(r));
        row_put(ROW_SCENERY_LEFT, k, x_of(SCENERY_LINE_LEFT));
        row_put(ROW_SCENERY_RIGHT, k, x_of(SCENERY_LINE_RIGHT));
        row_put(ROW_Y, k, w16(ROAD_VIEW_HORIZON + div16(w16(4 * w16(lift + ROAD_LEVEL - cam)), d)));
        row_put(ROW_KERB_Y, k, w16(ROAD_VIEW_HORIZON + div16(w16(4 * w16(lift + KERB_LEVEL - cam)), d)));
    }
    for (int m = 0; m < ROWS_MIRROR; m++) {
        int seg = pos - m;
        int16_t d = depth_behind(m);
        int16_t l, r;
        segment_edges(uint16_t(course_word(ROAD_FLAGS, seg)), &l, &r);
        int16_t s = w16(w16((course_word(ROAD_HEADING, seg) - heading) * d) >> 2);
        auto x_of = [&](int16_t edge) { return w16(MIRROR_CX - div16(w16(px - s - edge), d)); };
        int16_t drop = w16(d * w16(course_word(ROAD_HEIGHT, seg) - cur));
        row_put(MIR_Y, m, w16(MIRROR_HORIZON + div16(w16(drop - cam + ROAD_LEVEL), d)));
        row_put(MIR_KERB_Y, m, w16(MIRROR_HORIZON + div16(w16(drop - cam + KERB_LEVEL), d)));
        row_put(MIR_RIGHT, m, x_of(r));
        row_put(MIR_LEFT, m, x_of(l));
        row_put(MIR_SCENERY_RIGHT, m, x_of(SCENERY_LINE_RIGHT));
        row_put(MIR_SCENERY_LEFT, m, x_of(SCENERY_LINE_LEFT));
    }
}

void clip_set_view() { set_clip(0, ROAD_VIEW_TOP, SCREEN_W - 1, ROAD_VIEW_BOTTOM); }
void clip_set_ymin0() { dg_ww(CLIP_TOP, 0); }

// --- filling -------------------------------------------------------------------------------

void quad_fill(uint8_t colour, int16_t y0, int16_t x0l, int16_t x0r, int16_t y1, int16_t x1l, int16_t x1r) {
    if (y0 > y1) {
        std::swap(y0, y1);
        std::swap(x0l, x1l);
        std::swap(x0r, x1r);
    }
    clip_box c = clip_now();
    int top = std::max<int>(y0, std::max(c.t, 0)), bottom = std::min<int>(y1, std::min(c.b, SCREEN_H - 1));
    if (top > bottom) return;
    // edges stepped in sixteenths of a pixel from the far row down
    // (64-bit here: wild rows far above the view would overflow 32 bits)
    const int64_t rows = int64_t(y1) - y0;
    int64_t l = int64_t(x0l) * 16, r = int64_t(x0r) * 16;
    const int64_t dl = rows ? (int64_t(x1l) - x0l) * 16 / rows : 0, dr = rows ? (int64_t(x1r) - x0r) * 16 / rows : 0;
    l += dl * (top - y0);
    r += dr * (top - y0);
    for (int y = top; y <= bottom; y++, l += dl, r += dr)
        span(int(std::clamp<int64_t>(l >> 4, -32768, 32767)), int(std::clamp<int64_t>(r >> 4, -32768, 32767)), y, colour);
}

// A wall standing on the road between two rows: at x = xa its top and foot
// are ta..ya, at x = xb tb..yb; columns in between interpolated.
void wall_fill(uint8_t colour, int xa, int ta, int ya, int xb, int tb, int yb) {
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ta, tb);
        std::swap(ya, yb);
    }
    clip_box c = clip_now();
    int from = std::max(xa, std::max(c.l, 0)), to = std::min(xb, std::min(c.r, SCREEN_W - 1));
    const int64_t n = int64_t(xb) - xa;
    for (int x = from; x <= to; x++) {
        int64_t t = n ? ta + (int64_t(tb) - ta) * (x - xa) / n : ta;
        int64_t y = n ? ya + (int64_t(yb) - ya) * (x - xa) / n : ya;
        vline_clipped(x, int(std::clamp<int64_t>(t, -32768, 32767)), int(std::clamp<int64_t>(y, -32768, 32767)), colour);
    }
}

// --- shapes --------------------------------------------------------------------------------

void shape_draw(int16_t x, int16_t y, int16_t size, int16_t shape, int16_t facing) {
    if (size < 0 || size >= SHAPE_SIZES) return;
    uint16_t rec = dg_rw(uint16_t(SHAPE_TABLE + 2 * shape));
    if (rec == 0) return;
    int16_t sizes = dg_rsw(rec);
    if (sizes <= size) return;
    uint16_t entry = uint16_t(rec + 2 + SHAPE_ENTRY * size);
    int16_t n = dg_rsw(entry);
    if (n <= 0) return;
    // DIFFERS: a span count from the image is kept to a sane bound, so a
    // damaged shape record cannot make one object take seconds to draw.
    n = std::min(n, SHAPE_SPANS_MAX);
    uint32_t spans = dg_rfar(uint16_t(entry + 2));
    for (int k = 0; k < n; k++) {
        uint32_t sp = far_add(spans, SPAN_BYTES * k);
        int dx = int8_t(far_rb(sp)), dy = int8_t(far_rb(far_add(sp, 1))), len = int8_t(far_rb(far_add(sp, 2)));
        uint8_t colour = far_rb(far_add(sp, 3));
        int x0 = facing == FACE_RIGHT ? x + dx : x - dx - len;
        span(x0, x0 + len, y + dy, colour);
    }
}

void shape_draw_dot(int16_t x, int16_t y) {
    ega_setreset_on();
    shape_draw(x, y, 0, SHAPE_DOT, FACE_RIGHT);
    ega_setreset_off();
}

// --- objects ------------------------------------------------------------------------------

namespace {

int16_t object_size(int row) { return int16_t(std::clamp(9 - row, 0, 6)); }

struct row_view {
    int16_t y, left, right, scen_left, scen_right, kerb_y;
};
row_view front_row(int k) {
    return {row_word(ROW_Y, k),         row_word(ROW_LEFT, k),          row_word(ROW_RIGHT, k),
            row_word(ROW_SCENERY_LEFT, k), row_word(ROW_SCENERY_RIGHT, k), row_word(ROW_KERB_Y, k)};
}
row_view mirror_row(int m) {
    return {row_word(MIR_Y, m),         row_word(MIR_LEFT, m),          row_word(MIR_RIGHT, m),
            row_word(MIR_SCENERY_LEFT, m), row_word(MIR_SCENERY_RIGHT, m), row_word(MIR_KERB_Y, m)};
}

// The objects of one segment as seen on a row: left objects on the left
// scenery line facing left, right ones on the right line facing right.
// A town's destination mark: the destination's sign picture from the
// background page, centred on the road edge (near rows only: the picture
// is copied at its own size).
void destination_sign(int seg, int16_t edge, int16_t y) {
    const int16_t idx = town_destination_index(seg);
    ega_setreset_off();
    scenery_draw_sign_picture(int16_t(idx * DEST_SIGN_W), HORIZON_ROW + DEST_SIGN_Y, DEST_SIGN_W, DEST_SIGN_H, edge, y);
    ega_setreset_on();
}

void banner_across(const row_view& rv, int16_t size, uint16_t flags, bool ahead);

void row_objects(const row_view& rv, int seg, int16_t size, bool ahead, bool near) {
    int16_t y = std::min<int16_t>(rv.y, ROAD_VIEW_BOTTOM);
    if (!ahead) y = std::min<int16_t>(rv.y, MIRROR_Y1);
    const uint16_t left = uint16_t(course_word(SCENERY_LEFT, seg)),
                   right = uint16_t(course_word(SCENERY_RIGHT, seg)),
                   flags = uint16_t(course_word(ROAD_FLAGS, seg));
    const bool town = flags & RF_TOWN;
    // in the mirror the sides swap over
    const int16_t lx = ahead ? rv.scen_left : rv.scen_right, rx = ahead ? rv.scen_right : rv.scen_left;
    const int16_t ledge = ahead ? rv.left : rv.right, redge = ahead ? rv.right : rv.left;
    auto L = [&](int16_t shape, int16_t x) { shape_draw(x, y, size, shape, FACE_LEFT); };
    auto R = [&](int16_t shape, int16_t x) { shape_draw(x, y, size, shape, FACE_RIGHT); };
    // object D, and its twin mirrored about the line
    auto obj_d = [&](uint16_t side, int16_t x, bool face_right) {
        if (!(side & SC_OBJ_D)) return;
        shape_draw(x, y, size, SHAPE_OBJ_D, face_right ? FACE_RIGHT : FACE_LEFT);
        if (side & SC_OBJ_D2) shape_draw(x, y, size, SHAPE_OBJ_D, face_right ? FACE_LEFT : FACE_RIGHT);
    };

    if (left & SC_OBJ_A) L(SHAPE_OBJ_A, lx);
    obj_d(left, lx, false);
    if (left & SC_SIGN) L(SHAPE_SIGN, ledge);
    if (left & SC_SOLID) L(SHAPE_SOLID, ledge);
    if ((left & SC_POST) && !town) L(SHAPE_POST, ledge);
    if ((left & SC_POST) && town && near) destination_sign(seg, ledge, y);
    if (left & SC_OBJ_B) L((left & SC_POST) ? SHAPE_POST_B : SHAPE_OBJ_B, lx);
    if (left & SC_BLOCK) L(SHAPE_BLOCK, lx);
    if (left & SC_TALL) L(SHAPE_TALL, lx);
    if (left & SC_OBJ_C) L(SHAPE_OBJ_C, town ? ledge : lx);
    if (right & SC_BLOCK) R(SHAPE_BLOCK, rx);
    if (right & SC_TALL) R(SHAPE_TALL, rx);
    if (right & SC_OBJ_B) R(SHAPE_OBJ_B, rx);
    if (right & SC_OBJ_C) R(SHAPE_OBJ_C, town ? redge : rx);
    if (flags & RF_RIGHT_OBJECT) R(SHAPE_RIGHT_OBJECT, redge);
    if (right & SC_OBJ_A) R(SHAPE_OBJ_A, rx);
    obj_d(right, rx, true);
    if (right & SC_SBEND_SIGN_1) R(SHAPE_SBEND_1, redge);
    if (right & SC_SBEND_SIGN_2) R(SHAPE_SBEND_2, redge);
    if (right & SC_SIGN) R(SHAPE_SIGN, redge);
    if (right & SC_SOLID) R(SHAPE_SOLID, redge);
    if ((right & SC_POST) && !town) R(SHAPE_POST, redge);
    if ((right & SC_POST) && town && near) destination_sign(seg, redge, y);
    // the banner hangs in front of the road's own signs and marker
    if (flags & RF_BANNERS) banner_across(rv, size, flags, ahead);
    const int16_t mid = int16_t((rv.left + rv.right) / 2);
    if (flags & RF_MARKER) R(SHAPE_MARKER, mid);
    if (flags & RF_SIGN_NARROW) R(SHAPE_SIGN_NARROW, redge);
    if (flags & RF_SIGN_LEFT_BEND) R(SHAPE_SIGN_LEFT_BEND, redge);
    if (flags & RF_SIGN_RIGHT_BEND) R(SHAPE_SIGN_RIGHT_BEND, redge);
}

}  // namespace

void draw_row_objects_front(int row) {
    if (row < 1 || row > OBJECT_ROWS) return;
    int seg = dg_rsw(TRACK_POS) + row;
    row_objects(front_row(row), seg, object_size(row), true, row <= DEST_SIGN_ROWS);
}

void draw_row_objects_mirror(int row) {
    if (row < 1 || row >= ROWS_MIRROR) return;
    // the mirror shows things at about a third of their size ahead
    int16_t size = int16_t(3 - row);
    const int seg = dg_rsw(TRACK_POS) - row;
    if (size >= 0) {
        row_objects(mirror_row(row), seg, size, false, false);
        return;
    }
    // too far behind for objects, but a banner's posts and bar still show
    const uint16_t flags = uint16_t(course_word(ROAD_FLAGS, seg));
    if (flags & RF_BANNERS) banner_across(mirror_row(row), size, flags, false);
}

// --- banners --------------------------------------------------------------------------------

namespace {

void sign_from(uint32_t src, int16_t sx, int16_t sy, int16_t w, int16_t h, int16_t cx, int16_t bottom) {
    clip_box c = clip_now();
    page_blit(src, race_page(), sx, sy, w, h, cx - w / 2, bottom - h + 1, std::max(c.t, 0),
              std::min(c.b, SCREEN_H - 1));
}

}  // namespace

void scenery_draw_sign_picture(int16_t sx, int16_t sy, int16_t w, int16_t h, int16_t cx, int16_t bottom) {
    sign_from(back_page(), sx, sy, w, h, cx, bottom);
}

int16_t town_destination_index(int seg) {
    // the marks before this one along the town road (both sides)
    int16_t idx = 0;
    for (int s = 0; s < seg && s < TOWN_END; s++)
        if ((course_word(SCENERY_LEFT, s) | course_word(SCENERY_RIGHT, s)) & SC_POST) idx++;
    // DIFFERS: a course with more marks than the picture has signs shows
    // the last sign rather than copying from beyond the signs' strip.
    return std::min<int16_t>(idx, DEST_SIGNS - 1);
}

void scenery_draw_banner(int row, uint16_t flags) { banner_across(front_row(row), object_size(row), flags, true); }

namespace {

// A banner across the road on a row ahead or in the mirror: two posts at
// the road edges from the kerb top up to the bar, the bar, and the
// banner's picture centred over the road.
void banner_across(const row_view& rv, int16_t size, uint16_t flags, bool ahead) {
    int kerb_h = rv.y - rv.kerb_y;
    if (kerb_h <= 0) return;
    // the bar hangs at twice the eye height above the road
    int bar = rv.y - 2 * kerb_h;
    int bar_h = std::max(1, kerb_h / 3);
    vline_clipped(rv.left, rv.kerb_y, bar, COL_BANNER);
    vline_clipped(rv.right, rv.kerb_y, bar, COL_BANNER);
    if (kerb_h > 6) {
        vline_clipped(rv.left + 1, rv.kerb_y, bar, COL_BANNER);
        vline_clipped(rv.right - 1, rv.kerb_y, bar, COL_BANNER);
    }
    for (int k = 0; k < bar_h; k++) span(rv.left, rv.right, bar + k, COL_BANNER);
    const int16_t mid = int16_t((rv.left + rv.right) / 2);
    const int16_t below = int16_t(bar + bar_h);
    if (flags & RF_DRAG_BANNER) {
        shape_draw(mid, below, size, SHAPE_DRAG_BANNER, FACE_RIGHT);
        return;
    }
    const bool picture = (flags & RF_ROAD_BANNER) || (flags & RF_TOWN);
    // The road finish's and the town's banners are pictures copied at
    // their own size, wider than the whole mirror: behind the car only
    // their posts and bar show.
    if (picture && !ahead) return;
    ega_setreset_off();
    if (flags & RF_ROAD_BANNER) {
        scenery_draw_sign_picture(0, HORIZON_ROW + FINISH_BANNER_Y, FINISH_BANNER_W, FINISH_BANNER_H, mid,
                                  int16_t(below + FINISH_BANNER_H));
    } else if (flags & RF_TOWN) {
        // with two display pages the banners wait in the dashboard page
        const bool two = two_pages();
        int16_t y = int16_t((two ? TOWN_BANNER_DASH_ROW : 0) + TOWN_BANNER_ROWS[(flags & RF_BANNER_B) ? 1 : 0]);
        sign_from(two ? dg_rfar(DASH_PAGE) : back_page(), 0, y, TOWN_BANNER_W, TOWN_BANNER_H, mid,
                  int16_t(below + TOWN_BANNER_H));
    }
    ega_setreset_on();
    if (!picture) shape_draw(mid, below, size, (flags & RF_BANNER_B) ? SHAPE_BANNER_B : SHAPE_BANNER_A, FACE_RIGHT);
}

}  // namespace

// --- the opponent -----------------------------------------------------------------------------

int16_t opponent_pose_update(int16_t o, int16_t t) {
    const int16_t current = dg_rsw(OPP_PASSING), last = dg_rsw(OPP_LAST_POSE);
    int16_t pose;
    bool stepping = false;
    if (o >= 120) {
        pose = current < POSE_FAR ? int16_t(current + 1) : current > POSE_FAR ? int16_t(current - 1) : POSE_FAR;
        stepping = true;
    } else if (o >= 104) {
        pose = POSE_FAR;
    } else if (o >= 16) {
        pose = int16_t((o + 8) / 16 + 2);
    } else if (o >= 9) {
        pose = t < -ALONGSIDE_GAP ? 1 : 3;
    } else if (o >= -7) {
        pose = t <= -ALONGSIDE_GAP ? 0 : 2;
    } else if (o >= -63) {
        pose = int16_t(8 + (16 - o) / 16);
    } else {
        pose = current < POSE_BEHIND_FAR ? int16_t(current + 1) : POSE_BEHIND_FAR;
        stepping = true;
    }
    dg_ww(OPP_LAST_POSE, uint16_t(pose));
    // a new pose must come out twice in a row; the steps toward the far
    // poses are taken at once
    if (stepping || pose == current || pose == last) {
        dg_ww(OPP_PASSING, uint16_t(pose));
        return pose;
    }
    return current;
}

namespace {

void contact_flags(int16_t pose, int16_t t) {
    if (pose == 2) {
        dg_ww(CONTACT_FLAG, 1);
        int gap = t < 0 ? -t : t;
        bool ram = gap < ALONGSIDE_GAP && dg_rsw(OPP_STEP) < dg_rsw(TRACK_STEP);
        dg_ww(RAM_FLAG, ram ? 1 : 0);
    } else if (pose == 0) {
        dg_ww(CONTACT_FLAG, 1);
        dg_ww(RAM_FLAG, 0);
    } else {
        dg_ww(CONTACT_FLAG, 0);
        dg_ww(RAM_FLAG, 0);
    }
}

// Where the opponent's sprite goes this frame (algorithm 4's projection).
void opponent_place() {
    opp.shown = false;
    if (!in_race()) return;
    const int16_t pos = dg_rsw(TRACK_POS), opos = dg_rsw(OPP_POS);
    const int16_t o = w16(8 * w16(opos - pos) + dg_rsw(OPP_FRAC) - dg_rsw(TRACK_FRAC));
    const int16_t t = w16(dg_rsw(OPP_X) - dg_rsw(PLAYER_X));
    int16_t pose = opponent_pose_update(o, t);
    contact_flags(pose, t);
    if (pose < 0 || pose >= OPP_POSES) return;
    // gone out of sight ahead or behind
    if ((o >= 120 && pose == POSE_FAR) || (o <= -64 && pose == POSE_BEHIND_FAR)) return;
    const int16_t d = w16(dg_rsw(PLAYER_X) - dg_rsw(OPP_X));
    const int16_t h = w16(dg_rsw(CAR_HEADING) - course_word(ROAD_HEADING, opos));
    const int16_t e = w16(dg_rsw(CUR_HEIGHT) - course_word(ROAD_HEIGHT, opos));
    const int16_t cam = dg_rsw(CAM_HEIGHT);
    opp.pose = pose;
    if (pose < POSE_BEHIND) {
        int16_t p = w16(o + 4);
        // DIFFERS: a pose of a car ahead that is still held while the car is
        // already behind (the two-frame rule, or the steps toward the far
        // poses) would be projected at a depth behind the eye, upside down
        // above the horizon; it is not drawn.
        if (p <= 0) return;
        int16_t xv = w16(d - (w16(h * p) >> 2)), yv = w16(w16(4 * w16(e * p - cam)) + 8000);
        opp.x = w16(ROAD_VIEW_CX - (p ? div16(w16(4 * xv), p) : w16(4 * xv)));
        opp.y = w16(ROAD_VIEW_HORIZON + (p ? div16(yv, p) : yv));
        // the row it stands on: the first row at least as deep
        opp.row = ROWS_AHEAD;
        for (int k = 0; k < ROWS_AHEAD; k++)
            if (depth_ahead(k) >= p) {
                opp.row = k;
                break;
            }
    } else {
        int16_t back = w16(-o);
        if (back == 0) {
            opp.x = w16(MIRROR_CX + dg_rsw(OPP_X) - dg_rsw(PLAYER_X));
            opp.y = w16(MIRROR_HORIZON + ROAD_LEVEL - cam);
        } else {
            opp.x = w16(MIRROR_CX - div16(w16(d - (w16(o * h) >> 2)), back));
            opp.y = w16(MIRROR_HORIZON + div16(w16(w16(o * e) - cam + ROAD_LEVEL), back));
        }
        opp.row = -1;
    }
    opp.shown = true;
}

}  // namespace

void opponent_draw() {
    if (!opp.shown) return;
    uint32_t bm = dg_rfar(uint16_t(OPP_POSE_PICS + 4 * opp.pose));
    if (!bm) return;
    int w = int16_t(far_rw(far_add(bm, BM_WIDTH))), h = int16_t(far_rw(far_add(bm, BM_HEIGHT)));
    if (w <= 0 || h <= 0) return;
    // the sprite stands on its point: centred (pose 1: its right edge there)
    int x = opp.pose == 1 ? opp.x - w : opp.x - w / 2, y = opp.y - h;
    ega_setreset_off();
    if (opp.row < 0)
        sprite_in_box(bm, race_page(), x, y, MIRROR_GLASS_X0, MIRROR_GLASS_Y0, MIRROR_GLASS_X1, MIRROR_Y1);
    else
        sprite_in_box(bm, race_page(), x, y, 0, ROAD_VIEW_TOP, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    ega_setreset_on();
}

// --- the frame --------------------------------------------------------------------------------

namespace {

// A horizon band scrolled sideways: the picture rows sy.. of the
// background page, shifted by whole bytes, wrapping at 320 pixels.
void horizon_band(int sy, int rows, int dy, int shift) {
    int s = ((shift % SCREEN_W) + SCREEN_W) % SCREEN_W;
    s &= ~7;
    page_blit(back_page(), race_page(), s, sy, SCREEN_W - s, rows, 0, dy, ROAD_VIEW_TOP, ROAD_VIEW_BOTTOM);
    if (s) page_blit(back_page(), race_page(), 0, sy, s, rows, SCREEN_W - s, dy, ROAD_VIEW_TOP, ROAD_VIEW_BOTTOM);
}

void fill_rows(int from, int to, uint8_t colour) {
    from = std::max(from, int(ROAD_VIEW_TOP));
    to = std::min(to, int(ROAD_VIEW_BOTTOM));
    for (int y = from; y <= to; y++) span(0, SCREEN_W - 1, y, colour);
}

// Step 4 in a race: sky, the two bands, the ground from the visible limit.
int16_t race_background() {
    const int16_t cur = dg_rsw(CUR_HEIGHT), cam = dg_rsw(CAM_HEIGHT), heading = dg_rsw(CAR_HEADING);
    const int16_t base = div16(w16(w16(cur * 960) - w16(cam * 4) + 8000), 240);
    const int far_top = base + 30, h = base + 60;
    ega_setreset_on();
    fill_rows(ROAD_VIEW_TOP, far_top - 1, COL_SKY);
    ega_setreset_off();
    horizon_band(HORIZON_ROW, FAR_BAND_ROWS, far_top, -2 * heading);
    horizon_band(HORIZON_ROW + NEAR_BAND_Y, NEAR_BAND_ROWS, h - NEAR_BAND_ROWS, -4 * heading);
    // the visible limit: the farthest row not hidden behind a crest
    int16_t limit_row = ROWS_AHEAD - 1, limit_y = std::min<int16_t>(row_word(ROW_Y, ROWS_AHEAD - 1), w16(h + 8));
    for (int k = ROWS_AHEAD - 2; k >= 1; k--) {
        int16_t y = row_word(ROW_Y, k);
        if (y < limit_y) {
            limit_y = y;
            limit_row = int16_t(k);
        }
    }
    dg_ww(VISIBLE_ROW, uint16_t(limit_row));
    dg_ww(VISIBLE_Y, uint16_t(limit_y));
    ega_setreset_on();
    // the ground from the horizon row (so no row between the bands and the
    // limit keeps the last frame's pixels) down to the bottom of the view
    fill_rows(std::min<int>(limit_y, h), ROAD_VIEW_BOTTOM, COL_GROUND);
    return limit_row;
}

int16_t town_background() {
    page_blit(back_page(), race_page(), 0, HORIZON_ROW, SCREEN_W, TOWN_HORIZON_ROWS, 0, ROAD_VIEW_TOP, ROAD_VIEW_TOP, ROAD_VIEW_BOTTOM);
    ega_setreset_on();
    fill_rows(63, ROAD_VIEW_BOTTOM, COL_ROAD);
    dg_ww(VISIBLE_ROW, uint16_t(ROWS_AHEAD - 1));
    dg_ww(VISIBLE_Y, 63);
    return ROWS_AHEAD - 1;
}

// The building blocks of one side of a town row, its pavement and kerb.
void town_side(const row_view& f, const row_view& n, uint16_t side, bool left) {
    const int16_t fx = left ? f.scen_left : f.scen_right, nx = left ? n.scen_left : n.scen_right;
    const int16_t fe = left ? f.left : f.right, ne = left ? n.left : n.right;
    // the pavement between the road edge and the scenery line
    if (left)
        quad_fill(COL_PAVEMENT, f.y, fx, fe, n.y, nx, ne);
    else
        quad_fill(COL_PAVEMENT, f.y, fe, fx, n.y, ne, nx);
    if (side & SC_OBJ_C) {
        // a kerb strip along the road edge
        int16_t fw = int16_t(std::max(1, (f.y - f.kerb_y) / 4)), nw = int16_t(std::max(1, (n.y - n.kerb_y) / 4));
        if (left)
            quad_fill(COL_KERB, f.y, int16_t(fe - fw), fe, n.y, int16_t(ne - nw), ne);
        else
            quad_fill(COL_KERB, f.y, fe, int16_t(fe + fw), n.y, ne, int16_t(ne + nw));
    }
    if (!(side & SC_BLOCK)) return;
    const int mult2 = (side & SC_TALL) ? 4 : 3;  // halves: 1.5 or 2 kerb heights
    const int ft = f.y - (f.y - f.kerb_y) * mult2 / 2, nt = n.y - (n.y - n.kerb_y) * mult2 / 2;
    const uint8_t colour = (side & SC_FRONT) ? COL_BLOCK_FRONT : COL_BLOCK_SIDE;
    wall_fill(colour, fx, ft, f.y, nx, nt, n.y);
    // the block's face beyond the wall, up to the page's edge
    const int outer = left ? 0 : SCREEN_W - 1;
    wall_fill(COL_BLOCK_FRONT, outer, nt, n.y, nx, nt, n.y);
}

void paint_row(int k) {
    const int seg = dg_rsw(TRACK_POS) + k;
    const uint16_t flags = uint16_t(course_word(ROAD_FLAGS, seg));
    const row_view f = front_row(k), n = front_row(k - 1);
    const bool cross = flags & RF_CROSS;
    if (f.y < n.y && !cross) {
        if (flags & RF_TOWN) {
            town_side(f, n, uint16_t(course_word(SCENERY_LEFT, seg)), true);
            town_side(f, n, uint16_t(course_word(SCENERY_RIGHT, seg)), false);
        }
        // DIFFERS: the town road is painted in the road colour; in the colour of
        // the stripe the stripe could not be seen on it.
        quad_fill((flags & RF_FINISH) ? COL_FINISH : COL_ROAD, f.y, f.left, f.right, n.y, n.left, n.right);
        if (flags & RF_STRIPE) {
            int16_t fw = row_word(STRIPE_WIDTH, k), nw = row_word(STRIPE_WIDTH, k - 1);
            int16_t fc = int16_t((f.left + f.right) / 2), nc = int16_t((n.left + n.right) / 2);
            quad_fill(COL_STRIPE, f.y, int16_t(fc - fw / 2), int16_t(fc + fw / 2), n.y, int16_t(nc - nw / 2),
                      int16_t(nc + nw / 2));
        }
    }
    if (k <= OBJECT_ROWS && !cross) draw_row_objects_front(k);
}

void paint_mirror() {
    set_clip(MIRROR_GLASS_X0, MIRROR_Y0, MIRROR_GLASS_X1, MIRROR_Y1);
    // sky and ground behind, split at the farthest mirror row
    int16_t far_y = row_word(MIR_Y, ROWS_MIRROR - 1);
    for (int y = MIRROR_Y0; y <= MIRROR_Y1; y++) span(MIRROR_GLASS_X0, MIRROR_GLASS_X1, y, y < far_y ? COL_SKY : COL_GROUND);
    for (int m = ROWS_MIRROR - 1; m >= 1; m--) {
        road_draw_band_mirror(m);
        draw_row_objects_mirror(m);
    }
    if (opp.shown && opp.row < 0) opponent_draw();
    clip_set_view();
    ega_setreset_on();
    for (int x : {int(MIRROR_X0), MIRROR_X0 + 1, MIRROR_X1 - 1, int(MIRROR_X1)})
        vline_clipped(x, MIRROR_Y0, MIRROR_Y1, COL_MIRROR_FRAME);
}

void overlays() {
    ega_setreset_off();
    uint32_t page = race_page();
    sprite_in_box(pics.overlay_top, page, OVERLAY_TOP_X, OVERLAY_TOP_Y, 0, 0, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    sprite_in_box(pics.overlay_left, page, OVERLAY_LEFT_X, OVERLAY_LEFT_Y, 0, 0, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    sprite_in_box(pics.overlay_right, page, OVERLAY_RIGHT_X, OVERLAY_RIGHT_Y, 0, 0, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    sprite_in_box(pics.overlay_bonnet, page, OVERLAY_BONNET_X, OVERLAY_BONNET_Y, 0, 0, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    if (!in_race() || !pics.lights) return;
    int16_t rows = dg_rsw(START_LIGHT_OFS);
    if (rows <= 0) return;
    int w = int16_t(far_rw(far_add(pics.lights, BM_WIDTH))), h = int16_t(far_rw(far_add(pics.lights, BM_HEIGHT)));
    rows = int16_t(std::min<int>(rows, h));
    bool green = dg_rsw(GREEN_FLAG) != 0;
    if (green) dg_ww(GREEN_SHOWN, 1);
    // the lights hang from the top of the view and are pulled up as the
    // offset drops: the lower `rows` rows of the half showing
    blit_rect r = {int16_t(w / 2), rows, int16_t(green ? w / 2 : 0), int16_t(h - rows), LIGHTS_X, LIGHTS_Y};
    bitmap_blit_masked_shift(pics.lights, page, &r, 0);
}

// Step 8: with two display pages the page just drawn is shown and the
// race page moves to the other one; otherwise the view is copied.
void show_page() {
    uint32_t page = race_page();
    if (two_pages() && far_seg(page) == DGROUP_SEG) {
        uint16_t seg = page_seg(page);
        if (seg != SWAP_SEG_A && seg != SWAP_SEG_B) return;
        uint16_t start = uint16_t((seg - 0xA000) * 16);
        // the CRT controller's start address, high byte then low
        vga_outw(0x3D4, uint16_t(0x0C | (start & 0xFF00)));
        vga_outw(0x3D4, uint16_t(0x0D | (start << 8)));
        far_wdw(far_add(page, BM_DATA), far_ptr(seg == SWAP_SEG_A ? SWAP_SEG_B : SWAP_SEG_A, 0));
    } else {
        page_copy_rect(page, view_page(), 0, 0, SCREEN_W - 1, ROAD_VIEW_BOTTOM);
    }
}

}  // namespace

void road_draw_band_mirror(int row) {
    if (row < 1 || row >= ROWS_MIRROR) return;
    row_view f = mirror_row(row), n = mirror_row(row - 1);
    if (f.y >= n.y) return;
    uint16_t flags = uint16_t(course_word(ROAD_FLAGS, dg_rsw(TRACK_POS) - row));
    // behind, the right edge is on the screen's left
    quad_fill((flags & RF_FINISH) ? COL_FINISH : COL_ROAD, f.y, f.right, f.left, n.y, n.right, n.left);
}

void road_draw_view() {
    uint32_t page = race_page();
    draw_on(page);
    clip_set_view();
    road_project();
    opponent_place();
    int16_t limit = in_race() ? race_background() : town_background();
    ega_setreset_on();
    if (opp.shown && opp.row >= ROWS_AHEAD) opponent_draw();
    for (int k = limit; k >= 1; k--) {
        paint_row(k);
        if (opp.shown && opp.row == k) opponent_draw();
    }
    if (opp.shown && opp.row == 0) opponent_draw();
    paint_mirror();
    ega_setreset_off();
    overlays();
}

void road_frame() {
    // before the graphics start there is no driver to draw with: the road
    // state can still be driven (and is, by its own tests)
    if (dg_rb(GFX_STATE) == 0) return;
    const uint16_t start = dg_rw(TICK_COUNT);
    road_draw_view();
    show_page();
    // a frame never takes less than the frame time, however fast the host
    while (uint16_t(dg_rw(TICK_COUNT) - start) < uint16_t(FRAME_TICKS)) host_pump();
}

// --- pictures -------------------------------------------------------------------------------

uint32_t pic_shrink_planar(uint32_t pic, uint8_t row_mask, uint8_t col_mask) {
    if (!pic || !row_mask || !col_mask) return 0;
    const int w = int16_t(far_rw(far_add(pic, BM_WIDTH))), h = int16_t(far_rw(far_add(pic, BM_HEIGHT)));
    if (w <= 0 || h <= 0 || w > SCREEN_W || h > SCREEN_H) return 0;
    auto kept = [](int n, uint8_t mask) {
        int c = 0;
        for (int i = 0; i < n; i++)
            if (mask & (0x80 >> (i & 7))) c++;
        return c;
    };
    const int nw = kept(w, col_mask), nh = kept(h, row_mask);
    if (nw == 0 || nh == 0) return 0;
    const uint32_t src_mask = far_rdw(far_add(pic, BM_MASK));
    uint32_t out = arena_bitmap(int16_t(nw), int16_t(nh), src_mask != 0, 0);
    if (!out) return 0;
    const unsigned sbpr = far_rw(far_add(pic, BM_ROW_BYTES)), dbpr = far_rw(far_add(out, BM_ROW_BYTES));
    const uint32_t sdata = far_rdw(far_add(pic, BM_DATA)), ddata = far_rdw(far_add(out, BM_DATA)),
                   dmask = far_rdw(far_add(out, BM_MASK));
    // the planes one after another, then the mask (filled with 255 first)
    auto decimate = [&](uint32_t src, uint32_t dst, bool mask_plane) {
        if (mask_plane)
            for (unsigned i = 0; i < dbpr * unsigned(nh); i++) far_wb(far_add(dst, int32_t(i)), 0xFF);
        int oy = 0;
        for (int y = 0; y < h; y++) {
            if (!(row_mask & (0x80 >> (y & 7)))) continue;
            int ox = 0;
            for (int x = 0; x < w; x++) {
                if (!(col_mask & (0x80 >> (x & 7)))) continue;
                bool bit = far_rb(far_add(src, int32_t(unsigned(y) * sbpr + unsigned(x >> 3)))) & (0x80 >> (x & 7));
                uint32_t at = far_add(dst, int32_t(unsigned(oy) * dbpr + unsigned(ox >> 3)));
                uint8_t b = far_rb(at), m = uint8_t(0x80 >> (ox & 7));
                far_wb(at, bit ? uint8_t(b | m) : uint8_t(b & ~m));
                ox++;
            }
            oy++;
        }
    };
    for (int p = 0; p < 4; p++)
        decimate(far_add(sdata, int32_t(unsigned(p) * sbpr * unsigned(h))), far_add(ddata, int32_t(unsigned(p) * dbpr * unsigned(nh))), false);
    if (src_mask && dmask) decimate(src_mask, dmask, true);
    return out;
}

namespace {

// The opponent's thirteen poses from its four pictures: the side view
// alongside (0, 2), the close three-quarter view (1), the rear view ahead
// at full size and three smaller (3..8), the front view behind in the
// mirror at full size and three smaller (9..12).
void opponent_poses(const int16_t numbers[4]) {
    uint32_t p[4];
    for (int i = 0; i < 4; i++) p[i] = numbers[i] > 0 ? pic_get(numbers[i], 0) : 0;
    uint32_t rear[3], front[3];
    for (int i = 0; i < 3; i++) {
        uint8_t rm = dg_rb(uint16_t(SHRINK_ROW_MASKS + i)), cm = dg_rb(uint16_t(SHRINK_COL_MASKS + i));
        rear[i] = pic_shrink_planar(p[2], rm, cm);
        front[i] = pic_shrink_planar(p[3], rm, cm);
    }
    const uint32_t poses[OPP_POSES] = {p[0], p[1], p[0], p[2], p[2], rear[0], rear[0], rear[1], rear[2],
                                       p[3], front[0], front[1], front[2]};
    for (int i = 0; i < OPP_POSES; i++) dg_wfar(uint16_t(OPP_POSE_PICS + 4 * i), poses[i]);
}

// The police car's three pictures, each with three smaller copies made
// with the same masks, kept until the police take the opponent's place.
void police_poses() {
    const int16_t numbers[POLICE_PICS] = {PIC_POLICE_A, PIC_POLICE_B, PIC_POLICE_C};
    for (int i = 0; i < POLICE_PICS; i++) {
        const uint16_t at = uint16_t(POLICE_POSE_PICS + 4 * POLICE_SIZES * i);
        const uint32_t full = pic_get(numbers[i], 0);
        dg_wfar(at, full);
        for (int k = 0; k < 3; k++) {
            uint8_t rm = dg_rb(uint16_t(SHRINK_ROW_MASKS + k)), cm = dg_rb(uint16_t(SHRINK_COL_MASKS + k));
            dg_wfar(uint16_t(at + 4 * (k + 1)), pic_shrink_planar(full, rm, cm));
        }
    }
}

uint32_t police_pic(int pic, int size) {
    return dg_rfar(uint16_t(POLICE_POSE_PICS + 4 * (POLICE_SIZES * pic + size)));
}

// The windscreen's frame at the top of a race page and the strip at its
// foot (in a town drive with the town's strip laid over it).
void road_page_pictures(uint32_t page, bool race) {
    pic_blit_at(page, PIC_ROAD_PAGE, 0, 0);
    int16_t w, h, mode;
    pic_info(PIC_ROAD_FOOT, &w, &h, &mode);
    if (h <= 0 || h > SCREEN_H) return;
    pic_blit_at(page, PIC_ROAD_FOOT, 0, int16_t(SCREEN_H - h));
    if (!race) pic_draw_masked(page, PIC_TOWN_FOOT, 0, int16_t(SCREEN_H - h), 0);
}

}  // namespace

void road_load_graphics() {
    const bool race = in_race();
    const uint32_t page = race_page(), back = back_page();
    ega_setreset_off();
    if (two_pages() && far_seg(page) == DGROUP_SEG) {
        // both pages of the swap carry the windscreen's frame
        const uint32_t data = far_rdw(far_add(page, BM_DATA));
        for (uint16_t seg : {SWAP_SEG_A, SWAP_SEG_B}) {
            far_wdw(far_add(page, BM_DATA), far_ptr(seg, 0));
            road_page_pictures(page, race);
        }
        far_wdw(far_add(page, BM_DATA), data);
    } else {
        road_page_pictures(page, race);
    }
    int16_t horizon = dg_rsw(race ? HORIZON_PICS : uint16_t(HORIZON_PICS + 2 * dg_rsw(LOCATION)));
    pic_blit_at(back, horizon, 0, HORIZON_ROW);
    if (!race) {
        uint32_t banners = two_pages() ? dg_rfar(DASH_PAGE) : back;
        int16_t at = two_pages() ? 100 : 0;
        pic_blit_at(banners, PIC_TOWN_BANNER_A, 0, int16_t(at + TOWN_BANNER_ROWS[0]));
        pic_blit_at(banners, PIC_TOWN_BANNER_B, 0, int16_t(at + TOWN_BANNER_ROWS[1]));
    }
    pics.overlay_top = pic_get(PIC_OVERLAY_TOP, 0);
    pics.overlay_left = pic_get(PIC_OVERLAY_LEFT, 0);
    pics.overlay_right = pic_get(PIC_OVERLAY_RIGHT, 0);
    pics.overlay_bonnet = pic_get(PIC_OVERLAY_EXTRA, 0);
    pics.lights = 0;
    if (!race) return;
    pics.lights = pic_get(PIC_START_LIGHTS, 0);
    if (pics.lights) dg_ww(START_LIGHT_OFS, far_rw(far_add(pics.lights, BM_HEIGHT)));
    int16_t model = dg_rsw(OPP_CAR_MODEL);
    // DIFFERS: the model and its picture set come from the image and the
    // saved game; one outside the tables draws the first set. The table has
    // the 25 models' records (0..24): model 25, which the police and a
    // king may drive, has none to read.
    if (model < 0 || model >= MODEL_COUNT) model = 0;
    int set = dg_rb(uint16_t(OPP_MODEL_MOD + 10 * model));
    if (set > 15) set = 0;
    int16_t numbers[4];
    for (int i = 0; i < 4; i++) numbers[i] = dg_rsw(uint16_t(OPP_PIC_SETS + 8 * set + 2 * i));
    opponent_poses(numbers);
    police_poses();
}

// The same thirteen poses as the rival's: alongside from the side picture,
// ahead from behind (the light bar) at full size then smaller, and in the
// mirror the nose at full size then smaller.
void police_sprites_install() {
    const uint32_t side = police_pic(2, 0), rear = police_pic(0, 0), front = police_pic(1, 0);
    const uint32_t poses[OPP_POSES] = {side, side, side, rear, rear, police_pic(0, 1), police_pic(0, 1),
                                       police_pic(0, 2), police_pic(0, 3), front, police_pic(1, 1),
                                       police_pic(1, 2), police_pic(1, 3)};
    for (int i = 0; i < OPP_POSES; i++) dg_wfar(uint16_t(OPP_POSE_PICS + 4 * i), poses[i]);
}

void road_register() {
    road_draw_frame = road_frame;
    opp_police_sprites = police_sprites_install;
    dash_register();
}
