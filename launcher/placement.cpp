// Window size entries and window position rules.
#include "placement.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace placement {

int SizeEntry(long scale) {
    if (scale <= 0) scale = 1;
    if (scale >= 7) scale = 6;
    return static_cast<int>(scale) - 1;
}

std::string SizeEntryText(int entry) {
    const int s = entry + 1;
    char text[48];
    std::snprintf(text, sizeof text, "%d \xC3\x97 %d", 320 * s, 240 * s);
    return text;
}

namespace {

// One "%d" as sscanf reads it (leading white space, an optional sign, digits).
// DIFFERS: a number that doesn't fit an int fails (the window is centred)
// where sscanf's result would be undefined.
bool ReadInt(const char*& p, const char* end, int& value) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return false;
    }
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc()) return false;
    p = next;
    return true;
}

bool Contains(const Rect& r, long long x, long long y) {
    return x >= r.x && y >= r.y && x < static_cast<long long>(r.x) + r.width &&
           y < static_cast<long long>(r.y) + r.height;
}

}  // namespace

std::optional<Point> ParsePosition(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    Point pt{};
    if (!ReadInt(p, end, pt.x)) return std::nullopt;
    if (p == end || *p != ',') return std::nullopt;
    ++p;
    if (!ReadInt(p, end, pt.y)) return std::nullopt;
    return pt;
}

std::string FormatPosition(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

bool Restorable(Point p, int window_width, const std::vector<Rect>& displays) {
    // 64-bit sums: a stored position near the int limits must not wrap onto
    // a display.
    const long long cx = static_cast<long long>(p.x) + window_width / 2;
    const long long x8 = static_cast<long long>(p.x) + 8;
    const long long y8 = static_cast<long long>(p.y) + 8;
    for (const Rect& r : displays)
        if (Contains(r, cx, y8)) return true;
    for (const Rect& r : displays)
        if (Contains(r, x8, y8)) return true;
    return false;
}

}  // namespace placement
