// Registration of the workshop's and the toolkit's modules in the hook
// slots.
#pragma once

// The hotspot query (slot 3), the fatal message (slot 4) and the pointer's
// help line of the input wait.
void garage_register_hooks();
