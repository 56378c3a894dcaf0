// The interrupt platform: tick handlers, install/restore/exit and the timer
// queue; see timer.h.
#include "platform/timer.h"

#include <cstdlib>

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/sound.h"

namespace {

constexpr uint16_t DEMO_FAST = 0x06A6;
constexpr uint16_t CURSOR_GOAL_X = 0x06AE, CURSOR_GOAL_Y = 0x06B0, CURSOR_BUSY = 0x06E0,
                   CURSOR_STEPS = 0x474A;
constexpr uint16_t JOY_LEFT = 0x4722, JOY_RIGHT = 0x4724, JOY_UP = 0x4726, JOY_DOWN = 0x4728;
constexpr uint16_t MOUSE_WANTED = 0x0262;
constexpr uint16_t KBD_ON = 0x05E0;
constexpr uint16_t OLD_TIMER_VECTOR = 0x7AAA, ANIM_PRIORITY = 0x8EF6, DEMO_END_TEXT = 0x0614;
constexpr uint16_t RACE_ENTRY_WORD = 0x060A, PHYS_DIVIDER = 0x0609, RACE_CLEAR_DW = 0x78E2;
constexpr uint32_t BIOS_TIMER_HANDLER = 0xF000FEA5;
constexpr int16_t DEMO_END_QUIET = 98;

// Steps that belong to modules not built yet, at their places in the
// handlers. Each does nothing until its module lands.

// Counting common to both handlers; true on the slow (every fourth) tick.
bool count_tick() {
    // The count moves before anything else in a tick, so every test against it in the same tick
    // sees the new value.
    dg_wdw(TICK_COUNT, dg_rdw(TICK_COUNT) + 1);
    // The divider runs 3, 2, 1, 0, and the slow branch is taken on 0. At a divisor of 0x4000 four
    // ticks make 65536 input clocks, the period of the standard BIOS tick.
    uint8_t div = dg_rb(TICK_DIVIDER);
    if (div == 0) {
        dg_wdw(CLOCK_TICKS, dg_rdw(CLOCK_TICKS) + 1);
        // the BIOS's own count, which the DOS program's handler kept going
        uint32_t bios = (uint32_t(lin_rw(BIOS_TICKS_LINEAR)) |
                         uint32_t(lin_rw(BIOS_TICKS_LINEAR + 2)) << 16) + 1;
        lin_ww(BIOS_TICKS_LINEAR, uint16_t(bios));
        lin_ww(BIOS_TICKS_LINEAR + 2, uint16_t(bios >> 16));
        dg_wb(TICK_DIVIDER, 3);
        return true;
    }
    dg_wb(TICK_DIVIDER, uint8_t(div - 1));
    return false;
}

// Moves one coordinate a single unit towards its goal per call, so a distance of 40 takes 40
// ticks. CURSOR_MOVED is left alone once the goal is reached.
void glide_axis(uint16_t pos, uint16_t goal) {
    int16_t diff = int16_t(dg_rw(goal) - dg_rw(pos));
    if (diff == 0) return;
    dg_ww(pos, uint16_t(dg_rw(pos) + (diff > 0 ? 1 : -1)));
    dg_wb(CURSOR_MOVED, 1);
}

// cursor_steps entries: 0 left, 1 none, 2 right, 3 up, 4 none, 5 down
int step_of(int8_t d, int base) { return base + (d < 0 ? 0 : d == 0 ? 1 : 2); }

// Keys and joystick each pick an index into the step table per axis, and the chosen steps are
// added to the pointer once. It does not limit the result to the screen.
void steer_pointer() {
    int xs = 1, ys = 4;
    bool key_held = false;
    if (dg_rw(CURSOR_KEYS_OFF) == 0) {
        int8_t dx = int8_t(dg_rb(CURSOR_KEY_DX)), dy = int8_t(dg_rb(CURSOR_KEY_DY));
        xs = step_of(dx, 0);
        ys = step_of(dy, 3);
        key_held = dx != 0 || dy != 0;
    }
    bool moves = key_held;
    if (dg_rw(DEMO_RUNNING) == 0 && dg_rb(JOY_PRESENT)) {
        joy_read();
        int16_t jx = dg_rsw(JOY_X), jy = dg_rsw(JOY_Y);
        bool off_centre = false;
        // A deflected stick replaces the step the keys chose on that axis; a centred one leaves
        // it, so keys can steer one axis and the stick the other.
        if (jx < dg_rsw(JOY_LEFT)) xs = 0, off_centre = true;
        else if (jx > dg_rsw(JOY_RIGHT)) xs = 2, off_centre = true;
        if (jy < dg_rsw(JOY_UP)) ys = 3, off_centre = true;
        else if (jy > dg_rsw(JOY_DOWN)) ys = 5, off_centre = true;
        moves = moves || off_centre;
    }
    if (!moves) return;
    dg_ww(CURSOR_X, uint16_t(dg_rw(CURSOR_X) + dg_rw(uint16_t(CURSOR_STEPS + 2 * xs))));
    dg_ww(CURSOR_Y, uint16_t(dg_rw(CURSOR_Y) + dg_rw(uint16_t(CURSOR_STEPS + 2 * ys))));
    dg_wb(CURSOR_MOVED, 1);
}

void set_mouse_scale(uint16_t shift_y) {
    const uint16_t scale[4] = {0, 0, 1, shift_y};
    for (int i = 0; i < 4; i++) dg_ww(uint16_t(MOUSE_SCALE + 2 * i), scale[i]);
}

// --- queue record access ----------------------------------------------------------
uint16_t rec(int16_t i, uint16_t field) { return uint16_t(TQ_RECORDS + TQ_RECORD_SIZE * i + field); }
int16_t rec_link(int16_t i, uint16_t field) { return dg_rsw(rec(i, field)); }
// A queue in a corrupt image could link in a circle. A segment holds at
// most this many records, so a longer walk cannot be a real queue.
constexpr int TQ_WALK_LIMIT = 0x10000 / TQ_RECORD_SIZE + 1;

}  // namespace

