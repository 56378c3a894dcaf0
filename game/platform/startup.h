// The start of the game's platform: DOS services, the DOS switches, memory
// pools, video mode, interrupts and the start-up data, in the DOS program's
// order.
#pragma once

#include <cstdint>

#include "platform/gfx.h"  // VIDEO_MODE and its kinds

// the "nouemem" switch
constexpr uint16_t NOUEMEM_SWITCH = 0x0280;

// argv[0] is the program's own path; the DOS switches follow.
void platform_main_init(int argc, const char* const* argv);

// The archive mode the switches chose (2, or 1 with the "1" switch).
int16_t platform_archive_mode();
