// Animation rectangles and the two animation primitives; see anim_rect.h.
#include "platform/anim_rect.h"

#include <algorithm>
#include <cstdlib>

#include "host/mem.h"
#include "platform/blit.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace {

// Computes sprite and overlay rectangles and uses them to animate on paged EGA video memory. An
// animation step repairs the next page of the ring, draws the sprite and its overlays there, moves
// the record along its path and then shows that page. State lives in data-segment records that are
// changed in place, and each page remembers the rectangle last drawn on it, so a step depends on
// what earlier steps left there. The vertical slide works apart from those records: it saves a
// band of the draw page, then restores and redraws it for each position.
constexpr int SCREEN_ROW_BYTES = 40;
constexpr int16_t ANIM_PAGE_ROWS = 190;

// The mask is applied to the signed value, so negative positions round down too: with a mask that
// clears the low three bits, -3 becomes -8, not 0.
int16_t x_align(int v) { return int16_t(v & int16_t(dg_rw(GFX_X_MASK))); }

bool set_empty(rect4* out) {
    *out = RECT_EMPTY;
    return false;
}

}  // namespace

// The words are stored as x0, y0, x1, y1, the order rect_put writes. The signed casts matter: the
// empty rectangle's -1 edges must come back negative.
rect4 rect_at(uint32_t fp) {
    return {int16_t(far_rw(fp)), int16_t(far_rw(far_add(fp, 2))), int16_t(far_rw(far_add(fp, 4))),
            int16_t(far_rw(far_add(fp, 6)))};
}

void rect_put(uint32_t fp, const rect4& r) {
    far_ww(fp, uint16_t(r.x0));
    far_ww(far_add(fp, 2), uint16_t(r.y0));
    far_ww(far_add(fp, 4), uint16_t(r.x1));
    far_ww(far_add(fp, 6), uint16_t(r.y1));
}

// An empty input gives an empty result, since its low edges of 1000 exceed its high edges of -1.
// Rounding x1 makes it the column after the last one while y1 stays inclusive: 16..39 becomes 16
// and 40. Callers take the width without adding 1.
bool rect_intersect(const rect4& a, const rect4& b, rect4* out) {
    rect4 r = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.x0 > r.x1 || r.y0 > r.y1) return set_empty(out);
    *out = {x_align(r.x0), r.y0, x_align(r.x1 + 7), r.y1};
    return true;
}

// Works in int so that position plus size cannot overflow 16 bits. With a view 320 wide at left 0,
// x 8 and w 20 cover 8..27 and come out as 8 and 32.
bool rect_clip_to_view(int16_t x, int16_t y, int16_t w, int16_t h, rect4* out) {
    const int vl = dg_rsw(VIEW_LEFT), vt = dg_rsw(VIEW_TOP);
    const int vw = int16_t(far_rw(far_add(dg_rfar(VIEW_BITMAP), BM_WIDTH))), vh = dg_rsw(VIEW_HEIGHT);
    const int x0 = std::max<int>(x, vl), y0 = std::max<int>(y, vt);
    const int x1 = std::min(x + w - 1, vl + vw - 1), y1 = std::min(y + h - 1, vt + vh - 1);
    if (x0 > x1 || y0 > y1) return set_empty(out);
    *out = {x_align(x0), int16_t(y0), x_align(x1 + 7), int16_t(y1)};
    return true;
}

// Unlike the two functions above, x1 stays inclusive here, and the visible width is cut down to
// whole bytes. For w 24 at x -5 in a bitmap 320 wide, x aligns to -8, 16 columns remain visible
// and the result spans 0..15.
bool rect_clip_make(int16_t w, int16_t h, int16_t x, int16_t y, int16_t W, int16_t H, rect4* out) {
    const int xa = x_align(x);
    const int x0 = std::max(xa, 0), y0 = std::max<int>(y, 0);
    const int vis_w = std::min(xa + w, int(W)) - x0, vis_h = std::min(y + h, int(H)) - y0;
    if (vis_w < 8 || vis_h <= 0) return set_empty(out);
    *out = {int16_t(x0), int16_t(y0), int16_t(x0 - 1 + (vis_w & ~7)), int16_t(y0 - 1 + vis_h)};
    return true;
}

