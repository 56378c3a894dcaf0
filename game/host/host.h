// The host layer: the only code that talks to SDL. It owns the window and
// its presentation, the event pump every waiting loop of the game calls,
// emulated time (timer ticks against host time, busy waits, the retrace
// grid), the PC speaker's sound, the game-folder file lookup and the
// fatal-error exit.
#pragma once

#include <cstddef>
#include <cstdint>

// --- start and end ----------------------------------------------------------
bool host_init(const char* game_dir, int scale, bool fullscreen);
void host_shutdown();
// The window size host_init asks for at a scale: scale * 320 by
// scale * 240, or 960 by 720 for a scale of 0 or less.
void host_window_size(int scale, int* w, int* h);

// --- presentation and the pump -----------------------------------------------
constexpr int HOST_FRAME_W = 320, HOST_FRAME_H = 200;
// Renders into frame (frame_w by frame_h XRGB8888), returns true if changed.
using host_frame_source = bool (*)(uint32_t* frame);
void host_set_frame_source(host_frame_source fn, int w, int h);
void host_pump();
void process_events();

using host_byte_handler = void (*)(uint8_t byte);
using host_void_handler = void (*)();
void host_set_kbd_handler(host_byte_handler fn);
void host_set_focus_lost_handler(host_void_handler fn);

// --- pointer and gamepad --------------------------------------------------------
// The mouse motion not yet collected, in whole mickeys (2 per game pixel),
// taken out of the pending counts; either pointer may be null. Drains events.
void host_mouse_mickeys(int16_t* x, int16_t* y);
// The buttons: bit 0 left, bit 1 right (with those the script holds).
void host_mouse_read(uint8_t* buttons);
// The buttons pressed since the last host_mouse_read (bit 0 left, bit 1
// right): a press of a button that reads down now may be a new one though
// no read saw it let go (a click while the game drew).
uint8_t host_mouse_presses();
// Relative mouse mode on the window (pointer hidden and confined).
void host_mouse_set_relative(bool on);
// The game's own idea of the pointer position, for the script's checks.
using host_pointer_query_fn = bool (*)(int16_t* x, int16_t* y);
void host_set_pointer_query(host_pointer_query_fn fn);
// The first gamepad as the joystick: the left stick (the d-pad pushing it
// to its ends), buttons south (bit 0) and east (bit 1). False, outputs
// untouched, when there is none.
bool host_joy_read(int16_t* x, int16_t* y, uint8_t* buttons);

// --- scripted input and repeatable runs ----------------------------------------------
// The TQ_KEYS script as if the variable held this text (null: none).
void host_set_script(const char* text);
// Records the player's keys and buttons into this file as a TQ_KEYS
// script, as TQ_RECORD does (null: stop and close the file).
void host_record_start(const char* path);
// Seconds of the calendar for seeding the random numbers: with TQ_SEED=N,
// N plus the whole seconds of host time since start (so a run under the
// virtual clock repeats exactly); false when TQ_SEED is not set.
bool host_seed_seconds(int64_t* seconds);

// --- game folder ------------------------------------------------------------
// The game folder given to host_init (also settable alone for tests).
void host_set_game_dir(const char* dir);
// Maps a file name onto the game folder without regard to case; a newly
// allocated path, or null. Free with host_free.
char* host_game_path(const char* name, bool create);
void host_free(char* path);
// A file of the game folder was just committed whole under this host path
// (a saved game or the hall of fame, renamed over the old one). The
// browser's page keeps it in the browser's storage; elsewhere nothing to do.
void host_file_committed(const char* path);

// --- fatal errors -----------------------------------------------------------
// "fatal: ..." on stderr, a message box, host_shutdown, exit status 3.
[[noreturn]] void host_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A setting the player made wrongly: the text on stderr, host_shutdown, the
// exit status given (2 for a bad setting, as for a bad command line).
[[noreturn]] void host_exit_setting(int status, const char* text);

// --- environment --------------------------------------------------------------
// The value of an environment variable, or null.
const char* host_env(const char* name);

// --- emulated time ----------------------------------------------------------
// Emulated times count the timer's input clock (PIT_HZ); host times are
// nanoseconds of the host clock.
constexpr uint32_t PIT_HZ = 1193182;
void host_set_tick_handler(host_void_handler fn);
void host_set_pit_divisor(uint32_t divisor);  // 16-bit; 0 means 65536
// The emulated processor is busy for this long: emulated time advances and
// the timer ticks falling inside run (inside the tick handler: time only).
void host_busy_wait_ns(uint64_t ns);
void host_busy_wait_us(uint64_t us);
// The emulated monitor's beam is in vertical retrace (70 Hz grid).
bool host_in_vretrace();
// Pumps until the start of the next vertical retrace.
void host_wait_vretrace();

