// The start of the game's platform: DOS services, the DOS switches, memory
// pools, video mode, interrupts and the start-up data, in the DOS program's
// order.
#pragma once

#include <cstdint>

// the video driver in use (-2 EGA, -6 VGA) and the "nouemem" switch
constexpr uint16_t VIDEO_MODE = 0x8236, NOUEMEM_SWITCH = 0x0280;
constexpr int16_t VIDEO_MODE_EGA = -2, VIDEO_MODE_VGA = -6;

// argv[0] is the program's own path; the DOS switches follow.
void platform_main_init(int argc, const char* const* argv);

// The archive mode the switches chose (2, or 1 with the "1" switch).
int16_t platform_archive_mode();
