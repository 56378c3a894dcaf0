// Frame composition: the four planes, read from the CRT start address down
// to the split row and from video offset 0 below it, through the 16
// palette registers into a 320 by 200 XRGB8888 frame. Every change to video
// memory, the start address, the split or the palette marks the frame
// dirty; a clean frame is not rebuilt.
#include "platform/ega.h"

#include <cstring>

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

// spread[b]: byte j of the result is bit 7 - j of b, so that the four
// planes' bytes combine into eight colour indices with shifts and ORs
// (little-endian: byte 0 is the leftmost pixel).
struct spread_table {
    uint64_t v[256] = {};
    constexpr spread_table() {
        for (int b = 0; b < 256; b++)
            for (int j = 0; j < 8; j++)
                if (b >> (7 - j) & 1) v[b] |= uint64_t(1) << (8 * j);
    }
};
constexpr spread_table spread;

// One row of 40 bytes from video offset off (wrapping at 0x10000).
void compose_row(uint32_t* out, uint16_t off, const uint32_t colours[16]) {
    const uint8_t* p0 = planes;
    const uint8_t* p1 = planes + VGA_PLANE_SIZE;
    const uint8_t* p2 = planes + 2 * VGA_PLANE_SIZE;
    const uint8_t* p3 = planes + 3 * VGA_PLANE_SIZE;
    for (int c = 0; c < EGA_ROW_BYTES; c++, off++) {
        uint64_t idx = spread.v[p0[off]] | spread.v[p1[off]] << 1 | spread.v[p2[off]] << 2 | spread.v[p3[off]] << 3;
        for (int j = 0; j < 8; j++) out[8 * c + j] = colours[(idx >> (8 * j)) & 0x0F];
    }
}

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
    for (int r = 0; r < line_compare; r++)
        compose_row(frame + r * EGA_W, uint16_t(start_addr + EGA_ROW_BYTES * r), colours);
    for (int r = line_compare; r < EGA_H; r++)
        compose_row(frame + r * EGA_W, uint16_t(EGA_ROW_BYTES * (r - line_compare)), colours);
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
int ega_get_line_compare() { return line_compare; }
