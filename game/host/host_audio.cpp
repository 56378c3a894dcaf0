// The PC speaker: timer channel 2's square wave gated through port 0x61,
// rendered in emulated time into 44100 Hz samples, shaped by the two
// filters the speaker cone and its enclosure would apply, and queued on an
// SDL audio stream; optionally the same samples go to a WAV file
// (TQ_AUDIO_DUMP).
//
// The hardware being emulated: port 0x61 bit 0 gates the input clock to
// channel 2 of the 8253/8254 timer, which then runs in mode 3 (square wave):
// the output is high for (divisor + 1) / 2 input clocks and low for
// divisor / 2. Bit 1 ANDs that output onto the speaker. With the gate low
// the timer's output stays high, so toggling bit 1 by hand moves the cone
// directly: the clicks and noises of the sound effects.
//
// Time is kept in fine units of 1 / (1193182 * 44100) s, in which both the
// input clock (44100 units) and an output sample (1193182 units) are whole
// numbers, so rendering is exact integer arithmetic: each sample's value is
// the share of its time the speaker was on.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

using u128 = unsigned __int128;

constexpr uint32_t RATE = 44100;
constexpr int BUF_SAMPLES = 2048;
constexpr int QUEUE_BEHIND_BYTES = 22051;  // about a quarter of a second
constexpr int REFILL_SILENCE_BYTES = 3528;  // 40 ms, when the stream ran dry
constexpr int START_SILENCE_BYTES = 8820;   // 100 ms at the start
// High-pass: the speaker passes no DC, so a held-on cone relaxes back.
// Low-pass: the gentle roll-off of a small paper cone.
constexpr double HP_POLE = 0.99715, LP_GAIN = 0.7603, AMPLITUDE = 10000;

struct synth_state {
    uint8_t port61 = 0;
    uint32_t pit2_latch = 65536;
    bool out2 = true;
    uint64_t out2_next = 0;  // input clocks
    // DIFFERS: render positions are 128-bit. In 64 bits the fine units run
    // out after about 97 hours of emulated time and the output would stop.
    u128 r_pos = 0;
    u128 r_sample_end = PIT_HZ;
    uint64_t r_acc = 0;  // fine units on within the open sample (< 1193182)
    int16_t r_buf[BUF_SAMPLES];
    int r_n = 0;
    double hp_x1 = 0, hp_y1 = 0, lp_z = 0;
};
synth_state sy;

FILE* dump_f;
uint32_t dump_samples;
uint32_t dump_limit = HOST_WAV_MAX_SAMPLES;
bool dump_full;  // the limit was reached or a write failed: no more samples

SDL_AudioStream* audio;
bool audio_warned;
uint64_t blocks_dropped;
host_audio_sink sink;
host_speaker_trace trace;

bool gate() { return sy.port61 & 1; }
bool data() { return sy.port61 & 2; }

uint32_t half_low() { return std::max<uint32_t>(1, sy.pit2_latch / 2); }
uint32_t half_high() { return std::max<uint32_t>(1, (sy.pit2_latch + 1) / 2); }

// Moves the render position to e (not beyond the open sample's end),
// adding up the time the speaker was on.
void advance(u128 e) {
    if (e <= sy.r_pos) return;
    if (gate()) {
        for (;;) {
            u128 change = u128(sy.out2_next) * RATE;
            if (change > e) break;
            if (change > sy.r_pos) {
                if (sy.out2 && data()) sy.r_acc += uint64_t(change - sy.r_pos);
                sy.r_pos = change;
            }
            sy.out2 = !sy.out2;
            sy.out2_next += sy.out2 ? half_high() : half_low();
        }
        if (sy.out2 && data()) sy.r_acc += uint64_t(e - sy.r_pos);
    } else if (data()) {
        // gate low: the timer's output stays high, the data bit alone decides
        sy.r_acc += uint64_t(e - sy.r_pos);
    }
    sy.r_pos = e;
}

