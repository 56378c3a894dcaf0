// Bitmaps and sprites; see blit.h.
#include "platform/blit.h"

#include <algorithm>

#include "host/mem.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace {

constexpr int16_t ARENA_HIGH_STACK = 2;
constexpr uint16_t ARENA_BYTES = 65000;

// The offset is cut to 16 bits, so a negative or oversized sum of plane, row and column offsets
// wraps modulo 64 KB before it reaches far_add.
uint32_t far_at(uint32_t fp, unsigned delta) { return far_add(fp, int32_t(delta & 0xFFFF)); }

int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// A shifted copy of the sprite in a temporary high-stack bitmap 8 pixels
// wider; the sprite itself when no shift is needed. *pushed tells whether
// an arena block must be popped.
uint32_t shifted_sprite(uint32_t sprite, int k, bool* pushed) {
    *pushed = false;
    if (k <= 0) return sprite;
    const bm_info s = bm_read(sprite);
    // Room is always taken for the wider case, because only bitmap_make_shifted finds out whether
    // the extra 8 pixels are needed; it then refits the header to the real width.
    uint32_t tmp = arena_bitmap(clamp16(s.width + 8), int16_t(s.height), s.mask != 0, ARENA_HIGH_STACK);
    // *pushed is still false here, so a caller that gets 0 can return at once with nothing to pop.
    if (!tmp) return 0;
    *pushed = true;
    bitmap_make_shifted(sprite, int16_t(k), tmp);
    return tmp;
}

}  // namespace

uint32_t arena_bitmap(int16_t width, int16_t height, bool with_mask, int16_t discipline) {
    if (width <= 0 || height <= 0) return 0;
    const uint32_t bpr = uint32_t(((width - 1) >> (dg_rw(GFX_PIXEL_SHIFT) & 7)) + 1);
    const uint32_t plane = bpr * uint32_t(height);
    const uint32_t bytes = BM_HEADER_SIZE + plane * dg_rw(GFX_PLANES) + (with_mask ? plane : 0);
    // Checked while the size is still 32 bits wide; the cast below would turn a size over 65535
    // into a small one.
    if (bytes > ARENA_BYTES) return 0;
    uint32_t h = arena_alloc(uint16_t(bytes), discipline);
    // The data starts right behind the header, and the pointer is stored before bitmap_alloc lays
    // out the planes. With a pixel shift of 3, a width of 20 gives (19 >> 3) + 1 = 3 bytes a row.
    far_wdw(far_add(h, BM_DATA), far_add(h, BM_HEADER_SIZE));
    return bitmap_alloc(width, height, with_mask ? 1 : 0, KIND_BITMAP, h);
}

void bitmap_blit_at(uint32_t dst, uint32_t src, int16_t x, int16_t y, uint8_t flags) {
    const bm_info s = bm_read(src);
    blit_rect r = {int16_t(s.width), int16_t(s.height), 0, 0, x, y};
    drv_blit(src, dst, &r, flags);
}

uint32_t bitmap_extract(uint32_t src, const blit_rect* r, int16_t discipline) {
    const bm_info s = bm_read(src);
    uint32_t h = arena_bitmap(r->w, r->h, s.mask != 0, discipline);
    if (!h) return 0;
    // The piece lands at (0, 0) of the new bitmap; dx and dy of r are ignored.
    blit_rect piece = {r->w, r->h, r->sx, r->sy, 0, 0};
    drv_blit(src, h, &piece, 3);
    return h;
}

void bitmap_copy_into(uint32_t src, uint32_t dst, uint8_t flags) {
    const bm_info s = bm_read(src);
    // Read before bitmap_alloc rewrites the header. The destination's own mask decides, not the
    // source's.
    const bool mask = far_rdw(far_add(dst, BM_MASK)) != 0;
    bitmap_alloc(int16_t(s.width), int16_t(s.height), mask ? 1 : 0, KIND_BITMAP, dst);
    blit_rect r = {int16_t(s.width), int16_t(s.height), 0, 0, 0, 0};
    drv_blit(src, dst, &r, flags);
}

