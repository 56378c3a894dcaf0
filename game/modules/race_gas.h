// The town outside the drive-in: the trip through town (the drive that
// takes the player's car from the garage to the drive-in or the gas
// station and home again), the gas station where the tank is filled at the
// pump, and the night in the county jail after a police stop the player
// could not pay, spent watching the town's cars drive by the cell window.
//
// Each scene pushes a dialog of the loaded program and waits for its
// answers; answer 1000 is the time-out the scene sets through the input
// deadline (tick_count + n).
#pragma once

#include <cstdint>

#include "platform/anim_rect.h"  // LOCATION and its values

// --- the trip -------------------------------------------------------------------------
// LOCATION and its values: platform/anim_rect.h. LOCATION_NONE means no trip.
// a trip uses this much fuel; a tank holding less than 3 is emptied
constexpr int16_t TRIP_FUEL = 2;

// The trip through town to LOCATION: the fuel it uses, the player's
// race-car record made ready, then the drive.
void drive_to();
// One drive, a race or a town trip: the palettes set for it, the drive
// loop, then the squeal and the siren silenced and the pointer's
// accumulators put back.
void drive_run();

// --- the gas station ----------------------------------------------------------------------
constexpr int16_t GAS_DIALOG = 23;
constexpr int16_t PIC_GAS_STATION = 1090, PIC_PUMP_RUNNING = 1137, PIC_PUMP_IDLE = 1138,
                  PIC_NOZZLE = 1139, PIC_WALKER = 1233;
constexpr int16_t GAS_BASELINE = 169, GAS_SCENE = 1;
// where the pump stands: its picture's top left (its foot on the kerb in
// front of the lane)
constexpr int16_t PUMP_X = 24, PUMP_Y = 112;
// dialog 23's answers
constexpr int16_t GAS_LEAVE = 1, GAS_PUMP = 2, GAS_ASK = 3;
// the pumping: a step each 76 ticks adds 30; the tank needs (190 - fuel) / 30 steps
constexpr int16_t GAS_STEP_TICKS = 76, GAS_IDLE_TICKS = 20, GAS_STEP_FUEL = 30, GAS_FILL_TO = 190;
constexpr int16_t GAS_TANK_MAX = 170, GAS_STEP_PRICE = 1;
// idle time-outs before the attendant comes to pump himself, at twice the price
constexpr int16_t GAS_ATTENDANT_WAITS = 40, GAS_ATTENDANT_PRICE_FACTOR = 2;
// leaving after the attendant served costs his fee
constexpr int16_t GAS_SERVICE_FEE = 10;
constexpr uint16_t MSG_GAS_CANNOT = 4277, MSG_GAS_STOPPED = 6365, MSG_GAS_ASK = 4342,
                   MSG_GAS_ATTENDANT = 6625;

// The pump's states, in the order the scene goes through them.
enum pump_state : int16_t {
    PUMP_IDLE = 0,       // the nozzle on the pump
    PUMP_RUNNING = 1,    // the player pumps
    PUMP_STOPPED = 2,    // the player stopped; the nozzle is in the car
    PUMP_ATTENDANT = 3,  // the attendant pumps
    PUMP_SERVED = 4,     // the attendant is done; the nozzle is in the car
};
// Whether leaving in this state costs the attendant's fee (and he walks
// back to his office across the scene).
bool gas_fee_due(int16_t state);
// The steps the tank still takes with this much fuel.
int16_t gas_steps_needed(int16_t fuel);

// The gas station: the car driven in, the pump, the filling and paying,
// then the trip home.
void gas_station();
// Dialog 23's hotspot with answer `id` placed over (x, y, width, height).
// False when the dialog has no hotspot with that answer.
bool gas_hotspot_set(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height);
// The pump as the state shows it: running or idle, and the nozzle at the
// car's filler (the car's point C) while it is in the car.
void gas_draw_pump(int16_t state);

