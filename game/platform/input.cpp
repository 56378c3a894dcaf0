// Mouse, joystick, the input reset and the input waits; see input.h.
#include "platform/input.h"

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/kbd.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace {

constexpr uint8_t BUTTON_KEY = 1, BUTTON_JOY = 2, BUTTON_MOUSE = 4;
constexpr uint8_t MOUSE_CLICK_CODE = 1;
constexpr int KEY_QUIET_TICKS = 10;
constexpr uint32_t KEY_DRAIN_TICK_LIMIT = 0x7FFFFFF5;
constexpr int JOY_SCALE = 255, JOY_FULL = 32767, JOY_MID = 256;
constexpr uint32_t PAL_CYCLE_EVERY = 16;
constexpr uint8_t PAL_CYCLE_FIRST_REG = 6;

// The tick of the last colour rotation, so a tick rotates once.
bool pal_rotated_any;
uint32_t pal_rotated_tick;

// The pointer left the hotspot region: the dialog engine finds the hotspot
// under it (which sets the region and hot_code again) and shows its help
// line. Set at start-up by the garage's hook registration, as the dialog
// engine sits above this layer; until then only the hotspot query runs.
void query_only(int16_t x, int16_t y) { modules.hotspot_query(x, y); }
void (*pointer_help)(int16_t x, int16_t y) = query_only;

bool music_gated_on() { return dg_rw(MUSIC_ON) != 0 && dg_rb(SPK_ENABLED) != 0; }

uint32_t ticks_now() { return dg_rdw(TICK_COUNT); }
bool reached(uint32_t t) { return int32_t(ticks_now() - t) >= 0; }

// One axis of the pending motion through its remainder and shift count.
int16_t scale_axis(uint16_t remainder_at, uint16_t shift_at, int16_t mickeys) {
    int16_t r = int16_t(dg_rw(remainder_at) + uint16_t(mickeys));
    // the shift count is the image's word; a count of 16 or more leaves
    // nothing of a 16-bit value, as on the processor
    unsigned shift = dg_rw(shift_at) & 31;
    int16_t step;
    if (r < 0) {
        uint32_t m = uint32_t(uint16_t(-int32_t(r))) >> shift;
        step = int16_t(-int32_t(m));
        if (m != 0) r = 0;
    } else {
        step = int16_t(uint32_t(r) >> shift);
        if (step != 0) r = 0;
    }
    dg_ww(remainder_at, uint16_t(r));
    return step;
}

void record_click(uint8_t code) {
    if (dg_rb(BUTTON_STATE) != 0) return;
    dg_wb(BUTTON1_CODE, code);
    dg_wdw(BUTTON1_AT, dg_rdw(CURSOR_POS));
}

void set_button_bit(uint8_t bit, bool down) {
    uint8_t s = dg_rb(BUTTON_STATE);
    dg_wb(BUTTON_STATE, down ? uint8_t(s | bit) : uint8_t(s & ~bit));
}

void empty_timer_queue() {
    dg_ww(TQ_FIRST, 0xFFFF);
    dg_ww(TQ_LAST, 0xFFFF);
    dg_ww(TQ_FREE, 0);
    dg_wdw(TQ_FIRST_DUE, uint32_t(TQ_NONE_DUE));
    dg_ww(TQ_FLAGS_WORD, 0);
    // the five records on the free list in order
    for (int i = 0; i < 5; i++)
        dg_ww(uint16_t(TQ_RECORDS + TQ_RECORD_SIZE * i + TQ_EARLIER), i < 4 ? uint16_t(i + 1) : 0xFFFF);
}

// Keys are read and dropped until none has come for 10 ticks in a row.
void drain_keys() {
    if (ticks_now() > KEY_DRAIN_TICK_LIMIT) return;
    uint32_t quiet_since = ticks_now();
    for (;;) {
        if (key_read() != 0) quiet_since = ticks_now();
        if (ticks_now() - quiet_since >= uint32_t(KEY_QUIET_TICKS)) return;
        host_pump();
    }
}

void colour_cycle() {
    uint32_t t = ticks_now();
    if (t % PAL_CYCLE_EVERY != 0 || dg_rb(PAL_CYCLE_ON) == 0 || !music_gated_on()) return;
    if (pal_rotated_any && pal_rotated_tick == t) return;
    pal_rotated_any = true;
    pal_rotated_tick = t;
    pal_cycle_rotate();
}

// DIFFERS: the region's high edges are outside it, as they are outside
// the hotspot the lookup found (a hotspot's right and bottom edges, and
// the left or top edge of the next one, where a region without a hotspot
// ends). Taken as inside, a pointer that came onto the edge from one side
// kept the answer of that side, though the lookup there gives the other:
// the help line named one thing and a click on the spot did another, as
// the pointer's way went.
bool in_hot_region(int16_t x, int16_t y) {
    int16_t xl = dg_rsw(HOT_REGION), xh = dg_rsw(HOT_REGION + 2), yl = dg_rsw(HOT_REGION + 4),
            yh = dg_rsw(HOT_REGION + 6);
    return x >= xl && x < xh && y >= yl && y < yh;
}

int16_t clamp16(int16_t v, int16_t hi) { return v < 0 ? 0 : v > hi ? hi : v; }

}  // namespace

