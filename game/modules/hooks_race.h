// Registration of the racing modules in the hook slots.
#pragma once

// The race hook runs the player's physics step.
void race_register_hooks();
