// The road frame: what the driver sees through the windscreen and in the
// rear-view mirror.
//
// Each frame projects the fifteen segments ahead (and eight behind, for the
// mirror) to one screen row each, paints the horizon bands, the ground, the
// road surface row by row from far to near with its stripe, kerbs, town
// blocks, roadside objects (span shapes), banners, the opponent's sprite and
// the start lights, then shows the page and waits out the frame time.
//
// The course and the road state are race_track's; this module owns the row
// tables, the shape drawing, the opponent's pose and the page swap.
#pragma once

#include <cstdint>

#include "modules/race_phys.h"
#include "modules/race_bob.h"  // OPP_CUR_MODEL

// --- screen geometry -------------------------------------------------------------------
constexpr int16_t ROAD_VIEW_CX = 160, ROAD_VIEW_HORIZON = 60, ROAD_VIEW_TOP = 18, ROAD_VIEW_BOTTOM = 101;
constexpr int16_t MIRROR_CX = 280, MIRROR_HORIZON = 36, MIRROR_X0 = 240, MIRROR_X1 = 319,
                  MIRROR_Y0 = 23, MIRROR_Y1 = 42;
// the mirror's glass, inside its frame lines
constexpr int16_t MIRROR_GLASS_X0 = 242, MIRROR_GLASS_X1 = 316, MIRROR_GLASS_Y0 = 22;
constexpr int ROWS_AHEAD = 15, ROWS_MIRROR = 8, OBJECT_ROWS = 10;

// --- row tables (one word per row, row k at +2k) -----------------------------------------
constexpr uint16_t ROW_LEFT = 0x72F8, ROW_RIGHT = 0x7ACE, ROW_Y = 0x7884, ROW_SCENERY_LEFT = 0x7F8A,
                   ROW_SCENERY_RIGHT = 0x7FD8, ROW_KERB_Y = 0x7AB0;
constexpr uint16_t MIR_Y = 0x8638, MIR_RIGHT = 0x865A, MIR_LEFT = 0x7F22, MIR_SCENERY_RIGHT = 0x70D2,
                   MIR_SCENERY_LEFT = 0x70C2, MIR_KERB_Y = 0x864A;
constexpr uint16_t VISIBLE_ROW = 0x6E06, VISIBLE_Y = 0x6E04;
constexpr int16_t SCENERY_LINE_LEFT = 1100, SCENERY_LINE_RIGHT = 3700;
constexpr int16_t ROAD_LEVEL = 2000, KERB_LEVEL = 1900;

// --- shapes ----------------------------------------------------------------------------
// The shape table: word n is the DGROUP offset of shape n's record: a word
// (sizes provided), then per size a word (spans, <= 0 for none) and a far
// pointer to the spans (dx, dy, length, colour: signed bytes).
// The DOS program kept the shape table's pointer in the span primitive's
// clip_right word (CLIP_RIGHT, platform/drv_ega.h): both are set before use.
constexpr uint16_t SHAPE_TABLE = 0x5E54;
constexpr int SHAPE_SIZES = 7, SHAPE_ENTRY = 6, SPAN_BYTES = 4;
constexpr int16_t SHAPE_OBJ_A = 274, SHAPE_POST = 275, SHAPE_POST_B = 276, SHAPE_SIGN = 277,
                  SHAPE_OBJ_D = 278, SHAPE_MARKER = 279, SHAPE_SOLID = 280, SHAPE_BLOCK = 281,
                  SHAPE_TALL = 282, SHAPE_RIGHT_OBJECT = 283, SHAPE_OBJ_B = 284, SHAPE_OBJ_C = 285,
                  SHAPE_BANNER_A = 286, SHAPE_DRAG_BANNER = 287, SHAPE_BANNER_B = 288,
                  SHAPE_SIGN_NARROW = 289, SHAPE_SIGN_LEFT_BEND = 290, SHAPE_SIGN_RIGHT_BEND = 291,
                  SHAPE_SBEND_1 = 292, SHAPE_SBEND_2 = 293, SHAPE_DOT = 294;