// The clock's state, for the platform and for tests.
struct host_time_state {
    uint32_t pit_div;        // channel 0 divisor, 1 to 65536
    uint64_t tl_now;         // emulated now
    uint64_t tl_tick;        // emulated time of the last tick
    uint64_t tl_frac;        // busy-wait remainder, billionths of an input clock
    uint64_t ticks_run;      // ticks run since the base
    int64_t clock_start_ns;  // host time of tick 0 of the current divisor
    bool in_tick;            // the tick handler is running
};
const host_time_state& host_time();
// Host time at which tick n (counted from the base) is due.
int64_t host_tick_due_ns(uint64_t n);

// --- the host clock (a seam) ------------------------------------------------
// All host time is read and all sleeping done through these two functions.
// They default to SDL's monotonic nanosecond clock and delays; tests put a
// virtual clock in their place. Null restores the default.
using host_now_fn = uint64_t (*)();
using host_sleep_fn = void (*)(uint64_t ns, bool precise);
void host_set_clock(host_now_fn now, host_sleep_fn sleep);
uint64_t host_now_ns();
// Back to the state of process start (divisor 16384, no tick handler,
// emulated time 0) with the base at host time now. For tests.
void host_time_reset();

// --- the PC speaker ---------------------------------------------------------
// Port 0x61 (bit 0: timer channel 2's gate, bit 1: speaker data) and timer
// channel 2's divisor, as the sound code and the keyboard driver write them.
// Each write takes effect at the emulated moment it is made.
void host_port61(uint8_t v);
uint8_t host_port61_get();
void host_pit2_divisor(uint16_t d);  // 0 means 65536

// The largest sample count whose sizes a WAV header can hold:
// 36 + 2 * count must fit its 32-bit RIFF size.
constexpr uint32_t HOST_WAV_MAX_SAMPLES = (0xFFFFFFFFu - 36) / 2;

// Seams for tests: every block of samples as it is flushed; the audio dump
// started and finished by hand (as TQ_AUDIO_DUMP does at start-up and
// host_shutdown at the end), with a lower cap on its length; the speaker
// back to its start state with rendering from emulated now.
using host_audio_sink = void (*)(const int16_t* samples, size_t n);
void host_set_audio_sink(host_audio_sink fn);
// Every write of the port or the divisor, at its emulated time, with the
// state after it.
using host_speaker_trace = void (*)(uint64_t t, uint8_t port61, uint32_t pit2_latch);
void host_set_speaker_trace(host_speaker_trace fn);
bool host_audio_dump_start(const char* path);
void host_audio_dump_finish();
void host_set_audio_dump_limit(uint32_t samples);
void host_audio_reset();
struct host_audio_state {
    uint8_t port61;
    uint32_t pit2_latch;
    bool out2;
    bool stream_open;        // an SDL audio stream plays the output
    int stream_queued;       // bytes waiting on it
    uint64_t blocks_dropped; // blocks skipped because the output was behind
    bool dump_open;
    uint32_t dump_samples;   // samples written to the dump so far
    int pending;             // samples rendered, not yet flushed
};
host_audio_state host_audio();

// --- seams for tests ----------------------------------------------------------
// The window's size in pixels and whether it is full screen; false without
// a window.
bool host_window_state(int* w, int* h, bool* fullscreen);
// The renderer's logical presentation: its size and whether it letterboxes;
// false without a renderer.
bool host_logical_presentation(int* w, int* h, bool* letterbox);
// Queues a key event as the window delivers it, for process_events.
void host_queue_key_event(int sdl_scancode, bool down, bool alt, bool repeat);
// Queues the event of the window losing its picture (uncovered, resized).
void host_queue_expose_event();
// Frames uploaded into the window's texture and pictures drawn into the
// window since host_init.
struct host_present_counts {
    int uploaded;
    int drawn;
};
host_present_counts host_presents();
// Adds motion to the pending counts, in mickeys (the script's pointer
// moves; tests).
void host_mouse_add_mickeys(float dx, float dy);
// Back to a fresh process's pointer, gamepad and script state.
void host_input_reset();
void host_script_reset();
// Snapshots as if TQ_SNAPSHOT_DIR and TQ_SNAPSHOT_MS held these texts
// (null: not set), starting afresh from snap0000.
void host_set_snapshot_env(const char* dir, const char* ms);
