// Hook slots and checked division; see modules.h.
#include "host/modules.h"

#include <limits>
#include <cstdio>

#include "host/host.h"
#include "host/mem.h"
#include "modules/hooks_garage.h"
#include "modules/hooks_race.h"
#include "platform/kbd.h"
#include "modules/hooks_flow.h"

modules_table modules;

void nop() {}
void nop_s16(int16_t) {}
uint16_t no_hotspot(int16_t, int16_t) { return 0; }

uint16_t fatal_message_stub(uint16_t text) {
    char buf[512];
    dg_text(text, buf, sizeof buf);
    fprintf(stderr, "message: %s\n", buf);
    fflush(stderr);
    uint16_t key;
    while ((key = key_read()) == 0) host_pump();
    return key;
}

void modules_init() {
    modules.race_step = nop;
    modules.demo_step = nop;
    modules.anim_step = nop_s16;
    modules.hotspot_query = no_hotspot;
    modules.fatal_message = fatal_message_stub;
    // Registrations of the game modules go here as they land, in this
    // order: flow_register_hooks (demo step), garage_register_hooks
    // (animation step, hotspot query, fatal message), race_register_hooks
    // (race step).
    flow_register_hooks();
    garage_register_hooks();
    race_register_hooks();
}

void div_error() { host_fatal("run-time error R6003\n- integer divide by 0"); }

// The one check every division passes: divisor zero, or the only quotient
// that does not fit (the most negative value divided by -1).
template <typename T>
static inline void div_check(T a, T b) {
    if (b == 0) div_error();
    if constexpr (T(-1) < T(0)) {
        if (b == T(-1) && a == std::numeric_limits<T>::min()) div_error();
    }
}

int16_t div_s16(int16_t a, int16_t b) { div_check(a, b); return int16_t(a / b); }
int16_t mod_s16(int16_t a, int16_t b) { div_check(a, b); return int16_t(a % b); }
uint16_t div_u16(uint16_t a, uint16_t b) { div_check(a, b); return uint16_t(a / b); }
uint16_t mod_u16(uint16_t a, uint16_t b) { div_check(a, b); return uint16_t(a % b); }
int32_t div_s32(int32_t a, int32_t b) { div_check(a, b); return a / b; }
int32_t mod_s32(int32_t a, int32_t b) { div_check(a, b); return a % b; }
uint32_t div_u32(uint32_t a, uint32_t b) { div_check(a, b); return a / b; }
uint32_t mod_u32(uint32_t a, uint32_t b) { div_check(a, b); return a % b; }