// Trims one edge on the chosen axis. With a at 8..31 and b at 0..23, b's high edge is covered and
// 0..7 is left. If a misses b, or is empty, b comes back whole; if a lies strictly inside b on
// that axis, b is also unchanged.
bool rect_subtract_edge(const rect4& a, const rect4& b, rect4* out, bool horizontal) {
    rect4 r = b;
    const bool meet = a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0;
    if (meet) {
        int16_t lo = horizontal ? a.x0 : a.y0, hi = horizontal ? a.x1 : a.y1;
        int16_t& r0 = horizontal ? r.x0 : r.y0;
        int16_t& r1 = horizontal ? r.x1 : r.y1;
        if (lo <= r0 && hi >= r0) r0 = int16_t(hi + 1);       // a covers b's low edge
        else if (lo <= r1 && hi >= r1) r1 = int16_t(lo - 1);  // a covers b's high edge
        if (r.x0 > r.x1 || r.y0 > r.y1) return set_empty(out);
    }
    *out = r;
    return true;
}

// Counts are used up in place, so a path must be refilled before it can run again. Because a step
// draws before it advances, a count is the number of pictures: records of 3, 2 and -1 give five
// pictures, and the sixth call finds the end.
void sprite_anim_advance(uint16_t anim) {
    const uint16_t frame = dg_rw(uint16_t(anim + ANIM_FRAME));
    dg_ww(ANIM_LAST_X, dg_rw(uint16_t(anim + ANIM_X)));
    dg_ww(ANIM_LAST_SPRITE, dg_rw(uint16_t(frame + FRAME_SPRITE)));
    dg_ww(uint16_t(ANIM_LAST_SPRITE + 2), dg_rw(uint16_t(frame + FRAME_SPRITE + 2)));
    uint16_t step = dg_rw(uint16_t(anim + ANIM_STEP));
    int16_t count = int16_t(dg_rsw(uint16_t(step + STEP_COUNT)) - 1);
    dg_ww(uint16_t(step + STEP_COUNT), uint16_t(count));
    if (count == 0) {
        step = uint16_t(step + STEP_BYTES);
        dg_ww(uint16_t(anim + ANIM_STEP), step);
    }
    // The end record has no move to apply; leaving the pointer on it makes the next ega_anim_step
    // finish.
    if (dg_rsw(uint16_t(step + STEP_COUNT)) == -1) return;
    const int8_t dx = int8_t(dg_rb(uint16_t(step + STEP_DX))), dy = int8_t(dg_rb(uint16_t(step + STEP_DY)));
    dg_ww(uint16_t(anim + ANIM_X), uint16_t(dg_rsw(uint16_t(anim + ANIM_X)) + dx));
    dg_ww(uint16_t(anim + ANIM_Y), uint16_t(dg_rsw(uint16_t(anim + ANIM_Y)) + dy));
    // Purely vertical moves keep the frame. A dx of 8 or -8 picks word 2 of the next-frame list, 4
    // bytes in.
    if (dx) dg_ww(uint16_t(anim + ANIM_FRAME), dg_rw(uint16_t(frame + FRAME_NEXT + (std::abs(dx) / 4) * 2)));
}

// Sets just dx, sx and w, so the caller must fill in the rest. A 24-wide sprite at x 21 aligns to
// 16; against the span 32..47 it gives dx 32, sx 16 and w 8.
bool sprite_hspan_clip(int16_t x, int16_t w, uint16_t anim, blit_rect* out) {
    const int sx = dg_rsw(uint16_t(anim + ANIM_X));
    const int ax = x_align(sx);
    const uint16_t frame = dg_rw(uint16_t(anim + ANIM_FRAME));
    const int fw = int16_t(far_rw(far_add(dg_rfar(uint16_t(frame + FRAME_SPRITE)), BM_WIDTH)));
    if (!(ax < x + w && sx + fw >= x)) return false;
    const int start = std::max(ax, int(x)), end = std::min(ax + fw, x + w);
    out->dx = int16_t(start);
    out->sx = int16_t(start - ax);
    out->w = int16_t(end - start);
    return true;
}

