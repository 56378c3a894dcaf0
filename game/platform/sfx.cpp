// Speaker control and sound effects; see sfx.h.
//
// The effects were written against a delay loop whose speed was measured
// at start-up. This program fixes the calibration at 3432, and one turn of
// the loop takes 1144320 / 3432 ns of emulated time (about 333 ns), so an
// effect lasts as long on every machine. A delay unit is calibration / 256
// turns, about 4.47 us.
#include "platform/sfx.h"

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

constexpr uint64_t LOOP_NS_NUM = 1144320, LOOP_NS_DEN = 3432;
constexpr uint16_t PORT_GATE = 0x01, PORT_DATA = 0x02;
constexpr uint64_t TONE_SETTLE_US = 20, CLICK_US = 25;

int32_t (*rnd_hook)(int32_t);
uint32_t fallback_x = 1;

bool sound_off() { return dg_rb(SOUND_ON) == 0; }

// A loop count as the CX register held it: 16 bits, 0 meaning 65536.
uint32_t loops16(uint32_t n) {
    n &= 0xFFFF;
    return n == 0 ? 0x10000 : n;
}

void wait_loops(uint32_t loops) { host_busy_wait_ns(uint64_t(loops) * LOOP_NS_NUM / LOOP_NS_DEN); }

uint16_t calib() { return dg_rw(SND_DELAY_CALIB); }

// waits of (calibration * k) >> 8 turns
void wait_scaled(uint32_t k) { wait_loops(loops16((uint32_t(calib()) * k) >> 8)); }

int16_t r(int16_t n) { return int16_t(snd_rnd(n)); }

void tone(uint16_t hz) {
    spk_set_hz(hz);
    host_busy_wait_us(TONE_SETTLE_US);
}

// flips the speaker data bit by hand: one movement of the cone
void click() {
    host_port61(uint8_t(host_port61_get() ^ PORT_DATA));
    host_busy_wait_us(CLICK_US);
}

void clicks(int n, int16_t (*units)(int16_t), int16_t arg) {
    for (int i = 0; i < n; i++) {
        click();
        delay(uint16_t(units(arg)));
    }
}

// 10 tones of base + r(spread) Hz, each followed by (calibration * k) >> 8 turns
void random_tones(uint16_t base, int16_t spread, uint32_t k) {
    for (int i = 0; i < 10; i++) {
        tone(uint16_t(base + r(spread)));
        wait_scaled(k);
    }
}

// with the speaker on: 10 sweeps of 16 tones up from base and back down
void chirp(uint16_t base) {
    for (int rep = 0; rep < 10; rep++) {
        for (uint16_t f = 0; f <= 70; f += 10) {
            tone(uint16_t(base + f));
            wait_scaled(1);
        }
        for (int f = 80; f >= 10; f -= 10) {
            tone(uint16_t(base + f));
            wait_scaled(1);
        }
    }
}

void set_divisor(uint16_t d) { host_pit2_divisor(d); }

// the loops with their vibrato settings (row < 0: vibrato left unchanged)
struct loop_sound {
    uint16_t offset;
    int16_t row, depth, steps, ticks;
};

void loop_play(int16_t on, const loop_sound& s) {
    if (!on) {
        // every loop stops alike: back to the music
        song_select(dg_rw(uint16_t(MUSIC_CHANNEL + CH_TUNE_START)),
                    dg_rw(uint16_t(MUSIC_CHANNEL + CH_TUNE_START + 2)), MUSIC_SEQ_LIST);
        return;
    }
    song_select(s.offset, EFFECTS_BANK_SEG, EFFECTS_SEQ_LIST);
    if (s.row >= 0) vib_set(1, s.row, s.steps, s.depth, s.ticks);
}

}  // namespace

// --- speaker control ------------------------------------------------------------------

void snd_init() {
    dg_ww(SND_DELAY_CALIB, SND_CALIBRATION);
    set_divisor(SPK_ON_DIVISOR);
}

int16_t snd_calibrate_delay() {
    dg_ww(SND_DELAY_CALIB, 256);
    return int16_t(SND_CALIBRATION);
}

void spk_set_hz(uint16_t hz) {
    // 1193180 / hz in the timer's 16-bit register: hz 0, or one so low that
    // the quotient does not fit, is the divide error of the DOS program
    if (hz == 0) div_error();
    uint32_t q = SPK_CLOCK_HZ / hz;
    if (q > 0xFFFF) div_error();
    set_divisor(uint16_t(q));
}