// --- tick handlers ------------------------------------------------------------------

void timer_isr() {
    // The slow-tick result is ignored here: unlike race_isr, this handler does its full work on
    // every tick.
    count_tick();
    snd_timer_gate_check();
    if (dg_rw(DEMO_RUNNING) != 0) {
        // The masks give a demo step every 16 ticks when fast and every 128 otherwise.
        uint32_t m = dg_rb(DEMO_FAST) ? 15 : 127;
        if ((dg_rdw(TICK_COUNT) & m) == 0) modules.demo_step();
        // Both goal words at 0 mean there is no goal. A goal of 0 on one axis still works while
        // the other is nonzero.
        if (dg_rw(CURSOR_GOAL_X) != 0 || dg_rw(CURSOR_GOAL_Y) != 0) {
            glide_axis(CURSOR_X, CURSOR_GOAL_X);
            glide_axis(CURSOR_Y, CURSOR_GOAL_Y);
        }
    }
    snd_music_tick();
    // The byte is read as signed, so 0x80 and above count as off. The busy flag keeps a nested
    // tick from moving the pointer twice.
    if (int8_t(dg_rb(CURSOR_KEYS_ON)) > 0 && dg_rb(CURSOR_BUSY) == 0) {
        dg_wb(CURSOR_BUSY, 1);
        steer_pointer();
        dg_wb(CURSOR_BUSY, 0);
    }
}

// Three ticks of four go to the sound; the fourth steps the race instead, unless it is paused or
// not running.
void race_isr() {
    if (!count_tick()) {
        snd_race_tick();
        return;
    }
    if (dg_rb(RACING) && dg_rw(RACE_PAUSED) == 0) modules.race_step();
}

void race_isr_enter() {
    dg_ww(RACE_ENTRY_WORD, 0);
    host_set_tick_handler(race_isr);
    // RACING must already be set when this is called, or the key map stays inactive.
    keymap_set_active(dg_rb(RACING) != 0);
    if (dg_rw(DEMO_RUNNING) == 0 && dg_rb(MOUSE_PRESENT)) {
        mouse_poll();
        set_mouse_scale(6);  // vertical mouse motion damped by 64 in a race
    }
    dg_wb(BUTTON1_CODE, 0);
    dg_wb(BUTTON_STATE, 0);
    dg_ww(CURSOR_KEY_LAST, 0);
    dg_wdw(RACE_CLEAR_DW, 0);
    dg_wb(PHYS_DIVIDER, 0);
    snd_race_isr_enter();
}

void race_isr_leave() {
    host_set_tick_handler(timer_isr);
    keymap_set_active(false);
    snd_race_isr_leave();
    if (dg_rw(DEMO_RUNNING) == 0 && dg_rb(MOUSE_PRESENT)) {
        mouse_poll();
        set_mouse_scale(1);
    }
    dg_wb(BUTTON1_CODE, 0);
    dg_wb(BUTTON_STATE, 0);
    dg_ww(CURSOR_KEY_LAST, 0);
}

