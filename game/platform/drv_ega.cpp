// The EGA driver's pixel movers; see drv_ega.h.
//
// Registers used (graphics controller, port 0x3CE/0x3CF):
//   0 set/reset value      1 enable set/reset    2 colour compare
//   3 function select (bits 3-4: replace, AND, OR, XOR)
//   4 read map select      5 mode (bits 0-1 write mode, bit 3 read mode)
//   7 colour don't care    8 bit mask
// and the sequencer's map mask (port 0x3C4/0x3C5, register 2).
#include "platform/drv_ega.h"

#include <algorithm>

#include "host/host.h"
#include "host/mem.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

constexpr int SCREEN_ROW_BYTES = 40;
constexpr uint16_t TEXT_MAX_PIXELS = 320;
// DIFFERS: the row buffers of text and shifted copies were 40 bytes per
// row; a glyph or sprite row ending at the right edge with a sub-byte shift
// wrote its spill into byte 40, one past the row. Two bytes of room.
constexpr int ROW_BUFFER_BYTES = 42;

constexpr uint8_t MODE_WRITE0 = 0x00, MODE_WRITE1 = 0x01, MODE_WRITE2 = 0x02, MODE_WRITE2_READ1 = 0x0A;

uint32_t far_at(uint32_t fp, unsigned delta) { return far_add(fp, int32_t(delta & 0xFFFF)); }

int min3(int a, int b, int c) { return std::min(a, std::min(b, c)); }

// A colour's plane bits written under a bit mask, for one byte of either
// kind of bitmap: through write mode 2 on a screen (the caller has set
// write mode 2 and map mask 15), or plane by plane into memory.
void put_colour(uint32_t at, uint16_t stride, bool video, uint8_t mask, uint8_t colour) {
    if (!mask) return;
    if (video) {
        uint16_t off = video_off(at);
        ega_gc(GC_BIT_MASK, mask);
        vga_rd(off);  // the latches keep the pixels outside the mask
        vga_wr(off, colour);
        return;
    }
    for (int p = 0; p < 4; p++) {
        uint32_t a = far_at(at, unsigned(p) * stride);
        uint8_t old = far_rb(a);
        far_wb(a, uint8_t((old & ~mask) | ((colour >> p & 1) ? mask : 0)));
    }
}

// The display's row of a set/reset primitive: the byte holding pixel x of
// row y in DRAW_SEG, and whether that segment is video memory at all.
struct draw_target {
    uint16_t base;
    bool video;
};
draw_target draw_target_now() {
    uint16_t seg = dg_rw(DRAW_SEG);
    return {uint16_t(seg * 16u), seg_is_video(seg)};
}
uint16_t draw_offset(const draw_target& t, int x, int y) {
    return uint16_t(t.base + unsigned(y) * SCREEN_ROW_BYTES + unsigned(x >> 3));
}
// One byte under the bit mask, latches loaded first.
void sr_write(const draw_target& t, uint16_t off, uint8_t mask) {
    if (!t.video) return;
    ega_gc(GC_BIT_MASK, mask);
    vga_rd(off);
    vga_wr(off, 0xFF);
}

}  // namespace

// --- helpers ---------------------------------------------------------------------

blit_rect blit_rect_at(uint32_t fp) {
    return {int16_t(far_rw(fp)),
            int16_t(far_rw(far_add(fp, 2))),
            int16_t(far_rw(far_add(fp, 4))),
            int16_t(far_rw(far_add(fp, 6))),
            int16_t(far_rw(far_add(fp, 8))),
            int16_t(far_rw(far_add(fp, 10)))};
}

bm_info bm_read(uint32_t h) {
    bm_info b;
    b.width = int16_t(far_rw(far_add(h, BM_WIDTH)));
    b.height = int16_t(far_rw(far_add(h, BM_HEIGHT)));
    b.size = far_rw(far_add(h, BM_SIZE));
    b.data = far_rdw(far_add(h, BM_DATA));
    b.mask = far_rdw(far_add(h, BM_MASK));
    b.bpr = far_rw(far_add(h, BM_ROW_BYTES));
    b.kind = far_rb(far_add(h, BM_KIND));
    b.screen = b.kind == KIND_SCREEN;
    b.stride = b.screen ? 0 : uint16_t(unsigned(b.height) * b.bpr);
    // DIFFERS: widths and heights come from pictures the player supplies;
    // a bitmap whose one plane would not fit a segment is treated as empty
    // so that no row loop runs over more than 64 KiB per plane.
    b.sane = b.height >= 0 && uint32_t(b.height) * b.bpr <= 0x10000u;
    return b;
}

