// A small drawing surface for the demo pictures: one colour index (0-15)
// per pixel, drawn with filled shapes, lines, big block letters and text
// pixel art. Pixels of the game's screen are 1.2 times taller than wide, so
// round things are drawn as ellipses flattened by that much.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// The sixteen colours by their usual names.
enum colour : uint8_t {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LGREY,
    DGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE
};

struct canvas {
    int w, h;
    std::vector<uint8_t> px;

    canvas(int width, int height, uint8_t background = BLACK);
    void set(int x, int y, uint8_t c);
    uint8_t get(int x, int y) const;
    void rect(int x, int y, int rw, int rh, uint8_t c);
    void frame(int x, int y, int rw, int rh, uint8_t c);
    void line(int x0, int y0, int x1, int y1, uint8_t c);
    // filled ellipse with radii rx across and ry down
    void ellipse(int cx, int cy, int rx, int ry, uint8_t c);
    // a circle as it looks on the screen: ry = rx / 1.2
    void disc(int cx, int cy, int r, uint8_t c);
    void triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c);
    // 5 by 7 block letters (A-Z, 0-9, a few signs), each pixel scale by
    // scale; returns the width drawn
    int text(int x, int y, const std::string& s, uint8_t c, int scale = 1);
    static int text_width(const std::string& s, int scale = 1);
    // text pixel art: one character per pixel, '0'-'9' and 'A'-'F' the
    // colour index, anything else left as it is
    void art(int x, int y, const std::vector<std::string>& rows);
    // a checker of two colours over a rectangle (sparing use: it packs worse)
    void dither(int x, int y, int rw, int rh, uint8_t a, uint8_t b);
};

}  // namespace demo