void input_set_pointer_help(void (*help)(int16_t x, int16_t y)) { pointer_help = help ? help : query_only; }

// --- the mouse driver ------------------------------------------------------------------

int16_t mouse_reset() {
    host_set_pointer_query(pointer_query);
    host_mouse_set_relative(true);
    host_mouse_mickeys(nullptr, nullptr);
    return -1;
}

bool pointer_query(int16_t* x, int16_t* y) {
    *x = dg_rsw(CURSOR_X);
    *y = dg_rsw(CURSOR_Y);
    return true;
}

uint16_t mouse_buttons() {
    uint8_t b = 0;
    host_mouse_read(&b);
    dg_ww(MOUSE_LEFT, b & 1 ? 1 : 0);
    dg_ww(MOUSE_RIGHT, b & 2 ? 2 : 0);
    return dg_rw(MOUSE_RIGHT);
}

void mouse_motion(int16_t* dx, int16_t* dy) { host_mouse_mickeys(dx, dy); }

void mouse_poll() {
    int16_t dx = 0, dy = 0;
    mouse_motion(&dx, &dy);
    dg_ww(MOUSE_DX, uint16_t(scale_axis(MOUSE_SCALE, MOUSE_SCALE + 4, dx)));
    dg_ww(MOUSE_DY, uint16_t(scale_axis(MOUSE_SCALE + 2, MOUSE_SCALE + 6, dy)));
    const bool pressed_anew = (host_mouse_presses() & 1) != 0;
    mouse_buttons();
    bool left = dg_rw(MOUSE_LEFT) != 0;
    // DIFFERS: a press since the last poll is a new click even when no poll
    // saw the button let go after the click before: both fell while the
    // game drew (a bolt falling in the engine bay), and the second click,
    // the button down again at the next poll, was taken for the first one
    // still held and lost.
    if (left && pressed_anew) set_button_bit(BUTTON_MOUSE, false);
    if (left) record_click(MOUSE_CLICK_CODE);
    set_button_bit(BUTTON_MOUSE, left);
}

// --- the joystick ---------------------------------------------------------------------

void joy_read() {
    int16_t x, y;
    uint8_t b;
    if (!host_joy_read(&x, &y, &b)) return;
    auto axis = [](int16_t a, uint16_t centre_at) {
        return uint16_t(int32_t(a) * JOY_SCALE / JOY_FULL + JOY_MID - dg_rsw(centre_at));
    };
    dg_ww(JOY_X, axis(x, JOY_CENTRE_X));
    dg_ww(JOY_Y, axis(y, JOY_CENTRE_Y));
    dg_wb(JOY_BUTTONS, b);
    if (b) record_click(b);
    set_button_bit(BUTTON_JOY, b != 0);
}

bool joy_connected_idle() {
    int16_t x, y;
    uint8_t b = 0;
    return host_joy_read(&x, &y, &b) && b == 0;
}

// --- resets and waits -----------------------------------------------------------------

