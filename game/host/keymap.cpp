// Race key bindings and the `--keys` list.
#include "host/keymap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

keymap_action keymap_actions[KEYMAP_ACTIONS] = {
    {"gas", 0x48, 0x48},   {"brake", 0x50, 0x50},   {"steer_left", 0x4B, 0x4B},
    {"steer_right", 0x4D, 0x4D}, {"shift", 0x39, 0x39}, {"gear_up", 0x1E, 0x1E},
    {"gear_down", 0x2C, 0x2C}, {"sound", 0x1D, 0x1D},
};

namespace {

// What was decided when a key went down, so that its release matches.
constexpr uint16_t SENT_UP = 0xFFFF;       // not pressed
constexpr uint16_t SENT_THROUGH = 0xFFFE;  // pressed, passed through unchanged
constexpr uint16_t SENT_SWALLOWED = 0;     // pressed and swallowed
constexpr size_t LIST_COPY_MAX = 1023;

uint16_t sent[512];
bool active;
bool done;

void init_once() {
    if (done) return;
    done = true;
    for (auto& a : keymap_actions) a.binding = a.code;
    for (auto& s : sent) s = SENT_UP;
}

keymap_action* find_action(const char* name, size_t len) {
    for (auto& a : keymap_actions)
        if (strlen(a.name) == len && memcmp(a.name, name, len) == 0) return &a;
    return nullptr;
}

bool apply_piece(const char* piece, size_t len) {
    const char* eq = static_cast<const char*>(memchr(piece, '=', len));
    if (!eq) return false;
    keymap_action* a = find_action(piece, size_t(eq - piece));
    if (!a) return false;
    char value[LIST_COPY_MAX + 1];
    size_t vlen = len - size_t(eq + 1 - piece);
    memcpy(value, eq + 1, vlen);
    value[vlen] = 0;
    char* end = nullptr;
    errno = 0;
    unsigned long v = strtoul(value, &end, 0);
    // DIFFERS: strtoul reads "gas=" as 0 without complaint; a value with no
    // digits at all binds nothing and is refused.
    if (end == value || *end != 0 || errno == ERANGE) return false;
    if (v & ~static_cast<unsigned long>(KEYCODE_VALID_BITS)) return false;
    a->binding = uint16_t(v);
    return true;
}

}  // namespace

bool keymap_parse(const char* text) {
    init_once();
    size_t len = strlen(text);
    // DIFFERS: the list was copied into 1023 characters and silently cut,
    // which could change the last binding; a longer list is refused.
    if (len > LIST_COPY_MAX) return false;
    size_t start = 0;
    while (start <= len) {
        const char* comma = static_cast<const char*>(memchr(text + start, ',', len - start));
        size_t end = comma ? size_t(comma - text) : len;
        if (end > start && !apply_piece(text + start, end - start)) return false;
        start = end + 1;
    }
    return true;
}

int keymap_map(uint16_t code, bool down, uint16_t* out) {
    init_once();
    uint16_t& e = sent[code & 0x1FF];
    if (!down) {
        uint16_t was = e;
        e = SENT_UP;
        if (was == SENT_THROUGH || was == SENT_UP) return -1;
        if (was == SENT_SWALLOWED) return 0;
        *out = uint16_t(was | 0x80);
        return 1;
    }
    if (e == SENT_THROUGH) return -1;
    if (e != SENT_SWALLOWED && e != SENT_UP) {  // typematic repeat of a translated key
        *out = e;
        return 1;
    }
    if (!active) {
        e = SENT_THROUGH;
        return -1;
    }
    for (auto& a : keymap_actions) {
        if (a.binding == code) {
            e = a.code;
            *out = a.code;
            return 1;
        }
    }
    for (auto& a : keymap_actions) {
        if (a.code == code) {  // the control's own key is dead while bound elsewhere
            e = SENT_SWALLOWED;
            return 0;
        }
    }
    e = SENT_THROUGH;
    return -1;
}

void keymap_set_active(bool on) { active = on; }

void keymap_focus_lost() {
    init_once();
    for (auto& s : sent) s = SENT_UP;
}

void keymap_reset() {
    done = false;
    active = false;
    init_once();
}
