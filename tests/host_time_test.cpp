// Emulated time in virtual time: the tests drive the host clock, so nothing
// here sleeps. Tick pacing, the catch-up budget after a stall, divisor
// changes, busy waits inside and outside the tick handler, the retrace grid,
// and the exact due times after days of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/host.h"

namespace {

constexpr uint64_t NS = 1, MS = 1000000 * NS, S = 1000 * MS;
constexpr uint64_t DAY = 86400 * S;
// An arbitrary start that is not a multiple of anything interesting.
constexpr uint64_t T0 = 123456789012345;

uint64_t vnow;
uint64_t slept_total;
int sleeps;
uint64_t longest_sleep;

uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) {
    vnow += ns;
    slept_total += ns;
    sleeps++;
    if (ns > longest_sleep) longest_sleep = ns;
}

int handler_calls;
std::vector<uint64_t> tick_times;  // host times at which ticks ran
void count_tick() { handler_calls++; }

struct HostTime : ::testing::Test {
    void SetUp() override {
        vnow = T0;
        slept_total = 0;
        sleeps = 0;
        longest_sleep = 0;
        handler_calls = 0;
        tick_times.clear();
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
    }
    void TearDown() override {
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
    // Pumps without pause until the virtual host time reaches end.
    static void pump_until(uint64_t end) {
        while (vnow < end) host_pump();
    }
};

// Due time of tick n computed independently: the period of one tick is
// div / 1193182 s, written with exact integer parts so that no product
// leaves 64 bits for the run lengths used here.
int64_t expected_due(int64_t base, uint32_t div, uint64_t n) {
    uint64_t clocks = uint64_t(div) * n;  // input clocks, small enough
    uint64_t whole = clocks / PIT_HZ, rest = clocks % PIT_HZ;
    return base + int64_t(whole * S + rest * S / PIT_HZ);
}

TEST_F(HostTime, TicksArriveAtTheGameRateWhilePumping) {
    host_set_pit_divisor(16384);
    host_set_tick_handler([] {
        count_tick();
        tick_times.push_back(vnow);
    });
    pump_until(T0 + 10 * S);
    // 72.8 ticks per second
    EXPECT_NEAR(double(host_time().ticks_run), 728.0, 1.0);
    EXPECT_EQ(uint64_t(handler_calls), host_time().ticks_run);
    // each tick moves emulated time by one divisor
    EXPECT_EQ(host_time().tl_tick, host_time().ticks_run * 16384);
    // the pump slept between ticks and woke for each exactly at its due time
    EXPECT_GT(slept_total, 9 * S);
    ASSERT_EQ(tick_times.size(), size_t(handler_calls));
    for (size_t i = 0; i < tick_times.size(); i++)
        ASSERT_EQ(int64_t(tick_times[i]), expected_due(int64_t(T0), 16384, i + 1)) << i;
}

TEST_F(HostTime, StallRunsAtMostHalfASecondThenKeepsPace) {
    host_set_tick_handler(count_tick);
    pump_until(T0 + 1 * S);
    uint64_t before = host_time().ticks_run;
    vnow += 5 * S;  // the process was stopped for 5 s
    host_pump();
    uint64_t caught_up = host_time().ticks_run - before;
    EXPECT_EQ(caught_up, 596591u / 16384 + 1);  // 37: the budget, no more
    // afterwards the pace is normal again: one more second gives 72.8 ticks
    uint64_t after_stall = host_time().ticks_run;
    uint64_t t = vnow;
    pump_until(t + 1 * S);
    EXPECT_NEAR(double(host_time().ticks_run - after_stall), 72.8, 1.0);
    // and the backlog was dropped: the next tick is due within one period
    EXPECT_LE(host_tick_due_ns(host_time().ticks_run + 1) - int64_t(vnow), int64_t(14 * MS));
}

TEST_F(HostTime, ShortStallIsCaughtUpCompletely) {
    pump_until(T0 + 1 * S);
    uint64_t before = host_time().ticks_run;
    vnow += 300 * MS;  // within the budget: every tick is run
    host_pump();
    uint64_t expect = 0;
    while (expected_due(host_time().clock_start_ns, 16384, before + expect + 1) <= int64_t(vnow)) expect++;
    EXPECT_EQ(host_time().ticks_run - before, expect);
    EXPECT_GE(expect, 21u);
}

TEST_F(HostTime, DivisorChangeKeepsDueTimesContinuous) {
    pump_until(T0 + 1 * S);
    const host_time_state& st = host_time();
    int64_t last_tick_due = host_tick_due_ns(st.ticks_run);
    host_set_pit_divisor(16384);  // the same value: nothing moves
    EXPECT_EQ(host_tick_due_ns(st.ticks_run), last_tick_due);
    EXPECT_NE(st.ticks_run, 0u);

    host_set_pit_divisor(0);  // 0 means 65536
    EXPECT_EQ(st.pit_div, 65536u);
    EXPECT_EQ(st.ticks_run, 0u);
    EXPECT_EQ(st.clock_start_ns, last_tick_due);
    EXPECT_EQ(host_tick_due_ns(1), expected_due(last_tick_due, 65536, 1));

    host_set_pit_divisor(0x14000);  // taken modulo 65536
    EXPECT_EQ(st.pit_div, 0x4000u);
}

TEST_F(HostTime, HandlerChangingTheDivisorIsHonouredInTheSameCatchUp) {
    static int calls;
    calls = 0;
    host_set_tick_handler([] {
        if (++calls == 1) host_set_pit_divisor(65536);
    });
    vnow += 200 * MS;  // 14 ticks at 16384 would be due, but only 3 at 65536
    host_pump();
    // the first tick ran at the old rate, then the new, slower rate applies:
    // at most 200 ms / 54.9 ms more ticks followed
    EXPECT_LE(calls, 1 + 3);
    EXPECT_EQ(host_time().pit_div, 65536u);
}

TEST_F(HostTime, BusyWaitAddsFractionsAndRunsTheTicksInside) {
    host_busy_wait_ns(0);
    EXPECT_EQ(host_time().tl_now, 0u);
    EXPECT_EQ(host_time().tl_frac, 0u);
    for (int i = 0; i < 1000; i++) host_busy_wait_ns(1);
    // 1000 ns is 1.193182 input clocks: the fractions add up to one clock
    EXPECT_EQ(host_time().tl_now, 1u);
    EXPECT_EQ(host_time().tl_frac, 193182000u);

    host_set_tick_handler(count_tick);
    host_busy_wait_us(50000);  // 50 ms: three ticks at 13.73 ms fall inside
    EXPECT_EQ(handler_calls, 3);
    EXPECT_EQ(host_time().ticks_run, 3u);
    // emulated time moved by exactly the wait
    uint64_t want_clocks = (1000 + 50000000ull) * PIT_HZ / S;
    EXPECT_EQ(host_time().tl_now, want_clocks);
    // and the wait took that long in host time (it sleeps precisely)
    EXPECT_GE(vnow - T0, 50 * MS);
    EXPECT_LE(vnow - T0, 50 * MS + 1 * MS);
}

TEST_F(HostTime, BusyWaitInsideTheHandlerOnlyMovesEmulatedTime) {
    static uint64_t host_time_in_handler;
    host_time_in_handler = 0;
    host_set_tick_handler([] {
        handler_calls++;
        uint64_t t = vnow;
        host_busy_wait_us(2000);  // the handler is busy for 2 ms
        host_time_in_handler += vnow - t;
    });
    // one tick falls inside a wait of 20 ms
    host_busy_wait_us(20000);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(host_time_in_handler, 0u);  // no sleeping inside the interrupt
    // the interrupted wait ends 2 ms later in emulated time
    uint64_t wait_clocks = 20000000ull * PIT_HZ / S, handler_clocks = 2000000ull * PIT_HZ / S;
    EXPECT_NEAR(double(host_time().tl_now), double(wait_clocks + handler_clocks), 1.0);
    EXPECT_FALSE(host_time().in_tick);
}

// A pump reached from inside the tick handler (a retrace wait, the message
// hook) runs no tick inside the tick, and afterwards the handler is still
// in the interrupt: its busy waits only move emulated time. The ticks that
// fell due meanwhile run at the next pump after the handler.
TEST_F(HostTime, PumpInsideTheHandlerRunsNoTicks) {
    static int depth, deepest;
    static bool in_tick_after_pumping;
    static uint64_t wait_host_ns, wait_ticks;
    depth = deepest = 0;
    in_tick_after_pumping = false;
    wait_host_ns = wait_ticks = 99;
    host_set_tick_handler([] {
        handler_calls++;
        deepest = std::max(deepest, ++depth);
        if (handler_calls == 1) {
            // three retrace waits, to 42.8 ms: ticks 2 and 3 fall due meanwhile
            for (int i = 0; i < 3; i++) host_wait_vretrace();
            in_tick_after_pumping = host_time().in_tick;
            uint64_t t = vnow, ticks = host_time().ticks_run;
            host_busy_wait_us(30000);
            wait_host_ns = vnow - t;
            wait_ticks = host_time().ticks_run - ticks;
        }
        depth--;
    });
    vnow += 14 * MS;  // the first tick is due
    host_pump();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_GE(vnow, T0 + 42 * MS);  // the handler's waits did pass host time
    EXPECT_TRUE(in_tick_after_pumping);
    EXPECT_EQ(wait_host_ns, 0u);
    EXPECT_EQ(wait_ticks, 0u);
    EXPECT_FALSE(host_time().in_tick);
    host_pump();  // the ticks due by now follow, one after the other
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(uint64_t(handler_calls), host_time().ticks_run);
    EXPECT_EQ(handler_calls, 3);
}

TEST_F(HostTime, RetraceWindowIsTheFirstOneAndAHalfMsOfEach70HzFrame) {
    // Frame f starts at f * 14368000000 / 1007 ns after the base (800 by 449
    // pixel clocks at 25.175 MHz); the first whole nanosecond in it:
    auto frame_start = [](uint64_t f) { return (f * 14368000000ull + 1006) / 1007; };
    struct probe {
        uint64_t frame;
        int64_t offset;
        bool in_retrace;
    };
    const probe probes[] = {
        {0, 0, true},   {0, 1499998, true}, {0, 1500000, false}, {0, 14000000, false},
        {1, 0, true},   {1, 1499998, true}, {1, 1500001, false}, {69, 700000, true},
        {70, -1, false}, {700, 0, true},    {700, 1500001, false}, {1000000, 1499000, true},
    };
    for (const auto& p : probes) {
        vnow = T0 + frame_start(p.frame) + p.offset;
        EXPECT_EQ(host_in_vretrace(), p.in_retrace) << "frame " << p.frame << " offset " << p.offset;
    }
}

TEST_F(HostTime, WaitForRetracePumpsUntilTheNextFrameStarts) {
    host_set_tick_handler(count_tick);
    vnow = T0 + 5 * MS;
    host_wait_vretrace();
    // the next frame starts 14268123.14 ns after the base; the pump wakes at
    // its first whole nanosecond, and on the way ran the tick at 13.73 ms
    EXPECT_EQ(vnow, T0 + 14268124);
    EXPECT_TRUE(host_in_vretrace());
    EXPECT_EQ(handler_calls, 1);
}

// The due-time and retrace formulas pass 64 bits after hours of play; they
// must give exactly the written values after days.
TEST_F(HostTime, ExactTimesAfterDaysOfPlay) {
    host_set_pit_divisor(65536);
    host_set_tick_handler(count_tick);
    int64_t base = host_time().clock_start_ns;
    // The host has run for two days: a two-day busy wait runs every tick
    // without sleeping, as the ticks are all overdue.
    vnow = T0 + 2 * DAY + 1 * S;
    host_busy_wait_ns(2 * DAY);
    uint64_t clocks = uint64_t(2 * DAY / S) * PIT_HZ;  // whole seconds: exact
    uint64_t ticks = clocks / 65536;
    EXPECT_EQ(host_time().ticks_run, ticks);
    EXPECT_EQ(host_time().tl_now, clocks);
    EXPECT_EQ(uint64_t(handler_calls), ticks);
    EXPECT_EQ(host_time().clock_start_ns, base);

    // The next tick comes exactly at its due time, not a nanosecond before.
    int64_t due = expected_due(base, 65536, ticks + 1);
    EXPECT_EQ(host_tick_due_ns(ticks + 1), due);
    vnow = uint64_t(due - 1);
    host_set_clock(virtual_now, [](uint64_t, bool) {});  // the pump must not move time here
    host_pump();
    EXPECT_EQ(host_time().ticks_run, ticks);
    vnow = uint64_t(due);
    host_pump();
    EXPECT_EQ(host_time().ticks_run, ticks + 1);

    // The retrace grid after days: frame of t is t * 1007 / 14368000000.
    for (int64_t off : {int64_t(0), int64_t(1499998), int64_t(1500001), int64_t(9000000)}) {
        uint64_t t = 3 * DAY + 777;
        uint64_t f = t * 1007 / 14368000000ull + 1;
        vnow = uint64_t(base) + (f * 14368000000ull + 1006) / 1007 + uint64_t(off);
        EXPECT_EQ(host_in_vretrace(), off < 1500000) << off;
    }
}

}  // namespace
