// What the host layer's own files share with each other and nobody else:
// the presentation step that the pump tries between timer ticks, the tick
// step of the pump, the pointer and gamepad bookkeeping of the event pump,
// the TQ_KEYS script step and the virtual clock's end.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/host.h"

struct SDL_Window;

// --- host.cpp ------------------------------------------------------------------
// Presents the frame if a frame source is set, more than 8 ms have passed
// since the last presentation and the source reports a change. True if a
// frame was presented.
bool host_try_present();
// The pump, waiting (when there is nothing to do) no later than host time
// wake_by.
void host_pump_until(int64_t wake_by);
// SDL is started (host_init ran, host_shutdown not yet).
bool host_started();
// The video driver can wake a wait when input arrives. SDL's dummy and
// offscreen drivers have no input of their own and would poll every
// millisecond inside the wait; the pump simply sleeps there.
bool host_can_wait_for_events();
// The event queue was found empty just now: the next process_events
// returns at once.
void host_events_just_drained();
SDL_Window* host_sdl_window();
void host_frame_size(int* w, int* h);
// Hands one controller byte to the keyboard handler, if one is installed.
void host_kbd_byte(uint8_t byte);
bool host_has_kbd_handler();
// The virtual clock's run is over: a last snapshot, then the end of the
// process with status 0.
[[noreturn]] void host_virtual_end();

// --- host_time.cpp ---------------------------------------------------------------
// The timer part of the pump: runs the ticks that are due by host time,
// presenting around them, or waits for the next tick (or wake_by, if
// earlier), returning early when an input event arrives.
void host_time_pump(int64_t wake_by);
// Starts the emulated clock: no ticks run yet, the base is host time now.
void host_clock_start();
// TQ_VIRTUAL_CLOCK read at start: true when it is on.
bool host_virtual_clock_from_env();
// True when the virtual clock's run has reached its end.
bool host_virtual_clock_expired();
// The window's own input (keys, mouse, gamepads) is ignored: under the
// virtual clock only the script drives the game, so runs repeat exactly.
bool host_input_ignored();

// --- host_input.cpp ----------------------------------------------------------------
// One relative mouse motion event in a window of win_w by win_h pixels.
void host_mouse_motion(float xrel, float yrel, int win_w, int win_h);
// Both pending counts have no whole mickey (the driver took the last move).
bool host_mouse_pending_whole_zero();
host_pointer_query_fn host_pointer_query();
// The buttons the script holds: press ORed in, release taken out.
void host_script_buttons(uint8_t press, uint8_t release);
// Buttons pressed (bit 0 left, bit 1 right): the next read reports them
// down, even when they are up again by then.
void host_mouse_pressed(uint8_t buttons);
void host_gamepad_added(uint32_t id);
void host_gamepad_removed(uint32_t id);
void host_gamepad_close();

// --- script.cpp --------------------------------------------------------------------
// One step of the TQ_KEYS script (step 2 of the pump).
void host_script_step();

// --- record.cpp --------------------------------------------------------------------
// TQ_RECORD read at start: recording into that file when it is set.
void host_record_from_env();
bool host_recording();
// The bytes of one key event, and a button change (bit 0 left, bit 1
// right), held for the recording's step.
void host_record_key(const uint8_t* bytes, int n);
void host_record_button(uint8_t button, bool down);
// Mouse motion in mickeys, held for the recording's step like a key.
void host_record_motion(float dx, float dy);
// The buttons the recording has handed to the game.
uint8_t host_record_buttons();
// Right after the script's step in the pump: one held event to the game
// and into the file.
void host_record_step();
// The file completed and closed (host_shutdown).
void host_record_finish();

// The speaker (host_audio.cpp). render_to produces every sample up to
// emulated time t; audio_flush queues the waiting samples on the stream and
// the dump; host_audio_tick does both, at every timer tick; wav_header
// writes a header for that many samples at the start of the file and
// returns to its end (false if that failed).
void render_to(uint64_t t);
void audio_flush();
void host_audio_tick(uint64_t t);
bool wav_header(FILE* f, uint32_t samples);
// The stream and the optional dump, opened in host_init and closed (the
// dump completed) in host_shutdown.
void host_audio_open();
void host_audio_close();
