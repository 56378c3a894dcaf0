// The other car in a race: the opponent's driving, and the police.
//
// The opponent is not simulated like the player's car. It has the same kind
// of race-car record, set up from the stock car of its model, but its revs
// only climb, it shifts at a fixed point, and its speed is held down by pace
// limits worked out from its car's performance figure and from where the
// player is. Its sideways position follows a lane chosen from the road
// ahead and from the player's position. In a road race a patrol may lie
// ahead: when the player passes it well clear of the opponent, the police
// car takes the opponent's place behind him and chases him.
//
// The race loop calls, in a race:
//   race_start:  opp_pace_setup (also phys_reset), opponent_setup, police_plan
//   race_step:   opp_ai; police_step (ends the frame when it returns true);
//                after player_advance, opp_advance_steer; race_ends_check
// Everything here is state in the data segment; the road renderer draws the
// car from opp_pos, opp_frac, opp_x and the pose it keeps in OPP_PASSING.
#pragma once

#include <cstdint>

#include "modules/race_phys.h"
#include "modules/race_track.h"
#include "modules/garage_main.h"  // PAINT_PALETTE

// --- opponent state -------------------------------------------------------------
// OPP_POS (race_phys.h); OPP_X, OPP_LANE_SIDE (1 left lane, 0 right),
// OPP_PASSING (the pose), OPP_BUMP_FLAG and OPP_START_FLAG (which allows one
// lane change on a straight) are in race_track.h.
constexpr uint16_t OPP_FRAC = 0x7E8C, OPP_STEP = 0x7E8E;
constexpr uint16_t OPP_TARGET_X = 0x6CB6;    // sideways position it steers for
constexpr uint16_t OPP_POWER = 0x6CAC;       // its car's capped figure, as an integer
constexpr uint16_t PACE_NEAR = 0x6CB2, PACE_FAR = 0x6CB0, CATCH_UP = 0x6CAE;
constexpr uint16_t OPP_SHIFT_RPM = 0x6CBA;   // where it shifts up
constexpr uint16_t OPP_SKILL_NOW = 0x6CB4;   // the driver's skill, taken at set-up
constexpr uint16_t OPP_BAND = 0x6CB8;        // copy of its band index
constexpr uint16_t OPP_TICK_MARK = 0x54D0;   // the player's ticks when it last moved
constexpr uint16_t BEND_LATCH = 0x54D6;      // set while it is in a bend
constexpr uint16_t POLICE_CONFIG = 0x7E84;   // stock configuration of the police car
constexpr uint16_t OPP_END_FLAGS = OPP_RACE_CAR + RC_END_FLAGS,
                   PLAYER_END_FLAGS = PLAYER_RACE_CAR + RC_END_FLAGS;
// pace multipliers (doubles)
constexpr uint16_t PACE_NEAR_COEF = 0x696C, PACE_FAR_COEF = 0x6974, POLICE_NEAR_COEF = 0x6980;
constexpr int16_t CATCH_UP_SPEED = 16;

// --- race variables these read and write ----------------------------------------
constexpr uint16_t GEAR_SHOWN = 0x8630, FINISH_DONE = 0x53E6, PLAYER_FIRST = 0x8632,
                   HIT_TOGGLE = 0x54D2, IN_KEY_LAST = CURSOR_KEY_LAST;

// --- the police ---------------------------------------------------------------------
constexpr uint16_t POLICE_STATE = 0x7F88, POLICE_AT = 0x755A;
constexpr int16_t POLICE_NONE = 0, POLICE_AHEAD = 1, POLICE_COMING = 2, POLICE_CHASING = 3;
constexpr int16_t POLICE_MODEL = 25, POLICE_PAINT = 5;
constexpr int POLICE_DRIVER = 10;  // the racer whose skill and aggression the police use

// --- paint ----------------------------------------------------------------------------
constexpr uint16_t PAINT_PAIRS = PAINT_PALETTE;      // two palette bytes per paint
constexpr uint16_t PAINT_SAVED = 0x51AC;       // two bytes; 255 when nothing is saved
// PAL_SHADOW and PALETTE_ON are the graphics driver's (platform/gfx.h)
constexpr int PAINT_REG_A = 12, PAINT_REG_B = 3;  // the palette registers a paint sets

// The opponent's sideways lanes, about the middle of the road four segments
// ahead of the player.
constexpr int16_t LANE_LEFT_OFS = -200, LANE_RIGHT_OFS = 300;

// Eighths of a segment covered per frame at a speed.
int16_t speed_to_step(int16_t speed);

// The pace figures from a car: its capped figure, and that times the near
// multiplier at `near_coef` and the far one; catch_up 16.
void opp_pace_from(const car_view& view, uint16_t near_coef);
// The same for the opponent's stock car, or the player's when there is no
// opponent.
void opp_pace_setup();
// A race car's grip and the segment where a worn tyre blows, from the
// player's tyre part.
void race_tyre_setup(uint16_t record);

// Sets the opponent up for a race.
void opponent_setup();
// Drives the opponent for the player's physics steps since its last call.
void opp_ai();
// Puts a car record into the gear and rev band that fit a speed.
void opp_gear(int16_t speed, uint16_t record);
// Moves the opponent along the course and steers it toward its lane.
void opp_advance_steer();

// Decides at the start of a race whether a patrol lies ahead.
void police_plan();
// The patrol and the chase, once a frame; true when the police caught the
// player (his car is then stopped and the frame ends).
bool police_step();
// Replaces the opponent by the police car.
void police_spawn();
// A race ended for either car: the chase ends with it; each car whose race
// is over is stopped.
void race_ends_check();
// Stops a car: or the cause into its end flags; no steering, and the engine
// no longer responds.
void race_car_stop(uint16_t record, uint16_t cause);

// Shows the opponent's paint (-1 restores the colours it replaced).
void opp_palette_set(int16_t paint);

// Called when the police car takes the opponent's place, to swap the
// opponent's sprites for the police car's. The road renderer installs it;
// until then there is nothing to swap.
extern void (*opp_police_sprites)();
