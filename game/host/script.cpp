// The TQ_KEYS debugging aid: a time-stamped script of keys, pointer moves
// and clicks fed into the game, one item per pump. Together with the
// virtual clock it replays a session exactly, the way recorded demos
// replay in game engines of the time.
//
//   TQ_KEYS="1.5:1c,2:e048+1dp,2.2:e048+1dr,3:c120.80,4:l"
//   TQ_KEYS=@session.txt   (the script read from a file)
//
// Each item is SECONDS:ACTION, items joined by commas; SECONDS counts host
// time from the emulated clock's base. Actions:
//   mX.Y, cX.Y, CX.Y  check that the game's pointer is at (X, Y), moving it
//                     there through the mouse driver; c then clicks the left
//                     button there, C the right one
//   MDX.DY            DX and DY mickeys of mouse motion (signed), handed
//                     to the mouse driver as a hand's move: nothing waits
//                     for the game to take them
//   l, r              click the left or right button (150 ms);
//   lp, lr, rp, rr    press or release it
//   HEX+HEX...        one to eight controller codes pressed in order and
//                     released in reverse; a trailing p presses only, r
//                     releases only. E0xx codes send the 0xE0 prefix first;
//                     1xx (the extended-key codes of --keys) do the same.
#include <SDL3/SDL.h>

#include <cstdio>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

constexpr int64_t NS_PER_S = 1000000000;
constexpr int64_t POINTER_WAIT_NS = 3 * NS_PER_S;
constexpr int64_t CLICK_NS = 150000000;
constexpr int CHORD_MAX = 8;
constexpr uint64_t SCRIPT_FILE_MAX = 256u << 20;

enum { PTR_IDLE, PTR_CHECKING, PTR_HOLDING };

struct {
    bool env_read;
    char* text;  // owned copy, or null
    size_t pos;
    bool ended;
} script;

struct {
    int state;
    int16_t x, y;
    uint8_t mask;
    int64_t deadline;
} ptr_act;

int64_t now_ns() { return int64_t(host_now_ns()); }

void set_text(const char* text) {
    SDL_free(script.text);
    script.env_read = true;
    script.text = text && *text ? SDL_strdup(text) : nullptr;
    script.pos = 0;
    script.ended = script.text == nullptr;
    ptr_act = {};
}

void click_step() {
    if (ptr_act.mask) {
        host_script_buttons(ptr_act.mask, 0);
        ptr_act.state = PTR_HOLDING;
        ptr_act.deadline = now_ns() + CLICK_NS;
    } else {
        ptr_act.state = PTR_IDLE;
    }
}

// Advances a pending pointer action; true while it holds the script back.
bool pointer_step() {
    if (ptr_act.state == PTR_CHECKING) {
        int16_t cx = 0, cy = 0;
        host_pointer_query_fn query = host_pointer_query();
        bool answered = query && query(&cx, &cy);
        if (answered && cx == ptr_act.x && cy == ptr_act.y) {
            click_step();
            return true;
        }
        if (answered && now_ns() < ptr_act.deadline) {
            // Move by the difference once the driver has taken the last
            // move; 2 mickeys make a pixel at the normal scale.
            if (host_mouse_pending_whole_zero())
                host_mouse_add_mickeys(2.0f * float(ptr_act.x - cx), 2.0f * float(ptr_act.y - cy));
            return true;
        }
        fprintf(stderr, "TQ_KEYS: pointer at (%d,%d), wanted (%d,%d)%s\n", answered ? cx : 0,
                answered ? cy : 0, ptr_act.x, ptr_act.y, answered ? "" : " (no pointer query)");
        click_step();
        return true;
    }
    if (ptr_act.state == PTR_HOLDING) {
        if (now_ns() < ptr_act.deadline) return true;
        host_script_buttons(0, ptr_act.mask);
        ptr_act.state = PTR_IDLE;
    }
    return false;
}

