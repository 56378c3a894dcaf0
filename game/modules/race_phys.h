// The car's performance model and the race-car record.
//
// Before every drive the fitted parts, the body modifications, the ignition
// tune and the engine's wear are combined into one floating-point
// performance figure, and that figure and the part grades are spread into a
// small integer record (`race_car`) of per-gear numbers that the physics
// step and the opponent driver work with. All coefficients and tables are
// the loaded program's own, read in place from the data segment.
#pragma once

#include <cstdint>

#include "modules/garage_data.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/screen_pointer.h"
#include "platform/gfx.h"     // RACE_VIEW
#include "platform/screen.h"  // STATUS_LABEL_AT

// The wear that stock parts carry: the new-part wear word of the carburettor
// category, which is the one the performance of a showroom car is read with.
constexpr uint16_t STOCK_PART_WEAR = NEW_PART_WEAR + 2 * CAT_CARBURETTOR;

// --- model and performance tables -----------------------------------------------
constexpr uint16_t GEAR_SPEED_TABLE = 0x54DC;     // [trans grade][gear], rows of 10 bytes
constexpr uint16_t ENGINE_RATE_TABLE = 0x5504;    // [engine grade][gear], rows of 10 bytes
constexpr uint16_t ENGINE_BAND_TABLE = 0x5522;    // [engine grade] low, high split
constexpr uint16_t INTAKE_POWER_TABLE = 0x552E;   // [carb grade][intake grade]
constexpr uint16_t ENGINE_POWER_TABLE = 0x554C;
constexpr uint16_t TRANS_POWER_TABLE = 0x5552;
constexpr uint16_t AUTO_SPLIT_TABLE = 0x555A;
constexpr uint16_t TOP_GEAR_TABLE = 0x5560;
constexpr uint16_t CLASS_POWER_TABLE = 0x556E;
constexpr uint16_t TIRE_GRIP_TABLE = 0x54B2;      // [tyre grade][wear fifth], rows of 10 bytes

// coefficients: IEEE doubles
constexpr uint16_t PERF_MOD1_BONUS = 0x6988, PERF_MOD3_BONUS = 0x6990, PERF_MOD2_BONUS = 0x6998,
                   PERF_CLASS_MUL = 0x69A0, PERF_CLASS_DIV = 0x69A8, PERF_PART_MUL = 0x69B0,
                   PERF_SCALE_DIV = 0x69B8, PERF_ENGINE_MUL = 0x69C0, PERF_TUNE_DIV = 0x69C8,
                   PERF_TUNE_BASE = 0x69D0, PERF_TUNE_MUL = 0x69D8, PERF_WEAR_SCALE = 0x69E0,
                   PERF_AUTO_FACTOR = 0x69E8, PERF_GAIN = 0x69F0, PERF_OFFSET = 0x69F8,
                   PERF_CAP = 0x6A00, PERF_RATIO_ZERO = 0x6A08, PERF_SPEED_NUM = 0x6A10;

// --- the race-car record ----------------------------------------------------------
constexpr uint16_t PLAYER_RACE_CAR = 0x78E0, OPP_RACE_CAR = 0x79E2;
// field offsets
constexpr uint16_t RC_SPEED = 0x00, RC_STEER_TARGET = 0x02, RC_STEER = 0x04,
                   RC_BLOWOUT_AT = 0x0A, RC_GRIP = 0x0C, RC_RPM = 0x0E, RC_BAND = 0x10,
                   RC_BAND_RISE = 0x14, RC_BAND_FALL = 0x16, RC_GEAR = 0x18,
                   RC_GEAR_CHANGED = 0x1A, RC_TOP_GEAR = 0x1C, RC_AUTO_SPLIT = 0x1E,
                   RC_AUTOMATIC = 0x20, RC_AUTO_UPSHIFT_RPM = 0x22, RC_AUTO_MODE = 0x24,
                   RC_AUTO_A = 0x26, RC_AUTO_B = 0x28, RC_RESET_FACTOR = 0x2A,
                   RC_GEAR_FACTOR = 0x34, RC_FACTOR = 0x40, RC_BAND_INDEX = 0x42,
                   RC_BANDS = 0x44, RC_END_FLAGS = 0xBC, RC_END_TICK = 0xBE, RC_TICKS = 0xC0;
// a band is four words: low rpm, high rpm, rise, fall; three bands per gear
constexpr uint16_t RC_BAND_BYTES = 8, RC_GEAR_BANDS_BYTES = 24;
constexpr int16_t RPM_LIMIT = 5700;

