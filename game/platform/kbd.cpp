// The keyboard interrupt handler and the key reading; see kbd.h.
#include "platform/kbd.h"

#include "host/host.h"
#include "host/keymap.h"
#include "host/mem.h"
#include "platform/sfx.h"
#include "platform/timer.h"

namespace {

constexpr uint32_t BIOS_KBD_HANDLER = 0xF000E987;
constexpr uint8_t MAKE_ESC = 0x01, MAKE_CTRL = 0x1D, MAKE_A = 0x1E, MAKE_Z = 0x2C, MAKE_DEMO_KEY = 0x32;
constexpr uint8_t PREFIX_FIRST = 0xE0;  // 0xE0 and 0xE1 prefixes, and above
constexpr uint8_t BREAK = 0x80;
constexpr int REMAP_BACKUP_MAX = REMAP_LIST_MAX + 2;  // the list, the extra pair, the end

uint8_t shift_dir;

// DIFFERS: the held flags of direction classes 226 to 239 are kept here.
// At KEY_HELD + class they would lie over demo_key, click_flag, sound_on,
// spk_enabled, key_code and old_kbd_vector, so that a remap list naming
// such a class changed those variables (and classes 236, 237 and 239 began
// "held" by the vector's bytes, their first press lost). Only classes 240
// to 255 have their flags in the data segment.
constexpr uint8_t KEY_CLASS_HELD_IN_IMAGE = 240;
uint8_t low_held[KEY_CLASS_HELD_IN_IMAGE - KEY_CLASS_DIR_FIRST];

bool held(uint8_t c) {
    return c >= KEY_CLASS_HELD_IN_IMAGE ? dg_rb(uint16_t(KEY_HELD + c)) != 0 : low_held[c - KEY_CLASS_DIR_FIRST] != 0;
}
void held_set(uint8_t c, bool on) {
    if (c >= KEY_CLASS_HELD_IN_IMAGE)
        dg_wb(uint16_t(KEY_HELD + c), on ? 1 : 0);
    else
        low_held[c - KEY_CLASS_DIR_FIRST] = on ? 1 : 0;
}

// The acknowledge of the keyboard controller: port 0x61 read, written back
// with bit 7 set, then the value read. The speaker bits stay as they are.
void port61_ack() {
    uint8_t v = host_port61_get();
    host_port61(uint8_t(v | 0x80));
    host_port61(v);
}

void dir_press(uint8_t c) {
    if (held(c)) return;  // typematic repeats change nothing
    held_set(c, true);
    int8_t dx = int8_t(dg_rb(uint16_t(KEY_DIR_PAIRS + c))), dy = int8_t(dg_rb(uint16_t(KEY_DIR_PAIRS + c + 1)));
    dg_ww(CURSOR_KEYS_OFF, 0xFFFF);
    dg_wb(CURSOR_KEY_DX, uint8_t(dg_rb(CURSOR_KEY_DX) + dx));
    dg_wb(CURSOR_KEY_DY, uint8_t(dg_rb(CURSOR_KEY_DY) + dy));
    dg_ww(CURSOR_KEYS_OFF, 0);
    dg_ww(CURSOR_KEY_LAST, uint16_t(uint8_t(dx) | uint8_t(dy) << 8));
}

void dir_release(uint8_t c) {
    if (!held(c)) return;
    held_set(c, false);
    int8_t dx = int8_t(dg_rb(uint16_t(KEY_DIR_PAIRS + c))), dy = int8_t(dg_rb(uint16_t(KEY_DIR_PAIRS + c + 1)));
    dg_ww(CURSOR_KEYS_OFF, 0xFFFF);
    dg_wb(CURSOR_KEY_DX, uint8_t(dg_rb(CURSOR_KEY_DX) - dx));
    dg_wb(CURSOR_KEY_DY, uint8_t(dg_rb(CURSOR_KEY_DY) - dy));
    dg_ww(CURSOR_KEYS_OFF, 0);
}

// A press of class c, whatever its make code.
void press(uint8_t c) {
    if (c == 0) return;
    if (c >= KEY_CLASS_DIR_FIRST) {
        dir_press(c);
    } else if (c == KEY_CLASS_BUTTON1) {
        if (dg_rb(BUTTON_STATE) == 0) {
            dg_wb(BUTTON1_CODE, KEY_CLASS_BUTTON1);
            dg_wdw(BUTTON1_AT, dg_rdw(CURSOR_POS));
            dg_ww(CURSOR_KEYS_OFF, 0);
        }
        dg_wb(CLICK_FLAG, 1);
        dg_wb(BUTTON_STATE, uint8_t(dg_rb(BUTTON_STATE) | 1));
        dg_ww(QUIT_REQUEST, 1);
    } else if (c == KEY_CLASS_BUTTON2) {
        if (dg_rb(BUTTON_STATE) == 0) {
            dg_wb(BUTTON2_CODE, KEY_CLASS_BUTTON2);
            dg_wdw(BUTTON2_AT, dg_rdw(CURSOR_POS));
            dg_ww(CURSOR_KEYS_OFF, 0);
        }
    } else if (c == KEY_CLASS_SOUND) {
        dg_wb(SOUND_ON, uint8_t(dg_rb(SOUND_ON) ^ 1));
    } else {
        dg_wb(KEY_CODE, c);  // a key not yet read is overwritten
    }
}

// The class of a make code; make codes are below 0x80, so every one has its
// entry (those above 85 share the last).
uint8_t class_of(uint8_t make) { return dg_rb(uint16_t(KBD_MAP + (make > KBD_MAP_LAST - 1 ? KBD_MAP_LAST : make))); }

// The common path: class by the table, press or release.
void common(uint8_t s) {
    uint8_t m = s & 0x7F, c = class_of(m);
    if (c == 0) return;
    bool make = s < BREAK;
    if (c >= KEY_CLASS_DIR_FIRST) {
        if (make) dir_press(c);
        else dir_release(c);
    } else if (make) {
        press(c);
    } else if (c == KEY_CLASS_BUTTON1) {
        dg_wb(BUTTON_STATE, uint8_t(dg_rb(BUTTON_STATE) & ~1));
        dg_ww(CURSOR_KEYS_OFF, 0);
    }
}

// Puts back the classes saved in the backup (those from lo to hi only).
void restore_backup(uint8_t lo, uint8_t hi) {
    for (int i = 0; i < REMAP_BACKUP_MAX; i++) {
        uint16_t at = uint16_t(REMAP_BACKUP + 2 * i);
        uint8_t code = dg_rb(at), cls = dg_rb(uint16_t(at + 1));
        if (code == 0) break;
        if (code > KBD_MAP_LAST || cls < lo || cls > hi) continue;
        dg_wb(uint16_t(KBD_MAP + code), cls);
    }
}

// Applies one (make code, class) pair, saving the class it replaces.
void remap_pair(uint16_t from, int* n) {
    uint8_t code = dg_rb(from), cls = dg_rb(uint16_t(from + 1));
    // DIFFERS: a pair whose make code lies beyond the class table is
    // skipped; stored, it would overwrite the variables after the table.
    // So is one with make code 0 (the extra pair of a screen that has
    // none): as written it is applied too, but its backup entry reads as
    // the backup's end, so the class it put into entry 0 was never put
    // back; no key sends make code 0.
    if (code == 0 || code > KBD_MAP_LAST) return;
    uint16_t at = uint16_t(REMAP_BACKUP + 2 * *n);
    dg_wb(at, code);
    dg_wb(uint16_t(at + 1), dg_rb(uint16_t(KBD_MAP + code)));
    dg_wb(uint16_t(KBD_MAP + code), cls);
    (*n)++;
}

void clear_directions() {
    dg_wb(CURSOR_KEY_DX, 0);
    dg_wb(CURSOR_KEY_DY, 0);
    dg_ww(CURSOR_KEY_LAST, 0);
    for (int i = 0; i < KEY_HELD_HIGH_COUNT; i++) dg_wb(uint16_t(KEY_HELD_HIGH + i), 0);
    // the flags kept beside the table are cleared with the sums they count in
    for (uint8_t& f : low_held) f = 0;
}

}  // namespace

