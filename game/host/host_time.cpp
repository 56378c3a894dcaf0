// Emulated time: the programmable interval timer's channel 0 delivering
// ticks to the tick handler at the programmed rate, paced against host
// time; busy waits that advance emulated time and run the ticks falling
// inside them; and the 70 Hz vertical-retrace grid of the emulated monitor.
//
// Emulated times count the timer's 1193182 Hz input clock; host times are
// nanoseconds of the host clock, which goes through a small seam (now,
// sleep) so tests can run all of this in virtual time.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

using u128 = unsigned __int128;

constexpr uint64_t NS_PER_S = 1000000000;
constexpr uint32_t START_DIVISOR = 16384;   // the timer's rate at process start
constexpr int64_t MAX_SLEEP_NS = 1000000;   // never sleep longer, so input stays live
// Half a second of input clocks: the catch-up budget after a stall.
constexpr uint32_t CATCH_UP_CLOCKS = 596591;
// The emulated monitor: 800 by 449 pixel clocks at 25.175 MHz per frame.
// Frame of host time t: t * 25175000 / 359200000000000; start of frame f:
// f * 44900000000000 / 3146875 (the same period, reduced differently).
constexpr uint64_t VR_FRAME_NUM = 25175000, VR_FRAME_DEN = 359200000000000;
constexpr uint64_t VR_START_NUM = 44900000000000, VR_START_DEN = 3146875;
constexpr int64_t VR_RETRACE_NS = 1499999;  // the first 1.5 ms of a frame

host_time_state ts = {START_DIVISOR, 0, 0, 0, 0, 0, false};
host_void_handler tick_handler;

uint64_t sdl_now() { return SDL_GetTicksNS(); }
void sdl_sleep(uint64_t ns, bool precise) {
    if (precise) SDL_DelayPrecise(ns);
    else SDL_DelayNS(ns);
}
host_now_fn clock_now = sdl_now;
host_sleep_fn clock_sleep = sdl_sleep;

// The virtual clock of TQ_VIRTUAL_CLOCK: host time that stands still while
// the program works and jumps forward whenever it would sleep, so a run
// depends on nothing but its input and takes no longer than its work.
struct {
    bool on;
    uint64_t now;
    uint64_t end_ns;  // the run ends when host time reaches this
} vclock;
uint64_t vclock_now() { return vclock.now; }
void vclock_sleep(uint64_t ns, bool) { vclock.now += ns; }
constexpr long long VCLOCK_MAX_S = 1000000000;  // about 31 years
// A bad setting ends the program with 2, as a bad command line does.
constexpr int EXIT_BAD_CLOCK = 2;

int64_t run_start_ns;  // host time at the clock's start, for the seed

int64_t now_ns() { return int64_t(clock_now()); }

// Host nanoseconds of n ticks at divisor div.
// DIFFERS: computed with a 128-bit intermediate. In 64 bits the product
// passes the range after about two hours at the game's rate and the due
// times jump; the results are the same exact integers at any run length.
int64_t ticks_ns(uint32_t div, uint64_t n) { return int64_t(u128(div) * n * NS_PER_S / PIT_HZ); }

int64_t clocks_ns(uint64_t clocks) { return int64_t(u128(clocks) * NS_PER_S / PIT_HZ); }

// Waits (draining events) until host time reaches t, 1 ms at a time.
void wait_until(int64_t t) {
    for (;;) {
        if (now_ns() >= t) return;
        process_events();
        int64_t now = now_ns();
        if (now >= t) return;
        clock_sleep(uint64_t(std::min(t - now, MAX_SLEEP_NS)), true);
    }
}

// One timer interrupt.
void run_tick() {
    ts.ticks_run++;
    uint64_t t = std::max(ts.tl_tick + ts.pit_div, ts.tl_now);
    // The speaker's output up to t is rendered and queued, so that a tone
    // the handler changes starts at t and the stream is fed every tick.
    host_audio_tick(t);
    ts.tl_now = ts.tl_tick = t;
    // DIFFERS: the flag is restored, not cleared: were a tick ever run from
    // inside the handler, clearing it would let the outer handler's busy
    // waits run ticks and sleep.
    const bool was_in_tick = ts.in_tick;
    ts.in_tick = true;
    if (tick_handler) tick_handler();
    ts.in_tick = was_in_tick;
}

