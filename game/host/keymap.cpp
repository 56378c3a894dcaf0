// Race key bindings and the `--keys` list.
#include "host/keymap.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_scancode.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Turns SDL key events into PC set-1 scan code bytes and lets race controls answer to other keys.
// A scan code is looked up in a constant table, then goes through the binding step, which passes,
// swallows or replaces it, and the result is encoded as bytes. The binding step records its
// decision at key-down, so a release matches its press even if bindings or the active switch
// change in between. Parsing a list only stores bindings; they take effect once the switch is
// turned on.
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

// One slot per 9-bit key code, holding a marker above or the code sent in its place. Zero can mark
// a swallowed key because no control in the table has code 0.
uint16_t sent[512];
bool active;
bool done;

// Every entry point that reads bindings or slots calls this first. Without it the slots would
// start as zero, which reads as swallowed, not as up.
void init_once() {
    if (done) return;
    done = true;
    for (auto& a : keymap_actions) a.binding = a.code;
    for (auto& s : sent) s = SENT_UP;
}

// The name is a slice of the list with no terminator, so the length is compared before the bytes;
// a mere prefix such as "gear" finds nothing.
keymap_action* find_action(const char* name, size_t len) {
    for (auto& a : keymap_actions)
        if (strlen(a.name) == len && memcmp(a.name, name, len) == 0) return &a;
    return nullptr;
}

// Handles one name=value piece. The caller's limit of 1023 characters for the whole list is what
// keeps the value and its terminator inside the local buffer.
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
    // Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, so 30 and 0x1E bind the same
    // key.
    unsigned long v = strtoul(value, &end, 0);
    // DIFFERS: strtoul reads "gas=" as 0 without complaint; a value with no
    // digits at all binds nothing and is refused.
    if (end == value || *end != 0 || errno == ERANGE) return false;
    if (v & ~static_cast<unsigned long>(KEYCODE_VALID_BITS)) return false;
    a->binding = uint16_t(v);
    return true;
}

}  // namespace

// Empty pieces are skipped, so an empty list or a doubled comma is accepted. Pieces are applied as
// they are read: those before a refused one stay in force.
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

// Returns -1 to pass the key unchanged, 0 to swallow it, or 1 with the replacement in *out; *out
// is written only for 1. With gas bound to 0x1E, pressing 0x1E gives 0x48 and releasing it gives
// 0xC8.
int keymap_map(uint16_t code, bool down, uint16_t* out) {
    init_once();
    uint16_t& e = sent[code & 0x1FF];
    if (!down) {
        uint16_t was = e;
        e = SENT_UP;
        // A release with no recorded press, as after a focus loss, also passes unchanged.
        if (was == SENT_THROUGH || was == SENT_UP) return -1;
        if (was == SENT_SWALLOWED) return 0;
        *out = uint16_t(was | 0x80);
        return 1;
    }
    // A key that went down untranslated keeps passing through its repeats, even if the bindings
    // become active while it is held.
    if (e == SENT_THROUGH) return -1;
    if (e != SENT_SWALLOWED && e != SENT_UP) {  // typematic repeat of a translated key
        *out = e;
        return 1;
    }
    if (!active) {
        e = SENT_THROUGH;
        return -1;
    }
    // All bindings are tried before any control's own code. With gas=0x50,brake=0x48, key 0x48
    // must reach brake's binding; a single merged loop would stop at gas and swallow it.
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

// Forgets held keys without producing any releases; the bindings and the active switch are kept.
void keymap_focus_lost() {
    init_once();
    for (auto& s : sent) s = SENT_UP;
}

// Clearing the flag makes the initialisation run again, which restores the default bindings and
// marks every key up.
void keymap_reset() {
    done = false;
    active = false;
    init_once();
}

namespace {

// SDL scan code to key code (set-1 make code, 0x100 for an extended key);
// 0 where the PC keyboard has no such key.
struct scancode_table {
    uint16_t code[SDL_SCANCODE_COUNT] = {};
    // Runs at compile time. The loops rely on SDL numbering letters, 1 to 9, F1 to F10 and keypad
    // 1 to 9 consecutively; SDL puts 0 after 9, so it is set apart.
    constexpr scancode_table() {
        const uint16_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (int i = 0; i < 26; i++) code[SDL_SCANCODE_A + i] = letters[i];
        for (int i = 0; i < 9; i++) code[SDL_SCANCODE_1 + i] = uint16_t(0x02 + i);
        code[SDL_SCANCODE_0] = 0x0B;
        for (int i = 0; i < 10; i++) code[SDL_SCANCODE_F1 + i] = uint16_t(0x3B + i);
        code[SDL_SCANCODE_F11] = 0x57;
        code[SDL_SCANCODE_F12] = 0x58;
        code[SDL_SCANCODE_RETURN] = 0x1C;
        code[SDL_SCANCODE_ESCAPE] = 0x01;
        code[SDL_SCANCODE_BACKSPACE] = 0x0E;
        code[SDL_SCANCODE_TAB] = 0x0F;
        code[SDL_SCANCODE_SPACE] = 0x39;
        code[SDL_SCANCODE_MINUS] = 0x0C;
        code[SDL_SCANCODE_EQUALS] = 0x0D;
        code[SDL_SCANCODE_LEFTBRACKET] = 0x1A;
        code[SDL_SCANCODE_RIGHTBRACKET] = 0x1B;
        code[SDL_SCANCODE_BACKSLASH] = 0x2B;
        code[SDL_SCANCODE_SEMICOLON] = 0x27;
        code[SDL_SCANCODE_APOSTROPHE] = 0x28;
        code[SDL_SCANCODE_GRAVE] = 0x29;
        code[SDL_SCANCODE_COMMA] = 0x33;
        code[SDL_SCANCODE_PERIOD] = 0x34;
        code[SDL_SCANCODE_SLASH] = 0x35;
        code[SDL_SCANCODE_CAPSLOCK] = 0x3A;
        code[SDL_SCANCODE_SCROLLLOCK] = 0x46;
        code[SDL_SCANCODE_NUMLOCKCLEAR] = 0x45;
        code[SDL_SCANCODE_INSERT] = 0x152;
        code[SDL_SCANCODE_HOME] = 0x147;
        code[SDL_SCANCODE_PAGEUP] = 0x149;
        code[SDL_SCANCODE_DELETE] = 0x153;
        code[SDL_SCANCODE_END] = 0x14F;
        code[SDL_SCANCODE_PAGEDOWN] = 0x151;
        code[SDL_SCANCODE_RIGHT] = 0x14D;
        code[SDL_SCANCODE_LEFT] = 0x14B;
        code[SDL_SCANCODE_DOWN] = 0x150;
        // The arrow keeps its 0x100 bit, so it is a different key from keypad 8 (0x48) when
        // bindings are compared.
        code[SDL_SCANCODE_UP] = 0x148;
        code[SDL_SCANCODE_KP_DIVIDE] = 0x135;
        code[SDL_SCANCODE_KP_MULTIPLY] = 0x37;
        code[SDL_SCANCODE_KP_MINUS] = 0x4A;
        code[SDL_SCANCODE_KP_PLUS] = 0x4E;
        code[SDL_SCANCODE_KP_ENTER] = 0x11C;
        const uint16_t keypad[9] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int i = 0; i < 9; i++) code[SDL_SCANCODE_KP_1 + i] = keypad[i];
        code[SDL_SCANCODE_KP_0] = 0x52;
        code[SDL_SCANCODE_KP_PERIOD] = 0x53;
        code[SDL_SCANCODE_LCTRL] = 0x1D;
        code[SDL_SCANCODE_LSHIFT] = 0x2A;
        code[SDL_SCANCODE_LALT] = 0x38;
        code[SDL_SCANCODE_RCTRL] = 0x11D;
        code[SDL_SCANCODE_RSHIFT] = 0x36;
        code[SDL_SCANCODE_RALT] = 0x138;
    }
};
constexpr scancode_table scancodes;

int put_bytes(uint8_t* out, std::initializer_list<uint8_t> bytes) {
    int n = 0;
    for (uint8_t b : bytes) out[n++] = b;
    return n;
}

}  // namespace

