// The emulated video card: write modes with map mask, bit mask, set/reset
// and function select; read modes; latched copies; the index/data ports;
// far copies across the 0xFFFF wrap; mode set, split screen and page show.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "host/host.h"
#include "host/mem.h"
#include "platform/ega.h"
#include "platform/vga.h"
#include "test_support.h"

namespace {

uint64_t vnow;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

using bytes4 = std::array<uint8_t, 4>;

struct Vga : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        // the retrace waits of split and page show run in virtual time
        vnow = 1000000000;
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
        host_set_frame_source(nullptr, EGA_W, EGA_H);
        vga_mode_0d();
    }
    void TearDown() override { host_set_clock(nullptr, nullptr); }

    static void put(uint16_t off, bytes4 v) {
        for (int i = 0; i < 4; i++) ega_plane(i)[off] = v[size_t(i)];
    }
    static bytes4 get(uint16_t off) {
        bytes4 v;
        for (int i = 0; i < 4; i++) v[size_t(i)] = ega_plane(i)[off];
        return v;
    }
    static void gc(uint8_t index, uint8_t value) { vga_outw(VGA_GC_INDEX, uint16_t(value << 8 | index)); }
    static void map_mask(uint8_t m) { vga_outw(VGA_SEQ_INDEX, uint16_t(m << 8 | 2)); }
};

std::string hex4(bytes4 v) {
    char s[32];
    snprintf(s, sizeof s, "%02X %02X %02X %02X", v[0], v[1], v[2], v[3]);
    return s;
}

