// Car drawing and the workshop animations: every car the player sees
// outside a race is composed here from pictures (body, modification
// pieces, engine piece, sticker, driver, wheels, end pieces) into one or
// four frames shifted 2 pixels apart, placed on the screen or driven in
// and out; and the garage's tyre change with the jack.
//
// Per model m (data segment):
//   MODEL_TABLE + 10m      +6 the body picture
//   MODEL_MOD_TABLE + 10m  pictures: +2 modification 1, +4 engine piece,
//                          +6 modification 2, +8 modification 3
//   MODEL_POINTS + 6m      bytes: point C, point B, point A (x, y each)
//   MODEL_LAYOUT + 12m     bytes: +0/+1 wheel x, +2/+3 driver x and base y,
//                          +4 mod 1 x, +5/+6 engine piece x, y (signed),
//                          +7 mod 2 y, +8/+9 mod 3 x, y, +10/+11 sticker area
#pragma once

#include <cstdint>
#include "platform/anim_rect.h"  // ANIM_HEIGHT_CUT
#include "platform/memory.h"     // ARENA_SCRATCH

// --- data-segment variables ----------------------------------------------------------
constexpr uint16_t MODEL_POINTS = 0x818C, MODEL_POINTS_BYTES = 6;
constexpr uint16_t MODEL_LAYOUT = 0x7682, MODEL_LAYOUT_BYTES = 12;
constexpr uint16_t LAY_WHEEL1 = 0, LAY_WHEEL2 = 1, LAY_DRIVER_X = 2, LAY_DRIVER_Y = 3, LAY_MOD1_X = 4,
                   LAY_ENGINE_X = 5, LAY_ENGINE_Y = 6, LAY_MOD2_Y = 7, LAY_MOD3_X = 8, LAY_MOD3_Y = 9,
                   LAY_STICKER_X = 10, LAY_STICKER_Y = 11;
// model_mod_table picture words
constexpr uint16_t MOD_ENGINE_PIC = 4;
constexpr uint16_t CAR_POINT_B_ON = 0x8264;
constexpr uint16_t CAR_POINT_A = 0x8266, CAR_POINT_B = 0x826A, CAR_POINT_C = 0x826E;  // x, y words
constexpr uint16_t CAR_IMAGE = ARENA_SCRATCH;  // far: the clean sticker area of the garage car
constexpr uint16_t CAR_IMAGE_X = 0x8272, CAR_IMAGE_Y = 0x8274, CAR_IMAGE_DX = 0x8276;
constexpr uint16_t DRAWN_PICTURE = 0x827A, DRAWN_COLOUR = 0x827C, DRAWN_TYRE_GRADE = 0x827E;
constexpr uint16_t DRIVER_PIC = 0x8280, DRAWN_MODEL = 0x8282, DRAWN_FLAGS_HI = 0x8285;
// three grades fit before the calendar's origin word at 0x5048
constexpr uint16_t TYRE_PICTURES = 0x5030, TYRE_RECORD_BYTES = 8;
constexpr int16_t TYRE_PICTURE_GRADES = 3;
constexpr uint16_t STICKER_SPRITES = 0x7844, STICKER_BYTES = 6;
constexpr uint16_t STICKER_PIC = 0, STICKER_X = 2, STICKER_Y = 4;
// the motion's scene state, cleared after every drawing
constexpr uint16_t SCENE_STATE = 0x5A20, SCENE_WORD_A = ANIM_HEIGHT_CUT, SCENE_WORD_B = 0x5A24;
// the carhop's walks: per direction +0 strip picture, +2 frames per row, +4 frames
constexpr uint16_t CARHOP_WALKS = 0x5A26, CARHOP_STEPS = 0x5A32;
constexpr uint16_t WALK_PICTURE = 0, WALK_PER_ROW = 2, WALK_FRAMES = 4, WALK_BYTES = 6;
// her paths (step records of the sprite scene: count, dx, dy), four each
constexpr uint16_t CARHOP_PATH_LEAVING = 0x5A86, CARHOP_PATH_COMING = 0x5A96, WALK_PATH_RECORDS = 4;
// far: the 48 x 41 piece of the scene where a walk comes to rest
constexpr uint16_t WALK_REST_PIECE = 0x6CCC;
// The sprite scene of a walk, built here for the driver's animation step:
// the animation record, the two page records of the ring, one frame record
// (its next-frame words all lead back to it: the walk picks each frame
// itself), the clean band's header, and the path copied with an end mark.
constexpr uint16_t WALK_ANIM = 0x5AA6, WALK_PAGE_FRONT = 0x5ABC, WALK_PAGE_BACK = 0x5ACC,
                   WALK_FRAME = 0x5ADC, WALK_FRAME_NEXT_WORDS = 32, WALK_CLEAN = 0x5B22,
                   WALK_PATH = 0x5B52;  // to 0x5B66
// the place (location) whose scene without a car the second spare page
// keeps, for a car driving away from it; 0 none
constexpr uint16_t CAR_FREE_SCENE = 0x5B66;
constexpr int16_t DRIVE_IN_PIC = 1093;
constexpr int16_t CARHOP_Y = 108, CARHOP_X_COMING = 200, CARHOP_X_LEAVING = -40, CARHOP_STEP_COUNT = 84;
constexpr int16_t WALK_REST_X = 200, WALK_REST_W = 48, WALK_REST_H = 41;
constexpr int WALK_FRAMES_MAX = 16;