void spk_gate_on() {
    host_port61(uint8_t(host_port61_get() | PORT_GATE | PORT_DATA));
    dg_wb(SPK_ENABLED, 1);
}

void spk_gate_off() {
    host_port61(uint8_t(host_port61_get() & ~(PORT_GATE | PORT_DATA)));
    dg_wb(SPK_ENABLED, 0);
}

void spk_on() {
    set_divisor(SPK_ON_DIVISOR);
    spk_gate_on();
}

void spk_off() { spk_gate_off(); }

void delay(uint16_t units) {
    uint32_t p = uint32_t(calib()) * units;
    uint32_t turns = loops16(p >> 8);
    for (uint32_t rep = 0; rep <= p >> 24; rep++) wait_loops(turns);
}

void snd_set_rnd(int32_t (*fn)(int32_t)) { rnd_hook = fn; }

int32_t snd_rnd(int32_t n) {
    if (rnd_hook) return rnd_hook(n);
    fallback_x = fallback_x * 1103515245u + 12345u;
    if (n < 1) return -1;
    return int32_t(((fallback_x >> 16) & 0x7FFF) % uint32_t(n));
}

// --- one-shot effects -------------------------------------------------------------------

void fx_click() {
    if (sound_off()) return;
    spk_on();
    static const uint16_t tones[4] = {2990, 3000, 3010, 3000};
    for (int rep = 0; rep < 9; rep++) {
        for (uint16_t f : tones) {
            tone(f);
            wait_scaled(60);
        }
    }
    spk_off();
}

void fx_chirp_hi() {
    if (sound_off()) return;
    spk_on();
    chirp(uint16_t(r(100) + 6160));
    spk_off();
}

void fx_chirp_lo() {
    if (sound_off()) return;
    spk_on();
    chirp(5160);
    spk_off();
}

void fx_clank() {
    if (sound_off()) return;
    spk_on();
    spk_off();  // the divisor stays 47; only hand clicks sound
    clicks(60, [](int16_t) { return int16_t(r(200) | 10); }, 0);
    spk_off();
}

void fx_thud() {
    if (sound_off()) return;
    spk_on();
    for (uint16_t f = 130; f >= 90; f -= 4) {
        tone(f);
        delay(1000);
    }
    spk_off();
}

void fx_hit() {
    if (sound_off()) return;
    spk_on();
    random_tones(2000, 6000, 100);
    spk_off();
    clicks(30, [](int16_t) { return int16_t(r(120) | 2); }, 0);
    spk_on();
    random_tones(4000, 5000, 100);
    spk_off();
    clicks(20, [](int16_t) { return int16_t(r(220) | 2); }, 0);
    spk_off();
}

void fx_crash() {
    if (sound_off()) return;
    for (int round = 0; round < 3; round++) {
        spk_on();
        random_tones(3000, 5000, 60);
        int16_t k = int16_t(18 + r(30));
        for (int16_t s = 200; s > k; s = int16_t(s - 5)) {
            spk_off();
            clicks(2, [](int16_t v) { return int16_t((v - 15) | r(v)); }, s);
        }
        int16_t c = int16_t(40 + r(300));
        spk_off();
        clicks(30, [](int16_t v) { return int16_t(r(v) | 2); }, c);
        int16_t e = int16_t(50 + r(100));
        for (int16_t i = 16;; i = int16_t(i + 5)) {
            spk_off();
            clicks(4, [](int16_t v) { return int16_t((v - 15) | r(v)); }, i);
            if (i + 5 >= e) break;
        }
    }
    spk_off();
}

// --- tick hooks and race sounds ----------------------------------------------------------

void snd_timer_gate_check() {
    if (sound_off() && dg_rb(SPK_ENABLED)) spk_off();
}

uint16_t engine_divisor(int16_t rpm) {
    int32_t c = (int32_t(rpm) * int32_t(rpm)) >> 10;
    int32_t k = (c + 2) % 32;
    uint32_t t = k >= 16 ? 0 : (uint32_t(uint16_t(c)) >> k) >> 3;
    int32_t d = 50000 - c - int32_t(t);
    if (rpm == 5700) d -= 10000;
    return uint16_t(d);
}

uint16_t anim_engine_divisor() {
    int16_t diff = int16_t(dg_rw(ANIM_ENGINE_A) - dg_rw(ANIM_ENGINE_B));
    uint16_t d = uint16_t(diff < 0 ? -int32_t(diff) : diff);
    uint16_t f = uint16_t(uint32_t(d) * (d >> 1));
    return uint16_t(60000 - (f < 20000 ? f : 20000));
}