TEST_F(Vga, WriteModesTable) {
    // Latches are loaded from offset 0x100; the write goes to 0x200, which
    // holds other bytes, so that bits kept by the bit mask visibly come
    // from the latches and not from memory.
    const bytes4 latch = {0x0F, 0x33, 0x55, 0xF0};
    const bytes4 before = {0xAA, 0xAA, 0xAA, 0xAA};
    struct wcase {
        const char* what;
        uint8_t mode, map, set_reset, enable_sr, function, bit_mask, value;
        bytes4 want;
    };
    const wcase cases[] = {
        {"mode 0 plain", 0x00, 0xF, 0x0, 0x0, 0x00, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        {"mode 0 map mask 0101", 0x00, 0x5, 0x0, 0x0, 0x00, 0xFF, 0x5A, {0x5A, 0xAA, 0x5A, 0xAA}},
        {"mode 0 set/reset all planes ignores value", 0x00, 0xF, 0x9, 0xF, 0x00, 0xFF, 0x12, {0xFF, 0x00, 0x00, 0xFF}},
        {"mode 0 set/reset two planes, bit mask F0", 0x00, 0xF, 0x1, 0x3, 0x00, 0xF0, 0x3C, {0xFF, 0x03, 0x35, 0x30}},
        {"mode 0 bit mask 0 keeps the latches", 0x00, 0xF, 0x0, 0x0, 0x00, 0x00, 0x77, {0x0F, 0x33, 0x55, 0xF0}},
        {"mode 0 AND", 0x00, 0xF, 0x0, 0x0, 0x08, 0xFF, 0x3C, {0x0C, 0x30, 0x14, 0x30}},
        {"mode 0 OR", 0x00, 0xF, 0x0, 0x0, 0x10, 0xFF, 0x3C, {0x3F, 0x3F, 0x7D, 0xFC}},
        {"mode 0 XOR", 0x00, 0xF, 0x0, 0x0, 0x18, 0xFF, 0x3C, {0x33, 0x0F, 0x69, 0xCC}},
        {"mode 0 rotate count not applied", 0x00, 0xF, 0x0, 0x0, 0x05, 0xFF, 0x81, {0x81, 0x81, 0x81, 0x81}},
        {"mode 0 with read mode bit set", 0x08, 0xF, 0x0, 0x0, 0x00, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
        {"mode 1 copies the latches", 0x01, 0xF, 0xF, 0xF, 0x18, 0x00, 0x77, {0x0F, 0x33, 0x55, 0xF0}},
        {"mode 1 map mask 1000", 0x01, 0x8, 0x0, 0x0, 0x00, 0xFF, 0x00, {0xAA, 0xAA, 0xAA, 0xF0}},
        {"mode 2 colour 6, bit mask 3C", 0x02, 0xF, 0x0, 0x0, 0x00, 0x3C, 0x06, {0x03, 0x3F, 0x7D, 0xC0}},
        {"mode 2 XOR", 0x02, 0xF, 0x0, 0x0, 0x18, 0xFF, 0x09, {0xF0, 0x33, 0x55, 0x0F}},
        {"mode 3 value 0F: four low pixels", 0x03, 0xF, 0xF, 0x0, 0x00, 0xFF, 0x0F, {0x0F, 0x3F, 0x5F, 0xFF}},
        {"mode 3 value AND bit mask", 0x03, 0xF, 0x5, 0x0, 0x00, 0x3C, 0xF0, {0x3F, 0x03, 0x75, 0xC0}},
        {"no plane selected", 0x00, 0x0, 0x0, 0x0, 0x00, 0xFF, 0x5A, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        vga_mode_0d();
        put(0x100, latch);
        put(0x200, before);
        vga_rd(0x100);
        map_mask(c.map);
        gc(0, c.set_reset);
        gc(1, c.enable_sr);
        gc(3, c.function);
        gc(5, c.mode);
        gc(8, c.bit_mask);
        uint32_t scratch[EGA_W * EGA_H];
        compose(scratch);  // clean, so the write must mark the frame changed
        vga_wr(0x200, c.value);
        EXPECT_EQ(hex4(get(0x200)), hex4(c.want)) << c.what;
        EXPECT_EQ(hex4(get(0x100)), hex4(latch)) << c.what << ": the source must be untouched";
        EXPECT_TRUE(compose(scratch)) << c.what << ": a write marks the frame changed";
    }
}

TEST_F(Vga, ReadModes) {
    put(0x1234, {0x0F, 0x33, 0x55, 0xF0});
    struct rcase {
        uint8_t mode, read_map, compare, dont_care, want;
    };
    const rcase cases[] = {
        {0x00, 0, 0, 0, 0x0F}, {0x00, 2, 0, 0, 0x55}, {0x00, 3, 0, 0, 0xF0},
        // read mode 1: bits where every considered plane matches the colour
        {0x08, 0, 0x5, 0xF, 0x04},  // colour 5: only bit 2 has planes 0,2 set and 1,3 clear
        {0x08, 0, 0x0, 0xF, 0x00},  // colour 0: every bit is set in some plane
        {0x08, 0, 0x1, 0x1, 0x0F},  // only plane 0 considered
        {0x08, 0, 0xF, 0x0, 0xFF},  // no plane considered
        {0x0B, 0, 0xF, 0xC, 0x50},  // planes 2 and 3 both set: 55 AND F0
    };
    for (const auto& c : cases) {
        gc(5, c.mode);
        gc(4, c.read_map);
        gc(2, c.compare);
        gc(7, c.dont_care);
        EXPECT_EQ(vga_rd(0x1234), c.want) << "mode " << int(c.mode) << " compare " << int(c.compare)
                                          << " don't care " << int(c.dont_care);
        EXPECT_EQ(hex4(bytes4{vga.latch[0], vga.latch[1], vga.latch[2], vga.latch[3]}), "0F 33 55 F0");
    }
}

TEST_F(Vga, PortsSelectAndReadBackRegisters) {
    vga_outw(VGA_SEQ_INDEX, 0x0302);
    EXPECT_EQ(vga.map_mask, 0x03);
    EXPECT_EQ(vga_in(VGA_SEQ_DATA), 0x03);
    vga_outw(VGA_SEQ_INDEX, 0x0F0A);  // index AND 7 is 2: still the map mask
    EXPECT_EQ(vga.map_mask, 0x0F);
    vga_outw(VGA_SEQ_INDEX, 0x0503);  // another sequencer register: ignored
    EXPECT_EQ(vga.map_mask, 0x0F);
    EXPECT_EQ(vga_in(VGA_SEQ_DATA), 0);

    vga_outw(VGA_GC_INDEX, 0x7E18);  // index AND 0x0F is 8: the bit mask
    EXPECT_EQ(vga.bit_mask, 0x7E);
    EXPECT_EQ(vga_in(VGA_GC_DATA), 0x7E);
    vga_outw(VGA_GC_INDEX, 0xFF00);
    EXPECT_EQ(vga.set_reset, 0x0F);  // low 4 bits only
    vga_outw(VGA_GC_INDEX, 0xFF04);
    EXPECT_EQ(vga.read_map, 3);
    vga_outw(VGA_GC_INDEX, 0x5506);  // register 6: not emulated
    EXPECT_EQ(vga_in(VGA_GC_DATA), 0);
    EXPECT_EQ(vga_in(0x3C0), -1);  // attribute controller: no answer

    // CRT controller: start address and line compare move the display
    vga_outw(VGA_CRTC_INDEX, 0x0107);  // overflow: line compare bit 8 clear
    vga_outw(VGA_CRTC_INDEX, 0x0009);  // max scan line: bit 9 clear
    vga_outw(VGA_CRTC_INDEX, 0x6318);
    EXPECT_EQ(vga.crtc[0x18], 0x63);
    EXPECT_EQ(ega_get_line_compare(), (0x63 + 2) / 2);
    vga_outw(VGA_CRTC_INDEX, 0x120C);
    vga_outw(VGA_CRTC_INDEX, 0x340D);
    EXPECT_EQ(ega_get_start(), 0x1234);
    EXPECT_EQ(vga_in(VGA_CRTC_DATA), 0x34);

    // an index above 0x18 makes the data write a no-op
    uint8_t before[VGA_CRTC_REGS];
    memcpy(before, vga.crtc, sizeof before);
    vga_outw(VGA_CRTC_INDEX, 0x0019);
    EXPECT_EQ(memcmp(before, vga.crtc, sizeof before), 0);
    EXPECT_EQ(vga_in(VGA_CRTC_DATA), 0);
    EXPECT_EQ(ega_get_start(), 0x1234);
}

TEST_F(Vga, InputStatusFollowsTheRetraceGrid) {
    int64_t base = host_time().clock_start_ns;
    vnow = uint64_t(base) + 14268124 * 3 + 100000;  // early in frame 3
    EXPECT_EQ(vga_in(VGA_INPUT_STATUS), 9);
    vnow += 5000000;
    EXPECT_EQ(vga_in(VGA_INPUT_STATUS), 0);
    vga_wait_in_retrace();
    EXPECT_EQ(vga_in(VGA_INPUT_STATUS), 9);
    uint64_t t = vnow;
    vga_wait_in_retrace();  // already in retrace: returns at once
    EXPECT_EQ(vnow, t);
}

TEST_F(Vga, FarCopies) {
    // video to memory across the 0xFFFF wrap: offsets 0xFFFF, then 0x0000
    put(0xFFFF, {0x11, 0x12, 0x13, 0x14});
    put(0x0000, {0x21, 0x22, 0x23, 0x24});
    gc(4, 2);  // read plane 2
    vmovedata(0xA000, 0xFFFF, 0x2000, 0x0010, 2);
    EXPECT_EQ(mem_rb(0x2000, 0x10), 0x13);
    EXPECT_EQ(mem_rb(0x2000, 0x11), 0x23);

    // memory to video: the map mask chooses the planes; A200:0000 is video
    // offset 0x2000
    mem_wb(0x2000, 0x20, 0x5A);
    mem_wb(0x2000, 0x21, 0xA5);
    map_mask(0x6);
    vmovedata(0x2000, 0x20, 0xA200, 0x0000, 2);
    EXPECT_EQ(hex4(get(0x2000)), "00 5A 5A 00");
    EXPECT_EQ(hex4(get(0x2001)), "00 A5 A5 00");

    // memory to memory: the offset wraps inside the segment
    mem_wb(0x3000, 0xFFFF, 0x77);
    mem_wb(0x3000, 0x0000, 0x88);
    mem_wb(0x4000, 0x0000, 0x00);  // the byte just past 3000:FFFF linearly
    vmovedata(0x3000, 0xFFFF, 0x2000, 0x30, 2);
    EXPECT_EQ(mem_rb(0x2000, 0x30), 0x77);
    EXPECT_EQ(mem_rb(0x2000, 0x31), 0x88);

    // video to video in write mode 1: all four planes copied via the latches
    map_mask(0xF);
    put(0x0100, {0x01, 0x02, 0x04, 0x08});
    put(0x0101, {0x10, 0x20, 0x40, 0x80});
    gc(5, 0x01);
    vmovedata(0xA000, 0x0100, 0xA000, 0x1F00, 2);
    EXPECT_EQ(hex4(get(0x1F00)), "01 02 04 08");
    EXPECT_EQ(hex4(get(0x1F01)), "10 20 40 80");

    // a count of 0 does nothing
    uint8_t before = mem_rb(0x2000, 0x40);
    vmovedata(0xA000, 0x0100, 0x2000, 0x40, 0);
    EXPECT_EQ(mem_rb(0x2000, 0x40), before);
}

TEST_F(Vga, ModeSetResetsTheCard) {
    put(0x4321, {1, 2, 3, 4});
    gc(5, 0x0B);
    gc(8, 0x11);
    map_mask(0x2);
    ega_set_palette_reg(3, 0x3F);
    vga_outw(VGA_CRTC_INDEX, 0x200C);
    vga_mode_0d();
    EXPECT_EQ(hex4(get(0x4321)), "00 00 00 00");
    EXPECT_EQ(vga.map_mask, 0x0F);
    EXPECT_EQ(vga.colour_dont_care, 0x0F);
    EXPECT_EQ(vga.bit_mask, 0xFF);
    EXPECT_EQ(vga.gc_mode, 0);
    const uint8_t crtc[VGA_CRTC_REGS] = {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF};
    EXPECT_EQ(memcmp(vga.crtc, crtc, sizeof crtc), 0);
    EXPECT_EQ(ega_get_palette_reg(3), 0x03);
    EXPECT_EQ(ega_get_palette_reg(8), 0x10);
    EXPECT_EQ(ega_get_start(), 0);
    EXPECT_EQ(ega_get_line_compare(), 200);
}

TEST_F(Vga, SplitScreenAsVgaAndAsEga) {
    // CRTC 7 bit 4 is line compare bit 8, CRTC 9 bit 6 bit 9 (VGA); the
    // registers start with the opposite bits so that every change shows.
    struct scase {
        uint16_t compat;
        int16_t line;
        uint8_t reg7_before, reg9_before;
        uint8_t want_18, want_7, want_9;
        int want_row;
    };
    const scase cases[] = {
        // VGA: a line of 200 or less is counted 100 further on
        {1, 99, 0x1F, 0xC0, 199, 0x0F, 0x80, 100},
        {1, 200, 0x0F, 0xC0, 0x2C, 0x1F, 0x80, 151},  // 300: bit 8
        {1, 201, 0x1F, 0xC0, 0xC9, 0x0F, 0x80, 101},  // beyond: as given
        {1, 600, 0x1F, 0x80, 0x58, 0x0F, 0xC0, 200},  // 0x258: bit 9
        {1, -1, 0x0F, 0x80, 0xFF, 0x1F, 0xC0, 200},   // no split: bits set, others kept
        // EGA: register 7 written whole, register 9 untouched
        {0, 99, 0xFF, 0x00, 99, 0x01, 0x00, 50},
        {0, 300, 0x00, 0x00, 0x2C, 0x11, 0x00, 151},
        {0, -1, 0x00, 0x00, 0xFF, 0x11, 0x00, 200},  // line 0x1FF: row 256, at most 200
    };
    for (const auto& c : cases) {
        dg_ww(VGA_COMPAT, c.compat);
        vga_outw(VGA_CRTC_INDEX, uint16_t(c.reg7_before << 8 | 0x07));
        vga_outw(VGA_CRTC_INDEX, uint16_t(c.reg9_before << 8 | 0x09));
        ega_set_split(c.line);
        EXPECT_EQ(vga.crtc[0x18], c.want_18) << "compat " << c.compat << " line " << c.line;
        EXPECT_EQ(vga.crtc[0x07], c.want_7) << "compat " << c.compat << " line " << c.line;
        EXPECT_EQ(vga.crtc[0x09], c.want_9) << "compat " << c.compat << " line " << c.line;
        EXPECT_EQ(ega_get_line_compare(), c.want_row) << "compat " << c.compat << " line " << c.line;
        EXPECT_TRUE(host_in_vretrace());  // the change waited for the retrace
    }
}

TEST_F(Vga, ShowPageMovesTheStartAddress) {
    ega_show_page(1);
    EXPECT_EQ(ega_get_start(), 0x2000);
    EXPECT_TRUE(host_in_vretrace());
    ega_show_page(9);  // (9 * 32) mod 256 = 0x20
    EXPECT_EQ(ega_get_start(), 0x2000);
    ega_show_page(0x4000001);  // (page * 32) mod 256, whatever the page
    EXPECT_EQ(ega_get_start(), 0x2000);
    ega_show_page(-1);
    EXPECT_EQ(ega_get_start(), 0xE000);
    ega_show_page(0);
    EXPECT_EQ(ega_get_start(), 0);
}

}  // namespace