// Offset of word `field` (0 low, 1 high, 2 rise, 3 fall) of band b of gear g.
constexpr uint16_t rc_band_word(int g, int b, int field) {
    return uint16_t(RC_BANDS + g * RC_GEAR_BANDS_BYTES + b * RC_BAND_BYTES + field * 2);
}

// The highest gear of the race-car record at DGROUP offset `record`.
// DIFFERS: the image's word is kept within the record's five gears: above
// the fifth reads as the fifth, below neutral as neutral, so gear numbers
// always index the record's own tables.
int16_t race_top_gear(uint16_t record);

// What the model needs to know about one car.
struct car_view {
    int16_t model;
    int16_t flags;         // bits 13, 14, 15: body modifications 1, 2, 3 done
    int16_t tune;          // ignition tune offset, 0 is perfect
    int16_t engine_wear;
    int16_t engine_grade, intake_grade, carb_grade, trans_grade, tire_grade;
};

struct perf_result {
    double figure;  // the performance figure
    double capped;  // min(figure * cap, cap): the top speed
};

// A part record's catalogue grade.
int16_t part_grade(uint16_t part);
// The view of a car record; the car must have its five racing parts fitted.
void car_view_of(uint16_t car, car_view* view);
// The view of a showroom-new car of a model.
void car_view_stock(int16_t model, car_view* view);

double perf_coef(uint16_t off);
// A double stored as the game stores it: truncated toward zero to 32 bits,
// then the low 16 bits; a value outside the 32-bit range, or one that is not
// a number or infinite, stores 0.
int16_t perf_store(double v);

perf_result perf(const car_view& view);
// Fills the race-car record at DGROUP offset `record`; returns the capped
// figure.
double car_setup_view(const car_view& view, uint16_t record);
double car_setup(uint16_t car, uint16_t record);
// Top speed of the player's current car (which < 0) or of the stock car of
// model `which`.
int16_t car_max_speed(int16_t which);
// Tyre grip at the start of a race, from the tyres' grade and wear.
int16_t tire_grip(int16_t tire_grade, int16_t tire_wear);

// --- the player's physics step ----------------------------------------------------
// State of the step and the race variables it reads and writes.
constexpr uint16_t PHYS_DIVIDER = 0x0609, PHYS_BUSY = 0x06E8, BUTTON_PREV = 0x06E9;  // bytes
constexpr uint16_t OVERREV_COUNT = 0x06E6, AUTO_UPSHIFTS = 0x06AC;
constexpr uint16_t RACE_KIND = 0x7EC0, OPP_POS = 0x7E8A, GREEN_SHOWN = 0x8228,
                   FORCED_BRAKE = 0x54DA, SPEED_SUM = 0x82BC;
// input cells with their race meanings
constexpr uint16_t IN_KEY_DX = CURSOR_KEY_DX, IN_KEY_DY = CURSOR_KEY_DY;  // signed bytes: steer; gas < 0 < brake
constexpr uint16_t IN_BUTTON = BUTTON_STATE, IN_CLICK = CLICK_FLAG;   // bytes: shift button, shift request
constexpr uint16_t IN_STEER_ACC = CURSOR_X, IN_PEDAL_ACC = CURSOR_Y, IN_KEYS_OFF = CURSOR_KEYS_OFF;
constexpr uint16_t IN_JOY_X = JOY_X, IN_JOY_Y = JOY_Y, IN_JOY_PRESENT = JOY_PRESENT,
                   IN_JOY_LEFT = 0x4722, IN_JOY_RIGHT = 0x4724, IN_JOY_UP = 0x4726,
                   IN_JOY_DOWN = 0x4728;
constexpr uint16_t IN_MOUSE_DX = MOUSE_DX, IN_MOUSE_DY = MOUSE_DY, IN_MOUSE_RIGHT = MOUSE_RIGHT,
                   IN_MOUSE_PRESENT = MOUSE_PRESENT, IN_CURSOR_MOVED = CURSOR_MOVED;
// end flags of a race
constexpr uint16_t END_BEHIND = 0x01, END_RAMMED = 0x03, END_ENGINE = 0x05, END_TRANSMISSION = 0x11,
                   END_CRASH = 0x21, END_POLICE = 0x41, END_FALSE_START = 0x81;
constexpr int16_t WEAR_BROKEN = 9899;  // a part worn beyond this is finished

