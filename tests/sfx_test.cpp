// Speaker control, the one-shot effects, the race sounds and the loops, on
// the demo image in emulated time. A trace of every port and divisor write
// shows what the speaker was told to do and when.
#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"
#include "host/mem.h"
#include "platform/lib.h"
#include "platform/sfx.h"
#include "platform/sound.h"
#include "platform/timer.h"
#include "test_support.h"

namespace {

// Runs the sound code against a fake clock, so a wait moves a variable instead of taking real time
// and durations can be checked to a few timer counts. The fixture loads the demo image and hooks
// in the clock, a tick handler and the write recorder. Tests then call an effect, a race tick or a
// loop and read back the recorded writes, the host's port and divisor, and the program's own data
// words. Tests that judge one sound clear the recorded writes first, and those that need music or
// loops to advance replace the counting tick handler with timer_isr.
constexpr uint64_t MS = 1000000, S = 1000 * MS;

uint64_t vnow;
uint64_t virtual_now() { return vnow; }
// Sleeping is the only thing that moves the clock within a test, so timings do not depend on the
// speed of the machine.
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

// One entry of the trace: the time in timer counts (PIT_HZ per second, not nanoseconds), the port
// value and the divisor, both as they stand at that write. Comparing neighbouring entries tells
// which of the two was written.
struct write_event {
    uint64_t t;
    uint8_t port;
    uint32_t latch;
};
std::vector<write_event> writes;
void record(uint64_t t, uint8_t port, uint32_t latch) { writes.push_back({t, port, latch}); }

int ticks_seen;
// Stands in for the real timer interrupt: it only counts, so no music or loop advances unless a
// test installs timer_isr.
void count_tick() { ticks_seen++; }

struct Sfx : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        vnow = 1000 * S;
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
        // A tick every 16384 timer counts is about 13.7 ms, which is why a 14 ms wait further down
        // is sure to contain one.
        host_set_pit_divisor(16384);
        host_set_tick_handler(count_tick);
        ticks_seen = 0;
        snd_set_rnd(rnd_for_sound);
        // The random effects draw from this generator; a fixed seed gives the same tones on each
        // run.
        rnd_seed_from(12345);
        snd_song_defaults();
        snd_init();
        // Comes after snd_init and before the recorder is attached, so a test starts with an empty
        // list, free of setup writes and of entries left by the test before.
        writes.clear();
        host_set_speaker_trace(record);
    }
    // Unhooks the recorder, the clock and the random source, since the hooks are global and would
    // otherwise carry over into tests of other suites in the same program.
    void TearDown() override {
        host_set_speaker_trace(nullptr);
        host_time_reset();
        host_set_clock(nullptr, nullptr);
        snd_set_rnd(nullptr);
    }
    // Asks for both views of the speaker: the gate and data bits (0 and 1) of port 61h, and the
    // program's own flag. One without the other does not count as off.
    static bool speaker_off() { return (host_port61_get() & 3) == 0 && dg_rb(SPK_ENABLED) == 0; }
    // divisor writes (the port unchanged) while the speaker is gated on: the tones
    static std::vector<uint32_t> tones() {
        std::vector<uint32_t> v;
        // Starts at 1 because an entry is classified by comparing it with its predecessor; a write
        // that comes first in the list is therefore never counted as a tone.
        for (size_t i = 1; i < writes.size(); i++)
            if (writes[i].port == writes[i - 1].port && (writes[i].port & 3) == 3) v.push_back(writes[i].latch);
        return v;
    }
    static bool sounded() {
        for (const auto& w : writes)
            if ((w.port & 3) == 3) return true;
        return false;
    }
    // writes that flipped the data bit with the gate closed: the clicks
    static int clicks() {
        int n = 0;
        // Port values 0 then 2, or 2 then 0, make one click each. A step from 0 to 3 makes none,
        // because it opens the gate.
        for (size_t i = 1; i < writes.size(); i++)
            if (!((writes[i].port | writes[i - 1].port) & 1) && ((writes[i].port ^ writes[i - 1].port) & 2)) n++;
        return n;
    }
};

struct effect {
    const char* name;
    void (*fn)();
};
const effect EFFECTS[] = {
    {"fx_click", fx_click}, {"fx_chirp_hi", fx_chirp_hi}, {"fx_chirp_lo", fx_chirp_lo},
    {"fx_clank", fx_clank}, {"fx_thud", fx_thud},         {"fx_hit", fx_hit},
    {"fx_crash", fx_crash},
};