constexpr int16_t FACE_LEFT = 0, FACE_RIGHT = 1;
// The most spans a shape size may have: a longer list in the image is cut.
constexpr int16_t SHAPE_SPANS_MAX = 400;

// --- colours of the drawing page --------------------------------------------------------
constexpr uint8_t COL_ROAD = 1, COL_FINISH = 15, COL_STRIPE = 4, COL_PAVEMENT = 4, COL_KERB = 9,
                  COL_GROUND = 9, COL_BLOCK_FRONT = 2, COL_BLOCK_SIDE = 3, COL_BANNER = 10;
// chosen here: the sky above the horizon bands, the mirror frame
constexpr uint8_t COL_SKY = 0, COL_MIRROR_FRAME = 8;
constexpr uint16_t STRIPE_WIDTH = 0x5E6A;  // 15 words: the centre stripe's width on row k

// --- pictures -------------------------------------------------------------------------
constexpr uint16_t HORIZON_PICS = 0x5E62;  // word: the race's horizon; +2*location: the town's
constexpr int16_t PIC_ROAD_PAGE = 1005, PIC_OVERLAY_LEFT = 1006, PIC_OVERLAY_RIGHT = 1007,
                  PIC_TOWN_FOOT = 1008, PIC_OVERLAY_TOP = 1009, PIC_START_LIGHTS = 1013,
                  PIC_TOWN_BANNER_A = 1261, PIC_TOWN_BANNER_B = 1262, PIC_ROAD_FOOT = 1267,
                  PIC_OVERLAY_EXTRA = 1243, PIC_POLICE_A = 1241, PIC_POLICE_B = 1242,
                  PIC_POLICE_C = 1246;
// where the overlays sit over the view
// (1009 the mirror's housing around its glass, 1006 and 1007 the
// windscreen's pillars; the right one starts below the mirror)
constexpr int16_t OVERLAY_TOP_X = 236, OVERLAY_TOP_Y = 18, OVERLAY_LEFT_X = 0, OVERLAY_LEFT_Y = 18,
                  OVERLAY_RIGHT_X = 296, OVERLAY_RIGHT_Y = 46;
constexpr int16_t LIGHTS_X = 144, LIGHTS_Y = ROAD_VIEW_TOP;
// The horizon picture goes to row 100 of the background page (clear of the
// dashboard's save strip): in a race the far band in its rows 0..29, the
// near band in rows 30..45, the road-finish banner in rows 48..67 (128
// wide); in a town the street's view above the road, rows 18..62. The town
// banners go to rows 1 and 44.
constexpr int16_t HORIZON_ROW = 100, TOWN_HORIZON_ROWS = 45;
constexpr int16_t FAR_BAND_ROWS = 30, NEAR_BAND_Y = 30, NEAR_BAND_ROWS = 16, FINISH_BANNER_Y = 48,
                  FINISH_BANNER_W = 128, FINISH_BANNER_H = 20;
constexpr int16_t TOWN_BANNER_ROWS[2] = {1, 44};
constexpr int16_t TOWN_BANNER_W = 192, TOWN_BANNER_H = 40;
// With two display pages both race pages are swapped on screen, so the
// town banners wait in the dashboard page's hidden rows from 100 instead.
constexpr int16_t TOWN_BANNER_DASH_ROW = 100;
// The destination signs of the town, side by side below the street's view
// in the town's horizon picture (so in the background page): the sign of
// the first destination mark along the road at x 0, the next at x 48, ...
// A sign stands centred on the road edge at its mark, on the near rows.
constexpr int DEST_SIGN_ROWS = 4;
constexpr int16_t DEST_SIGN_Y = 48, DEST_SIGN_W = 48, DEST_SIGN_H = 24, DEST_SIGNS = 3;
// the bonnet's edge with its badge, over the foot of the view
constexpr int16_t OVERLAY_BONNET_X = 128, OVERLAY_BONNET_Y = 92;