void complete_sample() {
    double x = double(sy.r_acc) / PIT_HZ;
    double y = x - sy.hp_x1 + HP_POLE * sy.hp_y1;
    sy.hp_x1 = x;
    sy.hp_y1 = y;
    double z = sy.lp_z + (y - sy.lp_z) * LP_GAIN;
    sy.lp_z = z;
    double s = z * AMPLITUDE;
    sy.r_buf[sy.r_n++] = s > 32767 ? int16_t(32767) : s < -32767 ? int16_t(-32767) : int16_t(s);
    if (sy.r_n == BUF_SAMPLES) audio_flush();
    sy.r_sample_end += PIT_HZ;
    sy.r_acc = 0;
}

void write_le(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; i++) p[i] = uint8_t(v >> (8 * i));
}

void dump_block(const int16_t* s, int n) {
    if (!dump_f || dump_full) return;
    // DIFFERS: the WAV header's sizes are 32-bit. A dump that reaches the
    // largest count they can describe stops growing instead of wrapping, so
    // the file stays valid however long the evening.
    uint32_t room = dump_limit - std::min(dump_samples, dump_limit);
    uint32_t take = std::min<uint32_t>(uint32_t(n), room);
    uint8_t bytes[2 * BUF_SAMPLES];
    for (uint32_t i = 0; i < take; i++) write_le(&bytes[2 * i], uint16_t(s[i]), 2);
    size_t wrote = fwrite(bytes, 2, take, dump_f);
    dump_samples += uint32_t(wrote);
    if (wrote < take || take < uint32_t(n)) dump_full = true;  // full disk, or the limit
}

void stream_block(const int16_t* s, int n) {
    if (!audio) return;
    int q = SDL_GetAudioStreamQueued(audio);
    if (q > QUEUE_BEHIND_BYTES) {
        blocks_dropped++;  // the output is that far behind: skip this block
        return;
    }
    static const uint8_t silence[START_SILENCE_BYTES] = {};
    if (q <= 1) SDL_PutAudioStreamData(audio, silence, REFILL_SILENCE_BYTES);  // ran dry, or failed
    SDL_PutAudioStreamData(audio, s, n * 2);
}

void dump_finish() {
    if (!dump_f) return;
    render_to(host_time().tl_now);
    audio_flush();
    wav_header(dump_f, dump_samples);
    fclose(dump_f);
    dump_f = nullptr;
}

}  // namespace

// --- rendering ----------------------------------------------------------------

namespace {

// Nobody listens: no stream, no dump still taking samples, no sink.
bool listened() { return audio || (dump_f && !dump_full) || sink; }

// Moves the render position to T without making samples. The wave keeps
// its phase (whole periods skipped at once) and the samples their grid, so
// a long stretch of emulated time with nobody listening costs nothing:
// days of play in a test, or a run without a sound device.
void skip_to(u128 T, uint64_t t) {
    if (T <= sy.r_pos) return;
    if (gate() && sy.out2_next <= t) {
        uint64_t period = uint64_t(half_high()) + half_low();
        sy.out2_next += (t - sy.out2_next) / period * period;  // same level, same phase
        while (sy.out2_next <= t) {
            sy.out2 = !sy.out2;
            sy.out2_next += sy.out2 ? half_high() : half_low();
        }
    }
    if (T >= sy.r_sample_end) {
        sy.r_sample_end += ((T - sy.r_sample_end) / PIT_HZ + 1) * PIT_HZ;
        sy.r_acc = 0;  // the open sample starts where the listening would
    }
    sy.r_pos = T;
    sy.r_n = 0;
}

}  // namespace

void render_to(uint64_t t) {
    const u128 T = u128(t) * RATE;
    if (!listened()) {
        skip_to(T, t);
        return;
    }
    for (;;) {
        u128 e = std::min(sy.r_sample_end, T);
        advance(e);
        if (e < sy.r_sample_end) return;  // the sample stays open
        complete_sample();
    }
}

void audio_flush() {
    if (sy.r_n == 0) return;
    dump_block(sy.r_buf, sy.r_n);  // the dump gets every sample, dropped or not
    stream_block(sy.r_buf, sy.r_n);
    if (sink) sink(sy.r_buf, size_t(sy.r_n));
    sy.r_n = 0;
}

void host_audio_tick(uint64_t t) {
    render_to(t);
    audio_flush();
}