// --- the station's layers and its attendant -------------------------------------------------
// The pump stands at the roadside in front of the lane: a car driving in
// passes behind it. Its cut-out (a masked picture) is drawn over every
// frame of a car's motion at the station.
constexpr int16_t PIC_PUMP_FRONT = 1048;
// car_scene's front layer: the pump over the car on the page being drawn
// (scene GAS_SCENE only).
void gas_front_layer(int16_t scene, uint32_t page);

// The attendant's walks, read as the carhop's are: per direction +0 the
// strip picture, +2 frames per row, +4 frames; his paths (step records of
// the sprite scene: count, dx, dy; four each) and the frame bytes of his
// steps, one table per direction. He walks along the lot behind the lane,
// between his office door and the pump.
constexpr uint16_t ATTENDANT_WALKS = 0x6650;  // 2 x WALK_BYTES
constexpr uint16_t ATTENDANT_PATH_BACK = 0x665C, ATTENDANT_PATH_OUT = 0x666C;
constexpr uint16_t ATTENDANT_STEPS_BACK = 0x667C, ATTENDANT_STEPS_OUT = 0x66AA;  // to 0x66D8
constexpr int16_t ATTENDANT_STEP_COUNT = 46;
constexpr int16_t ATTENDANT_BACK = 0, ATTENDANT_OUT = 1;
constexpr int16_t ATTENDANT_Y = 86, ATTENDANT_X_OFFICE = 236, ATTENDANT_X_PUMP = 60;
// The attendant walks out from his office to the pump (ATTENDANT_OUT) or
// back (ATTENDANT_BACK) over the scene as shown; the scene is left as it
// was.
void gas_attendant_walk(int16_t direction);

// --- the jail --------------------------------------------------------------------------
constexpr int16_t TOWN_DIALOG = 37;  // the drive-in's dialog, used in the cell with the carhop away
constexpr int16_t PIC_JAIL_STREET = 1255, PIC_JAIL_WALL = 1257, PIC_JAIL_BUNK = 1256;
constexpr int16_t JAIL_BUNK_X = 8, JAIL_BUNK_Y = 168;
// the pieces drawn over a car that drove by: 7 records of 14 bytes, the
// DGROUP offset of a far pointer to the bitmap they come from, then the
// blit rectangle (width, height, source x, y, destination x, y)
constexpr uint16_t JAIL_PIECES = 0x5338, JAIL_PIECE_BYTES = 14;
constexpr int JAIL_PIECE_COUNT = 7;
// the status texts: on arrival, before a dance, after a car
constexpr uint16_t JAIL_TEXT_ARRIVE = 0x53B2, JAIL_TEXT_DANCE = 0x53B3, JAIL_TEXT_CAR = 0x53B4;
constexpr int16_t JAIL_FIRST_CAR_TICKS = 140, JAIL_CAR_TICKS = 280, JAIL_DANCE_CHANCE = 6;
constexpr int16_t JAIL_LEAVE = 1;

// The night in jail: the cars of the town drive by until the player ends
// the night; the morning ends the game.
void jail();
// The seven pieces of the cell drawn on a page from the bitmaps they name.
// A piece whose bitmap is not a drawable one is left out.
void jail_pieces_draw(uint32_t page);
// The morning after: game time moves on to the start of the next day, and
// the game is over.
void jail_morning();

// --- call places ------------------------------------------------------------------------
// The scenes' calls into other areas and into the input wait. Tests
// replace them; the defaults are the real ones.
struct town_calls {
    // The scene's wait: an answer of the dialog pushed, or 1000 at the input
    // deadline the scene has set. Wired to ui_wait.
    int16_t (*wait)();
    void (*message)(uint16_t msg);  // wired to msg_box
    void (*trip_home)();            // wired to drive_to
    // The dancing girl's show: the drive-in's dancing_girl.
    void (*dancing_girl)();
    // The attendant walking out to the pump or back to his office
    // (ATTENDANT_OUT, ATTENDANT_BACK). Wired to gas_attendant_walk.
    void (*walker)(int16_t direction);
};
extern town_calls town_ui;
void town_ui_defaults();