constexpr int16_t END_PIECES_PIC = 1181;
constexpr int16_t GARAGE_PIC = 1032, GAS_STATION_PIC = 1090;
constexpr int16_t JACK_PICS[3] = {1235, 1236, 1237};  // jack, its arm, the crank
constexpr int16_t WHEEL_MARK_PIC = 1223, LOOSE_WHEEL_PIC = 1234, WHEEL_MARK_ROW = 120;
constexpr int16_t STICKER_AREA_W = 64, STICKER_AREA_H = 25;
constexpr int16_t MODEL_WITHOUT_ENGINE_PIECE = 25;
constexpr int CAR_FRAMES_MAX = 4;
constexpr int16_t GARAGE_BASELINE = 152;

// looks bits (car_flags of a player's car, an opponent's looks)
constexpr uint8_t LOOKS_MOD3 = 0x01, LOOKS_MOD2 = 0x02, LOOKS_MOD1 = 0x04, LOOKS_BIG_ENGINE = 0x08;

// car_draw modes
enum car_mode : int16_t {
    CAR_DRIVE_IN_ALT = 1, CAR_DRIVE_OUT_RIGHT = 2, CAR_IN_PLACE = 3, CAR_DRIVE_IN = 4,
    CAR_DRIVE_BY = 5, CAR_DRIVE_OUT = 6, CAR_SHOW = 7, CAR_REDRAW = 8,
    // the drive-in's own type for the car that comes at a time-out: it
    // rolls in from the left and pulls up at its place, braking longer
    // than a car arriving elsewhere
    CAR_PULL_IN = 9
};

// The drive-in's opponents use modes 4 (arriving at row 163), 9 (the car
// of a time-out pulling in), 6 (leaving by the left) and 5 (passing by: in
// at the left, out at the right, the jail's street too).

// The places' own layers drawn over a car on every frame of its drawing
// (scene 1: the gas station's pump in front of the car). The gas station
// sets it (gas_front_layer).
struct car_scene_calls {
    void (*front)(int16_t scene, uint32_t page);
};
extern car_scene_calls car_scene;

// Composes n frames (1 to 4) of model m's car into frames[]; frame 0 is the
// body picture itself. tyres is the data-segment offset of a tyre picture
// record (0: no wheels), ends asks for the end pieces. false when the body
// could not be loaded.
bool car_compose(uint32_t frames[], int16_t model, uint8_t looks, int16_t sticker, int16_t driver,
                 uint16_t tyres, bool ends, int16_t n);
// Composes the car and shows it by the mode, its bottom on row baseline.
void car_draw(int16_t mode, int16_t model, uint8_t looks, int16_t sticker, int16_t driver,
              int16_t baseline, int16_t scene, uint16_t tyres);
// The first row of LAST_PIC_BITMAP with an opaque pixel in its mask.
int16_t roof_first_row();
// The garage's tyre change, from the old tyre record to the new one.
void tire_change_anim(uint16_t old_tyres, uint16_t new_tyres);

// The garage screen's two moving pictures: the garage car driving in to
// its place and driving out past the left edge (modes 4 and 6 at row 152).
void garage_car_drive_in(int16_t model, uint8_t looks, int16_t sticker, uint16_t tyres);
// The page shown kept as the place's scene without a car (a place whose
// scene was just drawn): a car shown there later in another's place, or
// driving away, has the scene under it from here.
void car_free_scene_keep(int16_t location);
// the rows above its baseline that a car with its driver may cover
constexpr int16_t CAR_ROWS_MAX = 64;
void garage_car_drive_out(int16_t model, uint8_t looks, int16_t sticker, uint16_t tyres);

// A walking figure moved over the scene as a sprite by the driver's
// animation step. Its frames are cells of a strip picture (per_row cells
// across; frames beyond the first row in the strip's lower half); step i
// of steps shows the frame named by the byte at frame_bytes + i, moves by
// the path records at path (data-segment offsets) and waits two ticks.
// rest_x (-1000: none) is where the figure's final image, built on the
// WALK_REST_PIECE, is written into the scene's background.
struct walker {
    int16_t picture, per_row, frames;
    int16_t x, y;
    uint16_t path, frame_bytes;
    int16_t steps;
    int16_t rest_x;
    bool shown;  // false: only the final image, no walk on the screen
};
void walker_anim(const walker& w);
// A walker's strip from its walk record in the image (picture, frames per
// row, frames), the rest of it left for the caller.
walker walker_of_record(uint16_t rec);
// rest_x of a walker that leaves no image behind
constexpr int16_t WALK_NO_REST = -1000;
// The drive-in's carhop: direction 1 brings her to the player's car, 0
// takes her back to her stand; with_car 0 changes her place without the
// walk being seen (the scene is about to be drawn anew).
void carhop_anim(int16_t direction, int16_t with_car);

// The width of one cell of a walker's frame strip: the strip's width over
// its frames per row, through the checked division.
int16_t walk_cell_width(int16_t strip_width, int16_t per_row);

// Test seam: called after each frame of a motion is shown, with the frame's
// number (0 first) and the car's x; and with -1 - k at the tyre change's
// key frame k.
extern void (*car_frame_observer)(int16_t frame, int16_t x);
