// Helpers for tests that draw: the demo image started up to the graphics
// (driver table, pages, palette, font) on a virtual host clock, bitmaps
// made from text art, and frames of a video page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace test {

// Loads the demo image, runs the platform's start-up with a virtual host
// clock that advances on every reading, and leaves the card in mode 0Dh
// with the front page shown and every plane clear. patch, when given,
// changes the loaded image before the start-up runs.
void graphics_start(void (*patch)() = nullptr);
// Stops the timer and gives the real clock back.
void graphics_stop();

// A bitmap in the far heap (header, planes, and a mask when asked), filled
// from art: one character per pixel, '0'-'9' and 'A'-'F' colours, '.' a
// transparent pixel (colour 0 under a set mask bit). Rows all of one length.
uint32_t art_bitmap(std::initializer_list<const char*> rows, bool with_mask);

// Pixel colour index at (x, y) of video memory from offset base.
int video_pixel(uint16_t base, int x, int y);
// Sets a pixel of video memory directly in the planes.
void video_set_pixel(uint16_t base, int x, int y, int colour);
// Fills a page with a pattern of diagonal colour bands (every colour).
void video_pattern(uint16_t base, int seed);

// The composed 320 by 200 frame of the page at video offset base.
std::vector<uint32_t> page_frame(uint16_t base);

// Runs the host clock on for 300 ms of pumps, so that a click of the last
// script ends (a button the script still holds would swallow the next
// press).
void settle_input();
// Hands the host a TQ_KEYS script whose times count from now on the
// emulated clock: {seconds from now, action}.
void script_from_now(std::initializer_list<std::pair<double, const char*>> items);

// A text copied into a new far block of the memory image, for the
// routines that take far text pointers.
uint32_t far_text(const char* s);

}  // namespace test