// --- install, restore, exit ------------------------------------------------------

void platform_install() {
    // The first word is the priority tq_schedule_call gives its records, so it must be set before
    // a call is queued.
    const uint16_t anim_words[4] = {10, 2, 5, 5};
    for (int i = 0; i < 4; i++) dg_ww(uint16_t(ANIM_PRIORITY + 2 * i), anim_words[i]);
    host_pump();  // a gamepad already connected gets opened

    // The stick is taken to be at rest here: the average of three readings becomes its centre, and
    // half of it the threshold either way. An average of 100 gives 50 and -50.
    if (joy_connected_idle() && dg_rw(DEMO_RUNNING) == 0) {
        dg_wb(JOY_PRESENT, 1);
        int16_t sx = 0, sy = 0;
        for (int i = 0; i < 3; i++) {
            joy_read();
            sx = int16_t(sx + dg_rsw(JOY_X));
            sy = int16_t(sy + dg_rsw(JOY_Y));
        }
        int16_t cx = div_s16(sx, 3), cy = div_s16(sy, 3);
        dg_ww(JOY_CENTRE_X, uint16_t(cx));
        dg_ww(JOY_CENTRE_Y, uint16_t(cy));
        dg_ww(JOY_RIGHT, uint16_t(cx >> 1));
        dg_ww(JOY_LEFT, uint16_t(-(cx >> 1)));
        dg_ww(JOY_DOWN, uint16_t(cy >> 1));
        dg_ww(JOY_UP, uint16_t(-(cy >> 1)));
    }

    // The order of the tests matters: mouse_reset is called only when no demo runs and a mouse is
    // wanted.
    bool mouse = dg_rw(DEMO_RUNNING) == 0 && dg_rw(MOUSE_WANTED) != 0 && mouse_reset() == -1;
    dg_wb(MOUSE_PRESENT, mouse ? 1 : 0);
    if (mouse) set_mouse_scale(1);

    dg_wdw(CURSOR_SHOWN_X, 0xFFFFFFFF);
    // This comes before the handler is installed because timer_isr runs the music player from its
    // first tick.
    snd_song_defaults();

    host_set_pit_divisor(GAME_PIT_DIVISOR);
    dg_wfar(OLD_TIMER_VECTOR, BIOS_TIMER_HANDLER);
    host_set_tick_handler(timer_isr);

    kbd_install();
    dg_ww(KBD_ON, 1);
    input_reset();
    dg_ww(PLATFORM_ON, 1);
}

void timer_restore() {
    host_set_tick_handler(nullptr);
    host_set_pit_divisor(0);
    kbd_restore();
    dg_ww(KBD_ON, 0);
    dg_ww(PLATFORM_ON, 0);
}

void platform_exit() {
    int16_t demo = dg_rsw(DEMO_RUNNING);
    if (demo != 0) {
        dg_ww(DEMO_RUNNING, demo == DEMO_END_QUIET ? 0 : 1);
        modules.fatal_message(DEMO_END_TEXT);
        screen_fill_rect(0, 0, 320, 200, 0);
    }
    // The flag lets an exit before platform_install has finished skip the restore.
    if (dg_rw(PLATFORM_ON)) timer_restore();
    if (dg_rw(VIDEO_ACTIVE)) drv_pal_normal();
    spk_off();
    host_shutdown();
    exit(0);
}

// --- the timer queue ------------------------------------------------------------------

