// The emulated video card of mode 0Dh: register files behind the index and
// data ports, the planes and latches, write and read modes, the CRT
// controller's start address and line compare, retrace status, far copies
// through video memory, split screen and page show.
#include "platform/vga.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "host/mem.h"
#include "platform/ega.h"

vga_registers vga;
uint8_t planes[4 * VGA_PLANE_SIZE];

namespace {

// Sequencer register 2 is the map mask; the others are not emulated.
constexpr uint8_t SEQ_MAP_MASK = 2;
// Graphics controller registers.
constexpr uint8_t GC_SET_RESET = 0, GC_ENABLE_SET_RESET = 1, GC_COLOUR_COMPARE = 2, GC_ROTATE_FUNCTION = 3,
                  GC_READ_MAP = 4, GC_MODE = 5, GC_COLOUR_DONT_CARE = 7, GC_BIT_MASK = 8;
// CRT controller registers.
constexpr uint8_t CRTC_OVERFLOW = 0x07;    // bit 4: line compare bit 8
constexpr uint8_t CRTC_MAX_SCAN = 0x09;    // bit 6: line compare bit 9 (VGA)
constexpr uint8_t CRTC_START_HI = 0x0C, CRTC_START_LO = 0x0D;
constexpr uint8_t CRTC_LINE_COMPARE = 0x18;  // bits 0-7
constexpr uint8_t CRTC_LAST = 0x18;

// Input status 1: bit 0 display disabled, bit 3 vertical retrace.
constexpr int STATUS_IN_RETRACE = 0x09;

constexpr uint8_t MODE_0D_CRTC[VGA_CRTC_REGS] = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00,
                                                  0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                                  0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
constexpr uint8_t DEFAULT_PALETTE[EGA_PALETTE_REGS] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10,
                                                       0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x00};

constexpr uint16_t PAGE_BYTES = 0x2000;

int write_mode() { return vga.gc_mode & 3; }
bool read_mode_1() { return vga.gc_mode & 0x08; }

// What the CRT registers mean for the picture: the start address, and the
// line compare scan line (10 bits) as a row of the scan-doubled mode.
void update_display() {
    ega_set_start(uint16_t(vga.crtc[CRTC_START_HI] << 8 | vga.crtc[CRTC_START_LO]));
    int line = vga.crtc[CRTC_LINE_COMPARE] + ((vga.crtc[CRTC_OVERFLOW] >> 4) & 1) * 256 +
               ((vga.crtc[CRTC_MAX_SCAN] >> 6) & 1) * 512;
    int row = (line + 2) / 2;
    ega_set_line_compare(row > EGA_H ? EGA_H : row);
}

void gc_write(uint8_t value) {
    switch (vga.gc_index & 0x0F) {
    case GC_SET_RESET: vga.set_reset = value & 0x0F; break;
    case GC_ENABLE_SET_RESET: vga.enable_set_reset = value & 0x0F; break;
    case GC_COLOUR_COMPARE: vga.colour_compare = value & 0x0F; break;
    case GC_ROTATE_FUNCTION: vga.rotate_function = value; break;
    case GC_READ_MAP: vga.read_map = value & 3; break;
    case GC_MODE: vga.gc_mode = value; break;
    case GC_COLOUR_DONT_CARE: vga.colour_dont_care = value & 0x0F; break;
    case GC_BIT_MASK: vga.bit_mask = value; break;
    default: break;  // 6 (miscellaneous) and 9 to 15: not emulated
    }
}

int gc_read() {
    switch (vga.gc_index & 0x0F) {
    case GC_SET_RESET: return vga.set_reset;
    case GC_ENABLE_SET_RESET: return vga.enable_set_reset;
    case GC_COLOUR_COMPARE: return vga.colour_compare;
    case GC_ROTATE_FUNCTION: return vga.rotate_function;
    case GC_READ_MAP: return vga.read_map;
    case GC_MODE: return vga.gc_mode;
    case GC_COLOUR_DONT_CARE: return vga.colour_dont_care;
    case GC_BIT_MASK: return vga.bit_mask;
    default: return 0;
    }
}

bool is_video(uint16_t seg) { return seg >= 0xA000 && seg <= 0xAFFF; }
uint16_t video_offset(uint16_t seg, uint16_t off, uint16_t k) { return uint16_t(seg * 16u + off + k); }

// Read-modify-write of one CRT register through the ports.
void crtc_modify(uint8_t reg, uint8_t clear, uint8_t set) {
    vga_out(VGA_CRTC_INDEX, reg);
    uint8_t v = uint8_t(vga_in(VGA_CRTC_DATA));
    vga_out(VGA_CRTC_DATA, uint8_t((v & ~clear) | set));
}

void crtc_write(uint8_t reg, uint8_t value) { vga_outw(VGA_CRTC_INDEX, uint16_t(value << 8 | reg)); }

}  // namespace

