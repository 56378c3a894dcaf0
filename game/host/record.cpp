// TQ_RECORD: the keys and mouse buttons of a real play-through written out
// as a TQ_KEYS script, so that a player can send the session with a bug
// report and it can be replayed under the virtual clock.
//
//   TQ_RECORD=session.txt tqport --game-dir ...
//   TQ_VIRTUAL_CLOCK=600 TQ_SEED=... TQ_KEYS="$(cat session.txt)" tqport ...
//
// While recording, the player's key events and button changes are not
// handed to the game the moment the window delivers them: they wait for
// the place in the pump where a script item is performed, one event per
// pump and only at a pump whose host time is later than the pump before,
// and the item is written with that time. A replay performs each item at
// the first pump at or after its time, which is then the very pump of the
// recording: the game sees every key at the same point of its work.
//
// Mouse motion is held the same way and handed over as whole mickeys,
// written as "M12.-4": the replay gets the pointer's way, not only the
// clicks, so that a session in which the pointer moved while a screen was
// drawn replays byte for byte. A button press is written as it is ("lp",
// then "lr"), after the motion that brought the pointer there.
#include <SDL3/SDL.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <deque>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/keymap.h"

namespace {

constexpr int64_t NS_PER_S = 1000000000;
// Events held before the game takes keys (or while the player hammers the
// keyboard faster than the pumps run): beyond this many, more are dropped,
// as a keyboard controller's buffer overflowed.
constexpr size_t HELD_MAX = 256;

struct held_event {
    uint8_t bytes[KEY_EVENT_MAX_BYTES];  // a key event's controller bytes
    int n;                               // 0 for a button change or motion
    uint8_t button;                      // bit 0 left, bit 1 right
    bool down;
    bool motion;                         // mouse motion, in mickeys
    float dx, dy;
};

struct {
    FILE* file;
    bool any_item;
    bool any_pump;
    int64_t last_pump;  // host time since the clock's base at the last pump
    uint8_t buttons;    // the buttons as the game has been given them
    bool any_handed;
    uint64_t handed_tick;  // ticks run when the last item was handed over
    float rest_x, rest_y;  // the parts of a mickey not handed over yet
    std::deque<held_event> held;
} rec;

// Whole mickeys of one axis, within what a script item can write; the rest
// waits for the next motion.
int16_t whole_mickeys(float* rest, float d) {
    float t = *rest + d;
    if (t != t) t = 0;  // no motion is not a number
    float w = std::trunc(t);
    if (w > 32767.0f) w = 32767.0f;
    if (w < -32767.0f) w = -32767.0f;
    *rest = t - w;
    if (*rest > 1.0f || *rest < -1.0f) *rest = 0;  // what a saturated count dropped
    return int16_t(w);
}

int64_t since_base() {
    int64_t t = int64_t(host_now_ns()) - host_time().clock_start_ns;
    return t < 0 ? 0 : t;
}

// One item: the time (exact to the nanosecond, trailing zeros dropped) and
// the action.
void write_item(int64_t t, const char* action) {
    char frac[16];
    snprintf(frac, sizeof frac, "%09" PRId64, t % NS_PER_S);
    int len = 9;
    while (len > 0 && frac[len - 1] == '0') frac[--len] = 0;
    fprintf(rec.file, "%s%" PRId64 "%s%s:%s", rec.any_item ? "," : "", t / NS_PER_S, len ? "." : "", frac,
            action);
    fflush(rec.file);  // a crash keeps what was played up to it
    rec.any_item = true;
}

// The script's chord that sends exactly these bytes: one code (a byte, or
// 0xE0 and the byte after it) as its make code with p or r; several as
// their bytes unchanged, all "pressed" (a press sends the low byte as it
// is), which keeps the order of mixed presses and releases.
void key_action(const uint8_t* b, int n, char* out, size_t size) {
    uint32_t codes[KEY_EVENT_MAX_BYTES];
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (b[i] == 0xE0 && i + 1 < n) codes[count++] = 0xE000u | b[++i];
        else codes[count++] = b[i];
    }
    size_t at = 0;
    if (count == 1) {
        uint32_t c = codes[0];
        snprintf(out, size, "%" PRIx32 "%c", c & ~0x80u, (c & 0x80) ? 'r' : 'p');
        return;
    }
    for (int i = 0; i < count && at < size; i++)
        at += size_t(snprintf(out + at, size - at, "%s%" PRIx32, i ? "+" : "", codes[i]));
    if (at < size) snprintf(out + at, size - at, "p");
}