int16_t tq_insert(int16_t delay, int16_t priority) {
    dg_wb(TQ_BUSY, 1);
    // Free records are chained through TQ_EARLIER; a negative head means none is left.
    int16_t slot = dg_rsw(TQ_FREE);
    if (slot < 0) {
        dg_wb(TQ_BUSY, 0);
        return -1;
    }
    int32_t due = int32_t(dg_rdw(TICK_COUNT) + uint32_t(int32_t(delay)));
    // The search runs from the last record backwards. A delay of 0 skips it, so that record is
    // linked last whatever is queued.
    int16_t later_n = -1, stop = dg_rsw(TQ_LAST);
    if (delay != 0) {
        int steps = 0;
        while (stop >= 0) {
            // DIFFERS: a queue that does not end is corrupt memory
            if (++steps > TQ_WALK_LIMIT) out_of_memory();
            int32_t d = int32_t(dg_rdw(rec(stop, TQ_DUE)));
            int16_t p = dg_rsw(rec(stop, TQ_PRIORITY));
            // On equal due times the higher priority goes first, and equal priorities keep their
            // order of arrival. Against a queued record of priority 10, a new 12 goes before it
            // and a new 10 after it.
            if (d > due || (d == due && p < priority)) {
                later_n = stop;
                stop = rec_link(stop, TQ_EARLIER);
                continue;
            }
            break;
        }
    }
    dg_ww(TQ_FREE, uint16_t(rec_link(slot, TQ_EARLIER)));
    dg_wdw(rec(slot, TQ_DUE), uint32_t(due));
    dg_ww(rec(slot, TQ_PRIORITY), uint16_t(priority));
    dg_ww(rec(slot, TQ_LATER), uint16_t(later_n));
    dg_ww(rec(slot, TQ_EARLIER), uint16_t(stop));
    if (later_n < 0)
        dg_ww(TQ_LAST, uint16_t(slot));
    else
        dg_ww(rec(later_n, TQ_EARLIER), uint16_t(slot));
    // With no earlier neighbour the record is the new head, and TQ_FIRST_DUE must follow it
    // because tq_fire_due tests that copy.
    if (stop < 0) {
        dg_ww(TQ_FIRST, uint16_t(slot));
        dg_wdw(TQ_FIRST_DUE, uint32_t(due));
    } else {
        dg_ww(rec(stop, TQ_LATER), uint16_t(slot));
    }
    dg_wb(TQ_BUSY, 0);
    return slot;
}

// The index must be of a queued record, since its links are followed unchecked.
void tq_remove(int16_t index) {
    int16_t earlier = rec_link(index, TQ_EARLIER), later_n = rec_link(index, TQ_LATER);
    if (index == dg_rsw(TQ_FIRST) || earlier < 0) {
        dg_ww(TQ_FIRST, uint16_t(later_n));
        // An empty queue gets the largest due time as its marker.
        dg_wdw(TQ_FIRST_DUE, later_n >= 0 ? dg_rdw(rec(later_n, TQ_DUE)) : uint32_t(TQ_NONE_DUE));
    } else {
        dg_ww(rec(earlier, TQ_LATER), uint16_t(later_n));
    }
    if (index == dg_rsw(TQ_LAST) || later_n < 0)
        dg_ww(TQ_LAST, uint16_t(earlier));
    else
        dg_ww(rec(later_n, TQ_EARLIER), uint16_t(earlier));
    // The record becomes the head of the free list, so the next insert reuses it.
    dg_ww(rec(index, TQ_EARLIER), dg_rw(TQ_FREE));
    dg_ww(TQ_FREE, uint16_t(index));
}

bool tq_schedule_call(int16_t arg, int16_t delay) {
    int16_t slot = tq_insert(delay, dg_rsw(ANIM_PRIORITY));
    if (slot < 0) return false;
    // tq_insert does not write the kind, so a reused record holds its old one until this line.
    dg_ww(rec(slot, TQ_KIND), 1);
    dg_ww(rec(slot, TQ_ARG), uint16_t(arg));
    return true;
}

// Clears the kind of every queued call with this argument but leaves the records linked. Each
// keeps its slot until tq_fire_due removes it at its due time without calling the hook.
void tq_cancel_call(int16_t arg) {
    int steps = 0;
    for (int16_t i = dg_rsw(TQ_FIRST); i >= 0; i = rec_link(i, TQ_LATER)) {
        if (++steps > TQ_WALK_LIMIT) out_of_memory();
        if (dg_rw(rec(i, TQ_KIND)) == 1 && dg_rsw(rec(i, TQ_ARG)) == arg) dg_ww(rec(i, TQ_KIND), 0);
    }
}

bool tq_fire_due() {
    int16_t first = dg_rsw(TQ_FIRST);
    if (first < 0 || int32_t(dg_rdw(TICK_COUNT)) < int32_t(dg_rdw(TQ_FIRST_DUE))) return false;
    // Kind and argument are read before the removal, and the hook runs after it, because the hook
    // may schedule a call that reuses this very record.
    bool call = dg_rw(rec(first, TQ_KIND)) == 1;
    int16_t arg = dg_rsw(rec(first, TQ_ARG));
    tq_remove(first);
    if (call) modules.anim_step(arg);
    return true;
}
