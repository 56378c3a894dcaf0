// The hook slots through which the emulated platform (tick handlers, input
// wait, data-file loaders) calls into the game's modules, which are built on
// top of it; and the checked division of the game's arithmetic.
//
// The slots start with harmless defaults and are filled once, by
// modules_init, before the platform starts, so no handler ever calls an
// empty slot.
#pragma once

#include <cstdint>

struct modules_table {
    void (*race_step)();                            // 0: one race physics step
    void (*demo_step)();                            // 1: one demo step
    void (*anim_step)(int16_t anim);                // 2: a queued animation call
    uint16_t (*hotspot_query)(int16_t x, int16_t y);  // 3: hotspot code at a point
    // 4: shows a zero-terminated text of the data segment (its DGROUP
    // offset) and returns the key that dismissed it
    uint16_t (*fatal_message)(uint16_t text);
};

extern modules_table modules;

// The defaults.
void nop();
void nop_s16(int16_t);
uint16_t no_hotspot(int16_t x, int16_t y);
uint16_t fatal_message_stub(uint16_t text);

// Defaults first, then each game module's registration.
void modules_init();

// --- checked division ---------------------------------------------------------
// The DOS run time trapped a division by zero, and a quotient too large for
// its register, with "run-time error R6003". Every division of game
// arithmetic whose operands come from data goes through these, so no data can
// make this program divide by zero or overflow a quotient. Quotients truncate
// towards zero; remainders take the dividend's sign, as IDIV did.
[[noreturn]] void div_error();

int16_t div_s16(int16_t a, int16_t b);
int16_t mod_s16(int16_t a, int16_t b);
uint16_t div_u16(uint16_t a, uint16_t b);
uint16_t mod_u16(uint16_t a, uint16_t b);
int32_t div_s32(int32_t a, int32_t b);
int32_t mod_s32(int32_t a, int32_t b);
uint32_t div_u32(uint32_t a, uint32_t b);
uint32_t mod_u32(uint32_t a, uint32_t b);
