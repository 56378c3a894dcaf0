// The demo pictures' table, the stand-ins, the archives, the image's tables
// of the picture, HOT_DATA and hall-of-fame code, and HOT_DATA; see
// demo_pictures.h.
#include "demo_pictures.h"

#include "demo_hot.h"
#include "demo_opponents.h"
#include "demo_cars.h"
#include "demo_drivein.h"
#include "demo_road.h"
#include "demo_walkers.h"
#include "demo_shop.h"
#include "demo_town.h"
#include "lib_archive.h"
#include "pic_codec.h"
#include "platform/lib.h"

namespace demo {

namespace {

struct picture_size {
    int16_t number;
    int width, height;
    uint8_t mask_mode;
};

// Sizes and modes by the place each screen shows the picture at. Pictures
// not listed are small sprites (DEFAULT_SIZE).
const picture_size SIZES[] = {
    // title and endings
    {1, 320, 200, 0},   // title, full screen
    {2, 24, 64, 1},     // pointer shapes: four of 16 rows
    {3, 240, 100, 0},   // title badge, shown at (40, 40)
    {4, 320, 200, 0},   // second title screen
    {5, 320, 200, 0},   // the hall of fame's board
    {6, 128, 40, 1},    // the king's farewell: four poses, the crown, the cup
    {7, 96, 36, 1},     // fireworks in three sizes
    {8, 16, 12, 1},     // a small crown
    {9, 304, 150, 1},   // the card over the last race, at (8, 20)
    {1217, 24, 18, 1},  // the king at the wheel
    // the drive: road page, overlays, start lights, dashboard
    {1005, 320, 100, 0},
    {1006, 64, 32, 1},
    {1007, 64, 32, 1},
    {1008, 320, 20, 1},
    {1009, 64, 32, 1},
    {1013, 32, 48, 1},
    {1014, 320, 100, 0},
    // saved games screen and its buttons
    {1015, 320, 200, 0},
    {1016, 288, 180, 0},  // name prompt, at (16, 6)
    {1017, 176, 20, 0},   // at (72, 169)
    {1018, 72, 32, 0},    // at (240, 100)
    {1019, 72, 32, 0},
    {1020, 72, 32, 0},    // at (240, 140)
    // the newspaper and its five photos, at (0, 136)
    {1021, 320, 190, 0},
    {1022, 120, 54, 0},
    {1023, 120, 54, 0},
    {1024, 120, 54, 0},
    {1025, 120, 54, 0},
    {1026, 120, 54, 0},
    {1032, 320, 200, 0},  // the garage
    {1090, 320, 190, 0},  // gas station
    {1093, 320, 190, 0},  // drive-in
    {1110, 160, 100, 0},  // ticket
    {1200, 264, 69, 0},   // paint shop, at (24, 11)
    {1219, 160, 120, 0},  // calendar pages
    {1220, 16, 7, 1},     // day marker
    {1221, 160, 120, 0},
    {1223, 40, 24, 1},    // wheel
    {1225, 280, 100, 1},  // the dancer's frames: 7 x 2 of 40 x 50
    {1240, 64, 48, 0},    // clock over the tachometer
    {1255, 160, 100, 0},  // jail cell
    {1256, 160, 100, 0},
    {1257, 160, 100, 0},
    {1259, 96, 48, 1},    // crash
    {1260, 96, 48, 1},
    {1261, 320, 40, 0},   // town banners, rows 1 and 44
    {1262, 320, 40, 0},
    {1263, 160, 40, 1},
    {1267, 320, 40, 0},   // foot of the road page
};
constexpr picture_size DEFAULT_SIZE = {0, 48, 32, 1};

picture_size size_of(int16_t n) {
    for (const demo_message_picture& m : DEMO_MESSAGE_PICTURES)
        if (m.number == n) return {n, m.width, m.height, 1};
    picture_size car{n, 0, 0, 0};
    if (car_picture_size(n, &car.width, &car.height, &car.mask_mode)) return car;
    picture_size walker = {n, 0, 0, 0};
    if (walker_picture_size(n, &walker.width, &walker.height, &walker.mask_mode)) return walker;
    picture_size face = {n, 0, 0, 0};
    if (opponent_picture_size(n, &face.width, &face.height, &face.mask_mode)) return face;
    picture_size shop = {n, 0, 0, 0};
    if (shop_picture_size(n, &shop.width, &shop.height, &shop.mask_mode)) return shop;
    picture_size road = {n, 0, 0, 0};
    if (road_picture_size(n, &road.width, &road.height, &road.mask_mode)) return road;
    picture_size town = {n, 0, 0, 0};
    if (town_picture_size(n, &town.width, &town.height, &town.mask_mode)) return town;
    for (const picture_size& s : SIZES)
        if (s.number == n) return s;
    picture_size s = DEFAULT_SIZE;
    s.number = n;
    return s;
}

// A stand-in: its number and a simple shape, in colours that vary with the
// number; transparent (colour 0) around the shape when it has a mask.
void draw_stand_in(int16_t n, canvas& c, uint8_t mask_mode) {
    uint8_t base = uint8_t(1 + n % 6), light = uint8_t(base + 8);
    if (mask_mode == 0) c.rect(0, 0, c.w, c.h, DGREY);
    int cx = c.w / 2, cy = c.h / 2, r = (c.w < c.h * 6 / 5 ? c.w : c.h * 6 / 5) / 2 - 1;
    switch (n % 3) {
    case 0: c.disc(cx, cy, r, base); break;
    case 1: c.rect(c.w / 8, c.h / 8, c.w - c.w / 4, c.h - c.h / 4, base); break;
    default: c.triangle(cx, 0, 0, c.h - 1, c.w - 1, c.h - 1, base); break;
    }
    c.frame(0, 0, c.w, c.h, light);
    std::string label = std::to_string(n);
    int scale = 1;
    while (canvas::text_width(label, scale + 1) + 4 <= c.w && 7 * (scale + 1) + 4 <= c.h && scale < 4) scale++;
    if (canvas::text_width(label, scale) + 2 <= c.w && 7 * scale <= c.h)
        c.text(cx - canvas::text_width(label, scale) / 2, cy - 7 * scale / 2, label, WHITE, scale);
}

// image texts of the archive and start-up data code, after the "hot_data" name
constexpr uint16_t TEXTS_AT = 0x4E14;
constexpr uint16_t IMAGE_HOT_NAME = 0x4E0A;
constexpr uint16_t PIC_TABLE_REL_SEG = 0x389B;  // linear 0x489B0 once relocated
// The newspaper's photo table and remembered day (read by the new-game
// screens): the photos are drawn with the newspaper here.
constexpr uint16_t NEWS_PHOTOS = 0x4F4E, NEWS_PHOTO_DAY = 0x4F5A;
const int16_t NEWS_PHOTO_PICTURES[5] = {1022, 1023, 1024, 1025, 1026};

// Colours 6 and 7 are the player's paint on every screen after the first
// car is shown: the game writes the paint into their palette registers
// and into the normal palette it restores from. Until then a new game's
// palette shows them as light blue and blue. So a picture that is not
// paint takes those two colours instead, and looks the same before and
// after any paint job. The end of the game has lighter colours for its
// people and fireworks.
void keep_off_paint_registers(int16_t n, canvas& c) {
    if (demo_picture_keeps_colours_6_7(n)) return;
    const bool ending = n >= 6 && n <= 9;
    const uint8_t for6 = ending ? RED : LBLUE, for7 = ending ? WHITE : BLUE;
    for (uint8_t& p : c.px) p = p == BROWN ? for6 : p == LGREY ? for7 : p;
}

}  // namespace

bool demo_picture_keeps_colours_6_7(int16_t n) {
    // the title, shown before a new game changes the palette
    if (n == 1 || n == 3 || n == 4) return true;
    // the hall of fame's board, shown through the other palette
    if (n == 5) return true;
    // the car bodies and their modification pieces, and the car's body
    // around the engine bay, are painted in the paint
    if (n >= BODY_PIC_FIRST && n <= DEMO_LAST_BODY_PIECE && n != DEMO_END_PIECES) return true;
    return n == DEMO_BAY_BODY;
}

const int16_t DEMO_PRELOAD[3] = {1, 3, 4};   // the title's pictures
const int16_t DEMO_PARKED[2] = {1020, 1032};  // shown again and again

std::vector<int16_t> demo_picture_numbers() {
    std::vector<int16_t> v;
    for (int16_t n = 1; n <= DEMO_LIB1_PICTURES; n++) v.push_back(n);
    for (int16_t n = 1000; n < 1000 + DEMO_PICTURES - DEMO_LIB1_PICTURES; n++) v.push_back(n);
    return v;
}

demo_picture demo_picture_by_number(int16_t n) {
    picture_size s = size_of(n);
    canvas c(s.width, s.height);
    if (!draw_title_picture(n, c) && !draw_pointer_picture(n, c) && !draw_newgame_picture(n, c) &&
        !draw_garage_picture(n, c) && !draw_calendar_picture(n, c) && !draw_car_picture(n, c) &&
        !draw_ui_picture(n, c) && !draw_road_picture(n, c) && !draw_walker_picture(n, c) &&
        !draw_ending_picture(n, c) &&
        !draw_save_picture(n, c) &&
        !draw_results_picture(n, c) &&
        !draw_opponent_picture(n, c) &&
        !draw_shop_picture(n, c) &&
        !draw_town_picture(n, c) &&
        !draw_drivein_picture(n, c))
        draw_stand_in(n, c, s.mask_mode);
    keep_off_paint_registers(n, c);
    return {n, s.width, s.height, s.mask_mode, c.px};
}

std::vector<demo_picture> demo_pictures() {
    std::vector<demo_picture> v;
    for (int16_t n : demo_picture_numbers()) v.push_back(demo_picture_by_number(n));
    return v;
}

demo_archives build_demo_archives() {
    demo_archives out;
    std::vector<archive_picture> lib1, lib2;
    for (const demo_picture& p : demo_pictures()) {
        archive_picture a{uint16_t(p.width), uint16_t(p.height), p.mask_mode,
                          pic_encode(pic_planar(p.pixels, p.width, p.height, p.mask_mode), demo_unpack_runs())};
        // the record and the marker after it must fit the work buffer
        if (a.packed.stream.size() + 2 > 18000 && out.err.empty())
            out.err = "picture " + std::to_string(p.number) + " packs to " +
                      std::to_string(a.packed.stream.size()) + " bytes, more than the work buffer holds";
        (p.number < 1000 ? lib1 : lib2).push_back(std::move(a));
    }
    out.lib1 = lib_archive(lib1);
    out.lib2 = lib_archive(lib2);
    return out;
}

void put_picture_tables(load_image& img) {
    put_word(img, PIC_TABLE_SEG_VAR, PIC_TABLE_REL_SEG);
    img.fixups.push_back(dgroup_offset(PIC_TABLE_SEG_VAR));

    // names and messages: texts, and the words that point at them
    uint16_t at = TEXTS_AT;
    auto text = [&](uint16_t word, const std::string& s) {
        put_text(img, at, s);
        put_word(img, word, at);
        at = uint16_t(at + s.size() + 1);
    };
    text(LIB1_NAME_PTR, "A:LIB1");  // the drive letter is replaced at start
    text(LIB2_NAME_PTR, "A:LIB2");
    text(MSG_LIB_MISSING, "Picture files LIB1 or LIB2 are missing.");
    text(MSG_LIB_BAD, "The picture files are damaged.");
    text(MSG_HALL_WRITE, "Cannot save the hall of fame.");

    const unpack_runs& runs = demo_unpack_runs();
    put_bytes(img, UNPACK_TABLE, runs.len.data(), PIC_CODE_COUNT);
    put_bytes(img, uint16_t(UNPACK_TABLE + PIC_CODE_COUNT), runs.val.data(), PIC_CODE_COUNT);
    put_word(img, PIC_ALLOC_FLAG, 0);

    for (int i = 0; i < 3; i++) put_word(img, uint16_t(PRELOAD_LIST + 2 * i), uint16_t(DEMO_PRELOAD[i]));
    put_word(img, uint16_t(PRELOAD_LIST + 6), 0);
    for (int i = 0; i < 2; i++) put_word(img, uint16_t(PARK_LIST + 2 * i), uint16_t(DEMO_PARKED[i]));
    put_word(img, uint16_t(PARK_LIST + 4), 0);

    put_word(img, HOT_NAME_FROM, IMAGE_HOT_NAME);
    std::vector<hot_block> blocks = demo_hot_blocks();
    for (int i = 0; i < HOT_BLOCKS; i++) {
        put_word(img, uint16_t(HOT_BLOCK_DEST + 2 * i), blocks[size_t(i)].dest);
        put_word(img, uint16_t(HOT_BLOCK_SIZE + 2 * i), uint16_t(blocks[size_t(i)].bytes.size()));
    }
    put_text(img, MSG_HOT_MISSING, "HOT_DATA is missing.");
    put_text(img, MSG_HOT_BAD, "HOT_DATA is damaged.");
    put_text(img, HALL_NAME, "A:TQHALL");

    for (int i = 0; i < 5; i++) put_word(img, uint16_t(NEWS_PHOTOS + 2 * i), uint16_t(NEWS_PHOTO_PICTURES[i]));
    put_word(img, NEWS_PHOTO_DAY, 0xFFFF);
}

std::vector<hot_block> demo_hot_blocks() {
    // Static tables of the game's data segment beyond the load image; the
    // rest of the thirteen carry no bytes yet.
    std::vector<hot_block> b = {
        {0x7D86, demo_model_block()},  // car models, from model 0's price
        {0x7FF8, demo_racer_block()},  // the racers and the king
        {0x8DF0, demo_mod_block()},    // body modifications
    };
    add_car_hot_blocks(b);
    add_opponent_hot_blocks(b);
    while (b.size() < HOT_BLOCKS) b.push_back({0x6C22, {}});
    return b;
}

std::vector<uint8_t> demo_hot_data() {
    std::vector<uint8_t> out;
    for (const hot_block& b : demo_hot_blocks()) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return out;
}

}  // namespace demo