// The monitor frame that holds host time t (ns since the base), and the
// start of frame f.
// DIFFERS: 128-bit intermediates; t * 25175000 leaves 64 bits after about
// 366 s of play, f * 44900000000000 within about an hour.
uint64_t vr_frame(int64_t t) { return uint64_t(u128(uint64_t(std::max<int64_t>(t, 0))) * VR_FRAME_NUM / VR_FRAME_DEN); }
int64_t vr_frame_start(uint64_t f) { return int64_t(u128(f) * VR_START_NUM / VR_START_DEN); }
// DIFFERS: the first nanosecond of frame f by the frame formula. The start
// formula truncates, so the nanosecond it gives can still belong to the
// frame before, and a wait for the retrace that ended there found the beam
// not in retrace.
int64_t vr_frame_first_ns(uint64_t f) {
    int64_t s = vr_frame_start(f);
    return vr_frame(s) < f ? s + 1 : s;
}

// Nothing to do for ns nanoseconds of host time.
void idle_wait(uint64_t ns) {
    if (clock_sleep != sdl_sleep || !host_can_wait_for_events()) {
        clock_sleep(ns, false);
        return;
    }
    // DIFFERS: the pump waits for the next event or for the next tick,
    // whichever comes first, instead of polling every millisecond: a still
    // screen cost several per cent of a core in wake-ups alone. Rounded up
    // to whole milliseconds, the wait ends at most 1 ms after the tick's
    // due time, which does not move the ticks that follow.
    uint64_t ms = std::min<uint64_t>((ns + 999999) / 1000000, INT32_MAX);
    // A wait that ran out found the queue empty just now: the next drain
    // need not ask the system again (an event arriving in between is found
    // by the wait after it, which looks at the queue first).
    if (!SDL_WaitEventTimeout(nullptr, int32_t(ms))) host_events_just_drained();
}

}  // namespace

void host_set_clock(host_now_fn now, host_sleep_fn sleep) {
    clock_now = now ? now : sdl_now;
    clock_sleep = sleep ? sleep : sdl_sleep;
}

uint64_t host_now_ns() { return clock_now(); }

const host_time_state& host_time() { return ts; }

int64_t host_tick_due_ns(uint64_t n) { return ts.clock_start_ns + ticks_ns(ts.pit_div, n); }

void host_clock_start() {
    ts.ticks_run = 0;
    ts.clock_start_ns = now_ns();
    run_start_ns = ts.clock_start_ns;
}

bool host_virtual_clock_from_env() {
    vclock.on = false;
    const char* v = SDL_getenv("TQ_VIRTUAL_CLOCK");
    if (!v || !*v) return false;
    char* end = nullptr;
    const double seconds = SDL_strtod(v, &end);
    // DIFFERS: a value that is not a number of seconds ends the run as a bad
    // setting; it used to be reported and the run went on the wall clock,
    // which a scripted run cannot tell from its own failure. Fractions of a
    // second are taken.
    if (end == v || *end != 0 || !(seconds > 0) || seconds > double(VCLOCK_MAX_S))
        host_exit_setting(EXIT_BAD_CLOCK, "TQ_VIRTUAL_CLOCK must be a number of seconds above 0");
    vclock.on = true;
    vclock.now = 0;
    vclock.end_ns = uint64_t(seconds * double(NS_PER_S) + 0.5);
    host_set_clock(vclock_now, vclock_sleep);
    return true;
}

bool host_virtual_clock_expired() { return vclock.on && clock_now == vclock_now && vclock.now >= vclock.end_ns; }

bool host_input_ignored() { return vclock.on && clock_now == vclock_now; }

bool host_seed_seconds(int64_t* seconds) {
    // read at every seeding from the process's environment itself (SDL's
    // copy is taken once); the game's single thread is the only one here
    const char* v = SDL_getenv_unsafe("TQ_SEED");
    if (!v || !*v) return false;
    long long n = SDL_strtoll(v, nullptr, 10);
    *seconds = int64_t(n) + (now_ns() - run_start_ns) / int64_t(NS_PER_S);
    return true;
}

