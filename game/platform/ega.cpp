// Frame composition: the four planes, read from the CRT start address down
// to the split row and from video offset 0 below it, through the 16
// palette registers into a 320 by 200 XRGB8888 frame. Every change to video
// memory, the start address, the split or the palette marks the frame
// dirty; a clean frame is not rebuilt. Composition is the host's hottest
// loop, so it picks at start-up the widest way the processor has: byte
// shuffles over whole runs of rows with AVX-512 or AVX2, 16 pixels per
// step with SSSE3, and plain lookup tables everywhere else. All give the
// same frame to the bit.
#include "platform/ega.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TQ_COMPOSE_SSSE3 1
#endif

#include "host/host.h"
#include "platform/vga.h"

const uint32_t ega_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

uint16_t start_addr;
int line_compare = EGA_H;  // first row shown from video offset 0; 200: no split
bool dirty = true;
// The attribute controller's palette registers, at their mode 0Dh values.
uint8_t palette_reg[EGA_PALETTE_REGS] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                         0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};

// Plane bytes become pixels through two tables. pair_spread[b] places bit
// 7 - j of b (pixel j of the byte) at bit 16 * (j / 2) + 4 * (j % 2), so
// that the four planes' entries, shifted by the plane number and ORed,
// give in each 16-bit lane the colour indices of two neighbouring pixels as
// one byte (left pixel in the low nibble). pairs[] then turns such a byte
// into both pixels' colours at once; it is built from the palette once per
// frame.
struct pair_spread_table {
    uint64_t v[256] = {};
    constexpr pair_spread_table() {
        for (int b = 0; b < 256; b++)
            for (int j = 0; j < 8; j++)
                if (b >> (7 - j) & 1) v[b] |= uint64_t(1) << (16 * (j / 2) + 4 * (j % 2));
    }
};
constexpr pair_spread_table pair_spread;

// The eight pixels of one byte position from the four plane bytes.
inline void compose_byte(uint32_t* out, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, const uint64_t pairs[256]) {
    const uint64_t* s = pair_spread.v;
    uint64_t k = s[b0] | s[b1] << 1 | s[b2] << 2 | s[b3] << 3;
    for (int q = 0; q < 4; q++) memcpy(out + 2 * q, &pairs[(k >> (16 * q)) & 0xFF], 8);
}

// spread[b]: byte j of the result is bit 7 - j of b, so that the four
// planes' entries combine into eight colour indices, one per byte, leftmost
// pixel in the lowest byte.
struct spread_table {
    uint64_t v[256] = {};
    constexpr spread_table() {
        for (int b = 0; b < 256; b++)
            for (int j = 0; j < 8; j++)
                if (b >> (7 - j) & 1) v[b] |= uint64_t(1) << (8 * j);
    }
};
constexpr spread_table spread;

#ifdef TQ_COMPOSE_SSSE3
bool use_ssse3 = __builtin_cpu_supports("ssse3");
bool use_avx2 = use_ssse3 && __builtin_cpu_supports("avx2");
bool has_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}
bool use_avx512 = use_avx2 && has_avx512();

// The AVX2 path works on 16 byte positions (128 pixels) at a time and
// never looks a plane byte up in a big table: each plane's 16 bytes go
// into both halves of a register, the high nibbles (pixels 0-3 of each
// byte) in the low half and the low nibbles (pixels 4-7) in the high half.
// A byte shuffle through nibble_bit[t][p] turns a nibble into plane p's
// colour bit of its pixel t, so four shuffles ORed give pixel t's colour
// index for all 16 positions (and pixel t + 4 in the other half). Two
// rounds of unpacking put the indices in screen order, and three more
// shuffles through the frame's channel tables give blue, green and red.
struct nibble_bit_table {
    alignas(32) uint8_t v[4][4][32] = {};
    constexpr nibble_bit_table() {
        for (int t = 0; t < 4; t++)
            for (int p = 0; p < 4; p++)
                for (int n = 0; n < 32; n++) v[t][p][n] = uint8_t(((n & 15) >> (3 - t) & 1) << p);
    }
};
constexpr nibble_bit_table nibble_bit;

// 32 colour indices, laid out as [pixels 0-3 of positions k..k+3 | pixels
// 4-7 of the same positions], to eight XRGB8888 pixels per position.
__attribute__((target("avx2"))) inline void emit_four_positions(uint32_t* out, __m256i idx, const __m256i chan[3]) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i bl = _mm256_shuffle_epi8(chan[0], idx), gr = _mm256_shuffle_epi8(chan[1], idx);
    __m256i rd = _mm256_shuffle_epi8(chan[2], idx);
    __m256i bg_lo = _mm256_unpacklo_epi8(bl, gr), bg_hi = _mm256_unpackhi_epi8(bl, gr);
    __m256i r_lo = _mm256_unpacklo_epi8(rd, zero), r_hi = _mm256_unpackhi_epi8(rd, zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(bg_lo, r_lo));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_unpackhi_epi16(bg_lo, r_lo));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_unpacklo_epi16(bg_hi, r_hi));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), _mm256_unpackhi_epi16(bg_hi, r_hi));
}