uint8_t gfx_rb(uint32_t fp) {
    return seg_is_video(far_seg(fp)) ? vga_rd(video_off(fp)) : far_rb(fp);
}

void gfx_wb(uint32_t fp, uint8_t v) {
    if (seg_is_video(far_seg(fp))) vga_wr(video_off(fp), v);
    else far_wb(fp, v);
}

void ega_map_mask(uint8_t planes) { vga_outw(VGA_SEQ_INDEX, uint16_t(planes << 8 | 0x02)); }
void ega_read_map(uint8_t plane) { ega_gc(GC_READ_MAP, plane); }
void ega_gc(uint8_t reg, uint8_t value) { vga_outw(VGA_GC_INDEX, uint16_t(value << 8 | reg)); }

// --- clipping and copies -------------------------------------------------------

bool clip_rect(uint32_t src, uint32_t dst, const blit_rect* r, byte_rect* out) {
    const bm_info s = bm_read(src), d = bm_read(dst);
    if (!s.sane || !d.sane) return false;
    const int shift = dg_rw(GFX_PIXEL_SHIFT) & 7;
    int sx = r->sx >> shift, dx = r->dx >> shift, bytes = r->w >> shift;
    int sy = r->sy, dy = r->dy, rows = r->h;
    if (dx < 0) { sx -= dx; bytes += dx; dx = 0; }
    if (dy < 0) { sy -= dy; rows += dy; dy = 0; }
    // DIFFERS: a negative source position is clipped the same way instead
    // of reading before the bitmap.
    if (sx < 0) { dx -= sx; bytes += sx; sx = 0; }
    if (sy < 0) { dy -= sy; rows += sy; sy = 0; }
    rows = min3(rows, s.height - sy, d.height - dy);
    bytes = min3(bytes, int(s.bpr) - sx, int(d.bpr) - dx);
    if (rows <= 0 || bytes <= 0) return false;
    *out = {sx, sy, dx, dy, bytes, rows};
    return true;
}

void ega_blit(uint32_t src, uint32_t dst, const blit_rect* r, uint8_t flags) {
    byte_rect c;
    if (!clip_rect(src, dst, r, &c)) return;
    const bm_info s = bm_read(src), d = bm_read(dst);
    const uint16_t s_off = uint16_t(c.sy * s.bpr + c.sx), d_off = uint16_t(c.dy * d.bpr + c.dx);
    const bool masks = s.mask && d.mask;

    if (s.screen && d.screen) {
        if (!(flags & 1)) return;  // screens have no mask plane
        // latched copy: every byte read loads all four planes, every write
        // stores them
        ega_map_mask(0x0F);
        ega_gc(GC_MODE, MODE_WRITE1);
        for (int y = 0; y < c.rows; y++)
            vmovedata(far_seg(s.data), uint16_t(far_off(s.data) + s_off + y * s.bpr), far_seg(d.data),
                      uint16_t(far_off(d.data) + d_off + y * d.bpr), uint16_t(c.bytes));
        ega_gc(GC_MODE, MODE_WRITE0);
        return;
    }

    int first, last;  // plane numbers; 4 is the mask
    if (flags & 1) {
        first = 0;
        last = (flags & 2) && masks ? 4 : 3;
    } else if ((flags & 2) && masks) {
        first = last = 4;
    } else {
        return;
    }
    const bool whole = s.bpr == unsigned(c.bytes) && d.bpr == unsigned(c.bytes) &&
                       uint32_t(c.bytes) * uint32_t(c.rows) <= 0xFFFF;
    for (int p = first; p <= last; p++) {
        // the mask is reached by continuing the plane stride past plane 3;
        // alone, from the mask pointer
        uint32_t sp = p < 4 || (flags & 1) ? far_at(s.data, unsigned(p) * s.stride) : s.mask;
        uint32_t dp = p < 4 || (flags & 1) ? far_at(d.data, unsigned(p) * d.stride) : d.mask;
        sp = far_at(sp, s_off);
        dp = far_at(dp, d_off);
        if (s.screen) ega_read_map(uint8_t(p & 3));
        if (d.screen) ega_map_mask(uint8_t(1 << (p & 3)));
        if (whole) {
            vmovedata(far_seg(sp), far_off(sp), far_seg(dp), far_off(dp), uint16_t(c.bytes * c.rows));
            continue;
        }
        for (int y = 0; y < c.rows; y++)
            vmovedata(far_seg(sp), uint16_t(far_off(sp) + y * s.bpr), far_seg(dp),
                      uint16_t(far_off(dp) + y * d.bpr), uint16_t(c.bytes));
    }
    if (s.screen || d.screen) ega_map_mask(0x0F);
}

