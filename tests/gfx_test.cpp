// The graphics driver: its table resolving through the code pointers, the
// graphics start and its checks of the image's screen descriptors, the
// screen modes and the two palette switches.
#include <gtest/gtest.h>

#include "gfx_support.h"
#include "host/codeptr.h"
#include "host/mem.h"
#include "platform/anim_rect.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/screen_pointer.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

// Each TEST_F gets graphics started anew and stopped after it, so a test may overwrite tables,
// page pointers and registers. The death tests use plain TEST and start graphics inside the child
// process that EXPECT_EXIT runs.
struct Gfx : ::testing::Test {
    void SetUp() override { test::graphics_start(); }
    void TearDown() override { test::graphics_stop(); }
};

TEST_F(Gfx, EverySlotResolvesToItsRoutine) {
    const struct {
        int slot;
        codeptr_fn fn;
    } slots[] = {
        {DRV_BLIT, codeptr_fn(ega_blit)},
        {DRV_BLIT_SHIFTED, codeptr_fn(ega_blit_shifted)},
        {DRV_BLIT_MASKED, codeptr_fn(ega_blit_masked)},
        {DRV_DRAW_TEXT, codeptr_fn(ega_draw_text)},
        {DRV_DRAW_CURSOR, codeptr_fn(ega_draw_cursor)},
        {DRV_COPY_PAGE, codeptr_fn(ega_copy_page)},
        {DRV_RECOLOUR_RECT, codeptr_fn(ega_recolour_rect)},
        {DRV_PAL_BLACK, codeptr_fn(pal_black)},
        {DRV_PAL_NORMAL, codeptr_fn(pal_normal)},
        {DRV_ANIM_STEP, codeptr_fn(ega_anim_step)},
        {DRV_BLINDS, codeptr_fn(ega_blinds)},
        {DRV_SLIDE_SPRITE, codeptr_fn(ega_slide_sprite)},
        {DRV_LINE, codeptr_fn(ega_line)},
        {DRV_HSPAN, codeptr_fn(ega_hspan)},
        {DRV_FILL_ROWS, codeptr_fn(ega_fill_rows)},
    };
    for (const auto& s : slots) {
        // A slot is a four-byte far pointer, so slot n lies at GFX_VECTORS + 4 * n.
        uint32_t p = dg_rfar(uint16_t(GFX_VECTORS + 4 * s.slot));
        // the installed table holds the relocated address the image gave
        EXPECT_EQ(p, far_ptr(uint16_t(far_seg(DRV_CODE_ADDR[s.slot]) + LOAD_SEG), far_off(DRV_CODE_ADDR[s.slot])))
            << "slot " << s.slot;
        // The stored number is no host address: a call through the slot has to find the host
        // function by looking it up.
        EXPECT_EQ(codeptr_lookup(p), s.fn) << "slot " << s.slot;
    }
}

// Kept outside EXPECT_EXIT because the commas in the braced initialiser would split the macro's
// arguments; only parentheses protect commas there.
void draw_cursor_through_slot() {
    const blit_rect r{24, 16, 0, 0, 0, 0};
    drv_draw_cursor(0, 0, BACK_PAGE, &r);
}

// A cleared registry misses every slot, the pointer's as well.
TEST(GfxDeath, CallsThroughUnregisteredSlotsEnd) {
    // The reset must come after the start. The slot then still holds its address, but the lookup
    // finds no routine for it, and the message names that address. The emptied registry dies with
    // the child process.
    EXPECT_EXIT(
        {
            test::graphics_start();
            codeptr_reset();
            draw_cursor_through_slot();
        },
        ::testing::ExitedWithCode(3), "call through unregistered code pointer 0E6C:0175");
    EXPECT_EXIT(
        {
            test::graphics_start();
            codeptr_reset();
            drv_fill_rows(0, 1);
        },
        ::testing::ExitedWithCode(3), "call through unregistered code pointer 2645:00E7");
}

