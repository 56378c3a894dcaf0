// The game's run-time helpers that are not tied to a device: for now the
// random numbers every random choice of the game draws from.
#pragma once

#include <cstdint>

// A number from 0 to n-1 (n > 0), advancing the state; n <= 0 seeds the
// state from the clock and returns -1.
int16_t rnd(int16_t n);
// The same call, sign-extended: the random source handed to the sound code.
int32_t rnd_for_sound(int32_t n);
// Seeding from a given calendar time in seconds (rnd uses the clock).
void rnd_seed_from(int64_t seconds);