void bitmap_make_shifted(uint32_t src, int16_t shift, uint32_t dst) {
    const bm_info s = bm_read(src);
    if (shift <= 0) {
        bitmap_copy_into(src, dst, s.mask ? 3 : 1);
        return;
    }
    if (!s.sane || s.bpr == 0 || far_rdw(far_add(dst, BM_DATA)) == 0) return;
    // Only the bit shift within a byte is applied here, so k is 0 to 7.
    const int k = (shift * dg_rw(GFX_BITS_PER_PIXEL)) & 7;
    // wider when some row has an opaque pixel (mask bit 0) among the last k
    // pixels of its last byte; without a mask every pixel is opaque
    bool wider = false;
    // For k = 3 this is 0x07: a last mask byte of 0xF8 has opaque pixels there and widens the
    // bitmap, while 0xFF does not.
    const uint8_t low = uint8_t((1 << k) - 1);
    for (int y = 0; y < s.height && k && !wider; y++) {
        uint8_t last = s.mask ? gfx_rb(far_at(s.mask, unsigned(y) * s.bpr + s.bpr - 1)) : 0;
        wider = (~last & low) != 0;
    }
    bitmap_alloc(clamp16(s.width + (wider ? 8 : 0)), int16_t(s.height), s.mask ? 1 : 0, KIND_BITMAP, dst);
    // Read again after the refit, since a wider bitmap has its own row length and plane stride,
    // different from the source's.
    const bm_info d = bm_read(dst);
    // Each output byte joins the high bits of its source byte with the low k bits of the one
    // before. With k = 3 and fill 0, a one-byte row of 0xFF becomes 0x1F, 0xE0 when widened.
    auto shift_plane = [&](uint32_t from, uint32_t to, uint8_t fill) {
        for (int y = 0; y < s.height; y++) {
            uint32_t in = far_at(from, unsigned(y) * s.bpr), out = far_at(to, unsigned(y) * d.bpr);
            uint8_t prev = fill;
            for (unsigned j = 0; j < d.bpr; j++) {
                uint8_t cur = j < s.bpr ? gfx_rb(far_at(in, j)) : fill;
                gfx_wb(far_at(out, j), k ? uint8_t(cur >> k | prev << (8 - k)) : cur);
                prev = cur;
            }
        }
    };
    // Zeros enter the data planes, so the margin adds nothing when the sprite is ORed in.
    for (int p = 0; p < 4; p++)
        shift_plane(far_at(s.data, unsigned(p) * s.stride), far_at(d.data, unsigned(p) * d.stride), 0x00);
    if (s.mask && d.mask) shift_plane(s.mask, d.mask, 0xFF);  // transparent bits enter
}

void bitmap_blit_masked_shift(uint32_t src, uint32_t dst, const blit_rect* r, int16_t merge) {
    // The pixels of dx that the x mask drops and that lie within a byte: with a mask of 0xFFF8, dx
    // = 13 gives k = 5. They are made up for by shifting the sprite.
    const int k = r->dx & ~dg_rw(GFX_X_MASK) & 7;
    bool pushed;
    uint32_t sprite = shifted_sprite(src, k, &pushed);
    if (!sprite) return;
    // A copy, so the caller's rectangle keeps its width while this one grows to take in the pixels
    // shifted into the next byte.
    blit_rect rr = *r;
    if (k) rr.w = clamp16(rr.w + 8);
    drv_blit_masked(sprite, dst, &rr, 1);
    if (merge) mask_and_rect(sprite, dst, &rr);
    // Popped last, because both the blit and the mask merge read the temporary sprite.
    if (pushed) arena_pop(1);
}

void bitmap_composite_behind(uint32_t sprite, uint32_t dst, int16_t x, int16_t y) {
    bool pushed;
    uint32_t spr = shifted_sprite(sprite, x & 7, &pushed);
    if (!spr) return;
    const bm_info s = bm_read(spr), d = bm_read(dst);
    blit_rect r = {int16_t(s.width), int16_t(s.height), 0, 0, x, y};
    byte_rect c;
    // Without a destination mask nothing is drawn, but the temporary sprite is still popped below.
    if (d.mask && clip_rect(spr, dst, &r, &c)) {
        const unsigned s_off = unsigned(c.sy) * s.bpr + unsigned(c.sx), d_off = unsigned(c.dy) * d.bpr + unsigned(c.dx);
        for (int p = 0; p < 4; p++) {
            // The loop reads each destination byte and writes it back, so on screen both the read
            // and the write plane must be p.
            if (d.screen) {
                ega_map_mask(uint8_t(1 << p));
                ega_read_map(uint8_t(p));
            }
            for (int row = 0; row < c.rows; row++) {
                uint32_t sp = far_at(s.data, unsigned(p) * s.stride + s_off + unsigned(row) * s.bpr);
                uint32_t sm = far_at(s.mask, s_off + unsigned(row) * s.bpr);
                uint32_t dp = far_at(d.data, unsigned(p) * d.stride + d_off + unsigned(row) * d.bpr);
                uint32_t dm = far_at(d.mask, d_off + unsigned(row) * d.bpr);
                for (int k = 0; k < c.bytes; k++) {
                    // A sprite without a mask counts as opaque everywhere. For sprite 0xC3, sprite
                    // mask 0x3C and destination mask 0xF0, 0xC0 is ORed in. The destination's mask
                    // stays as it was.
                    uint8_t cover = s.mask ? gfx_rb(far_at(sm, unsigned(k))) : 0;
                    uint8_t v = uint8_t(gfx_rb(far_at(dp, unsigned(k))) |
                                        (gfx_rb(far_at(sp, unsigned(k))) & ~cover & gfx_rb(far_at(dm, unsigned(k)))));
                    gfx_wb(far_at(dp, unsigned(k)), v);
                }
            }
        }
        // Turns all four planes back on for later writes.
        if (d.screen) ega_map_mask(0x0F);
    }
    if (pushed) arena_pop(1);
}

