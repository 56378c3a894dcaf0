// The host layer: the only code that talks to SDL. It owns the window and
// its presentation, the event pump every waiting loop of the game calls,
// emulated time (timer ticks against host time, busy waits, the retrace
// grid), the game-folder file lookup and the fatal-error exit.
#pragma once

#include <cstddef>
#include <cstdint>

// --- start and end ----------------------------------------------------------
bool host_init(const char* game_dir, int scale, bool fullscreen);
void host_shutdown();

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

// --- game folder ------------------------------------------------------------
// The game folder given to host_init (also settable alone for tests).
void host_set_game_dir(const char* dir);
// Maps a file name onto the game folder without regard to case; a newly
// allocated path, or null. Free with host_free.
char* host_game_path(const char* name, bool create);
void host_free(char* path);

// --- fatal errors -----------------------------------------------------------
// "fatal: ..." on stderr, a message box, host_shutdown, exit status 3.
[[noreturn]] void host_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// --- emulated time ----------------------------------------------------------
constexpr uint32_t PIT_HZ = 1193182;
void host_set_tick_handler(host_void_handler fn);
void host_set_pit_divisor(uint32_t divisor);  // 16-bit; 0 means 65536
void host_busy_wait_ns(uint64_t ns);
void host_busy_wait_us(uint64_t us);
bool host_in_vretrace();
void host_wait_vretrace();