void input_reset() {
    empty_timer_queue();
    drain_keys();
    dg_wdw(INPUT_DEADLINE, 0);
    if (dg_rw(DEMO_RUNNING) == 0 && dg_rb(MOUSE_PRESENT)) {
        mouse_poll();
        dg_ww(MOUSE_SCALE, 0);
        dg_ww(MOUSE_SCALE + 2, 0);
    }
    dg_wb(BUTTON1_CODE, 0);
    dg_wb(CURSOR_KEY_DX, 0);
    dg_wb(CURSOR_KEY_DY, 0);
    dg_ww(CURSOR_KEY_LAST, 0);
    // DIFFERS: a mouse button still held from the click that left the
    // last screen stays marked as held, so that it is not taken for a new
    // click on the next one: screens change here within a click's length,
    // and the garage took the click on a screen's "Done" for the thing
    // under it
    const bool held = dg_rw(DEMO_RUNNING) == 0 && dg_rb(MOUSE_PRESENT) && dg_rw(MOUSE_LEFT) != 0;
    dg_wb(BUTTON_STATE, held ? BUTTON_MOUSE : 0);
    for (int i = 0; i < KEY_HELD_HIGH_COUNT; i++) dg_wb(uint16_t(KEY_HELD_HIGH + i), 0);
}

void click_clear() {
    dg_wb(CURSOR_MOVED, 1);
    dg_ww(HOT_REGION + 2, 0xFFFF);  // the next lookup is not served from the cache
    dg_ww(HOT_CODE, uint16_t(HOT_NONE));
    dg_wb(BUTTON1_CODE, 0);
    dg_wb(BUTTON2_CODE, 0);
    key_read();
}

void pal_cycle_rotate() {
    uint8_t a = dg_rb(PAL_CYCLE), b = dg_rb(PAL_CYCLE + 1), c = dg_rb(PAL_CYCLE + 2);
    // the third takes the second's colour, the first the third's, the
    // second the first's
    const uint8_t now[3] = {c, a, b};
    for (int i = 0; i < 3; i++) {
        dg_wb(uint16_t(PAL_CYCLE + i), now[i]);
        ega_set_palreg(int16_t(PAL_CYCLE_FIRST_REG + i), now[i]);
    }
}