int16_t ega_anim_step(uint16_t anim) {
    const uint16_t page_a = dg_rw(uint16_t(anim + ANIM_PAGE));
    const uint16_t page_b = dg_rw(uint16_t(page_a + PAGE_NEXT));
    const uint32_t a_hdr = dg_rfar(uint16_t(page_a + PAGE_HEADER)), b_hdr = dg_rfar(uint16_t(page_b + PAGE_HEADER));
    const uint16_t step = dg_rw(uint16_t(anim + ANIM_STEP));

    // 1. end of the path: page B takes A's picture
    if (dg_rsw(uint16_t(step + STEP_COUNT)) < 0) {
        ega_latch_copy(far_rdw(far_add(a_hdr, BM_DATA)), far_rdw(far_add(b_hdr, BM_DATA)), SCREEN_ROW_BYTES,
                       ANIM_PAGE_ROWS, 0, 0, SCREEN_ROW_BYTES);
        // Page A is the one last shown. In a ring of two pages, the page after B is A again, so B
        // takes over the rectangle that matches the picture just copied.
        if (dg_rw(uint16_t(page_a + PAGE_NUMBER))) {
            const uint16_t page_c = dg_rw(uint16_t(page_b + PAGE_NEXT));
            for (uint16_t i = 0; i < 8; i++)
                dg_wb(uint16_t(page_b + PAGE_RECT + i), dg_rb(uint16_t(page_c + PAGE_RECT + i)));
            ega_show_page(0);
        }
        return 0;
    }

    // 2. the sprite's new rectangle on page B
    dg_ww(uint16_t(anim + ANIM_PAGE), page_b);
    const uint16_t frame = dg_rw(uint16_t(anim + ANIM_FRAME));
    const uint32_t sprite = dg_rfar(uint16_t(frame + FRAME_SPRITE));
    const bm_info spr = bm_read(sprite), pb = bm_read(b_hdr);
    const int16_t x = dg_rsw(uint16_t(anim + ANIM_X)), y = dg_rsw(uint16_t(anim + ANIM_Y));
    const int16_t h = int16_t(spr.height - dg_rsw(ANIM_HEIGHT_CUT));
    rect4 now;
    rect_clip_make(int16_t(spr.width), h, x, y, int16_t(pb.width), int16_t(pb.height), &now);

    // 3. restore what the sprite no longer covers from the clean background,
    // which holds the sprite's band only
    const bool along_x = int8_t(dg_rb(uint16_t(step + STEP_DX))) != 0;
    // This is where the sprite stood when page B was last drawn, not one step ago: in a two-page
    // ring, two steps back.
    const rect4 before = rect_at(far_ptr(DGROUP_SEG, uint16_t(page_b + PAGE_RECT)));
    rect4 gone;
    if (before.x0 <= before.x1 && rect_subtract_edge(now, before, &gone, along_x)) {
        const bm_info clean = bm_read(dg_rfar(uint16_t(anim + ANIM_CLEAN_BG)));
        // DIFFERS: the band's origin is taken from the sprite's place, not
        // from its new rectangle, which is empty once the sprite has left
        // the page: the last strip it uncovered at an edge came back from
        // rows far outside the band and left a ghost there.
        const int top = std::max<int>(y, 0), left = std::max<int>(x_align(x), 0);
        // For a horizontal path the band is addressed by page column and by row within the band;
        // for a vertical path, by page row and by column within the band.
        const int band_row = along_x ? gone.y0 - top : gone.y0;
        const int band_col = along_x ? gone.x0 >> 3 : (gone.x0 - left) >> 3;
        const uint32_t from = far_add(clean.data, band_row * int(clean.bpr) + band_col);
        const uint32_t to = far_add(pb.data, gone.y0 * SCREEN_ROW_BYTES + (gone.x0 >> 3));
        const int bytes = (gone.x1 - gone.x0 + 1 + 7) >> 3;
        ega_latch_copy_to40(from, uint16_t(bytes), int16_t(gone.y1 - gone.y0 + 1), to, uint16_t(clean.bpr));
    }

    // 4. remember the new rectangle
    rect_put(far_ptr(DGROUP_SEG, uint16_t(page_b + PAGE_RECT)), now);

    // 5. the sprite over the background, in one piece or span by span
    const uint32_t bg = dg_rfar(uint16_t(anim + ANIM_BG));
    const uint16_t offset_rec = dg_rw(uint16_t(frame + FRAME_OFFSET_REC));
    const uint32_t offset_fp = offset_rec ? far_ptr(DGROUP_SEG, offset_rec) : 0;
    blit_rect whole = {int16_t(spr.width), h, 0, 0, x, y};
    if (dg_rsw(LOCATION) == LOCATION_SPANS_SCREEN) {
        for (uint16_t i = 0; i < 6; i++) {
            // Start from the full rectangle for each span, since clipping overwrites its
            // horizontal fields.
            blit_rect part = whole;
            int16_t sx = dg_rsw(uint16_t(LOCATION_SPANS + 4 * i)), sw = dg_rsw(uint16_t(LOCATION_SPANS + 4 * i + 2));
            if (sprite_hspan_clip(sx, sw, anim, &part)) ega_sprite_over_bg(sprite, b_hdr, bg, offset_fp, &part);
        }
    } else {
        ega_sprite_over_bg(sprite, b_hdr, bg, offset_fp, &whole);
    }

    // 6. overlays: foreground objects of the background stay in front
    const bool same_width = spr.bpr == bm_read(bg).bpr;
    for (uint16_t i = 0; i < 2; i++) {
        uint16_t at = dg_rw(uint16_t(anim + ANIM_OVERLAYS + 2 * i));
        if (!at) continue;
        rect4 o = rect_at(far_ptr(DGROUP_SEG, at)), meet;
        if (same_width) { o.x0 = int16_t(o.x0 + x); o.x1 = int16_t(o.x1 + x); }
        else { o.y0 = int16_t(o.y0 + y); o.y1 = int16_t(o.y1 + y); }
        if (!rect_intersect(o, now, &meet)) continue;
        // The height needs + 1 and the width does not, because rect_intersect leaves x1 one past
        // the last column.
        blit_rect r = {int16_t(meet.x1 - meet.x0), int16_t(meet.y1 - meet.y0 + 1), meet.x0, meet.y0, meet.x0, meet.y0};
        ega_blit_masked(bg, b_hdr, &r, 0);
    }

    // 7. advance and show page B
    sprite_anim_advance(anim);
    ega_show_page(dg_rw(uint16_t(page_b + PAGE_NUMBER)));
    return 1;
}