void vga_out(uint16_t port, uint8_t value) {
    switch (port) {
    case VGA_SEQ_INDEX: vga.seq_index = value; break;
    case VGA_SEQ_DATA:
        if ((vga.seq_index & 7) == SEQ_MAP_MASK) vga.map_mask = value & 0x0F;
        break;
    case VGA_GC_INDEX: vga.gc_index = value; break;
    case VGA_GC_DATA: gc_write(value); break;
    case VGA_CRTC_INDEX: vga.crtc_index = value; break;
    case VGA_CRTC_DATA:
        if (vga.crtc_index > CRTC_LAST) break;
        vga.crtc[vga.crtc_index] = value;
        update_display();
        break;
    default: break;  // attribute controller, DAC and the rest: ignored
    }
}

void vga_outw(uint16_t port, uint16_t value) {
    vga_out(port, uint8_t(value));
    vga_out(uint16_t(port + 1), uint8_t(value >> 8));
}

int vga_in(uint16_t port) {
    switch (port) {
    case VGA_SEQ_DATA: return (vga.seq_index & 7) == SEQ_MAP_MASK ? vga.map_mask : 0;
    case VGA_GC_DATA: return gc_read();
    case VGA_CRTC_DATA: return vga.crtc_index <= CRTC_LAST ? vga.crtc[vga.crtc_index] : 0;
    case VGA_INPUT_STATUS: return host_in_vretrace() ? STATUS_IN_RETRACE : 0;
    default: return -1;
    }
}

uint8_t vga_rd(uint16_t offset) {
    for (int i = 0; i < 4; i++) vga.latch[i] = planes[i * VGA_PLANE_SIZE + offset];
    if (!read_mode_1()) return vga.latch[vga.read_map];
    // Colour compare: a bit is 1 where every plane not masked out by
    // colour-don't-care matches the compare colour.
    uint8_t differ = 0;
    for (int i = 0; i < 4; i++) {
        if (!(vga.colour_dont_care >> i & 1)) continue;
        differ |= uint8_t(vga.latch[i] ^ ((vga.colour_compare >> i & 1) ? 0xFF : 0x00));
    }
    return uint8_t(~differ);
}

void vga_wr(uint16_t offset, uint8_t value) {
    const int mode = write_mode();
    const int function = (vga.rotate_function >> 3) & 3;
    // The rotate count (bits 0-2) is not applied: the game never rotates.
    for (int i = 0; i < 4; i++) {
        if (!(vga.map_mask >> i & 1)) continue;
        uint8_t& dst = planes[i * VGA_PLANE_SIZE + offset];
        const uint8_t latch = vga.latch[i];
        if (mode == 1) {  // latched copy: all four planes as last read
            dst = latch;
            continue;
        }
        const uint8_t set_reset = (vga.set_reset >> i & 1) ? 0xFF : 0x00;
        uint8_t src, mask = vga.bit_mask;
        if (mode == 0) {
            src = (vga.enable_set_reset >> i & 1) ? set_reset : value;
        } else if (mode == 2) {
            src = (value >> i & 1) ? 0xFF : 0x00;
        } else {  // mode 3: the value masks the set/reset colour
            src = set_reset;
            mask &= value;
        }
        uint8_t x;
        switch (function) {
        case 1: x = src & latch; break;
        case 2: x = src | latch; break;
        case 3: x = src ^ latch; break;
        default: x = src; break;
        }
        // bits outside the mask come from the latch, not from memory
        dst = uint8_t((x & mask) | (latch & ~mask));
    }
    ega_touch();
}

namespace {

// Whole-block forms of the byte loop below for the common register states;
// each gives exactly the planes, memory and latches the loop would.
bool vmovedata_block(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, uint16_t count) {
    const bool from_video = is_video(src_seg), to_video = is_video(dst_seg);
    const uint32_t s = from_video ? video_offset(src_seg, src_off, 0) : lin(src_seg, src_off);
    const uint32_t d = to_video ? video_offset(dst_seg, dst_off, 0) : lin(dst_seg, dst_off);
    // neither side may wrap inside the block, and an overlapping copy
    // forwards (which repeats bytes) keeps the byte loop
    const uint32_t s_end = from_video ? s + count : uint32_t(src_off) + count;
    const uint32_t d_end = to_video ? d + count : uint32_t(dst_off) + count;
    if (s_end > 0x10000 || d_end > 0x10000) return false;
    if (from_video == to_video && d > s && d < s + count) return false;
    const uint32_t last = s + count - 1;
    if (!from_video && !to_video) {
        memmove(&mem[d], &mem[s], count);
        return true;
    }
    if (from_video && !to_video) {
        if (read_mode_1()) return false;
        memcpy(&mem[d], &planes[vga.read_map * VGA_PLANE_SIZE + s], count);
        for (int i = 0; i < 4; i++) vga.latch[i] = planes[i * VGA_PLANE_SIZE + last];
        return true;
    }
    if (from_video && to_video) {  // the latched copy of all four planes
        if (write_mode() != 1) return false;
        for (int i = 0; i < 4; i++) {
            if (vga.map_mask >> i & 1) memmove(&planes[i * VGA_PLANE_SIZE + d], &planes[i * VGA_PLANE_SIZE + s], count);
            vga.latch[i] = planes[i * VGA_PLANE_SIZE + last];
        }
        ega_touch();
        return true;
    }
    // memory to the card: plain writes only (write mode 0, no set/reset,
    // replace, every bit)
    if (write_mode() != 0 || (vga.enable_set_reset & vga.map_mask) || ((vga.rotate_function >> 3) & 3) ||
        vga.bit_mask != 0xFF)
        return false;
    for (int i = 0; i < 4; i++)
        if (vga.map_mask >> i & 1) memcpy(&planes[i * VGA_PLANE_SIZE + d], &mem[s], count);
    ega_touch();
    return true;
}

}  // namespace

