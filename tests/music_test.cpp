// The music player on timer ticks: the demo tunes note by note with their
// lengths, segments repeating and wrapping, rests re-gating, vibrato, the
// switches (stop, resume, toggle, mute), and note data that would never
// end.
#include <gtest/gtest.h>

#include <vector>

#include "demo_sound.h"
#include "host/host.h"
#include "host/mem.h"
#include "platform/sfx.h"
#include "platform/sound.h"
#include "test_support.h"

namespace {

constexpr uint16_t M = MUSIC_CHANNEL;
uint16_t f(uint16_t field) { return uint16_t(M + field); }

// one played note, as the player read it
struct heard_note {
    uint16_t ticks, divisor;
    bool gated;  // the speaker was gated on while it played
    bool operator==(const heard_note&) const = default;
};

struct Music : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        host_time_reset();
        snd_init();
        snd_song_defaults();
    }
    void TearDown() override { host_time_reset(); }

    // Runs n ticks of the player and returns the notes begun in them, each
    // with the ticks it lasted (the last one possibly cut short).
    static std::vector<heard_note> run(int n) {
        std::vector<heard_note> out;
        int since = 0;
        for (int i = 0; i < n; i++) {
            bool ends = dg_rb(f(CH_PLAYING)) && dg_rw(f(CH_TICKS_LEFT)) == 1;  // a pair is read
            snd_music_tick();
            if (ends && dg_rb(f(CH_PLAYING))) {
                if (!out.empty()) out.back().ticks = uint16_t(since);
                out.push_back({0, dg_rw(f(CH_DIVISOR)), (host_port61_get() & 3) == 3});
                since = 0;
            }
            since++;
        }
        if (!out.empty()) out.back().ticks = uint16_t(since);
        return out;
    }
    static std::vector<heard_note> expect(const std::vector<demo::note>& notes) {
        std::vector<heard_note> v;
        for (auto n : notes) v.push_back({n.ticks, n.divisor, n.divisor != 0});
        return v;
    }
};

TEST_F(Music, TitlePlaysItsNotesWithTheirLengthsThenWraps) {
    auto order = demo::demo_tune_play_order(demo::TUNE_TITLE);
    int total = 0;
    for (auto n : order) total += n.ticks;
    ASSERT_GT(total, 72 * 20);  // some twenty seconds and more
    tune_start(2, 10);
    std::vector<heard_note> silent = run(10);
    EXPECT_TRUE(silent.empty());  // the wait before the first note
    std::vector<heard_note> got = run(total + order[0].ticks);
    std::vector<heard_note> want = expect(order);
    want.push_back(want[0]);  // round again from the first segment
    EXPECT_EQ(got, want);
}

TEST_F(Music, OtherTunesThroughTheEffectsChannel) {
    for (demo::demo_tune t : {demo::TUNE_DRIVE_IN, demo::TUNE_WIN, demo::TUNE_LOSE}) {
        SCOPED_TRACE(t);
        snd_song_defaults();
        dg_ww(MUSIC_SAVED, 0xFFFF);
        song_select(demo::demo_tune_offset(t), TUNE_SEG, EFFECTS_SEQ_LIST);
        ASSERT_EQ(dg_rw(SND_CHANNEL), EFFECTS_CHANNEL);
        auto order = demo::demo_tune_play_order(t);
        int total = 0;
        for (auto n : order) total += n.ticks;
        std::vector<heard_note> got;
        int since = 0;
        for (int i = 0; i < total + 100; i++) {
            bool ends = dg_rb(uint16_t(EFFECTS_CHANNEL + CH_PLAYING)) &&
                        dg_rw(uint16_t(EFFECTS_CHANNEL + CH_TICKS_LEFT)) == 1;
            snd_music_tick();
            bool new_note = ends && dg_rb(uint16_t(EFFECTS_CHANNEL + CH_PLAYING));
            if (new_note) {
                if (!got.empty()) got.back().ticks = uint16_t(since);
                got.push_back({0, dg_rw(uint16_t(EFFECTS_CHANNEL + CH_DIVISOR)), (host_port61_get() & 3) == 3});
                since = 0;
            }
            since++;
        }
        if (demo::demo_tune_loops(t)) {
            ASSERT_GT(got.size(), order.size());
            got.resize(order.size());
            got.back().ticks = order.back().ticks;
        } else {
            // it ended: the speaker off, the channel stopped
            EXPECT_EQ(dg_rb(uint16_t(EFFECTS_CHANNEL + CH_PLAYING)), 0);
            EXPECT_EQ(host_port61_get() & 3, 0);
            ASSERT_FALSE(got.empty());
            got.back().ticks = order.back().ticks;  // its last note ran into the end
        }
        EXPECT_EQ(got, expect(order));
        song_select(dg_rw(f(CH_TUNE_START)), dg_rw(uint16_t(f(CH_TUNE_START) + 2)), MUSIC_SEQ_LIST);
        EXPECT_EQ(dg_rw(SND_CHANNEL), M);
    }
}

