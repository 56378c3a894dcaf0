// The demonstration; see flow_demo.h.
#include "modules/flow_demo.h"

#include "host/mem.h"
#include "modules/garage_data.h"
#include "platform/input.h"
#include "platform/kbd.h"
#include "platform/lib.h"

namespace {

constexpr int16_t GLIDE_X_FIXED = 160;  // screen type 8 glides to the middle

uint16_t script_of(int16_t type) { return dg_rw(uint16_t(REMAP_LISTS + 2 * type)); }
bool has_garage_car() { return dg_rw(GARAGE_CAR) != 0; }
bool has_spares() { return dg_rw(SPARE_PARTS) != 0; }
int16_t last_type() { return dg_rsw(DEMO_LAST_TYPE); }

// A random number below n; rnd itself answers -1 (and reseeds) for n <= 0,
// which the judging takes as the keypad's 5.
int16_t below(int16_t n) { return rnd(n); }

struct pick {
    int16_t a, c;
};

// Screen types whose picks are drawn below n - 2, and those below n + 2.
bool narrow_type(int16_t t) { return t == 14 || t == 18 || t == 19 || t == 22 || t == 36; }
bool wide_type(int16_t t) { return t == 28 || t == 35; }

int16_t next_in_sequence() {
    int16_t i = dg_rsw(DEMO_SEQ_INDEX);
    // DIFFERS: the index restarts when it runs past the sequence's room;
    // the DOS program read on through whatever followed.
    if (i < 0 || i >= DEMO_SEQ_MAX) i = 0;
    int16_t v = dg_rsw(uint16_t(DEMO_SEQ + 2 * i));
    dg_ww(DEMO_SEQ_INDEX, uint16_t(i + 1));
    if (v == 2) {
        dg_ww(DEMO_SEQ_INDEX, 0);
        return 2;
    }
    return v;
}

pick choose(int16_t t, int16_t n) {
    switch (t) {
    case 8:
        dg_ww(CURSOR_GOAL_X, GLIDE_X_FIXED);
        return {below(int16_t(n + 4)), n};
    case 9: {
        int16_t c = has_garage_car() ? n : int16_t(n - 1);
        return {below(c), c};
    }
    case 12:
        return {below(n), n};
    case 10: {
        if (last_type() == 10) return {below(n), n};
        int16_t counter = dg_rsw(DEMO_COUNTER);
        int16_t a = int16_t(n - 1 - counter);
        dg_ww(DEMO_COUNTER, uint16_t(n > 0 ? (counter + 1) % n : 0));
        return {a, n};
    }
    case 11: {
        int16_t r = below(int16_t(n - 1));
        if (last_type() == 11) return {10, int16_t(n - 2)};
        return {r, int16_t(n - 2)};
    }
    case 13:
        return {below(int16_t(n - 1)), int16_t(n - 1)};
    case 37:
        return {below(int16_t(n + 1)), n};
    case 23: {
        dg_ww(DEMO_COUNTER, 4);
        int16_t a = below(n);
        return {a == 0 ? int16_t(1) : a, n};
    }
    default:
        break;
    }
    int16_t a, m = n;
    if (narrow_type(t)) {
        a = below(int16_t(n - 2));
        m = int16_t(n - 2);
    } else if (wide_type(t)) {
        a = below(int16_t(n + 2));
    } else {
        a = below(n);
    }
    switch (t) {
    case 2: a = 1; break;
    case 4: a = dg_rsw(DEMO_COUNTER) > 10 ? int16_t(m - 1) : int16_t(0); break;
    case 34:
    case 41: a = 0; break;
    case 7:
        if (!has_garage_car()) a = 0;
        break;
    case 20: a = next_in_sequence(); break;
    case 21:
        if (last_type() == 28) a = 11;
        else if (a < 9 || a == 12) a = 9;
        break;
    case 27: a = 5; break;
    case 36:
        if (last_type() == 36) a = 0;
        break;
    default: break;
    }
    return {a, m};
}

// Entry a of the script: its key, and the pointer's goal from the hotspot
// record with the entry's code among the active dialog's.
void aim_at_entry(int16_t t, uint16_t script, int16_t a) {
    const uint16_t at = uint16_t(script + 2 * a);
    dg_wb(DEMO_KEY_BYTE, dg_rb(at));
    // The byte is a key class, signed as the keyboard's menu classes are
    // (0xDF is code 17): read unsigned, no menu code was ever found and
    // the pointer never moved to its hotspot.
    const int16_t wanted = int16_t(int8_t(dg_rb(uint16_t(at + 1))) + 50);
    const int16_t root = dg_rsw(uint16_t(UI_ROOTS + 2 * t));
    for (int k = 0; k < DEMO_RECORDS_SEARCHED; k++) {
        const uint16_t rec = ui_record(uint16_t(root + k));
        if (dg_rsw(uint16_t(rec + R_CODE)) != wanted) continue;
        const int16_t x0 = dg_rsw(uint16_t(rec + R_X0)), y0 = dg_rsw(uint16_t(rec + R_Y0));
        const int16_t x1 = dg_rsw(uint16_t(rec + R_X1)), y1 = dg_rsw(uint16_t(rec + R_Y1));
        const int16_t gx = t == 8 ? GLIDE_X_FIXED : int16_t(int16_t(x0 + x1) / 2);
        const int16_t gy = int16_t(int16_t(y0 + y1) / 2);
        if (gx != 0) dg_ww(CURSOR_GOAL_X, uint16_t(gx));
        if (gy != 0) dg_ww(CURSOR_GOAL_Y, uint16_t(gy));
        return;
    }
}

bool gliding() {
    const int16_t gx = dg_rsw(CURSOR_GOAL_X), gy = dg_rsw(CURSOR_GOAL_Y);
    return (gx != 0 && gx != dg_rsw(CURSOR_X)) || (gy != 0 && gy != dg_rsw(CURSOR_Y));
}

void press_key() {
    if (dg_rb(DEMO_KEY_BYTE) == SC_F12_SCROLL) dg_wb(DEMO_KEY_BYTE, SC_ENTER);
    dg_wb(DEMO_FAST, 1);
    kbd_inject_scancode();
}

void press(int16_t t) {
    dg_wb(DEMO_MOVING, 0);
    if (t == 37) {
        if (dg_rsw(AUTO_UPSHIFTS) <= 9 && dg_rb(DEMO_KEY_BYTE) == SC_G) dg_wb(DEMO_KEY_BYTE, SC_ENTER);
        dg_ww(DEMO_LAST_TYPE, 37);
    } else if (t == 10) {
        if (last_type() == 10) {
            dg_wb(DEMO_KEY_BYTE, SC_ENTER);
            dg_ww(DEMO_LAST_TYPE, 0);
            if (has_garage_car() && has_spares()) {
                press_key();
                return;
            }
        } else {
            dg_ww(DEMO_LAST_TYPE, 10);
        }
        if (!has_garage_car()) {
            dg_wb(DEMO_KEY_BYTE, SC_N);
            press_key();
        }
        return;
    } else {
        dg_ww(DEMO_LAST_TYPE, uint16_t(t));
        if (t == 7 && !has_spares()) spare_add(FREE_PART, dg_rsw(FREE_PART_PRICE));
        if (t == 8 && !has_garage_car()) {
            uint8_t k = dg_rb(DEMO_KEY_BYTE);
            if (k == SC_ESC || k == SC_P || k == SC_G) dg_wb(DEMO_KEY_BYTE, SC_SPACE);
        }
    }
    press_key();
}

}  // namespace