TEST_F(Sfx, WithTheSoundSwitchOffNoEffectTouchesTheSpeaker) {
    dg_wb(SOUND_ON, 0);
    for (const effect& e : EFFECTS) {
        SCOPED_TRACE(e.name);
        writes.clear();
        uint64_t before = host_time().tl_now;
        e.fn();
        EXPECT_TRUE(writes.empty());
        // No time may pass either: an effect that skipped its writes but still ran its delays
        // would stall the caller in silence.
        EXPECT_EQ(host_time().tl_now, before);
    }
}

TEST_F(Sfx, EveryEffectPlaysInEmulatedTimeAndLeavesTheSpeakerOff) {
    for (const effect& e : EFFECTS) {
        SCOPED_TRACE(e.name);
        writes.clear();
        ticks_seen = 0;
        uint64_t before = host_time().tl_now;
        e.fn();
        uint64_t took = host_time().tl_now - before;
        EXPECT_FALSE(writes.empty());
        EXPECT_TRUE(speaker_off());
        // the timer ticks falling inside the effect ran during it
        EXPECT_NEAR(double(ticks_seen), double(took) / 16384, 1.0);
        EXPECT_GT(took, PIT_HZ / 1000);  // each lasts some milliseconds at least
        EXPECT_LT(took, 5 * PIT_HZ);
    }
}

TEST_F(Sfx, EffectsPlayTheirTonesAndClicks) {
    // Turns a frequency into the timer divisor with truncating division, so 130 Hz becomes 9178
    // and 90 Hz becomes 13257: a falling pitch is a rising divisor.
    auto hz = [](uint32_t f) { return 1193180u / f; };
    fx_thud();
    std::vector<uint32_t> thud;
    for (uint32_t f = 130; f >= 90; f -= 4) thud.push_back(hz(f));
    EXPECT_EQ(tones(), thud);  // exactly 11 tones, falling
    // each tone then 1000 delay units of 1144320 / 256 ns
    EXPECT_NEAR(double(writes.back().t - writes[1].t), 11 * (20e-6 + 1000 * 1144320 / 256e9) * PIT_HZ, 50);

    writes.clear();
    fx_click();
    std::vector<uint32_t> click;
    for (int i = 0; i < 9; i++)
        for (uint32_t f : {2990u, 3000u, 3010u, 3000u}) click.push_back(hz(f));
    EXPECT_EQ(tones(), click);

    writes.clear();
    fx_chirp_lo();
    std::vector<uint32_t> lo = tones();
    ASSERT_EQ(lo.size(), 160u);
    // The four samples mark a zigzag in steps of 10 Hz: entries 0 to 7 climb from 5160 to 5230,
    // entries 8 to 15 come down from 5240 to 5170.
    EXPECT_EQ(lo[0], hz(5160));
    EXPECT_EQ(lo[7], hz(5230));
    EXPECT_EQ(lo[8], hz(5240));
    EXPECT_EQ(lo[15], hz(5170));

    writes.clear();
    fx_chirp_hi();
    std::vector<uint32_t> hi = tones();
    ASSERT_EQ(hi.size(), 160u);
    for (uint32_t d : hi) {
        // The bounds look swapped because divisors run against frequency: 6160 Hz gives the
        // largest, 193, and 6339 Hz the smallest, 188.
        EXPECT_LE(d, hz(6160));
        EXPECT_GE(d, hz(6339));
    }

    writes.clear();
    fx_clank();
    EXPECT_EQ(clicks(), 60);
    EXPECT_TRUE(tones().empty());

    writes.clear();
    fx_hit();
    EXPECT_EQ(clicks(), 50);
    EXPECT_GE(tones().size(), 18u);  // 20 random tones, two may repeat

    writes.clear();
    fx_crash();
    EXPECT_GE(clicks(), 3 * (30 + 2 * 2 + 4 * 7));
}