void rows_mask_or(uint32_t src, uint32_t mask, uint32_t dst, uint16_t src_stride, uint16_t dst_stride,
                  int rows, int bytes) {
    for (int y = 0; y < rows; y++) {
        uint32_t s = far_at(src, unsigned(y) * src_stride), m = far_at(mask, unsigned(y) * src_stride);
        uint32_t d = far_at(dst, unsigned(y) * dst_stride);
        for (int k = bytes - 1; k >= 0; k--) {  // from the right end
            uint8_t v = uint8_t((gfx_rb(far_at(d, unsigned(k))) & gfx_rb(far_at(m, unsigned(k)))) |
                                gfx_rb(far_at(s, unsigned(k))));
            gfx_wb(far_at(d, unsigned(k)), v);
        }
    }
}

void rows_mask_blend(uint32_t src, uint32_t mask, uint32_t dst, uint16_t src_stride,
                     uint16_t dst_stride, int rows, int bytes) {
    for (int y = 0; y < rows; y++) {
        uint32_t s = far_at(src, unsigned(y) * src_stride), m = far_at(mask, unsigned(y) * src_stride);
        uint32_t d = far_at(dst, unsigned(y) * dst_stride);
        for (int k = 0; k < bytes; k++) {
            uint8_t mk = gfx_rb(far_at(m, unsigned(k)));
            uint8_t v = uint8_t((gfx_rb(far_at(d, unsigned(k))) & mk) | (gfx_rb(far_at(s, unsigned(k))) & ~mk));
            gfx_wb(far_at(d, unsigned(k)), v);
        }
    }
}

void rows_composite(uint32_t a, uint32_t b, uint32_t c, uint32_t dst, uint16_t ab_stride,
                    uint16_t c_stride, uint16_t dst_stride, int rows, int bytes) {
    for (int y = 0; y < rows; y++) {
        uint32_t ra = far_at(a, unsigned(y) * ab_stride), rb = far_at(b, unsigned(y) * ab_stride);
        uint32_t rc = far_at(c, unsigned(y) * c_stride), rd = far_at(dst, unsigned(y) * dst_stride);
        for (int k = bytes - 1; k >= 0; k--) {
            uint8_t v = uint8_t(gfx_rb(far_at(ra, unsigned(k))) |
                                (gfx_rb(far_at(rb, unsigned(k))) & gfx_rb(far_at(rc, unsigned(k)))));
            gfx_wb(far_at(rd, unsigned(k)), v);
        }
    }
}

void make_mask_plane(uint32_t src, uint32_t dst, uint16_t data_size) {
    const uint16_t plane = data_size / 4;
    for (unsigned k = 0; k < plane; k++) {
        uint8_t any = 0;
        for (unsigned p = 0; p < 4; p++) any |= gfx_rb(far_at(src, p * plane + k));
        gfx_wb(far_at(dst, k), uint8_t(~any));
    }
}

