// The game's timer interrupt handlers (the general one and the race one),
// the install, restore and exit of the game's platform, and the timer queue
// through which animations schedule delayed calls. All state the game
// observes lives in the data segment.
#pragma once

#include <cstdint>

// tick counters and flags the handlers keep (data-segment offsets)
constexpr uint16_t TICK_COUNT = 0x05F8, CLOCK_TICKS = 0x0600, TICK_DIVIDER = 0x0608;
constexpr uint32_t BIOS_TICKS_LINEAR = 0x046C;
constexpr uint16_t DEMO_RUNNING = 0x0610, RACING = 0x8ACA, RACE_PAUSED = 0x0286;
// 1 from platform_install until the timer is restored (the program's end)
constexpr uint16_t PLATFORM_ON = 0x0044;
// the timer's divisor while the game runs: a tick every 16384 input clocks
constexpr uint32_t GAME_PIT_DIVISOR = 0x4000;

void timer_isr();
void race_isr();
void race_isr_enter();
void race_isr_leave();

void platform_install();
void timer_restore();
[[noreturn]] void platform_exit();

// --- the timer queue ------------------------------------------------------------
constexpr uint16_t TQ_FIRST = 0x0566, TQ_LAST = 0x0568, TQ_FREE = 0x056A,
                   TQ_FIRST_DUE = 0x056C, TQ_BUSY = 0x0571, TQ_RECORDS = 0x0572;
// the word the input reset clears: the byte before TQ_BUSY, and TQ_BUSY
constexpr uint16_t TQ_FLAGS_WORD = 0x0570;
constexpr uint16_t TQ_RECORD_SIZE = 18;
// record fields
constexpr uint16_t TQ_EARLIER = 0, TQ_LATER = 2, TQ_DUE = 4, TQ_PRIORITY = 8, TQ_KIND = 10,
                   TQ_ARG = 12;
constexpr int32_t TQ_NONE_DUE = 0x7FFFFFFF;

int16_t tq_insert(int16_t delay, int16_t priority);
void tq_remove(int16_t index);
bool tq_schedule_call(int16_t arg, int16_t delay);  // false: the queue is full, nothing queued
void tq_cancel_call(int16_t arg);
// One pass of the input wait: when the first record has come due it is
// removed and, for a call, the animation hook runs with its argument. One
// record per pass, so a call that schedules itself again with delay 0 runs
// once per pass rather than for ever. True when a record was taken.
bool tq_fire_due();
