// The emulated video card: the EGA/VGA registers that video mode 0Dh uses
// (sequencer map mask, graphics controller, CRT controller), four 64 KiB
// bit planes with their latches, write modes 0 to 3, read modes 0 and 1, the
// retrace status, and the far copy that understands video memory. The
// graphics code calls these in place of port and memory instructions.
#pragma once

#include <cstdint>

constexpr uint32_t VGA_PLANE_SIZE = 0x10000;
constexpr int VGA_CRTC_REGS = 25;  // CRT controller registers 0x00 to 0x18

// Ports
constexpr uint16_t VGA_SEQ_INDEX = 0x3C4, VGA_SEQ_DATA = 0x3C5;
constexpr uint16_t VGA_GC_INDEX = 0x3CE, VGA_GC_DATA = 0x3CF;
constexpr uint16_t VGA_CRTC_INDEX = 0x3D4, VGA_CRTC_DATA = 0x3D5;
constexpr uint16_t VGA_INPUT_STATUS = 0x3DA;

// DGROUP:0x0254, 16-bit: 1 when the game drives the card as a VGA (line
// compare bit 9 in CRTC register 9, double-scanned lines), 0 for EGA usage.
constexpr uint16_t VGA_COMPAT = 0x0254;

struct vga_registers {
    uint8_t seq_index;         // port 0x3C4
    uint8_t gc_index;          // port 0x3CE
    uint8_t crtc_index;        // port 0x3D4
    uint8_t map_mask;          // sequencer 2, low 4 bits: planes written
    uint8_t set_reset;         // graphics 0, low 4 bits
    uint8_t enable_set_reset;  // graphics 1, low 4 bits
    uint8_t colour_compare;    // graphics 2, low 4 bits
    uint8_t rotate_function;   // graphics 3: bits 3-4 function select (rotate unused)
    uint8_t read_map;          // graphics 4, low 2 bits: plane of read mode 0
    uint8_t gc_mode;           // graphics 5: bits 0-1 write mode, bit 3 read mode
    uint8_t colour_dont_care;  // graphics 7, low 4 bits
    uint8_t bit_mask;          // graphics 8
    uint8_t latch[4];          // one per plane, loaded by every read
    uint8_t crtc[VGA_CRTC_REGS];
};

extern vga_registers vga;
// Plane i at byte i * 0x10000; one byte is 8 pixels, bit 7 leftmost; plane
// i carries bit i of the colour.
extern uint8_t planes[4 * VGA_PLANE_SIZE];

void vga_out(uint16_t port, uint8_t value);
// Low byte to the port, then high byte to port + 1: an index and its data.
void vga_outw(uint16_t port, uint16_t value);
// -1 for a port the card does not answer.
int vga_in(uint16_t port);

uint8_t vga_rd(uint16_t offset);
void vga_wr(uint16_t offset, uint8_t value);

// Far copy of count bytes in ascending order; segments 0xA000 to 0xAFFF
// are video memory, any other the memory image.
void vmovedata(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, uint16_t count);

// Video mode 0Dh: 320 by 200, 16 colours; clears video memory.
void vga_mode_0d();

void vga_wait_retrace_edge();
void vga_wait_blank_then_retrace();
void vga_wait_in_retrace();
void ega_wait_vretrace();

// Split line (-1 for none) through the line compare registers.
void ega_set_split(int16_t line);
// Shows the page at video offset page * 0x2000.
void ega_show_page(int page);
uint8_t* ega_plane(int n);