// A tune of our own at the start of the tune segment.
void put_tune(const std::vector<uint16_t>& words, const std::vector<int16_t>& seq) {
    for (size_t i = 0; i < words.size(); i++) mem_ww(TUNE_SEG, uint16_t(TUNE_OFF + 2 * i), words[i]);
    for (size_t i = 0; i < seq.size(); i++) dg_ww(uint16_t(MUSIC_SEQ_LIST + 2 * i), uint16_t(seq[i]));
    for (int i = 0; i < 8; i++) dg_ww(uint16_t(MUSIC_VIB_LIST + 2 * i), 1);  // steady
}

TEST_F(Music, SegmentRepeatsThenWraps) {
    put_tune({10, 0, 5, 2000, 0, 1, 0, 0}, {1, -1});
    tune_start(2, 0);
    auto got = run(5 * 6);
    ASSERT_EQ(got.size(), 6u);
    for (auto n : got) EXPECT_EQ(n, (heard_note{5, 2000, true}));
    EXPECT_EQ(dg_rw(f(CH_SEQ_CURRENT)), MUSIC_SEQ_LIST);
}

TEST_F(Music, ARestReGatesTheNextNote) {
    put_tune({1, 0, 3, 2000, 2, 0, 3, 2500, 0, 0}, {0, -1});
    tune_start(2, 0);
    std::vector<uint8_t> ports;
    for (int i = 0; i < 8; i++) {
        snd_music_tick();
        ports.push_back(host_port61_get() & 3);
    }
    EXPECT_EQ(ports, (std::vector<uint8_t>{3, 3, 3, 0, 0, 3, 3, 3}));
    EXPECT_EQ(host_audio().pit2_latch, 2500u);
    snd_music_tick();  // the end of the tune
    EXPECT_EQ(host_port61_get() & 3, 0);
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
    EXPECT_EQ(dg_rfar(f(CH_NEXT)), dg_rfar(f(CH_TUNE_START)));
}

TEST_F(Music, VibratoBendsThePitchByItsWaveform) {
    put_tune({1, 0, 40, 3000, 0, 0}, {0, -1});
    // record 2: row 0, depth 10 (30 at divisor 3000), 8 steps, 2 ticks each
    const uint16_t rec = VIB_RECORDS + 2 * VIB_RECORD_SIZE;
    const int16_t vals[5] = {0, 0, 10, 8, 2};
    for (int i = 0; i < 5; i++) dg_ww(uint16_t(rec + 2 * i), uint16_t(vals[i]));
    const int16_t wave[8] = {0, 1, 2, 1, 0, -1, -2, -1};
    for (int i = 0; i < 8; i++) dg_ww(uint16_t(VIB_WAVEFORMS + 2 * i), uint16_t(wave[i]));
    dg_ww(MUSIC_VIB_LIST, 2);
    tune_start(2, 0);
    std::vector<uint32_t> pitch;
    for (int i = 0; i < 21; i++) {
        snd_music_tick();
        pitch.push_back(host_audio().pit2_latch);
    }
    std::vector<uint32_t> want = {3000};
    for (int step = 0; step < 10; step++) {
        want.push_back(want.back());  // a step every second tick
        want.push_back(uint32_t(3000 + wave[step % 8] * 30));
    }
    EXPECT_EQ(pitch, want);

    // no steps: steady; and the phase that the 16-bit remainder cannot take
    for (int16_t steps : {0, -1}) {
        dg_ww(uint16_t(rec + VIB_STEPS), uint16_t(steps));
        dg_ww(uint16_t(rec + VIB_PHASE), 0x8000);
        tune_start(2, 0);
        for (int i = 0; i < 20; i++) {
            snd_music_tick();
            ASSERT_EQ(host_audio().pit2_latch, 3000u) << steps;
        }
    }
}

