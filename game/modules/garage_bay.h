// The engine bay: building the garage car's engine up part by part (block,
// intake manifold, one to three carburettors) and taking it apart again,
// the bolts that hold each part, the ignition wire, the ignition timing
// screen, and the transmission screen with its two bolts. Every action
// costs game time. The bay works directly on the car record's slots and
// fastening bytes; whether the car runs follows from them (car_runnable).
//
// The state machine (`bay_*` without drawing) is kept apart from the
// screens so that it can be driven click by click.
#pragma once

#include <cstdint>

// --- tables of the image ------------------------------------------------------------
constexpr uint16_t STAGE_BOLTS = 0x5130;      // word per stage: bolts of that part
constexpr uint16_t STAGE_CATEGORY = 0x513C;   // word per stage: catalogue category fitted
constexpr uint16_t BOLT_PART = 0x5184;        // + 2b: part position of bolt b (1..9)
constexpr uint16_t BOLT_IN_PART = 0x5198;     // + 2b: number of bolt b within its part
constexpr uint16_t INTAKE_LAYOUTS = 0x5148;   // 12 bytes per intake grade
constexpr uint16_t ACTIVE_LAYOUT = 0x518C;    // 12 bytes: bolt_part of bolts 4..9
constexpr uint16_t ENGINE_INTAKE_FIT = 0x4978;  // byte 5e + i
constexpr uint16_t INTAKE_CARB_FIT = 0x4988;    // byte 3i + c
constexpr uint16_t BOLT_PICS = 0x49CC;          // bolt pictures for states 1, 2, 3
constexpr uint16_t ENGINE_PICS = 0x4998, INTAKE_PICS = 0x49A2, CARB_PICS = 0x49AC,
                   TRANS_PICS = 0x49D2;  // a word per grade; carburettor positions 10 bytes apart
constexpr uint16_t TRANS_BOLT_ROWS = 0x06FE;
// 32-bit: the saved bay background; the same words the graphics set-up
// clears as GFX_PAGE_FLAGS (platform/gfx.h), which is why leaving the bay
// clears them again
constexpr uint16_t BAY_BACKGROUND = 0x8232;
constexpr int BAY_GRADES = 5;
constexpr int BAY_ENGINE_GRADES = 3, BAY_INTAKE_GRADES = 5, BAY_CARB_GRADES = 3;
constexpr int LAYOUT_BYTES = 12;

// --- screen state --------------------------------------------------------------------
constexpr uint16_t BAY_PART_PICS = 0x8290;  // five words: engine, intake, carburettors 1-3
constexpr uint16_t BAY_BOLT_PICS = 0x829A;  // nine words
constexpr uint16_t BAY_WIRE_PIC = 0x82AC;
constexpr uint16_t BAY_PART_POS = 0x82AE, BAY_BOLT_NO = 0x82B2;

constexpr int BAY_STAGES = 5, BAY_BOLTS = 9, TRANS_BOLTS = 2;
// the car's front around the bay's opening, the fenders in the car's paint
constexpr int16_t PIC_BAY_BODY = 1072;
constexpr int16_t PIC_WIRE_ON = 1095, PIC_WIRE_OFF = 1094, PIC_BOLT_DROP = 1087,
                  PIC_TIMING = 1071, PIC_TRANS_BOLT = 1103, PIC_ENGINE_PLAIN = 1076,
                  PIC_INTAKE0 = 0x0438, PIC_INTAKE0_TUNED = 0x0439;

// messages and codes
constexpr int16_t MSG_NO_ENGINES = 3991, MSG_NO_INTAKES = 4055, MSG_NO_CARBS = 4021,
                  MSG_NO_TRANSMISSIONS = 3954, MSG_BAY_FULL = 6261, MSG_DOES_NOT_FIT = 4301,
                  MSG_WONT_START = 3745;
constexpr int16_t BAY_CODE_WIRE = 13, BAY_CODE_START = -3, BAY_CODE_FIT = -2, BAY_CODE_LEAVE = -1;
constexpr int16_t TUNE_ADVANCE = -10, TUNE_RETARD = -7, TUNE_DONE = -1;
// TUNE_MIN, TUNE_MAX: garage_data.h

