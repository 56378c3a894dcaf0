// The speaker synthesizer driven in emulated time: the host clock is
// virtual, busy waits move emulated time and run the ticks that render and
// flush the samples, which a sink collects. Pitch (a spectrum's peak),
// silence, gating duty, the filters' settling, the wave's shape at small
// divisors, and the WAV dump with its size cap.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "test_support.h"

namespace {

constexpr uint64_t MS = 1000000, S = 1000 * MS;
constexpr double RATE = 44100;
constexpr uint32_t TICK = 16384;  // input clocks per timer tick at the game's rate

uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

std::vector<int16_t> heard;
void collect(const int16_t* s, size_t n) { heard.insert(heard.end(), s, s + n); }

struct Synth : ::testing::Test {
    void SetUp() override {
        vnow = 1000 * S;
        heard.clear();
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
        host_set_pit_divisor(TICK);
        host_set_audio_sink(collect);
        host_set_audio_dump_limit(HOST_WAV_MAX_SAMPLES);
    }
    void TearDown() override {
        host_audio_dump_finish();
        host_set_audio_sink(nullptr);
        host_set_audio_dump_limit(HOST_WAV_MAX_SAMPLES);
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
    // Runs emulated time on; the ticks inside render and flush.
    static void play(uint64_t ns) { host_busy_wait_ns(ns); }
};

// --- spectrum ------------------------------------------------------------------

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2 * M_PI / double(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; k++) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// The frequency of the strongest component above 5 Hz, refined between
// bins, from the samples windowed (Hann) and zero-padded to 2^18.
double peak_hz(const std::vector<int16_t>& s) {
    const size_t n = size_t(1) << 18;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size() && i < n; i++) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(s.size() - 1));
        a[i] = double(s[i]) * w;
    }
    fft(a);
    size_t lo = size_t(5.0 * double(n) / RATE), best = lo;
    for (size_t k = lo; k < n / 2; k++)
        if (std::abs(a[k]) > std::abs(a[best])) best = k;
    double l = std::abs(a[best - 1]), c = std::abs(a[best]), r = std::abs(a[best + 1]);
    double shift = 0.5 * (l - r) / (l - 2 * c + r);
    return (double(best) + shift) * RATE / double(n);
}

// Loudness of the tone itself: the slope's RMS, which the slow thump of
// the gate switching (a step the high-pass decays) hardly moves.
double tone_level(const int16_t* s, size_t n) {
    double sum = 0;
    for (size_t i = 1; i < n; i++) sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    return n > 1 ? std::sqrt(sum / double(n - 1)) : 0;
}

double rms(const int16_t* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; i++) sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

TEST_F(Synth, ToneHasItsFundamentalAtTheInputClockOverTheDivisor) {
    // from the lowest the timer makes (0 = 65536, about 18.2 Hz) to near the
    // top of hearing
    for (uint32_t d : {0u, 20000u, 6000u, 2712u, 1193u, 400u, 200u, 100u, 60u}) {
        SCOPED_TRACE(d);
        host_audio_reset();
        heard.clear();
        host_pit2_divisor(uint16_t(d));
        host_port61(0x03);
        play(4 * S);
        // all but the samples after the last tick
        ASSERT_GE(heard.size(), size_t(4 * RATE - TICK * RATE / PIT_HZ) - 1);
        double want = double(PIT_HZ) / (d == 0 ? 65536.0 : double(d));
        // skip the first 100 ms, where the filters settle
        std::vector<int16_t> steady(heard.begin() + 4410, heard.end());
        EXPECT_NEAR(peak_hz(steady), want, want * 0.01);
    }
}

TEST_F(Synth, EverySampleOfEmulatedTimeIsRenderedAndQueuedAtTheTicks) {
    host_pit2_divisor(2712);
    host_port61(0x03);
    play(10 * S);
    // 10 s: 441000 samples, minus the open one and those since the last tick
    EXPECT_NEAR(double(heard.size()), 441000.0, TICK * RATE / PIT_HZ + 1);
    EXPECT_EQ(host_audio().pending, 0);  // the last tick flushed everything
    EXPECT_EQ(host_time().tl_tick, host_time().ticks_run * TICK);
}