// Units become turns of a calibrated loop, about 333 ns each. 1000 units are 3432000 >> 8 = 13406
// turns, or 4.47 ms, while 0 units run the full 65536 turns, about 21.9 ms, and not zero time.
TEST_F(Sfx, DelayUnitsFollowTheCalibration) {
    struct scase {
        uint16_t units;
        double ns;
    };
    // 3432 * units >> 8 turns of 1144320 / 3432 ns; 0 turns is 65536 of them
    for (auto c : {scase{1000, 13406 * 1144320.0 / 3432}, scase{10, 134 * 1144320.0 / 3432},
                   scase{0, 65536 * 1144320.0 / 3432},
                   // 17160000 >> 8 = 67031 turns do not fit the 16-bit count:
                   // 1495 turns, run twice (17160000 >> 24 = 1, plus one)
                   scase{5000, 2 * 1495 * 1144320.0 / 3432}}) {
        SCOPED_TRACE(c.units);
        uint64_t before = host_time().tl_now;
        delay(c.units);
        EXPECT_NEAR(double(host_time().tl_now - before), c.ns * PIT_HZ / 1e9, 2);
    }
    EXPECT_EQ(snd_calibrate_delay(), 3432);
    EXPECT_EQ(dg_rw(SND_DELAY_CALIB), 256);
}

// Needs no fixture, as only divisors are calculated. The engine cases come before the image is
// loaded and depend on the argument alone; the animated engine reads its two inputs from the data
// segment.
TEST(SfxDivisors, EngineAndAnimatedEngine) {
    struct ecase {
        int16_t rpm;
        uint16_t divisor;
    };
    const ecase engine[] = {
        {0, 50000}, {1000, 49024}, {-1000, 49024}, {5700, 8272},
        {176, 49967},   // c = 30: the shifted term adds 3
        {5725, 17986},  // c = 32007, k = 9: the shifted term adds 7
        {-32768, 50000},
    };
    for (auto c : engine) EXPECT_EQ(engine_divisor(c.rpm), c.divisor) << c.rpm;

    test::load_demo_image();
    struct acase {
        uint16_t a, b, divisor;
    };
    // Small inputs lower 60000 in proportion: 10 in the first word takes off 50, 100 in the second
    // takes off 5000. At 250 and 300 the result is 40000 instead of the 58750 and 45000 the same
    // slopes would give, and 0x8000 acts like 0.
    const acase anim[] = {
        {0, 0, 60000}, {10, 0, 59950}, {0, 100, 55000}, {0, 300, 40000}, {250, 0, 40000}, {0x8000, 0, 60000},
    };
    for (auto c : anim) {
        dg_ww(ANIM_ENGINE_A, c.a);
        dg_ww(ANIM_ENGINE_B, c.b);
        EXPECT_EQ(anim_engine_divisor(), c.divisor) << c.a << " " << c.b;
    }
}

// The divisor must fit 16 bits: 1193180 / 19 = 62798 does, 1193180 / 18 = 66287 does not. Both 18
// and 0 end the program with code 3, so those calls run as death tests in a child process and this
// one carries on.
TEST_F(Sfx, SpkSetHzRefusesWhatTheTimerCannotHold) {
    spk_set_hz(440);
    EXPECT_EQ(host_audio().pit2_latch, 1193180u / 440);
    spk_set_hz(19);
    EXPECT_EQ(host_audio().pit2_latch, 62798u);
    EXPECT_EXIT(spk_set_hz(0), ::testing::ExitedWithCode(3), "R6003");
    EXPECT_EXIT(spk_set_hz(18), ::testing::ExitedWithCode(3), "R6003");
}

// One race tick as the race interrupt runs it: tick_divider already counted.
void race_tick(uint8_t divider) {
    dg_wb(TICK_DIVIDER, divider);
    snd_race_tick();
}