void ega_blit_masked(uint32_t src, uint32_t dst, const blit_rect* r, int16_t mode) {
    byte_rect c;
    if (!clip_rect(src, dst, r, &c)) return;
    const bm_info s = bm_read(src), d = bm_read(dst);
    if (!s.mask) return;  // nothing says what is transparent
    const uint16_t s_off = uint16_t(c.sy * s.bpr + c.sx), d_off = uint16_t(c.dy * d.bpr + c.dx);
    // the mask is read in the data's segment at the same row and byte
    const uint32_t mask = far_ptr(far_seg(s.data), uint16_t(far_off(s.mask) + s_off));
    for (int p = 0; p < 4; p++) {
        uint32_t sp = far_at(s.data, unsigned(p) * s.stride + s_off);
        uint32_t dp = far_at(d.data, unsigned(p) * d.stride + d_off);
        if (s.screen) ega_read_map(uint8_t(p));
        if (d.screen) {
            ega_map_mask(uint8_t(1 << p));
            ega_read_map(uint8_t(p));
        }
        if (mode) rows_mask_or(sp, mask, dp, uint16_t(s.bpr), uint16_t(d.bpr), c.rows, c.bytes);
        else rows_mask_blend(sp, mask, dp, uint16_t(s.bpr), uint16_t(d.bpr), c.rows, c.bytes);
    }
    if (s.screen || d.screen) ega_map_mask(0x0F);
}

void ega_blit_shifted(uint32_t src, uint32_t dst, const blit_rect* r) {
    const bm_info s = bm_read(src), d = bm_read(dst);
    if (!s.sane || !d.sane) return;
    int w = r->w, h = r->h, sx = r->sx, sy = r->sy, dx = r->dx, dy = r->dy;
    // DIFFERS: the caller promises a rectangle inside both bitmaps; values
    // from pictures are not trusted, so the rectangle is cut to both (and
    // to the row buffer) instead of writing outside them.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = min3(w, int(s.bpr) * 8 - sx, int(d.bpr) * 8 - dx);
    w = std::min(w, int(TEXT_MAX_PIXELS) - (dx & 7));
    h = min3(h, s.height - sy, d.height - dy);
    if (w <= 0 || h <= 0) return;

    const int src_bytes = ((sx + w - 1) >> 3) - (sx >> 3) + 1;  // at most 40 + 1
    const int dst_bytes = ((dx + w - 1) >> 3) - (dx >> 3) + 1;
    const int delta = (sx & 7) - (dx & 7);
    const uint8_t keep_left = dg_rb(uint16_t(EDGE_MASKS + (dx & 7)));
    const uint8_t right = uint8_t(0xFF << (7 - ((dx + w - 1) & 7)));
    // The row buffer: the four planes 40 (here 42 + padding) bytes apart,
    // one zero byte ahead of each so a leftward shift reads 0.
    uint8_t buf[4][1 + ROW_BUFFER_BYTES + 2];

    for (int y = 0; y < h; y++) {
        const unsigned s_row = unsigned(sy + y) * s.bpr + unsigned(sx >> 3);
        const unsigned d_row = unsigned(dy + y) * d.bpr + unsigned(dx >> 3);
        for (int p = 0; p < 4; p++) {
            if (s.screen) ega_read_map(uint8_t(p));
            uint32_t from = far_at(s.data, unsigned(p) * s.stride + s_row);
            buf[p][0] = 0;
            for (int k = 0; k < src_bytes; k++) buf[p][1 + k] = gfx_rb(far_at(from, unsigned(k)));
            for (int k = src_bytes; k < ROW_BUFFER_BYTES + 2; k++) buf[p][1 + k] = 0;
        }
        for (int p = 0; p < 4; p++) {
            if (d.screen) {
                ega_map_mask(uint8_t(1 << p));
                ega_read_map(uint8_t(p));
            }
            uint32_t to = far_at(d.data, unsigned(p) * d.stride + d_row);
            for (int j = 0; j < dst_bytes; j++) {
                int pos = 8 * j + delta + 8;  // bit position in buf, past the pad byte
                int b = pos >> 3, sh = pos & 7;
                uint8_t v = sh ? uint8_t(buf[p][b] << sh | buf[p][b + 1] >> (8 - sh)) : buf[p][b];
                uint8_t write = 0xFF;
                if (j == 0) write = uint8_t(~keep_left);
                if (j == dst_bytes - 1) write &= right;
                uint32_t at = far_at(to, unsigned(j));
                if (write != 0xFF) v = uint8_t((gfx_rb(at) & ~write) | (v & write));
                gfx_wb(at, v);
            }
        }
    }
    if (s.screen || d.screen) ega_map_mask(0x0F);
}

// --- video memory --------------------------------------------------------------------