// The input devices' calls the step makes. The keyboard and input modules
// install theirs; until then there is no shift key and the joystick and
// mouse cells are read as they stand.
extern int8_t (*race_shift_dir)();  // +1 up, -1 down, 0 none; taking it clears it
extern void (*race_joy_read)();
extern void (*race_mouse_poll)();

// One physics step of the player's car (from the race hook, one call in
// three).
void race_phys_step();
// Ends the player's drive: no steering, and the engine no longer responds.
void race_stop_inputs();

// --- the drive: race loop and race rules ------------------------------------------
// A drive is the drag race or the road race against an opponent, or the
// program's own cruise through town to the drive-in, the gas station or
// home. The drive loop draws a frame, runs one frame of the phase machine
// and updates the gauges; the physics step runs in between, from the race
// interrupt.
constexpr uint16_t RACE_PHASE = 0x79A6;
constexpr int16_t PHASE_NOT_STARTED = 0, PHASE_WAITING = 1, PHASE_GREEN = 2, PHASE_MOVING = 3;
constexpr uint16_t GREEN_FLAG = 0x7D66;  // the lights went green
// the status texts of the phases: on the grid, green, moving, in town
constexpr uint16_t TEXT_GRID = 0x51AE, TEXT_GREEN = 0x51BA, TEXT_MOVING = 0x51BF, TEXT_TOWN = 0x51C4;
// word: the offset of the status label printed after a race
constexpr uint16_t TEXT_AFTER_RACE = STATUS_LABEL_AT;
constexpr uint16_t MUSIC_OFF_FLAG = 0x51EC;
// the grid wait: the lights turn green this many ticks after the grid, plus
// a random number below RANDOM_WAIT
constexpr int16_t GRID_WAIT = 110, GRID_RANDOM_WAIT = 103;
// the town drive: acceleration now, per gear, and revs per unit of speed
constexpr uint16_t TOWN_ACCEL = 0x6C82, TOWN_ACCEL_TABLE = 0x51D8, TOWN_GEAR_TABLE = 0x51E2;
constexpr int16_t TOWN_RPM_MAX = 4700, TOWN_RPM_SHIFT = 4500;
// contact between the cars (set by the opponent's drawing)
constexpr uint16_t CONTACT_FLAG = 0x8BC2, RAM_FLAG = 0x72F2, CONTACT_COUNT = 0x54D8;
// the steering and pedal accumulators (one 32-bit word) kept over a race
constexpr uint16_t CURSOR_SAVED = CURSOR_SAVED_POS;
// the finish statistics' divisors (doubles)
constexpr uint16_t RACE_TIME_DIV = 0x6954, DISTANCE_SCALE = 0x695C;
// the dashboard's automatic flag, and the set-up's pass count
constexpr uint16_t DRIVE_AUTOMATIC = 0x58E6;
constexpr uint16_t SPLIT_WORD = RACE_VIEW;
constexpr int16_t SPLIT_LINE = 99;
constexpr int16_t DEMO_EXIT = 99, DEMO_EXITING = 98;  // demo_running: leave the program

// Eighths of a segment per frame: see race_drive.h's speed_to_step.

// Runs one race from the grid to the end, then the race's wear.
void race_start();
// The drive screen and the drive loop; returns what ended it.
int16_t race_run();
// One frame of the phase machine; non-zero ends the drive.
int16_t race_logic();
// One frame of race rules.
void race_step();
// Moves the player along the course.
void player_advance();
// Prepares a race-car record for a town drive.
void phys_reset(uint16_t record);

// The drive's calls into the screens and the town, built elsewhere; these
// are the places that call them. The defaults draw nothing, and the drive
// runs straight through race_run.
struct drive_calls {
    void (*drive_run)();            // the town's drive_run (palettes, then race_run)
    void (*screen_setup)();         // the drive screen: dashboard, road pictures, gauges
    void (*screen_restore)();       // the road pages copied back so the picture stays
    void (*dash_frame)();           // shifter knob, needles and wheel after a frame
    void (*gear_label)(int16_t n);  // gear label n (automatic positions are 5 and 6)
    // The end of a frame, where the timer ticks that fell due run. The
    // default waits for the emulated monitor's next retrace, as showing the
    // drawn page does; a road renderer whose page flip waits for it itself
    // sets this to nop.
    void (*frame_end)();
};
extern drive_calls drive_ui;
void drive_ui_defaults();
