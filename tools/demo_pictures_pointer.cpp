// The pointer's four shapes (picture 2): 24 by 64, one 16-row shape under
// the other, drawn in the first 16 columns. Colour 0 is see-through; the
// outline is dark grey so that it stays visible on black.
#include "demo_pictures.h"

namespace demo {

namespace {

const std::vector<std::string> SHAPES = {
    // 0: arrow
    "8...............",
    "88..............",
    "8F8.............",
    "8FF8............",
    "8FFF8...........",
    "8FFFF8..........",
    "8FFFFF8.........",
    "8FFFFFF8........",
    "8FFFFFFF8.......",
    "8FFFFF8888......",
    "8FF8FF8.........",
    "8F8.8FF8........",
    "88..8FF8........",
    "8....8FF8.......",
    ".....8FF8.......",
    "......88........",
    // 1: pointing hand
    "....88..........",
    "...8FF8.........",
    "...8FF8.........",
    "...8FF8.........",
    "...8FF888.......",
    "...8FF8FF888....",
    ".888FF8FF8FF88..",
    "8FF8FFFFFFFF8F8.",
    "8FFFFFFFFFFFFF8.",
    ".8FFFFFFFFFFFF8.",
    ".8FFFFFFFFFFFF8.",
    "..8FFFFFFFFFF8..",
    "..8FFFFFFFFFF8..",
    "...8FFFFFFFF8...",
    "...8FFFFFFFF8...",
    "...8888888888...",
    // 2: hourglass (wait)
    "888888888888....",
    "8EEEEEEEEEE8....",
    ".8FFFFFFFF8.....",
    ".8FEEEEEEF8.....",
    "..8FEEEEF8......",
    "...8FEEF8.......",
    "....8EE8........",
    ".....88.........",
    "....8FF8........",
    "...8FFEF8.......",
    "..8FFEEEF8......",
    ".8FFEEEEEF8.....",
    ".8FEEEEEEEF8....",
    "8EEEEEEEEEE8....",
    "888888888888....",
    "................",
    // 3: cross-hair
    "......888.......",
    "......8F8.......",
    "......8F8.......",
    "......8F8.......",
    "......8F8.......",
    "......888.......",
    "8888888.8888888.",
    "8FFFFF8C8FFFFF8.",
    "8888888.8888888.",
    "......888.......",
    "......8F8.......",
    "......8F8.......",
    "......8F8.......",
    "......8F8.......",
    "......888.......",
    "................",
};

}  // namespace

bool draw_pointer_picture(int16_t n, canvas& c) {
    if (n != 2) return false;
    c.art(0, 0, SHAPES);
    return true;
}

}  // namespace demo