const char* keymap_key_name(const char* action) {
    init_once();
    const keymap_action* a = find_action(action, strlen(action));
    if (!a) return "?";
    // A control on a keypad key of its own has that key's grey twin as
    // well (the Up arrow beside keypad 8), which passes through unchanged
    // unless it is bound itself: the twin is the key a player reaches for.
    uint16_t key = a->binding;
    const uint16_t twin = uint16_t(key | 0x100);
    bool twin_free = key == a->code && key < 0x100;
    for (const auto& other : keymap_actions) twin_free = twin_free && other.binding != twin;
    for (int sc = SDL_SCANCODE_KP_1; twin_free && sc <= SDL_SCANCODE_KP_PERIOD; sc++) {
        if (scancodes.code[sc] != key) continue;
        for (int t = 0; t < SDL_SCANCODE_COUNT; t++)
            if (scancodes.code[t] == twin) key = twin;
    }
    for (int sc = 0; sc < SDL_SCANCODE_COUNT; sc++) {
        if (scancodes.code[sc] != key) continue;
        const char* name = SDL_GetScancodeName(SDL_Scancode(sc));
        if (name && *name) return name;
    }
    // a code no key of this keyboard sends (bound by number)
    static char code[16];
    snprintf(code, sizeof code, "key %#x", a->binding);
    return code;
}

// Writes the bytes for one event and returns their count, 0 for nothing to send. The buffer needs
// room for six bytes, the Pause sequence, which like Print Screen bypasses the bindings.
int key_event(int sdl_scancode, bool down, uint8_t* out) {
    // Pause and Print Screen send fixed sequences; Pause has no release.
    if (sdl_scancode == SDL_SCANCODE_PAUSE)
        return down ? put_bytes(out, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) : 0;
    if (sdl_scancode == SDL_SCANCODE_PRINTSCREEN)
        return down ? put_bytes(out, {0xE0, 0x2A, 0xE0, 0x37}) : put_bytes(out, {0xE0, 0xB7, 0xE0, 0xAA});
    if (sdl_scancode < 0 || sdl_scancode >= SDL_SCANCODE_COUNT) return 0;
    uint16_t code = scancodes.code[sdl_scancode];
    if (code == 0) return 0;
    uint16_t mapped = 0;
    switch (keymap_map(code, down, &mapped)) {
    case 0:
        return 0;
    case 1:  // the stored code's bit 7 tells a release
        down = !(mapped & 0x80);
        code = uint16_t(mapped & KEYCODE_VALID_BITS);
        break;
    default:
        break;
    }
    int n = 0;
    // An extended key gets the 0xE0 prefix and then its low byte: 0x14D is sent as E0 4D when
    // pressed and E0 CD when released.
    if (code & 0x100) out[n++] = 0xE0;
    out[n++] = down ? uint8_t(code & 0x7F) : uint8_t(code | 0x80);
    return n;
}