int16_t ui_wait(int16_t ticks) {
    const uint32_t end = ticks_now() + uint32_t(int32_t(ticks));
    const bool key_mode = dg_rw(KEY_WAIT_MODE) != 0;
    // DIFFERS: the DOS program first printed two status texts of its own
    // when the keys in force were those of screen type 22. A screen type is
    // the number of the dialog that set the keys (ui_menu, list_box), and
    // no screen of the game pushes dialog 22: not the garage and its jobs,
    // the classifieds, the saved games, the town, the drive-in, the races,
    // the endings nor the toolkit's message boxes. Which texts it printed
    // and where they lie in the program's data is not known, so nothing is
    // printed; a screen type of 22 waits as any other.
    for (;;) {
        host_pump();
        if (dg_rsw(DEMO_RUNNING) == DEMO_ABORTED && dg_rsw(DEMO_ABORT) != DEMO_ABORTED) {
            dg_ww(DEMO_ABORT, uint16_t(DEMO_ABORTED));
            platform_exit();
        }
        colour_cycle();

        uint8_t key = key_read();
        if (key >= 1 && key <= 127) {
            if (key_mode) {
                dg_ww(WAIT_KEY, key);
                return UI_KEY_OR_CLICK;
            }
            if (key == KEY_QUIT) platform_exit();
        } else if (key >= 128) {
            if (key != KEY_MENU_MUSIC) return int16_t(int8_t(key) + 50);  // a menu command
            if (dg_rw(SND_CHANNEL_NO) == 1) music_toggle();  // the music channel is current
        }

        tq_fire_due();

        const bool demo = dg_rw(DEMO_RUNNING) != 0;
        if (dg_rb(MOUSE_PRESENT) && !demo) {
            mouse_poll();
            int16_t mdx = dg_rsw(MOUSE_DX), mdy = dg_rsw(MOUSE_DY);
            if (mdx != 0 || mdy != 0) dg_wb(CURSOR_MOVED, 1);
            if (dg_rb(CURSOR_MOVED)) {
                // DIFFERS: the position stays on the screen while the pointer
                // is hidden too, as a mouse driver keeps its own within its
                // range. Unbounded, a hand on the mouse during a race or a
                // drive carried it far off the screen, and the clicks on the
                // next screen landed nowhere.
                dg_ww(CURSOR_X, uint16_t(clamp16(int16_t(dg_rw(CURSOR_X) + uint16_t(mdx)), CURSOR_X_MAX)));
                dg_ww(CURSOR_Y, uint16_t(clamp16(int16_t(dg_rw(CURSOR_Y) + uint16_t(mdy)), CURSOR_Y_MAX)));
            }
        }

        if (dg_rb(BUTTON1_CODE) != 0 || dg_rb(BUTTON2_CODE) != 0) {
            dg_wb(CLICK_CODE, dg_rb(BUTTON1_CODE));
            dg_wb(BUTTON1_CODE, 0);
            dg_wb(BUTTON2_CODE, 0);
            if (dg_rw(MSG_SHOWING) != 0) {
                dg_ww(WAIT_KEY, 0);
                return UI_KEY_OR_CLICK;
            }
            if (dg_rw(UI_DEPTH) != 0) {
                int16_t x = dg_rsw(BUTTON1_AT), y = dg_rsw(BUTTON1_AT + 2);
                uint16_t code = in_hot_region(x, y) ? dg_rw(HOT_CODE) : modules.hotspot_query(x, y);
                if (code != 0) return int16_t(code);
            }
            if (key_mode) {
                dg_ww(WAIT_KEY, 0);
                return UI_KEY_OR_CLICK;
            }
        } else if (dg_rdw(INPUT_DEADLINE) != 0 && int32_t(ticks_now() - dg_rdw(INPUT_DEADLINE)) > 0) {
            dg_wdw(INPUT_DEADLINE, 0);
            return UI_DEADLINE;
        }

        if (int8_t(dg_rb(CURSOR_KEYS_ON)) > 0 && dg_rb(CURSOR_MOVED)) {
            int16_t x = clamp16(dg_rsw(CURSOR_X), CURSOR_X_MAX), y = clamp16(dg_rsw(CURSOR_Y), CURSOR_Y_MAX);
            dg_ww(CURSOR_X, uint16_t(x));
            dg_ww(CURSOR_Y, uint16_t(y));
            dg_ww(CURSOR_SHOWN_X, uint16_t(x));
            dg_ww(CURSOR_SHOWN_Y, uint16_t(y));
            dg_wb(CURSOR_MOVED, 0);
            cursor_redraw(x, y);
            if (dg_rw(UI_DEPTH) != 0 && !in_hot_region(x, y)) pointer_help(x, y);
        }

        if (reached(end)) return 0;
    }
}

int16_t wait_ticks_or_input(int16_t ticks) {
    dg_ww(KEY_WAIT_MODE, 1);
    dg_wdw(INPUT_DEADLINE, ticks_now() + uint32_t(int32_t(ticks)));
    int16_t r = ui_wait(30000);
    dg_wdw(INPUT_DEADLINE, 0);
    dg_ww(KEY_WAIT_MODE, 0);
    return r;
}

void wait_click_or_key(int16_t ticks) {
    const uint32_t end = ticks_now() + uint32_t(int32_t(ticks));
    // DIFFERS: a button still down from the click that led here (the
    // calendar's, a screen's last) ends the wait only once it has been
    // let go and pressed again, as a held button is no new click in the
    // other waits: the wait took the hand still on the button, and the
    // calendar went before it was ever seen.
    bool mouse_held = dg_rb(MOUSE_PRESENT) && dg_rw(MOUSE_LEFT) != 0;
    bool joy_held = dg_rb(JOY_PRESENT) && dg_rb(JOY_BUTTONS) != 0;
    while (!reached(end)) {
        host_pump();
        if (dg_rb(BUTTON1_CODE) != 0) {
            dg_wb(BUTTON1_CODE, 0);
            return;
        }
        if (dg_rb(MOUSE_PRESENT)) {
            mouse_buttons();
            const bool down = dg_rw(MOUSE_LEFT) != 0;
            if (down && !mouse_held) return;
            mouse_held = mouse_held && down;
        }
        if (dg_rb(JOY_PRESENT)) {
            joy_read();
            const bool down = dg_rb(JOY_BUTTONS) != 0;
            if (down && !joy_held) return;
            joy_held = joy_held && down;
        }
        uint8_t key = key_read();
        if (key == KEY_ENTER || key == KEY_ESC) return;
        if (key == KEY_MUSIC) music_toggle();
    }
}