// The colour indices of 16 byte positions from plane 0's byte at p (the
// other planes 64 KiB apart): idx[i] holds positions 4i to 4i + 3 as
// emit_four_positions takes them.
__attribute__((target("avx2"))) inline void colour_indices_16(const uint8_t* p, __m256i idx[4]) {
    const __m256i nibble_shift = _mm256_setr_epi32(4, 4, 4, 4, 0, 0, 0, 0);
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    __m256i nib[4];
    for (int q = 0; q < 4; q++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q * VGA_PLANE_SIZE));
        nib[q] = _mm256_and_si256(_mm256_srlv_epi32(_mm256_broadcastsi128_si256(x), nibble_shift), low4);
    }
    __m256i px[4];  // px[t]: pixel t of each position | pixel t + 4
    for (int t = 0; t < 4; t++) {
#define TQ_NIBBLE_BIT(q) _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(nibble_bit.v[t][q])), nib[q])
        px[t] = _mm256_or_si256(_mm256_or_si256(TQ_NIBBLE_BIT(0), TQ_NIBBLE_BIT(1)),
                                _mm256_or_si256(TQ_NIBBLE_BIT(2), TQ_NIBBLE_BIT(3)));
#undef TQ_NIBBLE_BIT
    }
    __m256i a_lo = _mm256_unpacklo_epi8(px[0], px[1]), a_hi = _mm256_unpackhi_epi8(px[0], px[1]);
    __m256i b_lo = _mm256_unpacklo_epi8(px[2], px[3]), b_hi = _mm256_unpackhi_epi8(px[2], px[3]);
    idx[0] = _mm256_unpacklo_epi16(a_lo, b_lo);
    idx[1] = _mm256_unpackhi_epi16(a_lo, b_lo);
    idx[2] = _mm256_unpacklo_epi16(a_hi, b_hi);
    idx[3] = _mm256_unpackhi_epi16(a_hi, b_hi);
}

// 16 byte positions from plane 0's byte at p to 128 pixels.
__attribute__((target("avx2"))) inline void compose_16_avx2(uint32_t* out, const uint8_t* p, const __m256i chan[3]) {
    __m256i idx[4];
    colour_indices_16(p, idx);
    for (int i = 0; i < 4; i++) emit_four_positions(out + 32 * i, idx[i], chan);
}

// count consecutive byte positions from video offset off (off + count
// stays within the plane, count at least 16). A tail shorter than 16 is
// done by composing the last 16 positions again.
__attribute__((target("avx2"))) void compose_run_avx2(uint32_t* out, uint16_t off, int count, const uint8_t channel[3][16]) {
    __m256i chan[3];
    for (int ch = 0; ch < 3; ch++)
        chan[ch] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(channel[ch])));
    const uint8_t* p = planes + off;
    int c = 0;
    for (; c + 16 <= count; c += 16) compose_16_avx2(out + 8 * c, p + c, chan);
    if (c < count) compose_16_avx2(out + 8 * (count - 16), p + count - 16, chan);
}

// With AVX-512 (byte permutes) the 16 colours fit one register: each
// index is spread to a dword by a byte permute and looked up whole with a
// dword permute, 16 pixels at a time.
struct spread_dword_table {
    alignas(64) uint8_t v[2][64] = {};
    constexpr spread_dword_table() {
        for (int h = 0; h < 2; h++)
            for (int d = 0; d < 16; d++) {
                int pos = 2 * h + d / 8, px = d % 8;
                for (int b = 0; b < 4; b++) v[h][4 * d + b] = uint8_t(16 * (px / 4) + 4 * pos + px % 4);
            }
    }
};
constexpr spread_dword_table spread_dword;

#define TQ_AVX512 "avx2,avx512f,avx512bw,avx512vbmi"
__attribute__((target(TQ_AVX512))) inline void compose_16_avx512(uint32_t* out, const uint8_t* p, __m512i colours,
                                                                  const __m512i spread_idx[2]) {
    __m256i idx[4];
    colour_indices_16(p, idx);
    for (int i = 0; i < 4; i++) {
        __m512i f = _mm512_castsi256_si512(idx[i]);
        for (int h = 0; h < 2; h++) {
            __m512i d = _mm512_permutexvar_epi8(spread_idx[h], f);
            _mm512_storeu_si512(out + 32 * i + 16 * h, _mm512_permutexvar_epi32(d, colours));
        }
    }
}

