// What the host layer's own files share with each other and nobody else:
// the presentation step that the pump tries between timer ticks, and the
// tick step of the pump.
#pragma once

// Presents the frame if a frame source is set, more than 8 ms have passed
// since the last presentation and the source reports a change. True if a
// frame was presented.
bool host_try_present();

// The timer part of the pump: runs the ticks that are due by host time,
// presenting around them, or sleeps towards the next one (at most 1 ms).
void host_time_pump();

// Starts the emulated clock: no ticks run yet, the base is host time now.
void host_clock_start();