void kbd_install() {
    for (uint8_t& f : low_held) f = 0;
    dg_wfar(OLD_KBD_VECTOR, BIOS_KBD_HANDLER);
    host_set_kbd_handler(kbd_isr);
    host_set_focus_lost_handler(kbd_focus_lost);
}

void kbd_restore() {
    host_set_kbd_handler(nullptr);
    host_set_focus_lost_handler(nullptr);
}

void kbd_isr(uint8_t s) {
    port61_ack();
    const uint8_t m = s & 0x7F;
    if (dg_rw(DEMO_RUNNING) != 0) {
        // the demo listens to Esc, the make code 0x32 and Ctrl only
        if (s == MAKE_ESC) {
            dg_ww(DEMO_RUNNING, uint16_t(DEMO_ABORTED));
        } else if (s == MAKE_DEMO_KEY) {
            // Both ways are a press for the make byte (the common path
            // presses a make); they part only for a break, and the break
            // 0xB2 is not this byte: as written, it is ignored with every
            // other byte. A direction the demo's key presses in a race is
            // then never released by it, which no demonstration step needs.
            if (dg_rb(RACING)) common(s);
            else press(class_of(s));
        } else if (m == MAKE_CTRL) {
            common(s);
        }
        return;
    }
    if (s >= PREFIX_FIRST) return;  // an extended key acts as its twin
    if (dg_rb(RACING)) {
        if (s == MAKE_A || s == MAKE_Z) {
            shift_dir = s == MAKE_A ? 1 : 0xFF;
            return;
        }
        if (s == (MAKE_A | BREAK) || s == (MAKE_Z | BREAK)) return;
    }
    if (m > KBD_MAP_LAST - 1) {
        press(class_of(m));  // make or break, a press of the shared class
        return;
    }
    common(s);
}

