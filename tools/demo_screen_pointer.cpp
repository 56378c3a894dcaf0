// Pointer and palette data of the demo image; see demo_screen_pointer.h.
#include "demo_screen_pointer.h"

#include "platform/screen_pointer.h"

namespace demo {

void put_pointer_tables(load_image& img) {
    for (int s = 0; s < CURSOR_SHAPES; s++) {
        put_word(img, uint16_t(CURSOR_HOT_TABLE + 4 * s), uint16_t(POINTER_HOT_SPOTS[s][0]));
        put_word(img, uint16_t(CURSOR_HOT_TABLE + 4 * s + 2), uint16_t(POINTER_HOT_SPOTS[s][1]));
    }
    put_bytes(img, PAL_ALT, ALT_PALETTE, sizeof ALT_PALETTE);
}

}  // namespace demo