TEST_F(Synth, SilenceWhileTheSpeakerIsOff) {
    struct scase {
        const char* what;
        uint8_t port;
    };
    // the gate alone runs the timer but the data bit keeps the cone still
    for (auto c : {scase{"port 0", 0x00}, scase{"gate without data", 0x01}}) {
        SCOPED_TRACE(c.what);
        host_audio_reset();
        heard.clear();
        host_pit2_divisor(2712);
        host_port61(c.port);
        play(1 * S);
        ASSERT_FALSE(heard.empty());
        for (int16_t s : heard) ASSERT_EQ(s, 0);
    }
}

TEST_F(Synth, FiltersSettleToZero) {
    // data bit held on with the gate off: a step, which the high-pass decays
    // back to exact silence (a click, not a tone)
    host_port61(0x02);
    play(1 * S);
    ASSERT_GT(heard.size(), 40000u);
    EXPECT_GT(heard[0], 5000);  // the click
    for (size_t i = 22050; i < heard.size(); i++) ASSERT_EQ(heard[i], 0) << i;

    // a running tone carries no DC once the filters have settled
    heard.clear();
    host_pit2_divisor(4000);
    host_port61(0x03);
    play(2 * S);
    double mean = 0;
    for (size_t i = 44100; i < heard.size(); i++) mean += heard[i];
    mean /= double(heard.size() - 44100);
    EXPECT_LT(std::abs(mean), 20.0);
    EXPECT_GT(rms(&heard[44100], heard.size() - 44100), 2000.0);  // and it is loud
}

// The tone is gated on for `on` ticks out of every 4 by the tick handler,
// as the race sound shares the speaker.
int duty_on;
void gate_by_tick() {
    host_port61(host_time().ticks_run % 4 < uint64_t(duty_on) ? 0x03 : 0x00);
}

TEST_F(Synth, GatingAtTickRateGivesTheExpectedDuty) {
    for (int on : {1, 2, 3}) {
        SCOPED_TRACE(on);
        duty_on = on;
        host_audio_reset();
        host_set_tick_handler(gate_by_tick);
        host_pit2_divisor(1193);  // 1 kHz
        host_port61(0);
        play(100 * MS);  // settle
        heard.clear();
        play(4 * S);
        host_set_tick_handler(nullptr);
        // loudness per tick-long slice: a slice sounds or is silent
        const double slice = TICK * RATE / PIT_HZ;
        int loud = 0, quiet = 0;
        for (double at = 0; at + slice <= double(heard.size()); at += slice) {
            double v = tone_level(&heard[size_t(at) + 20], size_t(slice) - 40);  // away from the edges
            if (v > 400) loud++;
            else if (v < 100) quiet++;
        }
        int slices = loud + quiet;
        EXPECT_GE(slices, 285);  // all but a few edge slices are clearly one or the other
        EXPECT_NEAR(double(loud) / slices, on / 4.0, 0.02);
    }
}

// Input clocks of the first sample (1193182 / 44100 of them) during which a
// square wave of divisor d, starting high, is high: (d + 1) / 2 clocks of
// every d (at least 1 high and 1 low).
double high_share(uint32_t d) {
    const double len = double(PIT_HZ) / RATE;
    const double high = std::max<uint32_t>(1, (d + 1) / 2), period = high + std::max<uint32_t>(1, d / 2);
    double on = 0;
    for (double t = 0; t < len; t += period) on += std::min(high, len - t);
    return on / len;
}

// The first sample after the gate opens, exactly at a sample boundary,
// holds the share of time the wave was high.
TEST_F(Synth, OddDivisorsSpendTheExtraClockHigh) {
    auto first_sample = [](uint8_t port, uint16_t d) {
        host_audio_reset();
        heard.clear();
        host_pit2_divisor(d);
        host_port61(port);
        play(50 * MS);
        return double(heard.at(0));
    };
    double full = first_sample(0x02, 47);  // data alone: on the whole sample
    ASSERT_GT(full, 7000);
    for (uint16_t d : {3, 5, 4, 2, 1, 7, 9}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(first_sample(0x03, d) / full, high_share(d), 0.002);
    }
    // and the odd ones really lean high: 2 of every 3 clocks
    EXPECT_NEAR(high_share(3), 2.0 / 3, 0.01);
}