TEST_F(Sfx, RaceTicksShareTheSpeakerBetweenEngineAndSiren) {
    dg_ww(ENGINE_RPM, 1000);
    siren_set(1);
    std::vector<uint32_t> siren;
    for (int i = 0; i < 84; i++) {
        // Odd i passes divider 1, the engine's turn, and even i passes 2, the siren's, so 84 ticks
        // yield 42 siren samples, two full rounds of 21.
        race_tick(uint8_t(i & 1 ? 1 : 2));
        if (i & 1) {
            EXPECT_EQ(host_audio().pit2_latch, 49024u);  // the engine on odd ticks
        } else {
            siren.push_back(host_audio().pit2_latch);
        }
        EXPECT_EQ(host_port61_get() & 3, 3);
    }
    // 10 ticks low, 11 high, twice round
    for (size_t i = 0; i < siren.size(); i++) EXPECT_EQ(siren[i], i % 21 < 10 ? 1355u : 1810u) << i;

    // the squeal without the siren: every other of its ticks
    siren_set(0);
    squeal_set(1);
    dg_wb(SQUEAL_PHASE, 0);
    std::vector<uint32_t> squeal;
    for (int i = 0; i < 8; i++) {
        // 777 is a marker no sound here uses: finding it after the tick proves that the tick left
        // the divisor alone.
        host_pit2_divisor(777);
        race_tick(2);
        squeal.push_back(host_audio().pit2_latch);
    }
    EXPECT_EQ(squeal, (std::vector<uint32_t>{149, 777, 149, 777, 149, 777, 149, 777}));
    // the road edge squeals too
    squeal_set(0);
    dg_ww(OFF_ROAD, 1);
    dg_wb(SQUEAL_PHASE, 0);
    host_pit2_divisor(777);
    race_tick(0);
    EXPECT_EQ(host_audio().pit2_latch, 149u);

    // paused: the animated engine only while it runs
    dg_ww(RACE_PAUSED, 1);
    dg_ww(ANIM_ENGINE_ON, 0);
    host_pit2_divisor(777);
    race_tick(1);
    EXPECT_EQ(host_audio().pit2_latch, 777u);
    dg_ww(ANIM_ENGINE_ON, 1);
    dg_ww(ANIM_ENGINE_A, 10);
    dg_ww(ANIM_ENGINE_B, 0);
    race_tick(1);
    // 60000 less 5 times the 10 in ANIM_ENGINE_A, the value the animated engine's divisor test
    // expects as well.
    EXPECT_EQ(host_audio().pit2_latch, 59950u);
}

TEST_F(Sfx, SoundSwitchSilencesEverythingAtTheNextTick) {
    // the race sound
    snd_race_isr_enter();
    EXPECT_EQ(host_audio().pit2_latch, 47u);  // speaker on: divisor 47 after the 30
    race_tick(1);
    EXPECT_EQ(host_port61_get() & 3, 3);
    dg_wb(SOUND_ON, 0);
    // Both kinds of tick are tried, the siren's and then the engine's, so neither path can open
    // the gate again while the switch is off.
    race_tick(2);
    EXPECT_TRUE(speaker_off());
    race_tick(1);
    EXPECT_TRUE(speaker_off());

    // the music, through the general timer tick
    dg_wb(SOUND_ON, 1);
    snd_race_isr_leave();
    host_set_tick_handler(timer_isr);
    tune_start(2, 0);
    // Music may begin with a pause, so up to 50 ticks (0.7 s) are allowed for the first note; the
    // assertion after the loop catches a tune that stays silent.
    for (int i = 0; i < 50 && (host_port61_get() & 3) != 3; i++) host_busy_wait_ns(14 * MS);
    ASSERT_EQ(host_port61_get() & 3, 3);  // a note sounds
    dg_wb(SOUND_ON, 0);
    host_busy_wait_ns(14 * MS);  // one tick
    EXPECT_TRUE(speaker_off());
    writes.clear();
    host_busy_wait_ns(2 * S);
    EXPECT_TRUE(speaker_off());
    for (const auto& w : writes) EXPECT_EQ(w.port & 3, 0);  // notes change the pitch only
}

TEST_F(Sfx, RaceEnterAndLeave) {
    // All three are set beforehand so that the zero found after leaving shows they were cleared
    // and not merely unset.
    dg_ww(SIREN_ON, 1);
    dg_ww(SQUEAL, 1);
    dg_ww(OFF_ROAD, 1);
    snd_race_isr_enter();
    EXPECT_EQ(writes.at(0).latch, 30u);
    EXPECT_EQ(host_port61_get() & 3, 3);
    snd_race_isr_leave();
    EXPECT_TRUE(speaker_off());
    EXPECT_EQ(dg_rw(SIREN_ON) | dg_rw(SQUEAL) | dg_rw(OFF_ROAD), 0);
    dg_wb(SOUND_ON, 0);
    snd_race_isr_enter();
    // With the switch off the first divisor, 30, is still written, but the gate stays shut and the
    // later 47 does not follow.
    EXPECT_EQ(host_audio().pit2_latch, 30u);
    EXPECT_TRUE(speaker_off());
}

