// The drawing surface; see demo_canvas.h.
#include "demo_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace demo {

namespace {

// text() walks rows with one pointer and no length check, so each string must hold exactly 41
// characters: 7 rows of 5 plus 6 separators.
struct glyph {
    char ch;
    const char* rows;  // 7 rows of 5, '#' set, separated by '/'
};

const glyph FONT[] = {
    {'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"}, {'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {'C', ".###./#...#/#..../#..../#..../#...#/.###."}, {'D', "####./#...#/#...#/#...#/#...#/#...#/####."},
    {'E', "#####/#..../#..../####./#..../#..../#####"}, {'F', "#####/#..../#..../####./#..../#..../#...."},
    {'G', ".###./#...#/#..../#.###/#...#/#...#/.####"}, {'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {'I', ".###./..#../..#../..#../..#../..#../.###."}, {'J', "..###/...#./...#./...#./#..#./#..#./.##.."},
    {'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"}, {'L', "#..../#..../#..../#..../#..../#..../#####"},
    {'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"}, {'N', "#...#/##..#/#.#.#/#..##/#...#/#...#/#...#"},
    {'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."}, {'P', "####./#...#/#...#/####./#..../#..../#...."},
    {'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"}, {'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {'S', ".####/#..../#..../.###./....#/....#/####."}, {'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."}, {'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {'W', "#...#/#...#/#...#/#.#.#/#.#.#/##.##/#...#"}, {'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {'Y', "#...#/#...#/.#.#./..#../..#../..#../..#.."}, {'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."}, {'1', "..#../.##../..#../..#../..#../..#../.###."},
    {'2', ".###./#...#/....#/...#./..#../.#.../#####"}, {'3', "####./....#/....#/.###./....#/....#/####."},
    {'4', "...#./..##./.#.#./#..#./#####/...#./...#."}, {'5', "#####/#..../####./....#/....#/#...#/.###."},
    {'6', "..##./.#.../#..../####./#...#/#...#/.###."}, {'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {'8', ".###./#...#/#...#/.###./#...#/#...#/.###."}, {'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    {'.', "...../...../...../...../...../.##../.##.."}, {'!', "..#../..#../..#../..#../..#../...../..#.."},
    {'?', ".###./#...#/....#/...#./..#../...../..#.."}, {'-', "...../...../...../.###./...../...../....."},
    {'\'', "..#../..#../.#.../...../...../...../....."}, {',', "...../...../...../...../.##../..#../.#..."},
    {':', "...../.##../.##../...../.##../.##../....."}, {'$', "..#../.####/#.#../.###./..#.#/####./..#.."},
    {' ', "...../...../...../...../...../...../....."},
};

// Letters are folded to upper case first, since FONT holds only capitals. A null result means no
// drawing for that character, and text() then leaves a blank cell.
const glyph* find_glyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    for (const glyph& g : FONT)
        if (g.ch == c) return &g;
    return nullptr;
}

}  // namespace

canvas::canvas(int width, int height, uint8_t background)
    : w(width), h(height), px(size_t(width * height), background) {}

// The shapes, text and art all paint through here, so they may hang over any edge and are clipped
// pixel by pixel. The mask keeps an index within 0-15: 0x1F is stored as 15.
void canvas::set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c & 15;
}

// Outside the canvas this reads 0, which can't be told apart from a BLACK pixel.
uint8_t canvas::get(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y * w + x)] : 0;
}

// The right and bottom bounds are exclusive, so a zero or negative size paints nothing.
void canvas::rect(int x, int y, int rw, int rh, uint8_t c) {
    for (int j = y; j < y + rh; j++)
        for (int i = x; i < x + rw; i++) set(i, j, c);
}

void canvas::frame(int x, int y, int rw, int rh, uint8_t c) {
    rect(x, y, rw, 1, c);
    rect(x, y + rh - 1, rw, 1, c);
    rect(x, y, 1, rh, c);
    rect(x + rw - 1, y, 1, rh, c);
}

// Bresenham's algorithm for every direction; dy is kept negative so that one error term serves
// both axes. From (0,0) to (3,1), err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1),
// (3,1).
void canvas::line(int x0, int y0, int x1, int y1, uint8_t c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        // Tested after painting, so the end point is included and a line of zero length gives one
        // pixel.
        if (x0 == x1 && y0 == y1) break;
        // Both tests need the error from before this step; when both pass, the step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void canvas::ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
    if (rx <= 0 || ry <= 0) return;
    // The ellipse equation is multiplied out to avoid division, in 64 bits because the products
    // grow with the fourth power of the radii. Radii 2 and 1 give a middle row of 5 pixels with a
    // single pixel above and below.
    for (int j = -ry; j <= ry; j++)
        for (int i = -rx; i <= rx; i++)
            if (int64_t(i) * i * ry * ry + int64_t(j) * j * rx * rx <= int64_t(rx) * rx * ry * ry)
                set(cx + i, cy + j, c);
}

// The division rounds down: r = 7 gives ry = 5, while r = 1 gives 0, which ellipse() rejects.
void canvas::disc(int cx, int cy, int r, uint8_t c) { ellipse(cx, cy, r, r * 5 / 6, c); }

void canvas::triangle(int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c) {
    int minx = std::min({x0, x1, x2}), maxx = std::max({x0, x1, x2});
    int miny = std::min({y0, y1, y2}), maxy = std::max({y0, y1, y2});
    // A cross product whose sign tells on which side of the line a-b the point lies, 0 being on
    // it.
    auto side = [](int ax, int ay, int bx, int by, int px_, int py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px_ - ax);
    };
    for (int y = miny; y <= maxy; y++)
        for (int x = minx; x <= maxx; x++) {
            int a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y), d = side(x2, y2, x0, y0, x, y);
            // Accepting both signs lets the corners come in either winding order; counting 0 as
            // inside includes the edges.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) set(x, y, c);
        }
}

// Each character takes 5 columns and a gap, less the gap after the last: "TQ" at scale 1 is 2 * 6
// - 1 = 11.
int canvas::text_width(const std::string& s, int scale) { return int(s.size()) * 6 * scale - scale; }

int canvas::text(int x, int y, const std::string& s, uint8_t c, int scale) {
    int at = x;
    for (char ch : s) {
        if (const glyph* g = find_glyph(ch)) {
            const char* r = g->rows;
            // The extra r++ after each row steps over the '/' separator.
            for (int row = 0; row < 7; row++, r++)
                for (int col = 0; col < 5; col++, r++)
                    if (*r == '#') rect(at + col * scale, y + row * scale, scale, scale, c);
        }
        // Advances for unknown characters too, which keeps the result equal to text_width().
        at += 6 * scale;
    }
    return at - x - scale;
}

void canvas::art(int x, int y, const std::vector<std::string>& rows) {
    for (size_t j = 0; j < rows.size(); j++)
        for (size_t i = 0; i < rows[j].size(); i++) {
            char ch = rows[j][i];
            // Lower-case 'a'-'f' count as see-through, whereas '0' paints black.
            int c = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
            if (c >= 0) set(x + int(i), y + int(j), uint8_t(c));
        }
}

// The pattern follows canvas coordinates, not the rectangle's corner, so adjoining areas join
// without a seam. Pixel (0,0) gets b and (1,0) gets a.
void canvas::dither(int x, int y, int rw, int rh, uint8_t a, uint8_t b) {
    for (int j = y; j < y + rh; j++)
        for (int i = x; i < x + rw; i++) set(i, j, ((i + j) & 1) ? a : b);
}

}  // namespace demo
