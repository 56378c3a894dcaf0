// Registration of the game flow in the hook slots.
#pragma once

// The demo hook runs one step of the demonstration.
void flow_register_hooks();