TEST_F(Synth, ANewDivisorTakesOverAtTheMomentItIsWritten) {
    host_pit2_divisor(2712);
    host_port61(0x03);
    play(2 * S);
    host_pit2_divisor(1356);
    play(2 * S);
    std::vector<int16_t> first(heard.begin() + 4410, heard.begin() + 88200);
    std::vector<int16_t> second(heard.begin() + 88200 + 441, heard.end());
    EXPECT_NEAR(peak_hz(first), PIT_HZ / 2712.0, 4.4);
    EXPECT_NEAR(peak_hz(second), PIT_HZ / 1356.0, 8.8);
    EXPECT_EQ(host_audio().pit2_latch, 1356u);
}

// --- the WAV dump -----------------------------------------------------------------

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Checks a WAV file's header against its length; returns the samples.
std::vector<int16_t> wav_samples(const std::vector<uint8_t>& b) {
    EXPECT_GE(b.size(), 44u);
    if (b.size() < 44) return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);
    EXPECT_EQ(le16(b, 22), 1);
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 88200u);
    EXPECT_EQ(le16(b, 32), 2);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    std::vector<int16_t> s((b.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(le16(b, 44 + 2 * i));
    return s;
}

TEST_F(Synth, DumpHoldsEverySampleWithMatchingHeader) {
    test::temp_dir dir;
    std::string path = dir.file("out.wav");
    ASSERT_TRUE(host_audio_dump_start(path.c_str()));
    EXPECT_TRUE(host_audio().dump_open);
    host_pit2_divisor(2712);
    host_port61(0x03);
    play(1 * S + 7 * MS);  // not on a tick: the finish renders the rest
    host_audio_dump_finish();
    EXPECT_FALSE(host_audio().dump_open);
    std::vector<int16_t> got = wav_samples(read_all(path));
    EXPECT_EQ(got.size(), size_t(host_time().tl_now * 44100 / PIT_HZ));
    EXPECT_EQ(got, heard);  // the same samples the output got
}

TEST_F(Synth, DumpAtItsSizeLimitStopsGrowingWithAValidHeader) {
    // the real cap is the largest count a 32-bit header can hold
    EXPECT_LE(36 + 2 * uint64_t(HOST_WAV_MAX_SAMPLES), 0xFFFFFFFFull);
    EXPECT_GT(36 + 2 * (uint64_t(HOST_WAV_MAX_SAMPLES) + 1), 0xFFFFFFFFull);
    test::temp_dir dir;
    std::string path = dir.file("capped.wav");
    host_set_audio_dump_limit(3000);  // lands inside a block
    ASSERT_TRUE(host_audio_dump_start(path.c_str()));
    host_pit2_divisor(2712);
    host_port61(0x03);
    play(2 * S);
    EXPECT_EQ(host_audio().dump_samples, 3000u);
    host_audio_dump_finish();
    std::vector<int16_t> got = wav_samples(read_all(path));
    ASSERT_EQ(got.size(), 3000u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), heard.begin()));
    EXPECT_GT(heard.size(), 80000u);  // the output itself went on
}

TEST_F(Synth, UnwritableDumpIsReportedAndPlayGoesOn) {
    test::temp_dir dir;
    std::string path = dir.file("no/such/folder/out.wav");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host_audio_dump_start(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write " + path + "\n");
    host_port61(0x03);
    play(100 * MS);
    EXPECT_FALSE(host_audio().dump_open);
    EXPECT_GT(heard.size(), 4000u);
}

}  // namespace

namespace {

// With nobody listening the synthesizer skips time instead of rendering it,
// but the wave must come out of the skip at the same point of its period as
// a wave rendered all along.
bool level_after(uint64_t ns, bool listening) {
    vnow = 1000 * S;
    host_time_reset();
    host_set_pit_divisor(TICK);
    host_set_audio_sink(listening ? collect : nullptr);
    host_pit2_divisor(1357);  // an odd divisor: unequal halves
    host_port61(3);
    host_busy_wait_ns(ns);
    bool level = host_audio().out2;
    host_port61(0);
    return level;
}

}  // namespace

TEST_F(Synth, SkippingUnheardTimeKeepsTheWavesPhase) {
    for (uint64_t ns : {uint64_t(3 * MS + 17), uint64_t(S + 123457), uint64_t(7 * S + 999)}) {
        bool rendered = level_after(ns, true);
        bool skipped = level_after(ns, false);
        EXPECT_EQ(skipped, rendered) << ns << " ns";
    }
    host_set_audio_sink(collect);
}