void vmovedata(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, uint16_t count) {
    const bool from_video = is_video(src_seg), to_video = is_video(dst_seg);
    // in pieces that end where either side wraps at 0x10000
    while (count) {
        uint32_t n = count;
        n = std::min<uint32_t>(n, 0x10000u - (from_video ? video_offset(src_seg, src_off, 0) : src_off));
        n = std::min<uint32_t>(n, 0x10000u - (to_video ? video_offset(dst_seg, dst_off, 0) : dst_off));
        if (!vmovedata_block(src_seg, src_off, dst_seg, dst_off, uint16_t(n))) break;
        src_off = uint16_t(src_off + n);
        dst_off = uint16_t(dst_off + n);
        count = uint16_t(count - n);
    }
    for (uint32_t k = 0; k < count; k++) {
        uint8_t b = from_video ? vga_rd(video_offset(src_seg, src_off, uint16_t(k)))
                               : mem_rb(src_seg, uint16_t(src_off + k));
        // video to video: read then write, so write mode 1 copies all four
        // planes through the latches
        if (to_video) vga_wr(video_offset(dst_seg, dst_off, uint16_t(k)), b);
        else mem_wb(dst_seg, uint16_t(dst_off + k), b);
    }
}

void vga_mode_0d() {
    memset(planes, 0, sizeof planes);
    vga = vga_registers{};
    vga.map_mask = 0x0F;
    vga.colour_dont_care = 0x0F;
    vga.bit_mask = 0xFF;
    memcpy(vga.crtc, MODE_0D_CRTC, sizeof vga.crtc);
    for (int r = 0; r < EGA_PALETTE_REGS; r++) ega_set_palette_reg(r, DEFAULT_PALETTE[r]);
    update_display();  // start 0, line compare 0x3FF: no split
    ega_touch();
}

void vga_wait_retrace_edge() { host_wait_vretrace(); }
void vga_wait_blank_then_retrace() { host_wait_vretrace(); }
void ega_wait_vretrace() { vga_wait_blank_then_retrace(); }

void vga_wait_in_retrace() {
    if (!host_in_vretrace()) host_wait_vretrace();
}

void ega_set_split(int16_t line) {
    vga_wait_retrace_edge();
    const bool compat = dg_rw(VGA_COMPAT) != 0;
    if (line == -1) {
        crtc_write(CRTC_LINE_COMPARE, 0xFF);
        if (!compat) {
            crtc_write(CRTC_OVERFLOW, 0x11);
        } else {
            crtc_modify(CRTC_OVERFLOW, 0, 0x10);
            crtc_modify(CRTC_MAX_SCAN, 0, 0x40);
        }
        return;
    }
    if (!compat) {
        crtc_write(CRTC_LINE_COMPARE, uint8_t(line));
        crtc_write(CRTC_OVERFLOW, uint8_t(0x01 | ((line & 0x100) ? 0x10 : 0)));
        return;
    }
    // The game's line is counted as on the EGA; in the VGA's double-scanned
    // count a line within the screen becomes line + 100 (line 99 gives scan
    // line 199, the split at row 100).
    int l = line <= EGA_H ? line + 100 : line;
    crtc_write(CRTC_LINE_COMPARE, uint8_t(l));
    crtc_modify(CRTC_OVERFLOW, 0x10, (l & 0x100) ? 0x10 : 0);
    crtc_modify(CRTC_MAX_SCAN, 0x40, (l & 0x200) ? 0x40 : 0);
}

void ega_show_page(int page) {
    crtc_write(CRTC_START_HI, uint8_t(unsigned(page) * (PAGE_BYTES >> 8)));  // modulo 256, no int overflow
    crtc_write(CRTC_START_LO, 0);
    vga_wait_retrace_edge();
}

uint8_t* ega_plane(int n) { return planes + (n & 3) * VGA_PLANE_SIZE; }
