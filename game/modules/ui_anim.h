// The animation engine: small looping screen animations (the timing light
// of the engine bay, the gas pump's counter) that run in the background
// while the player works a dialog. Each is a program of 6-byte steps in the
// data segment; up to five run at once, one per slot. A program runs until
// a wait step, which queues a timer call (platform/timer.h); the input wait
// performs the call through hook slot 2, which resumes the program here.
//
//   step (ANIM_STEPS + 6 * n)   +0 opcode, +1 position mode, +2 first and
//                               +4 second argument (words)
//   directory (ANIM_INDEX)      one word per animation: its header step;
//                               the header's first argument is the slot
//                               running it (-1 idle), the program follows it
//   slot (ANIM_SLOTS + 44 * s)  +0 animation (-1 free), +2 next step,
//                               +4 timer calls pending, +8 far picture,
//                               +12 a second far pointer, +16 the blit
//                               rectangle (w, h, sx, sy, dx, dy)
#pragma once

#include <cstdint>

// --- data-segment variables ---------------------------------------------------------
constexpr uint16_t ANIM_STEPS = 0x58F0;   // the step table
constexpr uint16_t ANIM_INDEX = 0x59F8;   // the directory of animations
constexpr uint16_t ANIM_SLOTS = 0x7568;   // five slot records
constexpr uint16_t ANIM_STEP_PTR = 0x6C38, ANIM_SLOT_PTR = 0x6C3A, ANIM_RECT_PTR = 0x6C3C;
constexpr uint16_t PUMP_COUNT = 0x6C3E;   // the pump display's counter, -1 idle

// The table and directory end where the next variables of the data segment
// begin: 44 steps and 20 animations.
constexpr int ANIM_STEP_COUNT = (ANIM_INDEX - ANIM_STEPS) / 6;
constexpr int ANIM_COUNT = (0x5A20 - ANIM_INDEX) / 2;
constexpr int ANIM_SLOT_COUNT = 5, ANIM_SLOT_BYTES = 44;
constexpr uint16_t ANIM_STEP_BYTES = 6;
// step fields
constexpr uint16_t STEP_OP = 0, STEP_POS_MODE = 1, STEP_ARG1 = 2, STEP_ARG2 = 4;
// slot fields
constexpr uint16_t SLOT_ANIM = 0, SLOT_NEXT = 2, SLOT_PENDING = 4, SLOT_PICTURE = 8,
                   SLOT_PICTURE2 = 12, SLOT_RECT = 16;
// opcodes
enum anim_op : uint8_t {
    OP_BLIT = 2, OP_BLIT_MASKED = 4, OP_END = 5, OP_STOP = 6, OP_JUMP = 7, OP_PICTURE = 8,
    OP_PLACE = 9, OP_SIZE = 10, OP_WAIT = 11, OP_SHOW = 12, OP_CAPTURE = 13
};
// position modes
constexpr uint8_t POS_SOURCE = 1, POS_DEST = 2, POS_BOTH = 3, POS_COPY_ON_WAIT = 4;
// the animations the game knows by number
constexpr int16_t ANIM_PUMP = 2, ANIM_TIMING_LIGHT = 8;
// A burst that runs this many steps without reaching a wait has looped.
constexpr int ANIM_BURST_LIMIT = 4 * ANIM_STEP_COUNT;

inline uint16_t anim_slot(int s) { return uint16_t(ANIM_SLOTS + ANIM_SLOT_BYTES * s); }
inline uint16_t anim_step(int n) { return uint16_t(ANIM_STEPS + ANIM_STEP_BYTES * n); }

// The slot the animation now runs in (0..4), or 5 when all are busy.
int16_t anim_start(int16_t a);
void anim_stop(int16_t a);
int16_t anim_active(int16_t a);
// The hook of a queued call: one call fewer pending, and the program resumes.
void anim_tick(int16_t a);
void anim_run(int16_t s);
// Starts the animation and waits (ui_wait) until it has ended.
void sfx_play_wait(int16_t a);
// Puts anim_tick into hook slot 2.
void anim_register_hook();
