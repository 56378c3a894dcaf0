// Input devices through SDL itself: key events with the race bindings into
// the game's keyboard handler, mouse motion into mickeys, and a virtual
// gamepad (SDL's virtual joystick API) as the game's joystick, plugged and
// unplugged while the game runs. A window on SDL's dummy driver.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "host/host.h"
#include "host/host_internal.h"
#include "host/keymap.h"
#include "input_fixture.h"
#include "platform/input.h"

namespace {

struct Devices : ::testing::Test {
    test::temp_dir dir;
    void SetUp() override {
        test::load_demo_image();
        modules_init();
        keymap_reset();
        host_input_reset();
        host_set_script(nullptr);
        ASSERT_TRUE(host_init(dir.path.c_str(), 1, false));
        kbd_install();
    }
    void TearDown() override {
        kbd_restore();
        race_isr_leave();
        keymap_reset();
        host_shutdown();
        host_input_reset();
        host_time_reset();
    }
    static void key(SDL_Scancode sc, bool down) {
        host_queue_key_event(sc, down, false, false);
        process_events();
    }
    static int8_t dy() { return int8_t(dg_rb(CURSOR_KEY_DY)); }
};

TEST_F(Devices, RaceBindingsApplyOnlyWhileRacing) {
    ASSERT_TRUE(keymap_parse("gas=0x11"));  // W stands for the Up key
    dg_wb(RACING, 1);
    race_isr_enter();
    key(SDL_SCANCODE_W, true);
    EXPECT_EQ(dy(), -1);  // the demo's Up: pointer up
    EXPECT_EQ(key_read(), 0);
    key(SDL_SCANCODE_W, false);
    EXPECT_EQ(dy(), 0);
    key(SDL_SCANCODE_KP_8, true);  // the control's own key is dead
    EXPECT_EQ(dy(), 0);
    key(SDL_SCANCODE_KP_8, false);
    key(SDL_SCANCODE_UP, true);  // the arrow (E0 48) still is Up
    EXPECT_EQ(dy(), -1);
    key(SDL_SCANCODE_UP, false);
    // pressed in the race, released after it: released as it was pressed
    key(SDL_SCANCODE_W, true);
    race_isr_leave();
    dg_wb(RACING, 0);
    key(SDL_SCANCODE_W, false);
    EXPECT_EQ(dy(), 0);
    // out of the race W is W
    key(SDL_SCANCODE_W, true);
    EXPECT_EQ(key_read(), 'W');
    key(SDL_SCANCODE_W, false);
}

TEST_F(Devices, FocusLossReleasesKeysHeldThroughTheBindings) {
    ASSERT_TRUE(keymap_parse("gas=0x11"));
    dg_wb(RACING, 1);
    race_isr_enter();
    key(SDL_SCANCODE_W, true);
    key(SDL_SCANCODE_LEFT, true);
    ASSERT_EQ(dy(), -1);
    ASSERT_EQ(int8_t(dg_rb(CURSOR_KEY_DX)), -1);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(host_sdl_window());
    SDL_PushEvent(&e);
    process_events();
    EXPECT_EQ(dy(), 0);
    EXPECT_EQ(int8_t(dg_rb(CURSOR_KEY_DX)), 0);
    // the bindings forgot the key too: pressed again it counts again
    key(SDL_SCANCODE_W, true);
    EXPECT_EQ(dy(), -1);
}

TEST_F(Devices, MouseMotionBecomesMickeysScaledToThePicture) {
    int16_t x = 0, y = 0;
    // a full-screen 1920 by 1080 window shows the picture in 1440 by 1080
    host_mouse_motion(720, 540, 1920, 1080);
    host_mouse_mickeys(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);
    // a tall window: 800 by 1200 shows it in 800 by 600
    host_mouse_motion(-400, 0, 800, 1200);
    host_mouse_mickeys(&x, &y);
    EXPECT_EQ(x, -320);
    // through the window's own events (320 by 240 at scale 1): a third of
    // a mickey per event adds up
    for (int i = 0; i < 3; i++) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = SDL_GetWindowID(host_sdl_window());
        e.motion.xrel = 1.0f / 6;
        e.motion.yrel = 0;
        SDL_PushEvent(&e);
        host_mouse_mickeys(&x, &y);
        EXPECT_EQ(x, i < 2 ? 0 : 1) << i;
    }
}

// A virtual gamepad whose axes and buttons the test sets.
struct pad {
    SDL_JoystickID id = 0;
    SDL_Joystick* joy = nullptr;
    pad() {
        SDL_VirtualJoystickDesc d;
        SDL_INIT_INTERFACE(&d);
        d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        d.naxes = SDL_GAMEPAD_AXIS_COUNT;
        d.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        d.name = "test pad";
        id = SDL_AttachVirtualJoystick(&d);
        if (id) joy = SDL_OpenJoystick(id);
    }
    void unplug() {
        if (joy) SDL_CloseJoystick(joy);
        joy = nullptr;
        if (id) SDL_DetachVirtualJoystick(id);
        id = 0;
    }
    ~pad() { unplug(); }
    void axes(int16_t x, int16_t y) {
        SDL_SetJoystickVirtualAxis(joy, SDL_GAMEPAD_AXIS_LEFTX, x);
        SDL_SetJoystickVirtualAxis(joy, SDL_GAMEPAD_AXIS_LEFTY, y);
    }
    void button(SDL_GamepadButton b, bool down) { SDL_SetJoystickVirtualButton(joy, b, down); }
};