TEST_F(Sfx, IgnitionTones) {
    struct scase {
        int16_t v;
        uint32_t divisor;
    };
    // The expected values follow 30000 + 1024 * |v|, kept to 16 bits. For 5 and -5 that is 35120;
    // for 63 it is 94512 - 65536 = 28976; 0x40 and -128 add multiples of 65536 and land on 30000
    // again.
    for (auto c : {scase{5, 35120}, scase{-5, 35120}, scase{0, 30000}, scase{0x40, 30000},
                   scase{-128, 30000}, scase{0x105, 35120}, scase{63, 28976}}) {
        ignition_tune_tone(c.v);
        EXPECT_EQ(host_audio().pit2_latch, c.divisor) << c.v;
    }
    dg_ww(MUSIC_ON, 1);
    tune_start(2, 0);
    ignition_tune_begin();
    // The ignition tones take the speaker from a playing tune: begin halts the music channel and
    // selects channel 2, and end must undo both, or the music would stay silent afterwards.
    EXPECT_EQ(dg_rb(uint16_t(MUSIC_CHANNEL + CH_PLAYING)), 0);
    EXPECT_EQ(dg_rw(SND_CHANNEL_NO), 2);
    EXPECT_EQ(host_port61_get() & 3, 3);
    spk_gate_off();
    ignition_tune_gate();
    EXPECT_EQ(dg_rb(SPK_ENABLED), 1);
    ignition_tune_end();
    EXPECT_EQ(dg_rw(SND_CHANNEL_NO), 1);
    EXPECT_EQ(dg_rb(uint16_t(MUSIC_CHANNEL + CH_PLAYING)), 1);  // the music goes on
}

// A loop function starts its sound when called with 1 and stops it with 0. The remaining fields
// are what the data segment must hold in between.
struct loop_case {
    const char* name;
    void (*fn)(int16_t);
    uint16_t sound;
    int16_t row, depth;  // row -1: vibrato left as it was
};
const loop_case LOOPS[] = {
    {"loop_tick", loop_tick, LOOP_TICK_SOUND, 1, 30},
    {"loop_crank", loop_crank, LOOP_CRANK_SOUND, 1, 20},
    {"loop_rumble", loop_rumble, LOOP_RUMBLE_SOUND, -1, 0},
    {"loop_wrench", loop_wrench, LOOP_WRENCH_SOUND, 1, 14},
    {"loop_spray", loop_spray, LOOP_SPRAY_SOUND, 0, 10},
    {"loop_hum100", loop_hum100, LOOP_HUM100_SOUND, 0, 5},
    {"loop_idle_putt", loop_idle_putt, LOOP_IDLE_PUTT_SOUND, -1, 0},
};

TEST_F(Sfx, LoopsBorrowTheSpeakerAndGiveItBack) {
    host_set_tick_handler(timer_isr);
    for (int music : {0, 1}) {
        for (const loop_case& l : LOOPS) {
            SCOPED_TRACE(l.name);
            SCOPED_TRACE(music);
            dg_ww(MUSIC_ON, uint16_t(music));
            vib_set(1, 7, 7, 7, 7);  // a marker the vibrato-less loops leave alone
            l.fn(1);
            EXPECT_EQ(dg_rw(SND_CHANNEL), EFFECTS_CHANNEL);
            // The caller's music setting is parked here while the loop forces MUSIC_ON to 1; -1
            // after the stop means nothing is parked.
            EXPECT_EQ(dg_rsw(MUSIC_SAVED), music);
            EXPECT_EQ(dg_rw(MUSIC_ON), 1);
            EXPECT_EQ(dg_rw(VIB_ON), 1);
            EXPECT_EQ(dg_rw(uint16_t(EFFECTS_CHANNEL + CH_TUNE_START)), l.sound);
            EXPECT_EQ(dg_rw(uint16_t(VIB_RECORDS + VIB_ROW)), uint16_t(l.row < 0 ? 7 : l.row));
            EXPECT_EQ(dg_rw(uint16_t(VIB_RECORDS + VIB_DEPTH)), uint16_t(l.row < 0 ? 7 : l.depth));
            writes.clear();
            host_busy_wait_ns(1 * S);
            // it sounded and plays on
            EXPECT_TRUE(sounded());
            EXPECT_EQ(dg_rb(uint16_t(EFFECTS_CHANNEL + CH_PLAYING)), 1);
            l.fn(0);
            EXPECT_EQ(dg_rw(SND_CHANNEL), MUSIC_CHANNEL);
            EXPECT_EQ(dg_rw(MUSIC_ON), music);
            EXPECT_EQ(dg_rsw(MUSIC_SAVED), -1);
            // Silence can be demanded only when music was off before, since otherwise the tune may
            // go on using the speaker once the loop has let go.
            if (!music) {
                EXPECT_TRUE(speaker_off());
                writes.clear();
                host_busy_wait_ns(200 * MS);
                EXPECT_TRUE(writes.empty());  // nothing plays on
            }
        }
    }
}

}  // namespace