void perform(held_event& e, int64_t t) {
    char action[64];
    if (e.n) {
        for (int i = 0; i < e.n; i++) host_kbd_byte(e.bytes[i]);
        key_action(e.bytes, e.n, action, sizeof action);
    } else {
        if (e.down) {
            rec.buttons |= e.button;
            host_mouse_pressed(e.button);
        } else {
            rec.buttons &= uint8_t(~e.button);
        }
        snprintf(action, sizeof action, "%c%c", e.button == 1 ? 'l' : 'r', e.down ? 'p' : 'r');
    }
    write_item(t, action);
}

}  // namespace

void host_record_start(const char* path) {
    host_record_finish();
    if (!path || !*path) return;
    rec.file = fopen(path, "wb");
    if (!rec.file) fprintf(stderr, "TQ_RECORD: cannot write %s\n", path);
}

void host_record_from_env() { host_record_start(SDL_getenv("TQ_RECORD")); }

bool host_recording() { return rec.file != nullptr; }

void host_record_key(const uint8_t* bytes, int n) {
    if (n <= 0 || rec.held.size() >= HELD_MAX) return;
    held_event e{};
    for (int i = 0; i < n && i < KEY_EVENT_MAX_BYTES; i++) e.bytes[e.n++] = bytes[i];
    rec.held.push_back(e);
}

void host_record_button(uint8_t button, bool down) {
    // a change that changes nothing (a press of a held button) is no event
    bool held_now = rec.buttons & button;
    for (const held_event& e : rec.held)
        if (!e.n && e.button == button) held_now = e.down;
    if (held_now == down || rec.held.size() >= HELD_MAX) return;
    held_event e{};
    e.button = button;
    e.down = down;
    rec.held.push_back(e);
}

void host_record_motion(float dx, float dy) {
    if (!rec.file) return;
    if (!rec.held.empty() && rec.held.back().motion) {
        rec.held.back().dx += dx;
        rec.held.back().dy += dy;
        return;
    }
    if (rec.held.size() >= HELD_MAX) return;
    held_event e{};
    e.motion = true;
    e.dx = dx;
    e.dy = dy;
    rec.held.push_back(e);
}

uint8_t host_record_buttons() { return rec.buttons; }

void host_record_step() {
    if (!rec.file) return;
    const int64_t t = since_base();
    const bool new_time = !rec.any_pump || t > rec.last_pump;
    rec.any_pump = true;
    rec.last_pump = t;
    if (rec.held.empty() || !new_time || !host_has_kbd_handler()) return;
    // One item a tick: a replay's pumps between two ticks are one (the
    // virtual clock jumps from tick to tick while the game waits), so a
    // second item there would reach the game only after the next tick.
    if (rec.any_handed && rec.handed_tick == host_time().ticks_run) return;
    // On the real clock a late pump can come after the next tick was due,
    // though that tick only runs after this step; the item is written no
    // later than that tick's due time, so that a replay (whose pumps keep
    // to the ticks) hands the event over before the same tick as here.
    const int64_t next_tick = host_tick_due_ns(host_time().ticks_run + 1) - host_time().clock_start_ns;
    const int64_t at = t < next_tick ? t : next_tick;
    // motion of less than a mickey takes no pump: it waits for more
    while (!rec.held.empty() && rec.held.front().motion) {
        const held_event e = rec.held.front();
        rec.held.pop_front();
        const int16_t wx = whole_mickeys(&rec.rest_x, e.dx), wy = whole_mickeys(&rec.rest_y, e.dy);
        if (wx == 0 && wy == 0) continue;
        host_mouse_add_mickeys(float(wx), float(wy));
        char action[32];
        snprintf(action, sizeof action, "M%d.%d", wx, wy);
        write_item(at, action);
        rec.any_handed = true;
        rec.handed_tick = host_time().ticks_run;
        return;
    }
    if (rec.held.empty()) return;
    perform(rec.held.front(), at);
    rec.held.pop_front();
    rec.any_handed = true;
    rec.handed_tick = host_time().ticks_run;
}

void host_record_finish() {
    if (rec.file) {
        fputc('\n', rec.file);
        fclose(rec.file);
    }
    rec.file = nullptr;
    rec.any_item = rec.any_pump = rec.any_handed = false;
    rec.buttons = 0;
    rec.rest_x = rec.rest_y = 0;
    rec.held.clear();
}