void snd_race_tick() {
    if (sound_off()) {
        if (dg_rb(SPK_ENABLED)) spk_off();
        return;
    }
    if (!dg_rb(SPK_ENABLED)) spk_gate_on();
    if (dg_rb(TICK_DIVIDER) & 1) {
        // the engine and the siren or squeal share the speaker on
        // alternate ticks
        if (dg_rw(RACE_PAUSED) != 0) {
            if (dg_rw(ANIM_ENGINE_ON) != 0) set_divisor(anim_engine_divisor());
        } else {
            set_divisor(engine_divisor(dg_rsw(ENGINE_RPM)));
        }
        return;
    }
    uint8_t phase_before = dg_rb(SQUEAL_PHASE);
    dg_wb(SQUEAL_PHASE, uint8_t(phase_before ^ 1));
    if (dg_rw(SIREN_ON) != 0) {
        int16_t p = dg_rsw(SIREN_PHASE);
        set_divisor(p <= 9 ? SIREN_LOW : SIREN_HIGH);
        dg_ww(SIREN_PHASE, uint16_t(p >= 20 ? 0 : p + 1));
    } else if ((dg_rw(SQUEAL) != 0 || dg_rw(OFF_ROAD) != 0) && phase_before == 0) {
        set_divisor(SQUEAL_DIVISOR);
    }
}

void snd_race_isr_enter() {
    set_divisor(RACE_ENTER_DIVISOR);
    if (!sound_off()) spk_on();
}

void snd_race_isr_leave() {
    dg_ww(SQUEAL, 0);
    dg_ww(SIREN_ON, 0);
    dg_ww(OFF_ROAD, 0);
    spk_off();
}

void siren_set(int16_t on) { dg_ww(SIREN_ON, on ? 1 : 0); }
void squeal_set(int16_t on) { dg_ww(SQUEAL, on ? 1 : 0); }

// --- loops ---------------------------------------------------------------------------------

void loop_tick(int16_t on) { loop_play(on, {LOOP_TICK_SOUND, 1, 30, 8, 1}); }
void loop_crank(int16_t on) { loop_play(on, {LOOP_CRANK_SOUND, 1, 20, 8, 1}); }
void loop_rumble(int16_t on) { loop_play(on, {LOOP_RUMBLE_SOUND, -1, 0, 0, 0}); }
void loop_wrench(int16_t on) { loop_play(on, {LOOP_WRENCH_SOUND, 1, 14, 8, 1}); }
void loop_spray(int16_t on) { loop_play(on, {LOOP_SPRAY_SOUND, 0, 10, 8, 1}); }
void loop_hum100(int16_t on) { loop_play(on, {LOOP_HUM100_SOUND, 0, 5, 8, 1}); }
void loop_idle_putt(int16_t on) { loop_play(on, {LOOP_IDLE_PUTT_SOUND, -1, 0, 0, 0}); }

void vib_set(int16_t on, int16_t row, int16_t steps, int16_t depth, int16_t ticks) {
    if (on) {
        dg_ww(VIB_RECORDS + VIB_PHASE, 0);
        dg_ww(VIB_RECORDS + VIB_ROW, uint16_t(row));
        dg_ww(VIB_RECORDS + VIB_DEPTH, uint16_t(depth));
        dg_ww(VIB_RECORDS + VIB_STEPS, uint16_t(steps));
        dg_ww(VIB_RECORDS + VIB_TICKS, uint16_t(ticks));
    }
    dg_ww(VIB_ON, on ? 1 : 0);
}

// --- the ignition-timing tones ----------------------------------------------------------

void ignition_tune_begin() {
    music_stop();
    dg_ww(SND_CHANNEL_NO, 2);
    if (!sound_off()) spk_gate_on();
}

void ignition_tune_gate() {
    if (!sound_off() && !dg_rb(SPK_ENABLED)) spk_gate_on();
}

void ignition_tune_tone(int16_t v) {
    int8_t b = int8_t(uint8_t(v));
    uint16_t mag = uint16_t((b < 0 ? -int(b) : int(b)) & 0x3F);
    set_divisor(uint16_t(mag * 1024 + 30000));
}

void ignition_tune_end() {
    spk_off();
    dg_ww(SND_CHANNEL_NO, 1);
    if (dg_rw(MUSIC_ON)) music_resume();
}