struct joy_state {
    bool present;
    int16_t x, y;
    uint8_t b;
};
joy_state read_joy() {
    process_events();  // the pump updates the devices
    joy_state s{false, 0, 0, 0};
    s.present = host_joy_read(&s.x, &s.y, &s.b);
    return s;
}

TEST_F(Devices, AVirtualGamepadIsTheJoystick) {
    EXPECT_FALSE(read_joy().present);
    pad p;
    ASSERT_NE(p.id, 0u) << SDL_GetError();
    ASSERT_TRUE(read_joy().present);  // picked up at the next pump
    struct row {
        int16_t ax, ay;
        std::vector<SDL_GamepadButton> held;
        int16_t x, y;
        uint8_t b;
    };
    const row rows[] = {
        {1000, -2000, {}, 1000, -2000, 0},
        {0, 0, {SDL_GAMEPAD_BUTTON_SOUTH}, 0, 0, 1},
        {0, 0, {SDL_GAMEPAD_BUTTON_EAST}, 0, 0, 2},
        {0, 0, {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_UP}, -32768, -32768, 0},
        // right and down win over left and up
        {5, 5, {SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, SDL_GAMEPAD_BUTTON_DPAD_UP,
                SDL_GAMEPAD_BUTTON_DPAD_DOWN, SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST},
         32767, 32767, 3},
    };
    const SDL_GamepadButton all[] = {SDL_GAMEPAD_BUTTON_SOUTH, SDL_GAMEPAD_BUTTON_EAST,
                                     SDL_GAMEPAD_BUTTON_DPAD_LEFT, SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
                                     SDL_GAMEPAD_BUTTON_DPAD_UP, SDL_GAMEPAD_BUTTON_DPAD_DOWN};
    for (const row& r : rows) {
        p.axes(r.ax, r.ay);
        for (auto b : all) p.button(b, false);
        for (auto b : r.held) p.button(b, true);
        joy_state s = read_joy();
        ASSERT_TRUE(s.present);
        EXPECT_EQ(s.x, r.x) << r.ax;
        EXPECT_EQ(s.y, r.y) << r.ay;
        EXPECT_EQ(s.b, r.b) << r.ax;
    }
    // unplugged mid-run: absent, and the game's reading stays as it was
    for (auto b : all) p.button(b, false);
    p.axes(32767, -32768);
    process_events();
    joy_read();
    EXPECT_EQ(dg_rsw(JOY_X), 255 + 256);
    EXPECT_EQ(dg_rsw(JOY_Y), -255 + 256);
    p.unplug();
    EXPECT_FALSE(read_joy().present);
    joy_read();
    EXPECT_EQ(dg_rsw(JOY_X), 255 + 256);
}

TEST_F(Devices, TheFirstGamepadWinsAndASecondTakesOverWhenItGoes) {
    pad first;
    process_events();
    pad second;
    ASSERT_NE(second.id, 0u);
    first.axes(100, 0);
    second.axes(-100, 0);
    EXPECT_EQ(read_joy().x, 100);
    first.unplug();
    joy_state s = read_joy();
    EXPECT_TRUE(s.present);
    EXPECT_EQ(s.x, -100);
}

// The platform calibrates a centred gamepad at start-up, and the stick then
// steers the pointer and clicks.
TEST_F(Devices, TheGamepadSteersAndClicksThePointer) {
    pad p;
    process_events();
    test::vclock_ns = 1000 * test::S;
    host_set_clock(test::vclock_now, test::vclock_sleep);
    host_time_reset();
    platform_install();
    EXPECT_EQ(dg_rb(JOY_PRESENT), 1);
    EXPECT_EQ(dg_rsw(JOY_CENTRE_X), 256);
    EXPECT_EQ(dg_rsw(0x4724), 128);  // joy_right
    EXPECT_EQ(dg_rsw(0x4722), -128);  // joy_left
    dg_wb(CURSOR_KEYS_ON, 1);
    dg_ww(CURSOR_X, 100);
    dg_ww(CURSOR_Y, 100);
    p.axes(32767, 0);
    int16_t r = ui_wait(4);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dg_rsw(CURSOR_X), 100 + 4 * 4);  // four ticks of the demo's step right
    EXPECT_EQ(dg_rsw(CURSOR_Y), 100);
    p.axes(0, 0);
    p.button(SDL_GAMEPAD_BUTTON_SOUTH, true);
    dg_ww(KEY_WAIT_MODE, 1);
    EXPECT_EQ(ui_wait(4), UI_KEY_OR_CLICK);
    EXPECT_EQ(dg_rb(CLICK_CODE), 1);
    dg_ww(KEY_WAIT_MODE, 0);
    timer_restore();
    host_set_clock(nullptr, nullptr);
}

}  // namespace
