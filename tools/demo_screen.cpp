// Screen-helper data of the demo image; see demo_screen.h.
#include "demo_screen.h"

#include "platform/gfx.h"
#include "platform/screen.h"

namespace demo {

void put_screen_tables(load_image& img) {
    // the scheme table in use is this driver's, DRIVER_COLOURS
    put_bytes(img, uint16_t(DRIVER_COLOURS + STATUS_SCHEME_AT), STATUS_SCHEME, sizeof STATUS_SCHEME);
    put_word(img, PICTURE_ROWS, DEMO_PICTURE_ROWS);
}

}  // namespace demo
