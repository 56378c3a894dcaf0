// Reading back the stored window size entry and window position, and the
// test whether a restored position is still on an attached display.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace placement {

// Scale s (1 to 6) selects size entry s - 1; s <= 0 counts as 1, s >= 7 as 6.
int SizeEntry(long scale);
// "%d × %d" for entry 0 to 5: 320 × 240 times (entry + 1), UTF-8.
std::string SizeEntryText(int entry);

struct Point {
    int x;
    int y;
};
struct Rect {
    int x, y, width, height;
};

// "x,y" as written by FormatPosition. Anything else, including numbers that
// don't fit an int, gives nothing (the window is then centred).
std::optional<Point> ParsePosition(const std::string& text);
std::string FormatPosition(Point p);

// A window at p of the given width is restored there when a display holds
// the point (x + width / 2, y + 8) or the point (x + 8, y + 8).
bool Restorable(Point p, int window_width, const std::vector<Rect>& displays);

}  // namespace placement