int16_t demo_script_pairs(int16_t type) {
    const uint16_t s = script_of(type);
    if (dg_rb(s) == 0) return 0;
    for (int i = 1; i < 2 * DEMO_SCRIPT_MAX_PAIRS; i++)
        if (dg_rb(uint16_t(s + i)) == 0) return int16_t((i + 1) / 2);
    // DIFFERS: a script without its end is read as its first pairs only.
    return DEMO_SCRIPT_MAX_PAIRS;
}

uint8_t demo_key_pick(int16_t a, int16_t c) {
    if (a < 0) return SC_PAD5;
    if (a < c) return 0;
    static const uint8_t keys[] = {SC_ENTER, SC_SPACE, SC_UP, SC_DOWN, SC_LEFT, SC_RIGHT};
    int16_t k = int16_t(a - c);
    // A pick beyond the six keys (a forced entry on a short script) is
    // the keypad's 5, which no screen acts on.
    return k < 6 ? keys[k] : SC_PAD5;
}

void demo_step() {
    const int16_t t = dg_rsw(SCREEN_KEYS);
    // DIFFERS: a screen type without a script (none has a number outside
    // the list) makes no step instead of reading a word past the list.
    if (t < 0 || t >= DEMO_SCREEN_TYPES) return;
    if (t == 2) rnd(-1);
    if (dg_rb(DEMO_FAST)) {
        dg_wb(DEMO_KEY_BYTE, uint8_t(dg_rb(DEMO_KEY_BYTE) | 0x80));
        dg_wb(DEMO_FAST, 0);
        kbd_inject_scancode();
        return;
    }
    if (!dg_rb(DEMO_MOVING)) {
        if (dg_rsw(AUTO_UPSHIFTS) != 0 && t == 10) {
            dg_ww(AUTO_UPSHIFTS, 0);
            dg_ww(DEMO_COUNTER, 15);
        }
        const int16_t n = demo_script_pairs(t);
        const pick p = choose(t, n);
        dg_ww(DEMO_PICK, uint16_t(p.a));
        const uint8_t key = demo_key_pick(p.a, p.c);
        if (key != 0)
            dg_wb(DEMO_KEY_BYTE, key);
        else
            aim_at_entry(t, script_of(t), p.a);
    }
    if (gliding()) {
        dg_wb(DEMO_MOVING, 1);
        return;
    }
    press(t);
}
