// A drive's screen on the started demo image for the road and dashboard
// tests and benchmarks: the course built from a fixed seed, the race
// pages, the dashboard with its instruments, the road's pictures, and
// helpers that place the player and the rival and read the pages back.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx_support.h"
#include "host/mem.h"
#include "modules/race_dash.h"
#include "modules/race_drive.h"
#include "modules/race_phys.h"
#include "modules/race_road.h"
#include "modules/race_track.h"
#include "platform/drv_ega.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace road_test {

constexpr uint16_t RND_S1 = 0x6C62, RND_S2 = 0x6C64, RND_S3 = 0x6C66;

inline uint32_t dash() { return dg_rfar(DASH_PAGE); }

// Video offset of a screen page's data.
inline uint16_t page_base(uint32_t page) {
    uint32_t data = far_rdw(far_add(page, BM_DATA));
    return uint16_t((far_seg(data) - 0xA000) * 16 + far_off(data));
}
inline uint16_t drawn_page_base() { return page_base(dg_rfar(RACE_PAGE)); }

// The race screen as the drive sets it up: split at row 100, the
// dashboard on the front page, the road's pictures, the instruments at
// rest, the first frame drawn.
inline void race_screen_setup(bool automatic = false) {
    dg_ww(RND_S1, 11);
    dg_ww(RND_S2, 22);
    dg_ww(RND_S3, 33);
    track_build_all();
    dg_wb(RACING, 1);
    dg_ww(AUTOMATIC_CAR, automatic ? 1 : 0);
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_AUTOMATIC), automatic ? 1 : 0);
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_TOP_GEAR), 4);
    dg_ww(uint16_t(PLAYER_RACE_CAR + RC_RPM), 800);
    gfx_screen_mode(0);
    dash_screen_setup();
    ega_set_split(99);
    gear_label(0);
    road_register();
    road_race_init();
    pal_normal();
}

// A town drive to place loc (1 home, 2 the drive-in, 3 the gas station).
inline void town_screen_setup(int16_t loc) {
    dg_ww(RND_S1, 11);
    dg_ww(RND_S2, 22);
    dg_ww(RND_S3, 33);
    track_build_all();
    dg_wb(RACING, 0);
    dg_ww(LOCATION, uint16_t(loc));
    gfx_screen_mode(0);
    gfx_screen_mode(3);
    ega_set_split(99);
    pic_blit_at(dash(), 1014, 0, 0);
    road_load_graphics();
    road_register();
    road_race_init();
}

inline void opponent_at(int16_t pos, int16_t frac, int16_t x) {
    dg_ww(OPP_POS, uint16_t(pos));
    dg_ww(OPP_FRAC, uint16_t(frac));
    dg_ww(OPP_X, uint16_t(x));
    dg_ww(OPP_STEP, 0);
}

inline void place_player(int16_t pos, int16_t frac, int16_t x, int16_t heading) {
    dg_ww(TRACK_POS, uint16_t(pos));
    dg_ww(TRACK_FRAC, uint16_t(frac));
    road_advance_segment();
    dg_ww(PLAYER_X, uint16_t(x));
    dg_ww(CAR_HEADING, uint16_t(heading));
    dg_ww(START_LIGHT_OFS, 0);
}

// A left bend from `first`: the heading rises by step a segment for 60
// segments, the stripe painted all along.
inline void bend_at(int first, int step) {
    for (int k = 0; k < 60; k++) {
        course_put(ROAD_HEADING, first + k, int16_t(step * (k + 1)));
        course_put(ROAD_FLAGS, first + k, int16_t(uint16_t(course_word(ROAD_FLAGS, first + k)) | RF_STRIPE));
    }
    for (int k = 60; k < 80; k++) course_put(ROAD_HEADING, first + k, int16_t(step * 60));
}

// Segments a..b level (their scenery kept).
inline void level(int a, int b) {
    for (int s = a; s <= b; s++) course_put(ROAD_HEIGHT, s, 0);
}

// Segments a..b bare: no objects, no flags, flat and straight.
inline void plain(int a, int b) {
    for (int s = a; s <= b; s++)
        for (uint16_t arr : {SCENERY_LEFT, SCENERY_RIGHT, ROAD_HEADING, ROAD_FLAGS, ROAD_HEIGHT}) course_put(arr, s, 0);
}

// The frame the player sees now.
inline std::vector<uint32_t> screen() {
    std::vector<uint32_t> f(EGA_W * EGA_H);
    ega_touch();
    compose(f.data());
    return f;
}

inline void clear_race_page() {
    uint16_t base = drawn_page_base();
    for (int p = 0; p < 4; p++) memset(ega_plane(p) + base, 0, PAGE_BYTES);
}

inline void use_race_page() {
    uint32_t data = far_rdw(far_add(dg_rfar(RACE_PAGE), BM_DATA));
    dg_ww(DRAW_SEG, uint16_t(far_seg(data) + (far_off(data) >> 4)));
}

inline void draw_objects(int row) {
    use_race_page();
    clip_set_view();
    ega_setreset_on();
    draw_row_objects_front(row);
    ega_setreset_off();
}

// Pixels of the race page's view that are not colour 0.
inline int race_page_pixels() {
    uint16_t base = drawn_page_base();
    int n = 0;
    for (int y = ROAD_VIEW_TOP; y <= ROAD_VIEW_BOTTOM; y++)
        for (int x = 0; x < EGA_W; x++) n += test::video_pixel(base, x, y) != 0;
    return n;
}

// All four planes with the race page's 8000 bytes blanked out.
inline std::vector<uint8_t> planes_except_race_page() {
    std::vector<uint8_t> v;
    uint16_t base = drawn_page_base();
    for (int p = 0; p < 4; p++) {
        const uint8_t* pl = ega_plane(p);
        v.insert(v.end(), pl, pl + VGA_PLANE_SIZE);
        std::fill(v.end() - VGA_PLANE_SIZE + base, v.end() - VGA_PLANE_SIZE + base + PAGE_BYTES, 0);
    }
    return v;
}

// The race page's rows above and below the view.
inline std::vector<uint8_t> race_page_outside_view() {
    std::vector<uint8_t> v;
    uint16_t base = drawn_page_base();
    for (int p = 0; p < 4; p++) {
        const uint8_t* pl = ega_plane(p) + base;
        v.insert(v.end(), pl, pl + ROAD_VIEW_TOP * EGA_ROW_BYTES);
        v.insert(v.end(), pl + (ROAD_VIEW_BOTTOM + 1) * EGA_ROW_BYTES, pl + PAGE_BYTES);
    }
    return v;
}

// The dashboard page's visible rows (0..99 with two display pages).
inline std::vector<uint8_t> dash_rows() {
    std::vector<uint8_t> v;
    uint16_t base = page_base(dash());
    for (int p = 0; p < 4; p++) {
        const uint8_t* pl = ega_plane(p) + base;
        v.insert(v.end(), pl, pl + 100 * EGA_ROW_BYTES);
    }
    return v;
}

}  // namespace road_test