TEST_F(Gfx, StartSetsTheDriverAndThePages) {
    EXPECT_EQ(dg_rsw(VIDEO_MODE), -2);
    EXPECT_EQ(dg_rw(GFX_PLANES), 4);
    // The three pixel values agree: at one bit per pixel a plane's byte holds 8 pixels, so x = 13
    // shifts to byte 1 and masks to 8, that byte's first pixel.
    EXPECT_EQ(dg_rw(GFX_PIXEL_SHIFT), 3);
    EXPECT_EQ(dg_rw(GFX_BITS_PER_PIXEL), 1);
    EXPECT_EQ(dg_rw(GFX_X_MASK), 0xFFF8);
    EXPECT_EQ(dg_rw(COLOUR_TABLE), 0x03A0);
    EXPECT_EQ(dg_rb(GFX_STATE), 2);  // 1 after gfx_init, 2 once the start-up made the pointer
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), 1);
    EXPECT_EQ(dg_rfar(VIEW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rfar(DRAW_PAGE), BACK_PAGE);
    // The pair is two far pointers in a row, front page first, back page four bytes on.
    EXPECT_EQ(dg_rfar(GFX_PAGE_PAIR), FRONT_PAGE);
    EXPECT_EQ(dg_rfar(GFX_PAGE_PAIR + 4), BACK_PAGE);
    // start-up saved the pair (screen mode 0)
    EXPECT_EQ(dg_rfar(SAVED_VIEW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rfar(SAVED_DRAW_PAGE), BACK_PAGE);
    // A failure prints the address in decimal: 0x7568 shows as 30056.
    for (uint16_t at : {0x7568, 0x7594, 0x75C0, 0x75EC, 0x7618, 0x8266}) EXPECT_EQ(dg_rdw(at), 0xFFFFFFFFu) << at;
    for (uint16_t i = 0; i < 5; i++) EXPECT_EQ(dg_rb(uint16_t(UI_COLOURS + i)), dg_rb(uint16_t(DEFAULT_COLOURS + i)));
    EXPECT_EQ(dg_rb(PALETTE_ON), 1);

    // both spare pages: the back page's header but for the data pointer
    EXPECT_EQ(dg_rfar(GFX_PAGE2), WIDE_PAGE);
    EXPECT_EQ(dg_rfar(GFX_PAGE3), SPARE_PAGE);
    const struct {
        uint32_t page;
        uint32_t data;
    } spares[] = {{WIDE_PAGE, far_ptr(0xA000, 0x4000)}, {SPARE_PAGE, far_ptr(0xA000, 0x6000)}};
    for (const auto& s : spares) {
        for (uint16_t i = 0; i < BM_HEADER_SIZE; i++) {
            // The four bytes of the data pointer are the one permitted difference, so they are
            // left out here and compared on their own after the loop.
            if (i >= BM_DATA && i < BM_DATA + 4) continue;
            EXPECT_EQ(far_rb(far_add(s.page, i)), far_rb(far_add(BACK_PAGE, i))) << "byte " << i;
        }
        EXPECT_EQ(far_rdw(far_add(s.page, BM_DATA)), s.data);
    }
}

TEST(GfxDeath, DescriptorsThatDifferStopTheStart) {
    struct change {
        // A plain function pointer, so the lambdas below must not capture anything.
        void (*patch)();
        const char* message;
    };
    // Each case changes one byte. The descriptors are 0x30 bytes apart, so offset 47 is the last
    // byte of one, which shows that the comparison runs to the end. A far pointer keeps its
    // segment's high byte last, so BM_DATA + 3 turns A000 into A400. The message gives the
    // descriptor's start, not the byte that differs.
    const change cases[] = {
        {[] { mem_wb(SCREEN_DESC_SEG, 0x0000 + BM_KIND, 0xFD); },
         "static descriptor 2e3e:0000 differs from the expected image"},
        {[] { mem_wb(SCREEN_DESC_SEG, 0x0030 + BM_DATA + 3, 0xA4); },  // data segment A400
         "static descriptor 2e3e:0030 differs from the expected image"},
        {[] { mem_wb(SCREEN_DESC_SEG, 0x0060 + 47, 0x01); },
         "static descriptor 2e3e:0060 differs from the expected image"},
        {[] { mem_wb(SPARE_DESC_SEG, 0x002F, 0x01); }, "static descriptor 2e68:0000 is not zero"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(test::graphics_start(c.patch), ::testing::ExitedWithCode(3), c.message);
}

TEST(GfxDeath, UnsupportedModesAreFatal) {
    EXPECT_EXIT(driver_select(1), ::testing::ExitedWithCode(3), "driver_select: video mode 1 is not supported");
    EXPECT_EXIT(video_mode_set(4), ::testing::ExitedWithCode(3), "video_mode_set: video mode 4 is not supported");
}

TEST_F(Gfx, DriverSelectOnlyModeThreeSetsTheVgaVariant) {
    // Cleared first, so that the 1 seen after mode 3 must come from that call.
    dg_ww(VGA_COMPAT, 0);
    driver_select(2);
    EXPECT_EQ(dg_rw(VGA_COMPAT), 0);
    // In the BIOS equipment byte, bits 4 and 5 give the initial display; 0x20 is 80-column colour.
    EXPECT_EQ(lin_rb(0x0410) & 0x30, 0x20);
    driver_select(3);
    EXPECT_EQ(dg_rw(VGA_COMPAT), 1);
    EXPECT_EQ(dg_rsw(VIDEO_MODE), -2);
}

TEST_F(Gfx, ScreenModesSaveAndRestoreThePagePair) {
    // An address that matches neither page, so a second save would show up in SAVED_VIEW_PAGE.
    const uint32_t other = far_ptr(0x1234, 0x0010);
    // 0 twice keeps the first pair
    dg_wfar(VIEW_PAGE, other);
    EXPECT_EQ(gfx_screen_mode(0), 0);
    EXPECT_EQ(dg_rfar(SAVED_VIEW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rw(0x004C), 1);

    EXPECT_EQ(gfx_screen_mode(3), 0);  // single page: both the saved front
    EXPECT_EQ(dg_rfar(VIEW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rfar(DRAW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), 0);
    // the status label comes back only during a race: the racing flag is a
    // byte, and the byte after it is not part of it
    mem_write(DGROUP_SEG, 0x9000, "Gx", 3);
    dg_ww(STATUS_LABEL_TEXT, 0x9000);
    for (const uint8_t racing : {0, 1}) {
        // Zeroed before each call: a non-zero value afterwards is the sign that the label was
        // drawn.
        dg_ww(MONEY_X, 0);
        dg_wb(RACING, racing);
        // With racing 0, a word read here would give 0xFF00 and wrongly count as racing.
        dg_wb(uint16_t(RACING + 1), 0xFF);
        EXPECT_EQ(gfx_screen_mode(3), 0);
        EXPECT_EQ(dg_rw(MONEY_X) != 0, racing != 0) << int(racing);
    }
    dg_ww(RACING, 0);

    // Low byte 0x0C selects the start address high register and 0x20 is its value, so display
    // starts at 0x2000. Together with the black palette this gives mode 4 something to undo.
    vga_outw(VGA_CRTC_INDEX, 0x200C);  // showing page 1
    pal_black();
    EXPECT_EQ(gfx_screen_mode(4), 0);
    EXPECT_EQ(dg_rfar(VIEW_PAGE), FRONT_PAGE);
    EXPECT_EQ(dg_rfar(DRAW_PAGE), BACK_PAGE);
    EXPECT_EQ(dg_rw(DOUBLE_BUFFERED), 1);
    EXPECT_EQ(ega_get_start(), 0);
    // The CRTC row offset counts words: 20 words are 40 bytes, or 320 pixels.
    EXPECT_EQ(vga.crtc[0x13], 20);
    EXPECT_EQ(dg_rb(PALETTE_ON), 1) << "type 4 sets the normal palette";

    EXPECT_EQ(gfx_screen_mode(5), 5);
    EXPECT_EQ(gfx_screen_mode(2), 0);
}

TEST_F(Gfx, PaletteSwitchesConvertColourNumbers) {
    for (uint16_t c = 0; c < 16; c++) {
        // The shadow runs backwards so that a routine writing the register's own number instead of
        // the table's entry fails.
        dg_wb(uint16_t(PAL_SHADOW + c), uint8_t(15 - c));
        dg_wb(uint16_t(PAL_BLACK_TABLE + c), uint8_t(c == 3 ? 9 : 0));
    }
    dg_wb(PAL_OVERSCAN, 0x21);
    drv_pal_normal();
    for (int c = 0; c < 16; c++) {
        uint8_t n = uint8_t(15 - c);
        // Numbers from 8 up gain bit 4 and keep bit 3: register 6 holds 9 in the shadow and reads
        // back as 0x19.
        EXPECT_EQ(ega_get_palette_reg(c), n < 8 ? n : n | 0x10) << c;
    }
    EXPECT_EQ(ega_get_palette_reg(16), 0x21);
    EXPECT_EQ(dg_rb(PALETTE_ON), 1);
    drv_pal_black();
    // Entry 3 is the one non-zero entry of the black table, and its 9 goes through the same
    // conversion.
    EXPECT_EQ(ega_get_palette_reg(3), 0x19);
    EXPECT_EQ(ega_get_palette_reg(4), 0);
    EXPECT_EQ(dg_rb(PALETTE_ON), 0);
}

}  // namespace
