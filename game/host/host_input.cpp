// Pointer and gamepad: what a DOS mouse driver and the PC game port gave
// the game. Relative mouse motion becomes mickeys scaled to the displayed
// picture (2 mickeys per game pixel, whatever the window size), the left and
// right buttons are the driver's two buttons, and the first gamepad stands in
// for the joystick.
#include <SDL3/SDL.h>

#include <cmath>

#include "host/host.h"
#include "host/host_internal.h"

namespace {

constexpr float MICKEYS_PER_PIXEL = 2.0f;
// Pending motion is kept within what one 16-bit word can report; more is
// dropped, as a real driver's counter saturated.
constexpr float MICKEY_LIMIT = 32767.0f;

float mickey_x, mickey_y;
uint8_t script_buttons;
// Presses since the game last read the buttons, as a mouse driver counts
// them: a press let go again before the next read is still seen once.
uint8_t presses;
host_pointer_query_fn pointer_query;
SDL_Gamepad* gamepad;
SDL_JoystickID gamepad_id;

float clampf(float v, float lim) {
    if (std::isnan(v)) return 0;
    return v < -lim ? -lim : v > lim ? lim : v;
}

// The integer part of a count as the driver reports it, and what is left.
int16_t take_whole(float* m) {
    // DIFFERS: the count is clamped to the 16-bit range (the pending
    // counts are kept inside it); converted unchecked, a fast mouse or a
    // huge scripted move overflowed into a move the other way.
    float whole = clampf(std::trunc(*m), MICKEY_LIMIT);
    *m -= whole;
    return int16_t(whole);
}

void open_gamepad(SDL_JoystickID id) {
    if (gamepad) return;  // the first one wins; the others are ignored
    gamepad = SDL_OpenGamepad(id);
    if (gamepad) gamepad_id = id;
}

}  // namespace

void host_mouse_motion(float xrel, float yrel, int win_w, int win_h) {
    // the largest 4:3 area of the window: the letterboxed picture
    int64_t w = win_w, h = win_h, aw, ah;
    if (3 * w > 4 * h) aw = 4 * h / 3, ah = h;
    else aw = w, ah = 3 * w / 4;
    if (aw < 1 || ah < 1) return;
    int fw, fh;
    host_frame_size(&fw, &fh);
    const float dx = xrel * MICKEYS_PER_PIXEL * float(fw) / float(aw), dy = yrel * MICKEYS_PER_PIXEL * float(fh) / float(ah);
    if (host_recording()) {  // handed over at the pump's script place
        host_record_motion(dx, dy);
        return;
    }
    mickey_x = clampf(mickey_x + dx, MICKEY_LIMIT);
    mickey_y = clampf(mickey_y + dy, MICKEY_LIMIT);
}

void host_mouse_pressed(uint8_t buttons) { presses |= buttons; }

void host_mouse_mickeys(int16_t* x, int16_t* y) {
    process_events();
    int16_t wx = take_whole(&mickey_x), wy = take_whole(&mickey_y);
    if (x) *x = wx;
    if (y) *y = wy;
}

void host_mouse_add_mickeys(float dx, float dy) {
    mickey_x = clampf(mickey_x + dx, MICKEY_LIMIT);
    mickey_y = clampf(mickey_y + dy, MICKEY_LIMIT);
}

bool host_mouse_pending_whole_zero() { return std::trunc(mickey_x) == 0 && std::trunc(mickey_y) == 0; }

void host_mouse_read(uint8_t* buttons) {
    process_events();
    uint8_t b = 0;
    if (host_recording()) {
        b = host_record_buttons();  // as the recording hands them over
    } else if (host_started() && !host_input_ignored()) {
        SDL_MouseButtonFlags f = SDL_GetMouseState(nullptr, nullptr);
        if (f & SDL_BUTTON_LMASK) b |= 1;
        if (f & SDL_BUTTON_RMASK) b |= 2;  // the middle button is not used
    }
    // DIFFERS: a press is reported down at least once, however short: the
    // button's state alone lost a click whose press and release both fell
    // between two reads (a quick tap while the game drew).
    *buttons = uint8_t(b | script_buttons | presses);
    presses = 0;
}

uint8_t host_mouse_presses() {
    process_events();
    return presses;
}

void host_mouse_set_relative(bool on) {
    if (SDL_Window* w = host_sdl_window()) SDL_SetWindowRelativeMouseMode(w, on);
}

void host_set_pointer_query(host_pointer_query_fn fn) { pointer_query = fn; }
host_pointer_query_fn host_pointer_query() { return pointer_query; }

void host_script_buttons(uint8_t press, uint8_t release) {
    script_buttons = uint8_t((script_buttons | press) & ~release);
    host_mouse_pressed(press);
}

void host_gamepad_added(uint32_t id) { open_gamepad(id); }

void host_gamepad_removed(uint32_t id) {
    if (!gamepad || id != gamepad_id) return;
    SDL_CloseGamepad(gamepad);
    gamepad = nullptr;
    // DIFFERS: another gamepad that is still connected takes over at once;
    // otherwise a player with two would have none until replugging one.
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    for (int i = 0; ids && i < count && !gamepad; i++)
        if (ids[i] != id) open_gamepad(ids[i]);
    SDL_free(ids);
}

void host_gamepad_close() {
    if (gamepad) SDL_CloseGamepad(gamepad);
    gamepad = nullptr;
}

bool host_joy_read(int16_t* x, int16_t* y, uint8_t* buttons) {
    if (!gamepad || host_input_ignored()) return false;
    int16_t jx = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
    int16_t jy = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY);
    // the d-pad pushes the stick to its end; right and down win
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_LEFT)) jx = -32768;
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_RIGHT)) jx = 32767;
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_UP)) jy = -32768;
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_DPAD_DOWN)) jy = 32767;
    uint8_t b = 0;
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_SOUTH)) b |= 1;
    if (SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_EAST)) b |= 2;
    *x = jx;
    *y = jy;
    *buttons = b;
    return true;
}

void host_input_reset() {
    mickey_x = mickey_y = 0;
    script_buttons = presses = 0;
    pointer_query = nullptr;
    host_gamepad_close();
}
