// Speaker control and the sound effects: timer channel 2 sets the pitch,
// bits 0 and 1 of port 0x61 gate it onto the speaker, and toggling bit 1 by
// hand makes clicks and noise. The one-shot effects play to their end
// inside the caller (busy waits in emulated time); the race sounds run on
// the race interrupt; the loops borrow the music player's effects channel.
#pragma once

#include <cstdint>

// data-segment variables
constexpr uint16_t SOUND_ON = 0x47CE;      // byte: the player's sound switch
constexpr uint16_t SPK_ENABLED = 0x47CF;   // byte: we have the speaker gated on
constexpr uint16_t SND_DELAY_CALIB = 0x58E2;
constexpr uint16_t SIREN_ON = 0x58DC, SQUEAL = 0x58DA, OFF_ROAD = 0x5E0E;
constexpr uint16_t SIREN_PHASE = 0x06E4;   // word, 0 to 20
constexpr uint16_t SQUEAL_PHASE = 0x06EA;  // byte, alternates 0 and 1
constexpr uint16_t ENGINE_RPM = 0x78EE;
// while the race is paused: the animated engine's two positions, and
// whether it runs. The two positions reuse words the animation engine keeps
// as VIEW_LEFT and ANIM_LAST_X (platform/anim_rect.h) outside a race.
constexpr uint16_t ANIM_ENGINE_ON = 0x5A0E, ANIM_ENGINE_A = 0x825E, ANIM_ENGINE_B = 0x8B7C;

constexpr uint16_t SND_CALIBRATION = 3432;
constexpr uint16_t SPK_ON_DIVISOR = 47;     // above hearing while merely gated
constexpr uint32_t SPK_CLOCK_HZ = 1193180;  // the input clock as the sound code rounds it
constexpr uint16_t SIREN_LOW = 1355, SIREN_HIGH = 1810, SQUEAL_DIVISOR = 149;
constexpr uint16_t RACE_ENTER_DIVISOR = 30;

// --- speaker control ------------------------------------------------------------
void snd_init();
int16_t snd_calibrate_delay();
void spk_set_hz(uint16_t hz);
void spk_on();   // divisor 47, gate and data on
void spk_off();
// Gate and data bits alone, with spk_enabled (the divisor stays).
void spk_gate_on();
void spk_gate_off();
void delay(uint16_t units);
void snd_set_rnd(int32_t (*fn)(int32_t));
int32_t snd_rnd(int32_t n);

// --- one-shot effects -------------------------------------------------------------
void fx_click();
void fx_chirp_hi();
void fx_chirp_lo();
void fx_clank();
void fx_thud();
void fx_hit();
void fx_crash();

// --- tick hooks and race sounds -----------------------------------------------------
void snd_timer_gate_check();
void snd_race_tick();
void snd_race_isr_enter();
void snd_race_isr_leave();
void siren_set(int16_t on);
void squeal_set(int16_t on);
uint16_t engine_divisor(int16_t rpm);
uint16_t anim_engine_divisor();

// --- loops on the effects channel --------------------------------------------------
// Sound offsets in the effects bank.
constexpr uint16_t LOOP_TICK_SOUND = 0, LOOP_CRANK_SOUND = 44, LOOP_RUMBLE_SOUND = 80,
                   LOOP_WRENCH_SOUND = 124, LOOP_SPRAY_SOUND = 160, LOOP_HUM100_SOUND = 176,
                   LOOP_IDLE_PUTT_SOUND = 192;
void loop_idle_putt(int16_t on);
void loop_spray(int16_t on);
void loop_hum100(int16_t on);
void loop_tick(int16_t on);
void loop_crank(int16_t on);
void loop_rumble(int16_t on);
void loop_wrench(int16_t on);
void vib_set(int16_t on, int16_t row, int16_t steps, int16_t depth, int16_t ticks);

// --- the ignition-timing tones ------------------------------------------------------
void ignition_tune_begin();
void ignition_tune_gate();
void ignition_tune_tone(int16_t v);
void ignition_tune_end();
