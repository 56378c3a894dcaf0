// Registration of the racing modules in the hook slots.
#pragma once

// The race hook runs the player's physics step; the road draws its frames.
void race_register_hooks();
