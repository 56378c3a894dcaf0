// The course and the road state of the player's car.
//
// All driving happens on one course of 1120 segments: the town road
// (segments 0..179), the drag strip (start line 200, finish 380) and the
// road-race course behind it (finish 1020). The course is five arrays of one
// word per segment in a far segment of the image; it is built once at start
// and its road-race part again for every new or loaded game. The road state
// (segment, pointers into the course, edges, heading, sideways position)
// lives in the data segment and is advanced frame by frame.
#pragma once

#include <cstdint>

#include "platform/gfx.h"  // the pages and the video mode
#include "platform/sfx.h"  // OFF_ROAD
#include "platform/anim_rect.h"  // LOCATION

// --- the course ------------------------------------------------------------------
constexpr uint16_t COURSE_SEG = 0x489B;
constexpr int16_t COURSE_LEN = 1120;
constexpr uint16_t SCENERY_LEFT = 0x33F0, SCENERY_RIGHT = 0x3CB0, ROAD_HEADING = 0x4570,
                   ROAD_FLAGS = 0x4E30, ROAD_HEIGHT = 0x56F0;
constexpr int16_t TOWN_END = 180, START_LINE = 200, DRAG_FINISH = 380, ROAD_FINISH = 1020;
constexpr int16_t COURSE_FEATURE_LIMIT = 1089;  // no course feature is written past it

// scenery bits (either side)
constexpr uint16_t SC_POST = 0x0001, SC_BLOCK = 0x0004, SC_TALL = 0x0008, SC_FRONT = 0x0010,
                   SC_OBJ_A = 0x0020, SC_OBJ_B = 0x0040, SC_OBJ_C = 0x0080, SC_OBJ_D = 0x0100,
                   SC_OBJ_D2 = 0x0200, SC_SIGN = 0x0800, SC_SOLID = 0x1000,
                   SC_SBEND_SIGN_1 = 0x2000, SC_SBEND_SIGN_2 = 0x4000;
constexpr uint16_t SC_KEEP = 0x1801;  // what a side keeps when a feature clears it
// road flag bits
constexpr uint16_t RF_TOWN = 0x0001, RF_RIGHT_OBJECT = 0x0002, RF_CROSS = 0x0004,
                   RF_STRIPE = 0x0008, RF_FINISH = 0x0010, RF_NARROW_LEFT = 0x0020,
                   RF_NARROW_RIGHT = 0x0040, RF_NARROW_BOTH = 0x0080, RF_MARKER = 0x0100,
                   RF_SIGN_LEFT_BEND = 0x0200, RF_SIGN_RIGHT_BEND = 0x0400,
                   RF_SIGN_NARROW = 0x0800, RF_DRAG_BANNER = 0x1000, RF_ROAD_BANNER = 0x2000,
                   RF_BANNER_A = 0x4000, RF_BANNER_B = 0x8000, RF_BANNERS = 0xF000;

// --- course builder state and data ------------------------------------------------
constexpr uint16_t COURSE_VARIANT = 0x5E0C, BUILD_HEADING = 0x6DFE, BUILD_CURSOR = 0x6E00,
                   BUILD_STEP = 0x6E02;
constexpr uint16_t COURSE_SCRIPT_LEN = 0x5CBA, COURSE_SCRIPTS = 0x5CBC;
constexpr int COURSE_VARIANTS = 10, COURSE_SCRIPT_WORDS = 12;
constexpr uint16_t HILL_SHORT = 0x5C20, HILL_LONG = 0x5C4C, DRAG_BUMP = 0x5C98,
                   DRAG_BUMP_END = 0x5CB8;
constexpr int HILL_SHORT_LEN = 22, HILL_LONG_LEN = 38, DRAG_BUMP_LEN = 16;
constexpr int16_t COURSE_NEW_VARIANT = 100;

// --- the race pages -----------------------------------------------------------------
constexpr uint16_t RACE_PAGE = 0x8188, RACE_BACK_PAGE = 0x82B4, DASH_PAGE = 0x7678;
// VIEW_PAGE, DRAW_PAGE and VIDEO_MODE are the graphics driver's (platform/gfx.h)

// --- road state -------------------------------------------------------------------------
constexpr uint16_t TRACK_POS = 0x7D30, TRACK_FRAC = 0x7D32, TRACK_STEP = 0x7D34,
                   PLAYER_X = 0x7D36, CAM_HEIGHT = 0x7D38, CAR_HEADING = 0x7D3C,
                   CUR_HEIGHT = 0x7D3E, ROAD_LEFT = 0x7D82, ROAD_RIGHT = 0x8BD0,
                   AHEAD_LEFT = 0x70C0, AHEAD_RIGHT = 0x7D2E,
                   TURN_RIGHT_LATCH = 0x5E10, TURN_LEFT_LATCH = 0x5E12;
// OFF_ROAD is named with the race sounds, which read it too (platform/sfx.h).
// far pointers to the player's entry in each course array
constexpr uint16_t PTR_SCENERY_LEFT = 0x72EE, PTR_SCENERY_RIGHT = 0x8634, PTR_HEADING = 0x7560,
                   PTR_FLAGS = 0x7D62, PTR_HEIGHT = 0x7880;
// race variables the road reads
constexpr uint16_t AUTO_DRIVE = 0x0612, OPP_X = 0x7E90, TIRE_BLOWN = 0x787C,
                   START_LIGHT_OFS = 0x7AAE, FINISH_POS = 0x6CAA;
// the opponent's steering state that a drive starts from
constexpr uint16_t OPP_LANE_SIDE = 0x54D4, OPP_PASSING = 0x7D7C, OPP_BUMP_FLAG = 0x7D7E,
                   OPP_LAST_POSE = 0x6E2A, OPP_START_FLAG = 0x8648;

// sideways geometry
constexpr int16_t ROAD_EDGE_LEFT = 1500, ROAD_EDGE_RIGHT = 3300, NARROW_EDGE_LEFT = 2000,
                  NARROW_EDGE_RIGHT = 2800, SHOULDER = 260, CAR_LEFT = 30, CAR_RIGHT = 70,
                  START_X = 2560, EYE_HEIGHT = 1900;

// A course word of one array at a segment, and its writer; the writer
// ignores segments outside the course.
int16_t course_word(uint16_t array, int seg);
void course_put(uint16_t array, int seg, int16_t v);

// --- building ------------------------------------------------------------------------------
void track_build_all();
void track_build_course(int16_t variant);
void route_sign(int16_t range, int16_t first, uint16_t bit);
void ramp();

// --- the road state -------------------------------------------------------------------------
void road_set_seg_ptrs(int16_t seg);
void road_advance_segment();
int16_t road_edge_collision();
void road_race_init();
int16_t road_step();

// Draws one road frame; the road renderer installs itself here. Until it
// does, driving draws nothing.
extern void (*road_draw_frame)();
