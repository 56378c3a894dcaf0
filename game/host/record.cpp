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
// A button press is written as a pointer check at the game's own pointer
// position followed by the press ("m120.80" then "lp"), and the recording
// waits the one pump the replay spends checking the pointer. Pointer
// motion between clicks is not written: a replay gets the clicks at their
// places, not the pointer's way there.
#include <SDL3/SDL.h>

#include <cinttypes>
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
    int n;                               // 0 for a button change
    uint8_t button;                      // bit 0 left, bit 1 right
    bool down;
    bool checked;                        // the pointer check is written
};

struct {
    FILE* file;
    bool any_item;
    bool any_pump;
    int64_t last_pump;  // host time since the clock's base at the last pump
    bool checking;      // the replay checks the pointer at this pump
    uint8_t buttons;    // the buttons as the game has been given them
    std::deque<held_event> held;
} rec;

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
        if (e.down) rec.buttons |= e.button;
        else rec.buttons &= uint8_t(~e.button);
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

uint8_t host_record_buttons() { return rec.buttons; }

void host_record_step() {
    if (!rec.file) return;
    const int64_t t = since_base();
    const bool new_time = !rec.any_pump || t > rec.last_pump;
    rec.any_pump = true;
    rec.last_pump = t;
    if (rec.checking) {  // the replay's pointer check takes this pump
        rec.checking = false;
        return;
    }
    if (rec.held.empty() || !new_time || !host_has_kbd_handler()) return;
    // On the real clock a late pump can come after the next tick was due,
    // though that tick only runs after this step; the item is written no
    // later than that tick's due time, so that a replay (whose pumps keep
    // to the ticks) hands the event over before the same tick as here.
    const int64_t next_tick = host_tick_due_ns(host_time().ticks_run + 1) - host_time().clock_start_ns;
    const int64_t at = t < next_tick ? t : next_tick;
    held_event& e = rec.held.front();
    if (!e.n && e.down && !e.checked) {
        e.checked = true;
        int16_t x = 0, y = 0;
        host_pointer_query_fn query = host_pointer_query();
        if (query && query(&x, &y)) {
            char action[32];
            snprintf(action, sizeof action, "m%d.%d", x, y);
            write_item(at, action);
            rec.checking = true;
            return;
        }
    }
    perform(e, at);
    rec.held.pop_front();
}

void host_record_finish() {
    if (rec.file) {
        fputc('\n', rec.file);
        fclose(rec.file);
    }
    rec.file = nullptr;
    rec.any_item = rec.any_pump = rec.checking = false;
    rec.buttons = 0;
    rec.held.clear();
}
