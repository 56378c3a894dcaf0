// Registration of the racing modules in the hook slots, and the debug entry
// that starts a drive straight from the environment.
#pragma once

#include <cstdint>

// The race hook runs the player's physics step; the physics step's input
// calls go to the keyboard, the joystick and the mouse.
void race_register_hooks();

// TQ_DEBUG_RACE: "drag" or "road" races an opponent, anything else drives
// through town to the drive-in ("bob" then plays the drive-in scene).
// TQ_DEBUG_MODEL picks the car's model (0..24, default 5), TQ_DEBUG_OPP
// the opponent (0..21, default 0). Returns 0 at once when TQ_DEBUG_RACE is
// unset or empty; otherwise the program ends after the drive.
int16_t race_debug_main();

constexpr int16_t DEBUG_MODEL_DEFAULT = 5, DEBUG_OPP_DEFAULT = 0;
constexpr int16_t DEBUG_FUEL = 170;
constexpr int16_t DEBUG_LOCATION = 2;  // the drive-in
constexpr int EXIT_BAD_SETTING = 2;

// A decimal setting: `fallback` when unset or empty, else its value when it
// is a plain decimal number in lo..hi. False for anything else.
bool debug_setting(const char* text, int lo, int hi, int fallback, int16_t* out);

// The debug entry's calls into the game flow and the town, built elsewhere;
// these are the places that call them.
struct debug_calls {
    void (*load_game_data)();  // the hot-rod data and picture lists, as the title loads them
    void (*new_game)();        // a new game
    void (*drive_to)();        // the trip through town to `location`
    void (*bob_drive_in)();    // the drive-in scene
};
extern debug_calls debug_race_ui;
void debug_race_ui_defaults();
