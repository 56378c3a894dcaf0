// The demo game's pictures: all 277 of the archives, their sizes and mask
// modes as the screens use them, the drawings of the screens a player
// meets first and simple numbered stand-ins for the rest; the archives
// built from them, the image's tables that the archive, HOT_DATA and
// hall-of-fame code reads, and HOT_DATA itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_canvas.h"
#include "load_image.h"

namespace demo {

struct demo_picture {
    int16_t number;
    int width, height;
    uint8_t mask_mode;  // 0 none, 1 mask from colour 0, 2 mask only
    std::vector<uint8_t> pixels;  // colour index per pixel, row by row
};

constexpr int DEMO_PICTURES = 277;
constexpr int DEMO_LIB1_PICTURES = 9;  // numbers 1-9; LIB2 holds 1000-1267

// Whether picture n may use colours 6 and 7 (the paint's registers) as
// they are: the car bodies and pieces, the bay's body, and what is shown
// before a new game or through the hall of fame's palette. Every other
// picture is drawn without them.
constexpr int16_t DEMO_LAST_BODY_PIECE = 1192, DEMO_END_PIECES = 1181, DEMO_BAY_BODY = 1072;
bool demo_picture_keeps_colours_6_7(int16_t n);

// The picture numbers in table order: LIB1's, then LIB2's.
std::vector<int16_t> demo_picture_numbers();
demo_picture demo_picture_by_number(int16_t number);
std::vector<demo_picture> demo_pictures();

struct demo_archives {
    std::vector<uint8_t> lib1, lib2;
    std::string err;  // a picture that does not fit the work buffer
};
demo_archives build_demo_archives();

// The pictures the start-up pre-loads and parks.
extern const int16_t DEMO_PRELOAD[3];
extern const int16_t DEMO_PARKED[2];

void put_picture_tables(load_image& img);

struct hot_block {
    uint16_t dest;
    std::vector<uint8_t> bytes;
};
// The thirteen blocks of HOT_DATA, in file order.
std::vector<hot_block> demo_hot_blocks();
std::vector<uint8_t> demo_hot_data();

// The drawings, by screen: each draws picture n on a canvas of its size and
// returns false for a number that is not its own.
bool draw_title_picture(int16_t n, canvas& c);
bool draw_pointer_picture(int16_t n, canvas& c);
bool draw_newgame_picture(int16_t n, canvas& c);
bool draw_garage_picture(int16_t n, canvas& c);
bool draw_calendar_picture(int16_t n, canvas& c);
bool draw_ui_picture(int16_t n, canvas& c);
bool draw_ending_picture(int16_t n, canvas& c);
bool draw_save_picture(int16_t n, canvas& c);
bool draw_results_picture(int16_t n, canvas& c);

// The message boxes' pictures (masked), one per message style 1-3.
struct demo_message_picture {
    int16_t number;
    int width, height;
};
constexpr int DEMO_MESSAGE_STYLES = 3;
extern const demo_message_picture DEMO_MESSAGE_PICTURES[DEMO_MESSAGE_STYLES];

}  // namespace demo