bool wav_header(FILE* f, uint32_t samples) {
    uint8_t h[44];
    memcpy(h, "RIFF", 4);
    write_le(h + 4, 36 + 2 * samples, 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    write_le(h + 16, 16, 4);
    write_le(h + 20, 1, 2);  // PCM
    write_le(h + 22, 1, 2);  // mono
    write_le(h + 24, RATE, 4);
    write_le(h + 28, RATE * 2, 4);
    write_le(h + 32, 2, 2);
    write_le(h + 34, 16, 2);
    memcpy(h + 36, "data", 4);
    write_le(h + 40, 2 * samples, 4);
    bool ok = fseek(f, 0, SEEK_SET) == 0 && fwrite(h, sizeof h, 1, f) == 1;
    return fseek(f, 0, SEEK_END) == 0 && ok;
}

// --- the ports ------------------------------------------------------------------

void host_port61(uint8_t v) {
    uint64_t now = host_time().tl_now;
    render_to(now);
    bool was_gated = gate();
    sy.port61 = v;
    if (gate() && !was_gated) {
        // the gate's rising edge restarts the count: the wave begins high
        sy.out2 = true;
        sy.out2_next = now + half_high();
    } else if (!gate()) {
        sy.out2 = true;  // a stopped counter holds its output high
    }
    if (trace) trace(now, sy.port61, sy.pit2_latch);
}

uint8_t host_port61_get() { return sy.port61; }

void host_pit2_divisor(uint16_t d) {
    render_to(host_time().tl_now);
    // a running wave finishes its current half at the old divisor
    sy.pit2_latch = d == 0 ? 65536 : d;
    if (trace) trace(host_time().tl_now, sy.port61, sy.pit2_latch);
}

// --- start and end ----------------------------------------------------------------

void host_audio_open() {
    // DIFFERS: the audio subsystem is started on its own, after video, so
    // that a machine without any usable audio driver still plays, silently,
    // instead of failing SDL_Init as a whole.
    SDL_AudioSpec spec = {SDL_AUDIO_S16LE, 1, int(RATE)};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO))
        audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (audio) {
        static const uint8_t silence[START_SILENCE_BYTES] = {};
        SDL_ResumeAudioStreamDevice(audio);
        SDL_PutAudioStreamData(audio, silence, START_SILENCE_BYTES);
    } else if (!audio_warned) {
        audio_warned = true;  // said once; the game goes on without sound
        fprintf(stderr, "audio unavailable: %s\n", SDL_GetError());
    }
    const char* path = SDL_getenv("TQ_AUDIO_DUMP");
    if (path && *path) host_audio_dump_start(path);
}

void host_audio_close() {
    dump_finish();
    if (audio) SDL_DestroyAudioStream(audio);  // closes the device it opened
    audio = nullptr;
}

bool host_audio_dump_start(const char* path) {
    dump_finish();
    dump_f = fopen(path, "wb");
    if (!dump_f) {
        fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    dump_samples = 0;
    dump_full = false;
    wav_header(dump_f, 0);
    return true;
}

void host_audio_dump_finish() { dump_finish(); }

void host_set_audio_dump_limit(uint32_t samples) { dump_limit = std::min(samples, HOST_WAV_MAX_SAMPLES); }

void host_set_audio_sink(host_audio_sink fn) { sink = fn; }
void host_set_speaker_trace(host_speaker_trace fn) { trace = fn; }

void host_audio_reset() {
    sy = synth_state{};
    // rendering resumes from emulated now, on a whole-sample grid of its own
    sy.r_pos = u128(host_time().tl_now) * RATE;
    sy.r_sample_end = sy.r_pos + PIT_HZ;
    blocks_dropped = 0;
}

host_audio_state host_audio() {
    host_audio_state s;
    s.port61 = sy.port61;
    s.pit2_latch = sy.pit2_latch;
    s.out2 = sy.out2;
    s.stream_open = audio != nullptr;
    s.stream_queued = audio ? SDL_GetAudioStreamQueued(audio) : 0;
    s.blocks_dropped = blocks_dropped;
    s.dump_open = dump_f != nullptr;
    s.dump_samples = dump_samples;
    s.pending = sy.r_n;
    return s;
}