void ega_copy_page(uint32_t src_page, uint32_t dst_page) {
    uint32_t s = far_rdw(far_add(src_page, BM_DATA)), d = far_rdw(far_add(dst_page, BM_DATA));
    ega_gc(GC_MODE, MODE_WRITE1);
    ega_map_mask(0x0F);
    vmovedata(far_seg(s), far_off(s), far_seg(d), far_off(d), PAGE_BYTES);
    ega_gc(GC_MODE, MODE_WRITE0);
}

void ega_latch_copy(uint32_t src, uint32_t dst, uint16_t bytes, int16_t rows, uint16_t extra,
                    int16_t row_index, uint16_t stride) {
    const uint16_t start = uint16_t(extra + row_index * stride);
    ega_gc(GC_MODE, MODE_WRITE1);
    if (bytes == stride && uint32_t(bytes) * uint32_t(std::max<int16_t>(rows, 0)) <= 0xFFFF) {
        if (rows > 0)
            vmovedata(far_seg(src), uint16_t(far_off(src) + start), far_seg(dst), uint16_t(far_off(dst) + start),
                      uint16_t(bytes * rows));
    } else {
        for (int y = 0; y < rows; y++) {
            uint16_t o = uint16_t(start + y * stride);
            vmovedata(far_seg(src), uint16_t(far_off(src) + o), far_seg(dst), uint16_t(far_off(dst) + o), bytes);
        }
    }
    ega_gc(GC_MODE, MODE_WRITE0);
}

void ega_latch_copy_to40(uint32_t src, uint16_t bytes, int16_t rows, uint32_t dst, uint16_t src_stride) {
    ega_gc(GC_MODE, MODE_WRITE1);
    for (int y = 0; y < rows; y++)
        vmovedata(far_seg(src), uint16_t(far_off(src) + y * src_stride), far_seg(dst),
                  uint16_t(far_off(dst) + y * SCREEN_ROW_BYTES), bytes);
    ega_gc(GC_MODE, MODE_WRITE0);
}

void ega_blinds(uint32_t dst_page, uint32_t src_page) {
    const uint32_t s = far_rdw(far_add(src_page, BM_DATA)), d = far_rdw(far_add(dst_page, BM_DATA));
    ega_gc(GC_BIT_MASK, 0xFF);
    ega_map_mask(0x0F);
    for (int pass = 0; pass < 5; pass++) {
        const uint32_t began = dg_rdw(TICK_COUNT);
        for (unsigned off = dg_rw(uint16_t(BLINDS_ROWS + 2 * pass)); off < PAGE_BYTES; off += 5 * SCREEN_ROW_BYTES) {
            ega_gc(GC_MODE, MODE_WRITE2);  // the row to colour 0
            for (unsigned k = 0; k < SCREEN_ROW_BYTES; k++) gfx_wb(far_at(d, off + k), 0);
            ega_gc(GC_MODE, MODE_WRITE1);  // then the same row of the source
            vmovedata(far_seg(s), uint16_t(far_off(s) + off), far_seg(d), uint16_t(far_off(d) + off),
                      SCREEN_ROW_BYTES);
        }
        // DIFFERS: the wait also ends after a quarter second of host time,
        // so that a stopped timer cannot hang the transition.
        const uint64_t give_up = host_now_ns() + 250000000ull;
        while (dg_rdw(TICK_COUNT) - began < 3 && host_now_ns() < give_up) host_pump();
    }
    ega_gc(GC_MODE, MODE_WRITE0);
}