TEST_F(Music, ControlPairsThatNeverEndAreCutShort) {
    // segments of nothing but segment ends, repeated for ever
    put_tune({1, 0, 0, 1, 0, 1}, {0x7FFF, -1});
    tune_start(2, 0);
    snd_music_tick();
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);  // taken as the end of the tune
    EXPECT_EQ(host_port61_get() & 3, 0);
    // a whole segment of the image's memory without an end pair
    for (uint32_t i = 0; i < 0x10000; i += 4) mem_wdw(TUNE_SEG, uint16_t(i), 0x00010000);  // (0, 1)
    tune_start(0, 0);
    snd_music_tick();
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
}

TEST_F(Music, StopAndResumePickUpWhereTheyLeft) {
    tune_start(2, 0);
    run(200);
    uint32_t next = dg_rfar(f(CH_NEXT));
    uint16_t left = dg_rw(f(CH_TICKS_LEFT));
    music_mute(1);
    EXPECT_EQ(dg_rw(MUSIC_ON), 0);
    EXPECT_EQ(host_port61_get() & 3, 0);
    EXPECT_TRUE(run(100).empty());
    EXPECT_EQ(dg_rfar(f(CH_NEXT)), next);
    music_mute(0);
    EXPECT_EQ(dg_rw(MUSIC_ON), 1);
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 1);
    EXPECT_EQ(dg_rw(f(CH_TICKS_LEFT)), left);

    // the toggle likewise stops and resumes, without rewinding
    music_toggle();
    EXPECT_EQ(dg_rw(MUSIC_ON), 0);
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
    music_toggle();
    EXPECT_EQ(dg_rw(MUSIC_ON), 1);
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 1);
    EXPECT_EQ(dg_rfar(f(CH_NEXT)), next);

    // switched off with a rewind, switching on again stays silent
    music_off_rewind();
    EXPECT_EQ(dg_rfar(f(CH_NEXT)), dg_rfar(f(CH_TUNE_START)));
    music_toggle();
    music_toggle();
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
    music_resume();
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
    tune_start(2, 0);  // the title starts it afresh
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 1);
}

TEST_F(Music, MuteWithTheMusicOffLeavesItOff) {
    dg_ww(MUSIC_ON, 0);
    tune_start(2, 0);
    EXPECT_EQ(dg_rb(f(CH_PLAYING)), 0);
    music_mute(1);
    music_mute(0);
    EXPECT_EQ(dg_rw(MUSIC_ON), 0);
    EXPECT_TRUE(run(50).empty());
}

TEST_F(Music, TheMenuShowsTheMusicState) {
    dg_ww(MUSIC_ON_LABEL, 0x1111);
    dg_ww(MUSIC_OFF_LABEL, 0x2222);
    const uint16_t entry = MENU_ENTRIES + 5 * MENU_ENTRY_SIZE;
    dg_ww(uint16_t(entry + 2), 0xFFD8);
    tune_start(2, 0);
    music_toggle();
    EXPECT_EQ(dg_rw(entry), 0x2222);
    music_toggle();
    EXPECT_EQ(dg_rw(entry), 0x1111);
    // no entry for it: the spare word gets the text
    for (uint16_t i = 0; i < MENU_ENTRY_COUNT; i++) dg_ww(uint16_t(MENU_ENTRIES + MENU_ENTRY_SIZE * i + 2), 0);
    music_toggle();
    EXPECT_EQ(dg_rw(MUSIC_LABEL_FALLBACK), 0x2222);
}

TEST(DemoSound, NoteListsParse) {
    EXPECT_EQ(demo::check_sound_data(), "");
    std::vector<demo::note> v;
    EXPECT_EQ(demo::parse_notes("A4:10 -:3 d47:2 C4:8~ Bb3:4", 2, &v), "");
    EXPECT_EQ(v, (std::vector<demo::note>{{8, 2712}, {2, 0}, {3, 0}, {2, 47}, {8, 4561}, {4, 5119}}));
    for (const char* bad : {"H4:10", "A4", "A4:0", "A4:x", "-3:4", "d0:4", "C#:3", "A4:70000"}) {
        v.clear();
        EXPECT_NE(demo::parse_notes(bad, 0, &v), "") << bad;
    }
}

}  // namespace