uint8_t key_read() {
    uint8_t c = dg_rb(KEY_CODE);
    dg_wb(KEY_CODE, 0);
    return c;
}

uint8_t kbd_take_shift_dir() {
    uint8_t d = shift_dir;
    shift_dir = 0;
    return d;
}

void kbd_focus_lost() {
    bool demo = dg_rw(DEMO_RUNNING) != 0, racing = dg_rb(RACING) != 0;
    for (uint8_t m = 1; m <= KBD_MAP_LAST - 1; m++) {
        port61_ack();
        if (demo && m != MAKE_CTRL) continue;
        if (!demo && racing && (m == MAKE_A || m == MAKE_Z)) continue;
        uint8_t c = class_of(m);
        if (c >= KEY_CLASS_DIR_FIRST) {
            dir_release(c);
        } else if (c == KEY_CLASS_BUTTON1) {
            dg_wb(BUTTON_STATE, uint8_t(dg_rb(BUTTON_STATE) & ~1));
            dg_ww(CURSOR_KEYS_OFF, 0);
        }
    }
    keymap_focus_lost();
}

void kbd_remap_screen(uint16_t t) {
    if (dg_rw(DEMO_RUNNING) != 0) dg_wb(DEMO_KEY_BYTE, 0);
    dg_ww(SCREEN_KEYS, t);
    clear_directions();
    if (dg_rb(REMAP_ACTIVE) != 0) restore_backup(0, 255);
    dg_wb(REMAP_ACTIVE, uint8_t(t));
    uint16_t list = dg_rw(uint16_t(REMAP_LISTS + 2 * t));
    int n = 0;
    for (int i = 0; i < REMAP_LIST_MAX; i++) {
        uint16_t pair = uint16_t(list + 2 * i);
        if (dg_rb(pair) == 0) break;
        remap_pair(pair, &n);
    }
    remap_pair(dg_rw(REMAP_EXTRA), &n);
    dg_wb(uint16_t(REMAP_BACKUP + 2 * n), 0);
}

uint16_t kbd_remap_restore(uint16_t keep_text) {
    clear_directions();
    uint8_t was = dg_rb(REMAP_ACTIVE);
    if (was != 0) {
        if (keep_text != 0) {
            restore_backup(32, 127);
        } else {
            restore_backup(0, 255);
            dg_wb(REMAP_ACTIVE, 0);
        }
    }
    return was;
}

void kbd_text_mode_on(uint16_t keep_space) {
    dg_wb(KBD_MAP + 14, 8);     // Backspace
    dg_wb(KBD_MAP + 51, 0x2C);  // comma
    dg_wb(KBD_MAP + 52, 0x2E);  // full stop
    dg_wb(BUTTON_STATE, uint8_t(dg_rb(BUTTON_STATE) & ~1));
    if (keep_space == 0) dg_wb(KBD_MAP + 57, ' ');
}

void kbd_text_mode_off() {
    dg_wb(KBD_MAP + 14, 0);
    dg_wb(KBD_MAP + 51, 0);
    dg_wb(KBD_MAP + 52, 0);
    dg_wb(KBD_MAP + 57, KEY_CLASS_BUTTON1);  // Space clicks again
}

// The demonstration's keys take the interrupt's own path, which the
// running demonstration otherwise keeps closed to real keys.
void kbd_inject_scancode() { common(dg_rb(DEMO_KEY_BYTE)); }
