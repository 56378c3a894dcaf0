// Frame composition: turns the four planes into the 320 by 200 true-colour
// frame the player sees, honouring the CRT start address, the split row and
// the 16 palette registers, and only when something changed.
#pragma once

#include <cstdint>

constexpr int EGA_W = 320, EGA_H = 200;
constexpr int EGA_ROW_BYTES = 40;
constexpr int EGA_PALETTE_REGS = 17;  // 0 to 15, then the overscan colour

// The 16 colours the card can show (XRGB8888), by intensity * 8 + RGB.
extern const uint32_t ega_palette[16];

// Clears the planes, resets the display state and makes compose the host's
// frame source.
void ega_init();
// Renders into frame (320 by 200 XRGB8888) if anything changed; true then.
bool compose(uint32_t* frame);

void ega_set_start(uint16_t offset);
void ega_set_line_compare(int row);
void ega_touch();
void ega_set_palette_reg(int reg, uint8_t value);
uint8_t ega_get_palette_reg(int reg);

uint16_t ega_get_start();
// Composition uses the widest of these paths the processor has, at most
// widest (tests compare them all); returns the path now in use.
constexpr int EGA_COMPOSE_TABLES = 0, EGA_COMPOSE_SSSE3 = 1, EGA_COMPOSE_AVX2 = 2, EGA_COMPOSE_AVX512 = 3;
int ega_compose_path(int widest);
int ega_get_line_compare();
