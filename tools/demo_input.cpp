// Keyboard and pointer data of the demo image; see demo_input.h. The
// offsets come from the game's own headers.
#include "demo_input.h"

#include "platform/input.h"
#include "platform/kbd.h"

namespace demo {

namespace {

// direction classes, two bytes apart as their (dx, dy) pairs are
constexpr uint8_t DIR_UP = 240, DIR_DOWN = 242, DIR_LEFT = 244, DIR_RIGHT = 246, DIR_UP_LEFT = 248,
                  DIR_UP_RIGHT = 250, DIR_DOWN_LEFT = 252, DIR_DOWN_RIGHT = 254;

void put_class(load_image& img, uint8_t make, uint8_t cls) { put_byte(img, uint16_t(KBD_MAP + make), cls); }

void put_letters(load_image& img, uint8_t first_make, const char* letters) {
    for (int i = 0; letters[i]; i++) put_class(img, uint8_t(first_make + i), uint8_t(letters[i]));
}

void put_dir(load_image& img, uint8_t cls, int8_t dx, int8_t dy) {
    put_byte(img, uint16_t(KEY_DIR_PAIRS + cls), uint8_t(dx));
    put_byte(img, uint16_t(KEY_DIR_PAIRS + cls + 1), uint8_t(dy));
}

}  // namespace

void put_input_tables(load_image& img) {
    // keys give their characters; Space clicks; Ctrl switches the sound
    put_class(img, 0x01, KEY_ESC);
    put_letters(img, 0x02, "1234567890");
    put_class(img, 0x0F, 9);  // Tab
    put_letters(img, 0x10, "QWERTYUIOP");
    put_class(img, 0x1C, KEY_ENTER);
    put_class(img, 0x1D, KEY_CLASS_SOUND);
    put_letters(img, 0x1E, "ASDFGHJKL");
    put_letters(img, 0x2C, "ZXCVBNM");
    put_class(img, 0x39, KEY_CLASS_BUTTON1);
    put_class(img, 0x52, KEY_CLASS_BUTTON2);  // Insert
    for (uint8_t f = 0; f < 10; f++) put_class(img, uint8_t(0x3B + f), uint8_t(0x81 + f));  // F1-F10: menu commands
    // the arrows and the keypad move the pointer
    put_class(img, 0x48, DIR_UP);
    put_class(img, 0x50, DIR_DOWN);
    put_class(img, 0x4B, DIR_LEFT);
    put_class(img, 0x4D, DIR_RIGHT);
    put_class(img, 0x47, DIR_UP_LEFT);
    put_class(img, 0x49, DIR_UP_RIGHT);
    put_class(img, 0x4F, DIR_DOWN_LEFT);
    put_class(img, 0x51, DIR_DOWN_RIGHT);
    put_dir(img, DIR_UP, 0, -1);
    put_dir(img, DIR_DOWN, 0, 1);
    put_dir(img, DIR_LEFT, -1, 0);
    put_dir(img, DIR_RIGHT, 1, 0);
    put_dir(img, DIR_UP_LEFT, -1, -1);
    put_dir(img, DIR_UP_RIGHT, 1, -1);
    put_dir(img, DIR_DOWN_LEFT, -1, 1);
    put_dir(img, DIR_DOWN_RIGHT, 1, 1);

    // screen 1: Space is the second button and N the menu command 0;
    // screen 22: Enter clicks; every screen: Tab is a menu command
    const uint8_t list1[] = {0x39, KEY_CLASS_BUTTON2, 0x31, 0xCE, 0};
    const uint8_t list22[] = {0x1C, KEY_CLASS_BUTTON1, 0};
    const uint8_t extra[] = {0x0F, 0xB4};
    put_bytes(img, DEMO_REMAP_LIST_1, list1, sizeof list1);
    put_bytes(img, DEMO_REMAP_LIST_22, list22, sizeof list22);
    put_bytes(img, DEMO_REMAP_EXTRA, extra, sizeof extra);
    put_word(img, uint16_t(REMAP_LISTS + 2 * 1), DEMO_REMAP_LIST_1);
    put_word(img, uint16_t(REMAP_LISTS + 2 * 22), DEMO_REMAP_LIST_22);
    put_word(img, REMAP_EXTRA, DEMO_REMAP_EXTRA);

    // red, light red, yellow would turn through registers 6 to 8 while music
    // plays; the cycling stays off, since 6 and 7 are the car's paint and the
    // cars and panels drawn in them would flicker
    const uint8_t cycle[3] = {0x04, 0x3C, 0x3E};
    put_bytes(img, PAL_CYCLE, cycle, sizeof cycle);
    put_byte(img, PAL_CYCLE_ON, 0);
}

}  // namespace demo