void ega_sprite_over_bg(uint32_t sprite, uint32_t dst, uint32_t bg, uint32_t offset_rec, const blit_rect* r) {
    byte_rect c;
    if (!clip_rect(sprite, dst, r, &c)) return;
    const bm_info s = bm_read(sprite), d = bm_read(dst), b = bm_read(bg);
    if (!s.mask || !b.sane) return;
    unsigned origin = 0;
    int rows = c.rows;
    if (offset_rec) {
        origin = far_rw(offset_rec);
        // Read as signed: zero or a negative count sets no limit, and a positive one can only
        // lower the clipped row count.
        int limit = int16_t(far_rw(far_add(offset_rec, 2)));
        if (limit > 0) rows = std::min(rows, limit);
    }
    const unsigned s_off = unsigned(c.sy) * s.bpr + unsigned(c.sx);
    const unsigned d_off = unsigned(c.dy) * d.bpr + unsigned(c.dx);
    // Uses the clipped destination position, not the sprite's, so the background stays lined up
    // with the page wherever the sprite moves.
    const unsigned b_off = unsigned(c.dy) * b.bpr + unsigned(c.dx) + origin;
    for (int p = 0; p < 4; p++) {
        if (d.screen) ega_map_mask(uint8_t(1 << p));
        if (b.screen) ega_read_map(uint8_t(p));
        rows_composite(far_at(s.data, unsigned(p) * s.stride + s_off), far_at(s.mask, s_off),
                       far_at(b.data, unsigned(p) * b.stride + b_off), far_at(d.data, unsigned(p) * d.stride + d_off),
                       uint16_t(s.bpr), uint16_t(b.bpr), uint16_t(d.bpr), rows, c.bytes);
    }
    if (d.screen) ega_map_mask(0x0F);
}

void ega_save_rect(uint32_t src, uint16_t bytes, int16_t rows, uint32_t dst, uint16_t src_stride) {
    // In write mode 1 each read fills the latches from all four planes and each write stores them,
    // so one pass copies every plane. This works only if both ends are in video memory.
    ega_gc(GC_MODE, 1);
    for (int y = 0; y < rows; y++)
        vmovedata(far_seg(src), uint16_t(far_off(src) + y * src_stride), far_seg(dst),
                  uint16_t(far_off(dst) + y * bytes), bytes);
    // Mode 0 must come back, or later writes would store the latches instead of the processor's
    // data.
    ega_gc(GC_MODE, 0);
}

void mask_and_rect(uint32_t src, uint32_t dst, const blit_rect* r) {
    byte_rect c;
    if (!clip_rect(src, dst, r, &c)) return;
    const bm_info s = bm_read(src), d = bm_read(dst);
    if (!s.mask || !d.mask) return;
    for (int y = 0; y < c.rows; y++) {
        uint32_t sm = far_at(s.mask, unsigned(c.sy + y) * s.bpr + unsigned(c.sx));
        uint32_t dm = far_at(d.mask, unsigned(c.dy + y) * d.bpr + unsigned(c.dx));
        // A 0 bit means opaque, so the AND leaves opaque whatever either mask had opaque.
        for (int k = 0; k < c.bytes; k++)
            gfx_wb(far_at(dm, unsigned(k)), uint8_t(gfx_rb(far_at(dm, unsigned(k))) & gfx_rb(far_at(sm, unsigned(k)))));
    }
}

void bitmap_opaque_extent(uint32_t bm, int16_t* left, int16_t* right) {
    const bm_info b = bm_read(bm);
    // At least 1, as it divides below.
    const int bpp = std::max<int>(dg_rw(GFX_BITS_PER_PIXEL), 1);
    uint8_t first = 0xFF, last = 0xFF;
    if (b.mask && b.sane && b.bpr) {
        // A bit stays 1 only if that column is transparent in every row.
        for (int y = 0; y < b.height; y++) {
            first &= gfx_rb(far_at(b.mask, unsigned(y) * b.bpr));
            last &= gfx_rb(far_at(b.mask, unsigned(y) * b.bpr + b.bpr - 1));
        }
    } else {
        first = last = 0;  // no mask: every column may be opaque
    }
    // At 1 bit per pixel and 3 bytes a row, first = 0xE0 gives left = 3, and last = 0x0F gives
    // right = 24 - 4 - 1 = 19. Transparent columns further in than one byte are not looked for.
    int lead = 0, trail = 0;
    while (lead < 8 && (first >> (7 - lead) & 1)) lead++;
    while (trail < 8 && (last >> trail & 1)) trail++;
    *left = int16_t(lead / bpp);
    *right = int16_t(int(b.bpr) * 8 - trail / bpp - 1);
}