// --- the opponent ------------------------------------------------------------------------
constexpr uint16_t OPP_POSE_PICS = 0x8AD0;  // 13 far pointers to the sprites of the poses
constexpr int OPP_POSES = 13;
constexpr int16_t POSE_FAR = 8, POSE_BEHIND_FAR = 12, POSE_BEHIND = 9;
// CONTACT_FLAG and RAM_FLAG, and the race's GREEN_FLAG, are the race loop's (race_phys.h)
constexpr uint16_t OPP_PIC_SETS = 0x5E14;  // per set four picture numbers
constexpr uint16_t OPP_MODEL_MOD = MODEL_MOD_TABLE;  // model_mod_table: the first byte of each 10 is the set
constexpr uint16_t OPP_CAR_MODEL = OPP_CUR_MODEL;  // opp_model: the opponent's model
constexpr uint16_t SHRINK_ROW_MASKS = 0x5E56, SHRINK_COL_MASKS = 0x5E59;  // three each
constexpr int16_t ALONGSIDE_GAP = 180;
// The police car's poses, prepared with the opponent's before a race: for
// each of its three pictures (1241 from behind with the light bar, 1242
// its nose in the mirror, 1246 alongside) four far pointers, the picture
// and its three smaller copies.
constexpr uint16_t POLICE_POSE_PICS = 0x7526;
constexpr int POLICE_PICS = 3, POLICE_SIZES = 4;

// --- pages --------------------------------------------------------------------------------
// With two display pages the race page headers live in the data segment;
// the page swap moves the race page's data between video pages 1 and 2.
constexpr uint16_t RACE_PAGE_HEADER = 0x5DAC, BACK_PAGE_HEADER = 0x5DDC;
constexpr uint16_t SWAP_SEG_A = 0xA200, SWAP_SEG_B = 0xA400, BACK_SEG = 0xA600;
constexpr int16_t FRAME_TICKS = 9;

// --- interfaces ---------------------------------------------------------------------------
// Loads the road view's pictures and the opponent's poses (before a drive).
void road_load_graphics();
// The span clip rectangle to the road view, or its top lowered to 0.
void clip_set_view();
void clip_set_ymin0();

// One frame: draw, show, wait out the frame time.
void road_frame();
// The drawing of one frame without showing it or waiting (the frame's
// first seven steps).
void road_draw_view();
// The two row projections (the frame's steps 2 and 3).
void road_project();
void road_draw_band_mirror(int row);
void draw_row_objects_front(int row);
void draw_row_objects_mirror(int row);
// The opponent's pose, contact flags and sprite (on the row it is on).
void opponent_draw();
// The pose the opponent takes now, from its distance ahead in eighths (o)
// and its sideways offset from the player (t); the two-frame rule applied.
int16_t opponent_pose_update(int16_t o, int16_t t);
void scenery_draw_banner(int row, uint16_t flags);
void scenery_draw_sign_picture(int16_t sx, int16_t sy, int16_t w, int16_t h, int16_t cx, int16_t bottom);
// Which destination a town mark at segment seg is (0 the first along the
// road); the sign drawn there is that one of the background page.
int16_t town_destination_index(int seg);
// Puts the police car's poses in the opponent's place (when the police
// take it over, race_drive's opp_police_sprites).
void police_sprites_install();
// The trapezoid between two rows (far row y0 with x0l..x0r, near row y1
// with x1l..x1r), edges in sixteenths of a pixel; clipped to the view.
void quad_fill(uint8_t colour, int16_t y0, int16_t x0l, int16_t x0r, int16_t y1, int16_t x1l, int16_t x1r);
void shape_draw(int16_t x, int16_t y, int16_t size, int16_t shape, int16_t facing);
void shape_draw_dot(int16_t x, int16_t y);
// A smaller copy of a picture bitmap: of every eight rows and columns those
// whose bit is set (most significant first). A new bitmap in the arena.
uint32_t pic_shrink_planar(uint32_t pic, uint8_t row_mask, uint8_t col_mask);

// Registers road_frame as the road's drawing (race_track's road_draw_frame)
// and the dashboard's calls of the drive loop.
void road_register();
