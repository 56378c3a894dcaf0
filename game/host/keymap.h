// Race key bindings: which host key stands for each of the eight race
// controls, the `--keys NAME=CODE,...` list that sets them, and the
// press/release bookkeeping that keeps a translated key consistent until it
// is released.
//
// Key codes are scan-code set 1 make codes, plus 0x100 for a key that the
// keyboard controller prefixes with 0xE0.
#pragma once

#include <cstdint>

constexpr int KEYMAP_ACTIONS = 8;
constexpr uint16_t KEYCODE_VALID_BITS = 0x17F;

struct keymap_action {
    const char* name;
    uint16_t code;     // the key the game itself reacts to
    uint16_t binding;  // the key the player presses for it
};

extern keymap_action keymap_actions[KEYMAP_ACTIONS];

// Parses a NAME=CODE list, applying each piece in turn. False at the first
// bad piece (pieces before it stay applied). An empty text is accepted.
bool keymap_parse(const char* text);

// Decides what a key does while the bindings may apply: 1 deliver *out
// instead, 0 swallow, -1 deliver the key unchanged. *out carries bit 7 for a
// release.
int keymap_map(uint16_t code, bool down, uint16_t* out);
void keymap_set_active(bool active);

// The name of the key bound to a race control (by its name, "gear_up"),
// as the player's keyboard labels it: "A", "Space", "Up". "?" for a name
// that is no control.
const char* keymap_key_name(const char* action);
void keymap_focus_lost();

// The key event of the window: an SDL scan code going down (repeats
// included) or up, as the bytes a PC keyboard controller would deliver (scan
// code set 1, 0xE0 before extended keys, bit 7 on release), the race
// bindings applied. Writes at most KEY_EVENT_MAX_BYTES bytes to out and
// returns how many; keys the PC keyboard does not have give none.
constexpr int KEY_EVENT_MAX_BYTES = 6;
int key_event(int sdl_scancode, bool down, uint8_t* out);

// Back to the state of a fresh process (tests).
void keymap_reset();