__attribute__((target(TQ_AVX512))) void compose_run_avx512(uint32_t* out, uint16_t off, int count, const uint32_t colours[16]) {
    const __m512i pal = _mm512_loadu_si512(colours);
    const __m512i spread_idx[2] = {_mm512_load_si512(spread_dword.v[0]), _mm512_load_si512(spread_dword.v[1])};
    const uint8_t* p = planes + off;
    int c = 0;
    for (; c + 16 <= count; c += 16) compose_16_avx512(out + 8 * c, p + c, pal, spread_idx);
    if (c < count) compose_16_avx512(out + 8 * (count - 16), p + count - 16, pal, spread_idx);
}
#undef TQ_AVX512

// Sixteen pixels at a time: the colour indices of two byte positions in
// one register, each colour channel looked up with a byte shuffle from the
// frame's 16-entry channel tables, then interleaved into XRGB8888.
__attribute__((target("ssse3"))) void compose_row_ssse3(uint32_t* out, uint16_t off, const __m128i tab[3]) {
    const uint8_t* p0 = planes + off;
    const uint8_t* p1 = p0 + VGA_PLANE_SIZE;
    const uint8_t* p2 = p0 + 2 * VGA_PLANE_SIZE;
    const uint8_t* p3 = p0 + 3 * VGA_PLANE_SIZE;
    const uint64_t* s = spread.v;
    const __m128i zero = _mm_setzero_si128();
    for (int c = 0; c < EGA_ROW_BYTES; c += 2, out += 16) {
        uint64_t a = s[p0[c]] | s[p1[c]] << 1 | s[p2[c]] << 2 | s[p3[c]] << 3;
        uint64_t b = s[p0[c + 1]] | s[p1[c + 1]] << 1 | s[p2[c + 1]] << 2 | s[p3[c + 1]] << 3;
        __m128i idx = _mm_set_epi64x(int64_t(b), int64_t(a));
        __m128i bl = _mm_shuffle_epi8(tab[0], idx), gr = _mm_shuffle_epi8(tab[1], idx), rd = _mm_shuffle_epi8(tab[2], idx);
        __m128i bg_lo = _mm_unpacklo_epi8(bl, gr), bg_hi = _mm_unpackhi_epi8(bl, gr);
        __m128i r_lo = _mm_unpacklo_epi8(rd, zero), r_hi = _mm_unpackhi_epi8(rd, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg_lo, r_lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(bg_lo, r_lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(bg_hi, r_hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(bg_hi, r_hi));
    }
}
#endif

// One row of 40 bytes from video offset off (wrapping at 0x10000).
void compose_row(uint32_t* out, uint16_t off, const uint64_t pairs[256]) {
    const uint8_t* p0 = planes;
    const uint8_t* p1 = planes + VGA_PLANE_SIZE;
    const uint8_t* p2 = planes + 2 * VGA_PLANE_SIZE;
    const uint8_t* p3 = planes + 3 * VGA_PLANE_SIZE;
    if (uint32_t(off) + EGA_ROW_BYTES <= VGA_PLANE_SIZE) {  // the common case: no wrap inside the row
        p0 += off, p1 += off, p2 += off, p3 += off;
        for (int c = 0; c < EGA_ROW_BYTES; c++) compose_byte(out + 8 * c, p0[c], p1[c], p2[c], p3[c], pairs);
        return;
    }
    for (int c = 0; c < EGA_ROW_BYTES; c++, off++) compose_byte(out + 8 * c, p0[off], p1[off], p2[off], p3[off], pairs);
}

#ifdef TQ_COMPOSE_SSSE3
// The eight pixels of the byte position at off, one bit at a time: only
// for the few positions of a run cut short where the offsets wrap.
void compose_position(uint32_t* out, uint16_t off, const uint32_t colours[16]) {
    for (int j = 0; j < 8; j++) {
        int index = 0;
        for (int p = 0; p < 4; p++) index |= (planes[p * VGA_PLANE_SIZE + off] >> (7 - j) & 1) << p;
        out[j] = colours[index];
    }
}

// Consecutive rows are consecutive video offsets, so the frame is two runs
// of byte positions: the rows above the split from the start address and
// the rows below it from offset 0. A run is cut where it wraps at 0x10000.
void compose_runs_avx2(uint32_t* frame, const uint8_t channel[3][16], const uint32_t colours[16]) {
    uint32_t* out = frame;
    auto run = [&](uint16_t off, int count) {
        while (count > 0) {
            int piece = count < int(VGA_PLANE_SIZE - off) ? count : int(VGA_PLANE_SIZE - off);
            if (piece >= 16 && use_avx512) compose_run_avx512(out, off, piece, colours);
            else if (piece >= 16) compose_run_avx2(out, off, piece, channel);
            else
                for (int c = 0; c < piece; c++) compose_position(out + 8 * c, uint16_t(off + c), colours);
            out += 8 * piece;
            off = uint16_t(off + piece);
            count -= piece;
        }
    };
    run(start_addr, EGA_ROW_BYTES * line_compare);
    run(0, EGA_ROW_BYTES * (EGA_H - line_compare));
}
#endif

}  // namespace

void ega_init() {
    memset(planes, 0, sizeof planes);
    start_addr = 0;
    line_compare = EGA_H;
    dirty = true;
    host_set_frame_source(compose, EGA_W, EGA_H);
}

bool compose(uint32_t* frame) {
    if (!dirty) return false;
    dirty = false;
    // Palette register bits 0-2 are red, green, blue and bit 4 the
    // intensity; bits 3 and 5 (the secondary colours) are not shown.
    uint32_t colours[16];
    for (int k = 0; k < 16; k++) {
        uint8_t p = palette_reg[k];
        colours[k] = ega_palette[((p >> 4) & 1) * 8 + (p & 7)];
    }
    // row r starts at this video offset
    auto row_off = [&](int r) {
        return r < line_compare ? uint16_t(start_addr + EGA_ROW_BYTES * r) : uint16_t(EGA_ROW_BYTES * (r - line_compare));
    };
#ifdef TQ_COMPOSE_SSSE3
    if (use_ssse3) {
        alignas(16) uint8_t channel[3][16];
        for (int k = 0; k < 16; k++)
            for (int ch = 0; ch < 3; ch++) channel[ch][k] = uint8_t(colours[k] >> (8 * ch));
        if (use_avx2) {
            compose_runs_avx2(frame, channel, colours);
            return true;
        }
        __m128i tab[3];
        for (int ch = 0; ch < 3; ch++) tab[ch] = _mm_load_si128(reinterpret_cast<const __m128i*>(channel[ch]));
        uint64_t pairs[256];
        bool pairs_built = false;
        for (int r = 0; r < EGA_H; r++) {
            uint16_t off = row_off(r);
            if (uint32_t(off) + EGA_ROW_BYTES <= VGA_PLANE_SIZE) {
                compose_row_ssse3(frame + r * EGA_W, off, tab);
                continue;
            }
            if (!pairs_built) {  // a row that wraps at 0x10000: the portable path
                for (int k = 0; k < 256; k++) pairs[k] = colours[k & 15] | uint64_t(colours[k >> 4]) << 32;
                pairs_built = true;
            }
            compose_row(frame + r * EGA_W, off, pairs);
        }
        return true;
    }
#endif
    uint64_t pairs[256];
    for (int k = 0; k < 256; k++) pairs[k] = colours[k & 15] | uint64_t(colours[k >> 4]) << 32;
    for (int r = 0; r < EGA_H; r++) compose_row(frame + r * EGA_W, row_off(r), pairs);
    return true;
}

void ega_set_start(uint16_t offset) {
    if (offset == start_addr) return;
    start_addr = offset;
    dirty = true;
}

void ega_set_line_compare(int row) {
    row = row < 0 ? 0 : row > EGA_H ? EGA_H : row;
    if (row == line_compare) return;
    line_compare = row;
    dirty = true;
}

void ega_touch() { dirty = true; }

void ega_set_palette_reg(int reg, uint8_t value) {
    if (reg < 0 || reg >= EGA_PALETTE_REGS || palette_reg[reg] == value) return;
    palette_reg[reg] = value;
    dirty = true;
}

uint8_t ega_get_palette_reg(int reg) { return reg >= 0 && reg < EGA_PALETTE_REGS ? palette_reg[reg] : 0; }

uint16_t ega_get_start() { return start_addr; }

int ega_compose_path(int widest) {
#ifdef TQ_COMPOSE_SSSE3
    use_ssse3 = widest >= EGA_COMPOSE_SSSE3 && __builtin_cpu_supports("ssse3");
    use_avx2 = use_ssse3 && widest >= EGA_COMPOSE_AVX2 && __builtin_cpu_supports("avx2");
    use_avx512 = use_avx2 && widest >= EGA_COMPOSE_AVX512 && has_avx512();
    return use_avx512 ? EGA_COMPOSE_AVX512 : use_avx2 ? EGA_COMPOSE_AVX2 : use_ssse3 ? EGA_COMPOSE_SSSE3 : EGA_COMPOSE_TABLES;
#else
    (void)widest;
    return EGA_COMPOSE_TABLES;
#endif
}
int ega_get_line_compare() { return line_compare; }
