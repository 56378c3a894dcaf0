// What the host layer's own files share with each other and nobody else:
// the presentation step that the pump tries between timer ticks, and the
// tick step of the pump.
#pragma once

#include <cstdint>
#include <cstdio>

// Presents the frame if a frame source is set, more than 8 ms have passed
// since the last presentation and the source reports a change. True if a
// frame was presented.
bool host_try_present();

// The timer part of the pump: runs the ticks that are due by host time,
// presenting around them, or sleeps towards the next one (at most 1 ms).
void host_time_pump();

// Starts the emulated clock: no ticks run yet, the base is host time now.
void host_clock_start();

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