void ega_recolour_rect(uint32_t bm, uint8_t old_colour, uint8_t new_colour, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1) {
    const bm_info b = bm_read(bm);
    if (!b.sane) return;
    const int left = std::max<int>(x0, 0), top = std::max<int>(y0, 0);
    const int right = std::min<int>(x1, b.width), bottom = std::min<int>(y1, b.height);
    if (left >= right || top >= bottom) return;
    const bool video = seg_is_video(far_seg(b.data));
    if (video) {
        ega_gc(GC_MODE, MODE_WRITE2_READ1);
        ega_gc(GC_COMPARE, old_colour & 0x0F);
        ega_gc(GC_DONT_CARE, 0x0F);
        ega_map_mask(0x0F);
    }
    for (int y = top; y < bottom; y++) {
        for (int col = left >> 3; col <= (right - 1) >> 3; col++) {
            uint8_t inside = 0xFF;
            if (col == left >> 3) inside &= uint8_t(0xFF >> (left & 7));
            if (col == (right - 1) >> 3) inside &= uint8_t(0xFF << (7 - ((right - 1) & 7)));
            uint32_t at = far_at(b.data, unsigned(y) * b.bpr + unsigned(col));
            uint8_t match;
            if (video) {
                match = vga_rd(video_off(at));  // read mode 1: pixels of the compare colour
            } else {
                match = 0xFF;
                for (int p = 0; p < 4; p++)
                    match &= uint8_t(far_rb(far_at(at, unsigned(p) * b.stride)) ^ ((old_colour >> p & 1) ? 0 : 0xFF));
            }
            match &= inside;
            if (!match) continue;
            if (video) {
                ega_gc(GC_BIT_MASK, match);
                vga_wr(video_off(at), new_colour);  // write mode 2 over the latches just read
            } else {
                put_colour(at, b.stride, false, match, new_colour);
            }
        }
    }
    if (video) {
        ega_gc(GC_MODE, MODE_WRITE0);
        ega_gc(GC_COMPARE, 0);
        ega_gc(GC_BIT_MASK, 0xFF);
    }
}

// --- text ------------------------------------------------------------------------------

void ega_draw_text(uint32_t dst, int16_t x, int16_t y, uint32_t text) {
    const bm_info b = bm_read(dst);
    const uint16_t font = dg_rw(FONT_SEG);
    const int start = x & 7;
    // 1. compose the glyphs into the bit buffer, from bit x mod 8
    uint8_t buf[8][ROW_BUFFER_BYTES] = {};
    int pos = start;
    for (unsigned i = 0; i < 0xFFFF; i++) {  // a text never runs past its segment
        uint8_t ch = far_rb(far_at(text, i));
        if (!ch) break;
        unsigned g = ch >= FONT_FIRST && ch <= FONT_LAST ? ch - FONT_FIRST : 0;
        uint16_t glyph = uint16_t(g * FONT_GLYPH_BYTES);
        int advance = mem_rb(font, glyph);
        if (pos + advance > TEXT_MAX_PIXELS) break;
        const int col = pos >> 3, sh = pos & 7;
        for (int row = 0; row < 8; row++) {
            uint8_t bits = mem_rb(font, uint16_t(glyph + 1 + row));
            buf[row][col] |= uint8_t(bits >> sh);
            if (sh) buf[row][col + 1] |= uint8_t(bits << (8 - sh));  // the spill byte at the right edge
        }
        pos += advance;
    }
    // 2. cut at the right edge and the bottom
    const int base_x = x - start;  // x rounded down to a multiple of 8
    int end = pos;                 // in buffer pixels, exclusive
    if (base_x + end > b.width) {
        end = b.width - base_x;
        dg_ww(TEXT_END_X, uint16_t(b.width - start));
    } else {
        dg_ww(TEXT_END_X, uint16_t(base_x + pos));
    }
    dg_ww(TEXT_Y, uint16_t(y));
    const int rows = std::min(8, b.height - y);
    if (!b.sane || end <= start || rows <= 0) return;

    // 3. background under the text's cells, then the glyph bits
    const bool video = seg_is_video(far_seg(b.data));
    const uint8_t fg = dg_rb(UI_COLOURS), bg = dg_rb(uint16_t(UI_COLOURS + 1));
    if (video) {
        ega_gc(GC_MODE, MODE_WRITE2);
        ega_map_mask(0x0F);
    }
    const int first_col = base_x >> 3, last = (end - 1) >> 3;
    for (int row = 0; row < rows; row++) {
        if (y + row < 0) continue;
        for (int j = start >> 3; j <= last; j++) {
            if (first_col + j < 0) continue;
            uint8_t inside = 0xFF;
            if (j == start >> 3) inside &= uint8_t(0xFF >> (start & 7));
            if (j == last) inside &= uint8_t(0xFF << (7 - ((end - 1) & 7)));
            uint32_t at = far_at(b.data, unsigned(y + row) * b.bpr + unsigned(first_col + j));
            put_colour(at, b.stride, video, inside, bg);
            put_colour(at, b.stride, video, buf[row][j], fg);
        }
    }
    // 4. back to the plain state
    if (video) {
        ega_gc(GC_BIT_MASK, 0xFF);
        ega_gc(GC_MODE, MODE_WRITE0);
    }
}