bool read_int(const char** p, int16_t* out) {
    char* end = nullptr;
    long v = SDL_strtol(*p, &end, 10);
    if (end == *p) return false;
    *p = end;
    *out = int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sends the press or release of one controller code straight to the
// keyboard handler (not through the race bindings).
void send_code(uint32_t code, bool press) {
    uint8_t low = uint8_t(code);
    if (!press) low |= 0x80;
    if (code >= 0x100) host_kbd_byte(uint8_t(code >> 8));
    host_kbd_byte(low);
}

// One to eight hex codes joined by '+', the last p or r applying to all.
bool key_chord(const char** pp) {
    const char* p = *pp;
    uint32_t codes[CHORD_MAX];
    int n = 0;
    char mode = 0;
    for (;;) {
        uint32_t v = 0;
        int digits = 0;
        for (int d; (d = hex_digit(*p)) >= 0; p++, digits++)
            if (v <= 0xFFFFF) v = v * 16 + uint32_t(d);  // large enough to be refused below
        if (digits == 0) return false;
        if (*p == 'p' || *p == 'r') mode = *p++;
        // DIFFERS: the extended-key codes of --keys (0x100 to 0x17F) send
        // the 0xE0 prefix as E0xx does; any code that no keyboard sends
        // (a high byte other than the prefix) is dropped, not cut into
        // bytes that would reach the game's tables as other keys.
        if (v >= 0x100 && v <= 0x17F) v = 0xE000 | (v & 0x7F);
        if (v <= 0xFF || (v >> 8) == 0xE0) codes[n++] = v;
        else fprintf(stderr, "TQ_KEYS: no such key code %X, dropped\n", unsigned(v));
        if (n == CHORD_MAX || *p != '+') break;
        p++;
    }
    if (mode != 'r')
        for (int i = 0; i < n; i++) send_code(codes[i], true);
    if (mode != 'p')
        for (int i = n - 1; i >= 0; i--) send_code(codes[i], false);
    *pp = p;
    return true;
}

bool perform(const char** pp) {
    const char* p = *pp;
    char c = *p;
    if (c == 'm' || c == 'c' || c == 'C') {
        p++;
        int16_t x, y;
        if (!read_int(&p, &x)) return false;
        if (*p == '.') p++;
        if (!read_int(&p, &y)) return false;
        ptr_act = {PTR_CHECKING, x, y, uint8_t(c == 'm' ? 0 : c == 'c' ? 1 : 2), now_ns() + POINTER_WAIT_NS};
    } else if (c == 'M') {
        p++;
        int16_t dx, dy;
        if (!read_int(&p, &dx)) return false;
        if (*p == '.') p++;
        if (!read_int(&p, &dy)) return false;
        host_mouse_add_mickeys(float(dx), float(dy));
    } else if (c == 'l' || c == 'r') {
        p++;
        uint8_t bit = c == 'l' ? 1 : 2;
        if (*p == 'p') {
            host_script_buttons(bit, 0);
            p++;
        } else if (*p == 'r') {
            host_script_buttons(0, bit);
            p++;
        } else {
            host_script_buttons(bit, 0);
            ptr_act = {PTR_HOLDING, 0, 0, bit, now_ns() + CLICK_NS};
        }
    } else if (!key_chord(&p)) {
        return false;
    }
    *pp = p;
    return true;
}

// The item's time has come: its seconds, to the nearest nanosecond, are
// not more than the host time since the clock's base.
// DIFFERS: rounded to whole nanoseconds before comparing. A time written to
// the nanosecond (as TQ_RECORD writes them) is not exact in binary, and the
// product could come out a hair above the very pump it was recorded at,
// which put the item one pump late.
bool due_now(double at, int64_t since_base) {
    const double ns = at * double(NS_PER_S);
    if (!(ns < 9.0e18)) return ns != ns;  // beyond any run (a NaN is no time: at once)
    if (ns <= -9.0e18) return true;
    return int64_t(ns < 0 ? ns - 0.5 : ns + 0.5) <= since_base;
}

// TQ_KEYS=@FILE: a script too long for the environment (a long
// recording) read from a file, a regular one of at most SCRIPT_FILE_MAX
// bytes; its first line break ends it.
char* script_from_file(const char* path) {
    SDL_PathInfo info;
    if (!SDL_GetPathInfo(path, &info) || info.type != SDL_PATHTYPE_FILE || info.size > SCRIPT_FILE_MAX) {
        fprintf(stderr, "TQ_KEYS: cannot read %s\n", path);
        return nullptr;
    }
    char* text = static_cast<char*>(SDL_LoadFile(path, nullptr));
    if (!text) fprintf(stderr, "TQ_KEYS: cannot read %s\n", path);
    for (char* p = text; p && *p; p++)
        if (*p == '\n' || *p == '\r') *p = 0;
    return text;
}

void script_from_env() {
    const char* env = SDL_getenv("TQ_KEYS");
    if (!env || env[0] != '@') return set_text(env);
    char* text = script_from_file(env + 1);
    set_text(text);
    SDL_free(text);
}

}  // namespace

void host_set_script(const char* text) { set_text(text); }

void host_script_step() {
    if (!script.env_read) script_from_env();
    if (pointer_step()) return;
    if (script.ended || !host_has_kbd_handler()) return;
    const char* start = script.text + script.pos;
    char* end = nullptr;
    double at = SDL_strtod(start, &end);
    if (end == start || *end != ':') {
        if (*start) fprintf(stderr, "TQ_KEYS: no time at \"%s\", script ended\n", start);
        script.ended = true;
        return;
    }
    if (!due_now(at, now_ns() - host_time().clock_start_ns)) return;  // later
    const char* p = end + 1;
    if (!perform(&p)) {
        fprintf(stderr, "TQ_KEYS: cannot read \"%s\", script ended\n", end + 1);
        script.ended = true;
        return;
    }
    if (*p == ',') script.pos = size_t(p + 1 - script.text);
    else script.ended = true;
}

void host_script_reset() {
    SDL_free(script.text);
    script = {};
    ptr_act = {};
}
