// Frame composition against golden frames the test builds itself: planes
// filled with a known pattern, the palette registers set by the test, and
// every expected pixel worked out here pixel by pixel from the card's rules.
// A failing frame is written beside the test output as BMP.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/ega.h"
#include "platform/vga.h"
#include "test_support.h"

namespace {

// The 16 colours of the card, written out again here.
const uint32_t COLOURS[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                              0xFFFF55, 0xFFFFFF};

using frame_t = std::vector<uint32_t>;

// Pixel (x, y) as the monitor shows it.
uint32_t expected_pixel(int x, int y, uint16_t start, int split, const uint8_t pal[16]) {
    uint32_t offset = y < split ? start + 40u * uint32_t(y) + uint32_t(x / 8) : 40u * uint32_t(y - split) + uint32_t(x / 8);
    offset &= 0xFFFF;
    int bit = 7 - x % 8, index = 0;
    for (int p = 0; p < 4; p++)
        if (ega_plane(p)[offset] >> bit & 1) index |= 1 << p;
    uint8_t v = pal[index];
    int colour = (v & 0x10 ? 8 : 0) + (v & 0x04 ? 4 : 0) + (v & 0x02 ? 2 : 0) + (v & 0x01 ? 1 : 0);
    return COLOURS[colour];
}

frame_t expected_frame(uint16_t start, int split, const uint8_t pal[16]) {
    frame_t f(EGA_W * EGA_H);
    for (int y = 0; y < EGA_H; y++)
        for (int x = 0; x < EGA_W; x++) f[size_t(y * EGA_W + x)] = expected_pixel(x, y, start, split, pal);
    return f;
}

void expect_frame(const frame_t& actual, const frame_t& want, const std::string& name) {
    size_t bad = 0, first = 0;
    for (size_t i = 0; i < want.size(); i++)
        if (actual[i] != want[i] && bad++ == 0) first = i;
    if (bad == 0) return;
    test::write_bmp(name + ".actual.bmp", actual.data(), EGA_W, EGA_H);
    test::write_bmp(name + ".expected.bmp", want.data(), EGA_W, EGA_H);
    ADD_FAILURE() << name << ": " << bad << " pixels differ, first at (" << first % EGA_W << ", " << first / EGA_W
                  << "); frames written to " << name << ".actual.bmp / .expected.bmp";
}

// Every plane byte different, with all bit combinations across planes.
void fill_pattern() {
    uint32_t s = 12345;
    for (int p = 0; p < 4; p++)
        for (uint32_t i = 0; i < VGA_PLANE_SIZE; i++) {
            s = s * 1103515245u + 12345u;
            ega_plane(p)[i] = uint8_t(s >> 16);
        }
}

struct Compose : ::testing::Test {
    void SetUp() override {
        ega_init();
        host_set_frame_source(nullptr, EGA_W, EGA_H);  // compose is called here directly
        for (int r = 0; r < 16; r++) ega_set_palette_reg(r, DEFAULT_PAL[r]);
        fill_pattern();
    }
    static constexpr uint8_t DEFAULT_PAL[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
};

TEST_F(Compose, GoldenFrames) {
    struct gcase {
        const char* name;
        uint16_t start;
        int split;  // rows from the start address; the rest from offset 0
        bool custom_palette;
    };
    const gcase cases[] = {
        {"plain", 0x0000, 200, false},
        {"page1", 0x2000, 200, false},
        {"start_wraps", 0xFFF0, 200, false},
        {"split100_page1", 0x2000, 100, false},
        {"split0", 0x4000, 0, false},
        {"odd_start_palette", 0x1235, 37, true},
    };
    // Palette values with unused bits set: 0x3F is colour 15, 0x38 colour
    // 8, 0x07 colour 7, 0x28 (bits 3 and 5 only) black.
    const uint8_t custom[16] = {0x3F, 0x38, 0x07, 0x28, 0x10, 0x21, 0x0A, 0x14,
                                0x00, 0x02, 0x3C, 0x1B, 0x33, 0x05, 0x16, 0x01};
    // every composition path the processor has gives the same frames
    for (int path = EGA_COMPOSE_TABLES; path <= EGA_COMPOSE_AVX512; path++) {
    if (ega_compose_path(path) != path) continue;
    for (const auto& c : cases) {
        SetUp();
        const uint8_t* pal = c.custom_palette ? custom : DEFAULT_PAL;
        for (int r = 0; r < 16; r++) ega_set_palette_reg(r, pal[r]);
        ega_set_start(c.start);
        ega_set_line_compare(c.split);
        frame_t f(EGA_W * EGA_H, 0xDEADBEEF);
        ASSERT_TRUE(compose(f.data())) << c.name;
        expect_frame(f, expected_frame(c.start, c.split, pal), std::string("compose_") + c.name + "_path" + std::to_string(path));
    }
    }
    ega_compose_path(EGA_COMPOSE_AVX512);
}

// The vector paths against the portable one on random planes: every
// register takes every 6-bit value (and the unused top bits) over the
// frames, and the start addresses cut the first run of offsets where it
// wraps at 0x10000 into pieces of every kind (none, shorter than a vector
// block, a block and one byte, several blocks).
TEST_F(Compose, VectorPathsMatchThePortableOneOnEveryPaletteValue) {
    struct view {
        uint16_t start;
        int split;
    };
    const view views[] = {{0x0000, 200}, {0xFFF8, 200}, {0xFFEF, 120}, {0xFFE0, 3},   {0xFF00, 1},
                          {0x1235, 37},  {0x8001, 0},   {0xE0C1, 199}, {0xFFFF, 150}, {0xC1C0, 200}, {0xFFF1, 100}};
    uint32_t s = 99;
    auto rnd = [&s] { return s = s * 1103515245u + 12345u, uint8_t(s >> 16); };
    for (int p = 0; p < 4; p++)
        for (uint32_t i = 0; i < VGA_PLANE_SIZE; i++) ega_plane(p)[i] = rnd();
    int compared = 0;
    for (int frame = 0; frame < 256; frame++) {
        uint8_t pal[16];
        for (int r = 0; r < 16; r++) pal[r] = uint8_t(frame + 37 * r);  // each register meets every byte value
        const view& v = views[frame % std::size(views)];
        frame_t want(EGA_W * EGA_H);
        for (int path = EGA_COMPOSE_TABLES; path <= EGA_COMPOSE_AVX512; path++) {
            if (ega_compose_path(path) != path) continue;
            for (int r = 0; r < 16; r++) ega_set_palette_reg(r, pal[r]);
            ega_set_start(v.start);
            ega_set_line_compare(v.split);
            ega_touch();
            frame_t f(EGA_W * EGA_H, 0xDEADBEEF);
            ASSERT_TRUE(compose(f.data()));
            if (path == EGA_COMPOSE_TABLES) {
                want = f;
                continue;
            }
            compared++;
            if (f != want) {
                expect_frame(f, want, "compose_vector_path" + std::to_string(path) + "_frame" + std::to_string(frame));
                break;
            }
        }
        if (HasFailure()) break;
    }
    ega_compose_path(EGA_COMPOSE_AVX512);
    if (compared == 0) GTEST_SKIP() << "this processor has no vector path";
}

TEST_F(Compose, StartAddressWrapsWithinTheFirstRow) {
    // Row 0 at start 0xFFF0: offsets 0xFFF0..0xFFFF, then 0x0000..0x0017.
    memset(ega_plane(0), 0, VGA_PLANE_SIZE);
    memset(ega_plane(1), 0, VGA_PLANE_SIZE);
    memset(ega_plane(2), 0, VGA_PLANE_SIZE);
    memset(ega_plane(3), 0, VGA_PLANE_SIZE);
    ega_plane(0)[0xFFFF] = 0x01;  // last pixel of column 15
    ega_plane(3)[0x0000] = 0x80;  // first pixel of column 16
    ega_set_start(0xFFF0);
    frame_t f(EGA_W * EGA_H);
    compose(f.data());
    EXPECT_EQ(f[127], 0x0000AAu);  // colour 1
    EXPECT_EQ(f[128], 0x555555u);  // colour 8
    EXPECT_EQ(f[126], 0u);
    EXPECT_EQ(f[129], 0u);
}

TEST_F(Compose, OnlyChangesRebuildTheFrame) {
    frame_t f(EGA_W * EGA_H);
    EXPECT_TRUE(compose(f.data()));  // dirty after init
    frame_t sentinel(EGA_W * EGA_H, 0x12345678);
    frame_t g = sentinel;
    EXPECT_FALSE(compose(g.data()));
    EXPECT_EQ(g, sentinel) << "a clean compose leaves the frame untouched";

    struct change {
        const char* what;
        void (*apply)();
        bool dirties;
    };
    const change changes[] = {
        {"palette register to its own value", [] { ega_set_palette_reg(5, ega_get_palette_reg(5)); }, false},
        {"palette register changed", [] { ega_set_palette_reg(5, 0x3F); }, true},
        {"overscan register changed", [] { ega_set_palette_reg(16, 0x01); }, true},
        {"register above 16", [] { ega_set_palette_reg(17, 0x01); }, false},
        {"same start address", [] { ega_set_start(ega_get_start()); }, false},
        {"start address", [] { ega_set_start(0x0050); }, true},
        {"same split row", [] { ega_set_line_compare(ega_get_line_compare()); }, false},
        {"split row", [] { ega_set_line_compare(120); }, true},
        {"split row clamped to the same", [] { ega_set_line_compare(120); }, false},
        {"touch", [] { ega_touch(); }, true},
        {"video memory write", [] { vga_wr(0x10, 0xFF); }, true},
        {"plane read", [] { vga_rd(0x10); }, false},
        {"CRTC start through the ports", [] { vga_outw(VGA_CRTC_INDEX, 0x300C); }, true},
    };
    for (const auto& c : changes) {
        c.apply();
        EXPECT_EQ(compose(f.data()), c.dirties) << c.what;
        EXPECT_FALSE(compose(f.data())) << c.what;
    }
}

TEST_F(Compose, LineCompareIsClamped) {
    ega_set_line_compare(-5);
    EXPECT_EQ(ega_get_line_compare(), 0);
    ega_set_line_compare(300);
    EXPECT_EQ(ega_get_line_compare(), 200);
    EXPECT_EQ(ega_get_palette_reg(17), 0);
}

}  // namespace