// time costs in clock ticks
constexpr int32_t TICKS_BOLT = 54, TICKS_WIRE = 109, TICKS_ENGINE = 1638, TICKS_ENGINE_MISFIT = 546,
                  TICKS_INTAKE = 819, TICKS_INTAKE_MISFIT = 1092, TICKS_CARB = 409,
                  TICKS_CARB_MISFIT = 546, TICKS_TRANS = 1638, TICKS_TRANS_MISFIT = 2184,
                  TICKS_TIMING_MAX = 1092;

// Bolt working modes while a screen runs.
enum bolt_mode : uint8_t { BOLT_ABSENT = 0, BOLT_TIGHTENING = 1, BOLT_TIGHT = 2 };

// The bay's state for one car: stage (parts fitted in order), the stage
// limit and the bolts' working modes (index 1..9; the transmission's 1..2).
struct bay_state {
    uint16_t car;
    int16_t stage;
    int16_t limit;
    uint8_t mode[BAY_BOLTS + 1];
    uint8_t trans_mode[TRANS_BOLTS + 1];
};
extern bay_state bay;

// What a click did, for the screen to show.
enum class bay_event : int8_t {
    nothing,       // not counted, no cost
    driven_in,     // chirp
    turned,        // a thud
    now_tight,
    out,           // the bolt dropped out
    parts_off,     // and one or more parts came off
    held_on,       // and its carburettor stays: it is not the one fitted last
    wire_on,
    wire_off,
};
enum class fit_result : int8_t { fitted, misfit, full };

// Takes up the car: modes from the fastening bytes, pictures, stage and
// limit, the layout of its intake.
void bay_begin(uint16_t car);
// A click on bolt b (1..9).
bay_event bay_bolt_click(int b);
// A click on the ignition wire.
bay_event bay_wire_click();
// Fits a spare part at the current stage (the part still in the spares).
fit_result bay_fit(uint16_t part);
// The category of the part the next stage takes.
int16_t bay_next_category();
// The spare parts that could go in next: collects them into the list table;
// returns the count.
int16_t bay_collect(uint16_t parts[], int8_t percents[]);

// Whether a catalogue number fits the model of the car.
bool part_fits_model(int16_t catalogue, int16_t model);

// The transmission screen's bolts and fitting.
void trans_begin(uint16_t car);
bay_event trans_bolt_click(int b);
fit_result trans_fit(uint16_t part);

// One key of the timing screen: advances or retards the tune within its
// range; false when the screen ends.
bool ignition_key(uint16_t car, int16_t code);
// The time the timing screen costs for the clock ticks spent in it.
int32_t ignition_cost(int32_t ticks);

// --- the screens (the garage menu's entries) ------------------------------------------
void engine_bay(uint16_t car);
void change_transmission();
void ignition_tune(uint16_t car);

// The toolkit and the animation engine for the screens: call places that
// give up (leave the screen) until they are wired:
//   wait         -> ui_wait(3000) with dialog 21 / 20 / 28 pushed
//   push / pop   -> ui_push / ui_pop
//   msg_box      -> msg_box
//   list_box     -> list_box on dialog 4 with the list table at LIST_LINES
//   list_selected -> list_selected
//   anim_start / anim_stop -> the animation engine's timing light (anim 8)
//   draw_car     -> the car's body around the bay (the car drawing's)
struct bay_ui {
    int16_t (*wait)();
    void (*push)(int16_t dialog);
    void (*pop)();
    void (*msg_box)(int16_t m);
    int16_t (*list_box)(int16_t dialog, int16_t initial, const int8_t* percents);
    int16_t (*list_selected)();
    void (*anim_start)(int16_t anim);
    void (*anim_stop)();
    void (*draw_car)(uint16_t car);
};

// Drawing: the fitted parts' pictures over the bay at (96, 9), the bolts
// at their hotspots of the bay's dialog, the wire by the engine picture.
void bay_draw_parts();
void bay_draw_bolts();
// The ignition wire's picture, placed by the engine picture shown (none
// without an engine).
void bay_connector_draw();
void bay_draw(uint16_t car);
// A part's picture sliding into the bay's opening, and back out again when
// it does not fit; the same for the transmission screen.
void bay_part_in_anim(int16_t pic, bool back_out);
void trans_slide_anim(int16_t pic, bool back_out);
extern bay_ui bay_ui_calls;
// The calls before they are wired: every one gives up at once.
extern const bay_ui bay_ui_inert;