void ega_slide_sprite(int16_t top, int16_t bottom, int16_t x, int16_t y_first, int16_t y_last, uint32_t sprite) {
    const bm_info s = bm_read(sprite);
    const uint32_t draw_hdr = dg_rfar(DRAW_PAGE), view_hdr = dg_rfar(VIEW_PAGE);
    const uint32_t draw = far_rdw(far_add(draw_hdr, BM_DATA)), view = far_rdw(far_add(view_hdr, BM_DATA));
    const int rows = bottom - top + 1;
    if (!s.sane || !s.mask || rows <= 0 || s.bpr == 0 || s.bpr > SCREEN_ROW_BYTES) return;
    const uint16_t col = uint16_t(x >> 3);
    const uint32_t band = far_add(draw, top * SCREEN_ROW_BYTES + col);
    const uint32_t save = far_add(draw, SLIDE_SAVE_OFFSET);
    // DIFFERS: a last y above the first slides the sprite back up, the way
    // a slide down of the same sprite in the same band brought it (a part
    // that does not fit goes back out of the engine bay): the band that
    // slide saved, without the sprite, is the background, so it is not
    // saved again. The driver drew nothing for such a slide.
    const int step = y_last >= y_first ? 2 : -2;
    if (step > 0) ega_save_rect(band, uint16_t(s.bpr), int16_t(rows), save, SCREEN_ROW_BYTES);
    make_mask_plane(s.data, s.mask, uint16_t(s.size));

    int y = y_first;
    // Shifts the start by one row when the distance is odd, so the last position is hit exactly:
    // 10 to 15 runs 11, 13, 15, and 15 to 10 runs 14, 12, 10.
    if ((y_last - y) & 1) y += step / 2;  // even steps of two rows
    for (; step > 0 ? y <= y_last : y >= y_last; y += step) {
        // Wipes the sprite's previous position; without it, successive positions would pile up in
        // the band.
        ega_latch_copy_to40(save, uint16_t(s.bpr), int16_t(rows), band, uint16_t(s.bpr));
        const int first = std::max<int>(top, y), last = std::min<int>(bottom, y + s.height - 1);
        if (first <= last) {
            // Skips sprite rows above the band: with top 50 and y 40, drawing starts 10 rows into
            // the sprite.
            const unsigned into = unsigned(first - y) * s.bpr;
            for (int p = 0; p < 4; p++) {
                ega_map_mask(uint8_t(1 << p));
                // The read plane must match the write plane, as the OR combines with what the page
                // already holds. All four planes share one mask.
                ega_read_map(uint8_t(p));
                rows_mask_or(far_add(s.data, int32_t(p * s.stride + into)), far_add(s.mask, int32_t(into)),
                             far_add(draw, first * SCREEN_ROW_BYTES + col), uint16_t(s.bpr), SCREEN_ROW_BYTES,
                             last - first + 1, int(s.bpr));
            }
            // Reopens all planes, which the next latch copy needs to restore the band in full
            // colour.
            ega_map_mask(0x0F);
        }
        if (dg_rw(DOUBLE_BUFFERED)) {
            if (uint32_t over = dg_rfar(SLIDE_OVERLAY)) {
                blit_rect r = blit_rect_at(far_ptr(DGROUP_SEG, SLIDE_OVERLAY_RECT));
                drv_blit_masked(over, draw_hdr, &r, 0);
            }
            // The first wait starts the copy at a retrace and the second holds back the next step,
            // so the slide's pace follows the display.
            ega_wait_vretrace();
            ega_latch_copy(draw, view, uint16_t(s.bpr), int16_t(rows), col, top, SCREEN_ROW_BYTES);
            ega_wait_vretrace();
        }
    }
}
