// A game platform for input tests: the demo image loaded, the general
// timer handler on a virtual host clock, the keyboard driver installed and
// no script, pointer or gamepad state left from before.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/kbd.h"
#include "platform/timer.h"
#include "test_support.h"

namespace test {

// The virtual host clock: pumping sleeps move it, nothing waits.
inline uint64_t vclock_ns;
inline uint64_t vclock_now() { return vclock_ns; }
inline void vclock_sleep(uint64_t ns, bool) { vclock_ns += ns; }

constexpr uint64_t MS = 1000000, S = 1000 * MS;

struct InputPlatform : ::testing::Test {
    void SetUp() override {
        load_demo_image();
        modules_init();
        host_script_reset();
        host_input_reset();
        vclock_ns = 1000 * S;
        host_set_clock(vclock_now, vclock_sleep);
        host_time_reset();
        host_set_pit_divisor(0x4000);
        host_set_tick_handler(timer_isr);
        kbd_install();
        host_set_script(nullptr);
    }
    void TearDown() override {
        kbd_restore();
        host_set_script(nullptr);
        host_script_reset();
        host_input_reset();
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
    static uint32_t ticks() { return dg_rdw(TICK_COUNT); }
    // Pumps until the host time has gone on by ns.
    static void pump_for(uint64_t ns) {
        const uint64_t end = vclock_ns + ns;
        while (vclock_ns < end) host_pump();
    }
    // Seconds since the clock's base, as the script counts them.
    static double script_time() { return double(int64_t(vclock_ns) - host_time().clock_start_ns) / double(S); }
};

}  // namespace test
