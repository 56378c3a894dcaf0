// The demo folder keeps colours 6 and 7 for the paint: the game writes the
// paint of the car on show into their palette registers (and into the
// normal palette it restores from), so a dialog, a newspaper, a dashboard
// or another racer's car drawn in them would change colour with it.
#include <gtest/gtest.h>

#include <string>

#include "demo_pictures.h"
#include "host/mem.h"
#include "platform/gfx.h"
#include "test_support.h"

namespace {

constexpr uint8_t PAINT_A = 6, PAINT_B = 7;

TEST(DemoColours, OnlyTheCarsAndTheScreensBeforeANewGameUseThePaintColours) {
    int checked = 0, kept = 0;
    for (const demo::demo_picture& p : demo::demo_pictures()) {
        if (demo::demo_picture_keeps_colours_6_7(p.number)) {
            kept++;
            continue;
        }
        checked++;
        int a = 0, b = 0;
        for (uint8_t v : p.pixels) {
            a += v == PAINT_A;
            b += v == PAINT_B;
        }
        EXPECT_EQ(a + b, 0) << "picture " << p.number << ": " << a << " pixels of colour 6, " << b
                            << " of colour 7";
    }
    // the exceptions are few and named: the title's three, the hall's
    // board, the bay's body and the bodies with their pieces
    EXPECT_LT(kept, 60);
    EXPECT_GT(checked, 200);
    for (int16_t n : {1, 3, 4, 5, 1072, 1140, 1165, 1166, 1192})
        EXPECT_TRUE(demo::demo_picture_keeps_colours_6_7(n)) << n;
    for (int16_t n : {1005, 1014, 1021, 1121, 1181, 1193, 1206, 1218})
        EXPECT_FALSE(demo::demo_picture_keeps_colours_6_7(n)) << n;
}

TEST(DemoColours, NoDialogSchemeDrawsInThePaintColours) {
    test::load_demo_image();
    // the driver's schemes the dialogs, lists, messages and the status
    // line take: text, its background, the fill and the lines
    for (int s = 0; s < 16; s++)
        for (int k = 0; k < 4; k++) {
            const uint8_t c = dg_rb(uint16_t(DRIVER_COLOURS + 5 * s + k));
            EXPECT_TRUE(c != PAINT_A && c != PAINT_B) << "scheme " << s << " byte " << k << " is colour " << int(c);
        }
}

}  // namespace