// --- set/reset primitives ----------------------------------------------------------------

void ega_setreset_on() {
    ega_gc(GC_ENABLE_SR, 0x0F);
    ega_gc(GC_FUNCTION, dg_rb(SETRESET_FUNCTION));
}

void ega_setreset_off() {
    ega_gc(GC_SET_RESET, 0);
    ega_gc(GC_ENABLE_SR, 0);
    ega_gc(GC_FUNCTION, 0);
    ega_gc(GC_BIT_MASK, 0xFF);
}

namespace {
// The pixels a..z of row y, a <= z, unclipped, in the set/reset colour.
void span_write(const draw_target& t, int a, int z, int y) {
    const int ca = a >> 3, cz = z >> 3;
    const uint8_t lmask = uint8_t(0xFF >> (a & 7)), rmask = uint8_t(0xFF << (7 - (z & 7)));
    if (ca == cz) {
        sr_write(t, draw_offset(t, a, y), uint8_t(lmask & rmask));
        return;
    }
    sr_write(t, draw_offset(t, a, y), lmask);
    for (int c = ca + 1; c < cz; c++) sr_write(t, draw_offset(t, c * 8, y), 0xFF);
    sr_write(t, draw_offset(t, z, y), rmask);
}
}  // namespace

void ega_hspan(int16_t x0, int16_t x1, int16_t y, uint8_t colour) {
    const int left = dg_rsw(CLIP_LEFT), top = dg_rsw(CLIP_TOP), bottom = dg_rsw(CLIP_BOTTOM),
              right = dg_rsw(CLIP_RIGHT);
    if (y < top || y > bottom || x1 < left || x0 > right) return;
    const int a = std::max<int>(x0, left), z = std::min<int>(x1, right);
    if (a > z) return;
    ega_gc(GC_SET_RESET, colour);
    span_write(draw_target_now(), a, z, y);
}

void ega_fill_rows(int16_t first, uint8_t colour) {
    const int bottom = dg_rsw(CLIP_BOTTOM);
    if (first > bottom) return;
    ega_setreset_on();
    ega_gc(GC_SET_RESET, colour);
    ega_gc(GC_BIT_MASK, 0xFF);
    const draw_target t = draw_target_now();
    if (t.video)
        for (int y = first; y < bottom; y++)
            for (int c = 0; c < SCREEN_ROW_BYTES; c++) {
                uint16_t off = draw_offset(t, c * 8, y);
                vga_rd(off);
                vga_wr(off, 0xFF);
            }
    ega_setreset_off();
}

void ega_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour) {
    ega_setreset_on();
    ega_gc(GC_SET_RESET, colour);
    const draw_target t = draw_target_now();
    if (x0 == x1) {  // vertical: one pixel per row
        const uint8_t m = uint8_t(0x80 >> (x0 & 7));
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); y++) sr_write(t, draw_offset(t, x0, y), m);
        ega_setreset_off();
        return;
    }
    if (x0 > x1) {  // drawn from the left end
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 == y1) {
        // like a span, but unclipped: the toolkit's boxes are rows of lines,
        // drawn whatever clip the road left on its view
        span_write(t, x0, x1, y0);
        ega_setreset_off();
        return;
    }
    const int dx = x1 - x0, dy = std::abs(y1 - y0), sy = y1 > y0 ? 1 : -1;
    int x = x0, y = y0;
    if (dx >= dy) {
        // along x: the pixels of one byte are gathered into one bit mask
        int e = 2 * dy - dx;
        uint8_t m = 0;
        for (int i = 0; i <= dx; i++) {
            m |= uint8_t(0x80 >> (x & 7));
            const bool step = e >= 0;
            if (i == dx || step || (x & 7) == 7) {
                sr_write(t, draw_offset(t, x, y), m);
                m = 0;
            }
            if (step) {
                y += sy;
                e -= 2 * dx;
            }
            e += 2 * dy;
            x++;
        }
    } else {
        int e = 2 * dx - dy;
        for (int i = 0; i <= dy; i++) {
            sr_write(t, draw_offset(t, x, y), uint8_t(0x80 >> (x & 7)));
            if (e >= 0) {
                x++;
                e -= 2 * dy;
            }
            e += 2 * dx;
            y += sy;
        }
    }
    ega_setreset_off();
}
