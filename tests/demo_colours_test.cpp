// The demo folder keeps colours 6 and 7 for the paint: the game writes the
// paint of the car on show into their palette registers (and into the
// normal palette it restores from), so a dialog, a newspaper, a dashboard
// or another racer's car drawn in them would change colour with it.
#include <gtest/gtest.h>

#include <string>

#include "demo_pictures.h"
#include "demo_road.h"
#include "modules/race_drive.h"
#include "modules/race_road.h"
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

// In a race colours 12 and 3 are the rival's paint too: only the rivals'
// cars are drawn in them; the roadside, the dashboard, the wheel, the
// shifter and the start lights keep off all four. Colour 8 is cyan from
// the name form of a new game on: nothing of the drive's screen, the
// rivals' cars among it, is drawn in it.
constexpr uint8_t NEW_GAME_CYAN = 8;
TEST(DemoColours, TheRaceDrawsOnlyTheCarsInTheirPaintColours) {
    const uint8_t lent[5] = {PAINT_A, PAINT_B, uint8_t(PAINT_REG_A), uint8_t(PAINT_REG_B), NEW_GAME_CYAN};
    auto lent_colour = [&](uint8_t c) {
        return c == lent[0] || c == lent[1] || c == lent[2] || c == lent[3] || c == lent[4];
    };
    for (int16_t n = demo::PIC_OPP_FIRST; n < demo::PIC_OPP_FIRST + 4 * demo::DEMO_OPP_SETS; n++) {
        const demo::demo_picture p = demo::demo_picture_by_number(n);
        int grey = 0;
        for (uint8_t v : p.pixels) grey += v == NEW_GAME_CYAN;
        EXPECT_EQ(grey, 0) << "rival's car " << n;
    }
    int shapes = 0;
    for (int16_t n = SHAPE_OBJ_A; n <= SHAPE_DOT; n++)
        for (int size = 0; size < SHAPE_SIZES; size++) {
            demo::span_list spans{};
            if (!demo::road_shape_spans(n, size, &spans)) continue;
            shapes++;
            for (int k = 0; k < spans.count; k++)
                EXPECT_FALSE(lent_colour(spans.bytes[SPAN_BYTES * k + 3]))
                    << "shape " << n << " size " << size << " span " << k << " colour " << int(spans.bytes[SPAN_BYTES * k + 3]);
        }
    EXPECT_GT(shapes, 100);
    for (int16_t n : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1013, 1014, 1096, 1097, 1098, 1104, 1105, 1106,
                      1107, 1240, 1243, 1267}) {
        const demo::demo_picture p = demo::demo_picture_by_number(n);
        int lent_pixels = 0;
        for (uint8_t v : p.pixels) lent_pixels += lent_colour(v);
        EXPECT_EQ(lent_pixels, 0) << "picture " << n;
    }
}

}  // namespace