void host_time_reset() {
    ts = host_time_state{START_DIVISOR, 0, 0, 0, 0, 0, false};
    tick_handler = nullptr;
    host_clock_start();
    host_audio_reset();  // the speaker renders on from emulated time 0
}

void host_set_tick_handler(host_void_handler fn) { tick_handler = fn; }

void host_set_pit_divisor(uint32_t divisor) {
    uint32_t d = divisor % 65536;
    if (d == 0) d = 65536;
    if (d == ts.pit_div) return;
    // Re-base on the last tick run so that due times stay continuous.
    ts.clock_start_ns += ticks_ns(ts.pit_div, ts.ticks_run);
    ts.ticks_run = 0;
    ts.pit_div = d;
}

void host_time_pump(int64_t wake_by) {
    const int64_t now = now_ns();
    int64_t due = host_tick_due_ns(ts.ticks_run + 1);
    // DIFFERS: a pump reached from inside the tick handler (a retrace wait,
    // a message shown from the interrupt) runs no ticks, or the handler
    // would run inside itself. The next tick waits until the handler
    // returns; meanwhile the pump only presents and sleeps.
    if (ts.in_tick || now < due) {
        if (host_try_present()) return;
        due = ts.in_tick ? now_ns() + MAX_SLEEP_NS : host_tick_due_ns(ts.ticks_run + 1);
        int64_t later = now_ns();
        int64_t wake = std::min(due, wake_by);
        if (later < wake) idle_wait(uint64_t(wake - later));
        return;
    }
    // Ticks are due. After a stall (a debugger, a dragged window) run at
    // most half a second of them and drop the rest, so the game carries on
    // at its pace instead of racing to catch up.
    uint32_t budget = CATCH_UP_CLOCKS / ts.pit_div + 1;
    for (;;) {
        run_tick();
        // the handler may have changed the divisor
        if (now < host_tick_due_ns(ts.ticks_run + 1)) break;
        if (--budget == 0) {
            ts.clock_start_ns = now - ticks_ns(ts.pit_div, ts.ticks_run);
            break;
        }
    }
    host_try_present();
}

void host_busy_wait_ns(uint64_t ns) {
    // The fractions of an input clock carry over, so many short waits add up.
    // DIFFERS: 128-bit product, exact for waits of any length.
    u128 a = u128(ns) * PIT_HZ + ts.tl_frac;
    ts.tl_frac = uint64_t(a % NS_PER_S);
    uint64_t target = ts.tl_now + uint64_t(a / NS_PER_S);
    if (ts.in_tick) {
        // A wait inside the interrupt only moves emulated time: ticks never
        // nest and the handler never sleeps.
        ts.tl_now = target;
        return;
    }
    while (target >= ts.tl_tick + ts.pit_div) {
        uint64_t excess = target - (ts.tl_tick + ts.pit_div);
        ts.tl_now = ts.tl_tick + ts.pit_div;
        wait_until(host_tick_due_ns(ts.ticks_run + 1));
        run_tick();
        // time the handler spent delays the end of the wait, as an interrupt
        // delays the code it interrupts
        target = ts.tl_now + excess;
    }
    ts.tl_now = target;
    wait_until(host_tick_due_ns(ts.ticks_run) + clocks_ns(target - ts.tl_tick));
}

void host_busy_wait_us(uint64_t us) {
    u128 ns = u128(us) * 1000;
    host_busy_wait_ns(ns > UINT64_MAX ? UINT64_MAX : uint64_t(ns));
}

bool host_in_vretrace() {
    int64_t t = now_ns() - ts.clock_start_ns;
    return t - vr_frame_start(vr_frame(t)) <= VR_RETRACE_NS;
}

void host_wait_vretrace() {
    int64_t target = vr_frame_first_ns(vr_frame(now_ns() - ts.clock_start_ns) + 1);
    while (now_ns() - ts.clock_start_ns < target) host_pump_until(ts.clock_start_ns + target);
}
