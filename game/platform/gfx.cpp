// The graphics driver table, modes, pages and graphics start; see gfx.h.
#include "platform/gfx.h"

#include <cstring>

#include "host/codeptr.h"
#include "host/host.h"
#include "host/mem.h"
#include "platform/anim_rect.h"
#include "platform/ega.h"
#include "platform/memory.h"
#include "platform/screen_pointer.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

// Linear address of 0040:0010, the low byte of the BIOS equipment word; it is reached with lin_
// accessors because it lies outside the data segment.
constexpr uint32_t BIOS_EQUIPMENT_LINEAR = 0x0410;
// Cached drawing state that gfx_init invalidates (32-bit words set to -1)
constexpr uint16_t CACHED_STATE[] = {0x7568, 0x7594, 0x75C0, 0x75EC, 0x7618, 0x8266};
// The block at 8B8E is cleared as eight bytes, 8B8E to 8B95, so it ends just before the word at
// 8B96.
constexpr uint16_t GFX_WORD_8B96 = 0x8B96, GFX_WORD_8BA6 = 0x8BA6, GFX_DWORD_8BAA = 0x8BAA,
                   GFX_BYTES_8B8E = 0x8B8E;
constexpr uint8_t CRTC_START_HI = 0x0C, CRTC_START_LO = 0x0D, CRTC_ROW_OFFSET = 0x13;
constexpr int16_t STATUS_ROW_DOUBLE = 190, STATUS_ROW_SINGLE = 90;

// Makes the check run once. It cannot simply be repeated, because gfx_init itself overwrites the
// wide and spare headers that the check compares.
bool descriptors_checked;

// Reads the far pointer at GFX_VECTORS + 4 * n, so slot 5 is at 0x78A2 + 20 = 0x78B6, and turns it
// into a host function. The cast to F is unchecked: F must match the registered routine's
// signature exactly. The vectors must be installed and the routines registered before the first
// call.
template <class F>
F slot(int n) {
    uint32_t p = dg_rfar(uint16_t(GFX_VECTORS + 4 * n));
    codeptr_fn fn = codeptr_lookup(p);
    // DIFFERS: an empty slot (0000:0000, the table never installed) would
    // have jumped to address 0; it is a broken invariant like a miss.
    if (!fn) host_fatal("driver slot %d is empty", n);
    return reinterpret_cast<F>(fn);
}

// The key comes from DRV_CODE_ADDR, while slot() looks up what the table in memory holds, so the
// two must agree for a slot to resolve.
template <class F>
void reg(int n, F fn) {
    codeptr_register(DRV_CODE_ADDR[n], reinterpret_cast<codeptr_fn>(fn));
}

// One word write sets index and data together: the low byte selects the register, the high byte is
// its value. Register 0x13 with value 20 goes out as 0x1413.
void crtc(uint8_t r, uint8_t v) { vga_outw(VGA_CRTC_INDEX, uint16_t(v << 8 | r)); }

// Must see the headers before gfx_init changes them. The expected image is DESC_BYTES long and
// BM_HEADER_SIZE bytes of it are compared, so the header size may not exceed 48.
void check_descriptors() {
    for (int n = 0; n < SCREEN_DESCS; n++) {
        uint8_t want[DESC_BYTES];
        screen_desc_bytes(n, want);
        if (mem_memcmp(SCREEN_DESC_SEG, uint16_t(n * BM_HEADER_SIZE), want, BM_HEADER_SIZE) != 0)
            host_fatal("gfx_init: static descriptor 2e3e:%04x differs from the expected image",
                       unsigned(n * BM_HEADER_SIZE));
    }
    for (uint16_t i = 0; i < BM_HEADER_SIZE; i++)
        if (mem_rb(SPARE_DESC_SEG, i) != 0) host_fatal("gfx_init: static descriptor 2e68:0000 is not zero");
}

void copy_header(uint32_t from, uint32_t to) {
    for (uint16_t i = 0; i < BM_HEADER_SIZE; i++) far_wb(far_add(to, i), far_rb(far_add(from, i)));
}

}  // namespace

// --- driver table ---------------------------------------------------------------

void video_register_codeptrs() {
    reg(DRV_BLIT, ega_blit);
    reg(DRV_BLIT_SHIFTED, ega_blit_shifted);
    reg(DRV_BLIT_MASKED, ega_blit_masked);
    reg(DRV_DRAW_TEXT, ega_draw_text);
    reg(DRV_DRAW_CURSOR, ega_draw_cursor);
    reg(DRV_COPY_PAGE, ega_copy_page);
    reg(DRV_RECOLOUR_RECT, ega_recolour_rect);
    reg(DRV_PAL_BLACK, pal_black);
    reg(DRV_PAL_NORMAL, pal_normal);
    reg(DRV_ANIM_STEP, ega_anim_step);
    reg(DRV_BLINDS, ega_blinds);
    reg(DRV_SLIDE_SPRITE, ega_slide_sprite);
    reg(DRV_LINE, ega_line);
    reg(DRV_HSPAN, ega_hspan);
    reg(DRV_FILL_ROWS, ega_fill_rows);
}

// Overwrites all the slots, so a pointer changed at run time goes back to the image's own routine.
void ega_install_vectors() {
    for (uint16_t i = 0; i < 4 * DRV_SLOTS; i++)
        dg_wb(uint16_t(GFX_VECTORS + i), dg_rb(uint16_t(DRIVER_TABLE + i)));
}

// The wrappers spell out each signature by hand; when a routine's parameters change, its wrapper's
// cast must change with it, as the compiler cannot detect a mismatch.
void drv_blit(uint32_t src, uint32_t dst, const blit_rect* r, uint8_t flags) {
    slot<void (*)(uint32_t, uint32_t, const blit_rect*, uint8_t)>(DRV_BLIT)(src, dst, r, flags);
}
void drv_blit_shifted(uint32_t src, uint32_t dst, const blit_rect* r) {
    slot<void (*)(uint32_t, uint32_t, const blit_rect*)>(DRV_BLIT_SHIFTED)(src, dst, r);
}
void drv_blit_masked(uint32_t src, uint32_t dst, const blit_rect* r, int16_t mode) {
    slot<void (*)(uint32_t, uint32_t, const blit_rect*, int16_t)>(DRV_BLIT_MASKED)(src, dst, r, mode);
}
void drv_draw_text(uint32_t dst, int16_t x, int16_t y, uint32_t text) {
    slot<void (*)(uint32_t, int16_t, int16_t, uint32_t)>(DRV_DRAW_TEXT)(dst, x, y, text);
}
void drv_draw_cursor(uint32_t sheet, uint32_t save_under, uint32_t page, const blit_rect* r) {
    slot<void (*)(uint32_t, uint32_t, uint32_t, const blit_rect*)>(DRV_DRAW_CURSOR)(sheet, save_under, page, r);
}
// The source comes first here but second in drv_blinds; both are plain 32-bit values, so a swapped
// call still compiles.
void drv_copy_page(uint32_t src_page, uint32_t dst_page) {
    slot<void (*)(uint32_t, uint32_t)>(DRV_COPY_PAGE)(src_page, dst_page);
}
void drv_recolour_rect(uint32_t bm, uint8_t old_colour, uint8_t new_colour, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1) {
    slot<void (*)(uint32_t, uint8_t, uint8_t, int16_t, int16_t, int16_t, int16_t)>(DRV_RECOLOUR_RECT)(
        bm, old_colour, new_colour, x0, y0, x1, y1);
}
void drv_pal_black() { slot<void (*)()>(DRV_PAL_BLACK)(); }
void drv_pal_normal() { slot<void (*)()>(DRV_PAL_NORMAL)(); }
int16_t drv_anim_step(uint16_t anim) { return slot<int16_t (*)(uint16_t)>(DRV_ANIM_STEP)(anim); }
void drv_blinds(uint32_t dst_page, uint32_t src_page) {
    slot<void (*)(uint32_t, uint32_t)>(DRV_BLINDS)(dst_page, src_page);
}
void drv_slide_sprite(int16_t top, int16_t bottom, int16_t x, int16_t y_first, int16_t y_last,
                      uint32_t sprite) {
    slot<void (*)(int16_t, int16_t, int16_t, int16_t, int16_t, uint32_t)>(DRV_SLIDE_SPRITE)(
        top, bottom, x, y_first, y_last, sprite);
}
void drv_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour) {
    slot<void (*)(int16_t, int16_t, int16_t, int16_t, uint8_t)>(DRV_LINE)(x0, y0, x1, y1, colour);
}
void drv_hspan(int16_t x0, int16_t x1, int16_t y, uint8_t colour) {
    slot<void (*)(int16_t, int16_t, int16_t, uint8_t)>(DRV_HSPAN)(x0, x1, y, colour);
}
void drv_fill_rows(int16_t first, uint8_t colour) {
    slot<void (*)(int16_t, uint8_t)>(DRV_FILL_ROWS)(first, colour);
}

// --- modes -------------------------------------------------------------------------

void driver_select(int16_t mode) {
    // The argument is a mode number, not the kind stored in VIDEO_MODE: both 2 and 3 store -2.
    // Mode 2 leaves VGA_COMPAT as it was.
    if (mode != 2 && mode != 3) host_fatal("driver_select: video mode %d is not supported", int(mode));
    if (mode == 3) dg_ww(VGA_COMPAT, 1);
    dg_ww(VIDEO_MODE, uint16_t(VIDEO_MODE_EGA));
    // 80-column colour: bit 5 set, bit 4 clear
    lin_wb(BIOS_EQUIPMENT_LINEAR, uint8_t((lin_rb(BIOS_EQUIPMENT_LINEAR) & ~0x10) | 0x20));
    ega_install_vectors();
}

void video_mode_set(int16_t mode) {
    if (mode != 2 && mode != 3) host_fatal("video_mode_set: video mode %d is not supported", int(mode));
    vga_mode_0d();
    dg_ww(VIDEO_ACTIVE, 1);
}

// The static headers must hold their initial contents again before the next gfx_init, or that call
// is fatal.
void gfx_reset_descriptor_check() { descriptors_checked = false; }

void gfx_init(uint32_t front, uint32_t back) {
    if (!descriptors_checked) {
        check_descriptors();
        descriptors_checked = true;
    }
    dg_wfar(VIEW_PAGE, front);
    dg_wfar(DRAW_PAGE, back);
    dg_ww(DOUBLE_BUFFERED, 1);
    dg_ww(GFX_PAGE_FLAGS, 0);
    // The sign matters: 0xFE must become -2 to equal VIDEO_MODE_EGA; read as unsigned it would be
    // 254 and the planar setup would be skipped.
    const int8_t kind = int8_t(far_rb(far_add(front, BM_KIND)));
    dg_ww(VIDEO_MODE, uint16_t(int16_t(kind)));
    if (kind == VIDEO_MODE_EGA) {
        dg_ww(GFX_PLANES, 4);
        // With eight pixels to a byte, x = 13 lies in byte 13 >> 3 = 1, and the mask 0xFFF8 rounds
        // it down to 8.
        dg_ww(GFX_PIXEL_SHIFT, 3);
        dg_ww(GFX_BITS_PER_PIXEL, 1);
        dg_ww(GFX_X_MASK, 0xFFF8);
        dg_ww(COLOUR_TABLE, DRIVER_COLOURS);
        crtc(CRTC_START_HI, 0);
        crtc(CRTC_START_LO, 0);
    }
    for (uint16_t i = 0; i < 5; i++) dg_wb(uint16_t(UI_COLOURS + i), dg_rb(uint16_t(DEFAULT_COLOURS + i)));
    for (uint16_t at : CACHED_STATE) dg_wdw(at, 0xFFFFFFFFu);
    // Goes through the driver table, so driver_select or ega_install_vectors has to come before
    // gfx_init.
    drv_pal_normal();
    dg_wb(GFX_STATE, 1);
    dg_ww(GFX_WORD_8B96, 0);
    dg_ww(GFX_WORD_8BA6, 0);
    dg_wdw(GFX_DWORD_8BAA, 0);
    for (uint16_t i = 0; i < 8; i++) dg_wb(uint16_t(GFX_BYTES_8B8E + i), 0);
    // The pair, GFX_PAGE2 and GFX_PAGE3 lie four bytes apart from 0x7316 on and so form one run of
    // four far pointers.
    dg_wfar(GFX_PAGE_PAIR, front);
    dg_wfar(uint16_t(GFX_PAGE_PAIR + 4), back);
    dg_wfar(GFX_PAGE2, WIDE_PAGE);
    if (kind == VIDEO_MODE_EGA) {
        // both spare pages take the back page's geometry
        copy_header(back, WIDE_PAGE);
        // The copied header still points at the back page's pixels; without this new data pointer,
        // drawing to page 2 would land on the back page.
        far_wdw(far_add(WIDE_PAGE, BM_DATA), far_ptr(0xA000, PAGE_OFFSET[2]));
        copy_header(back, SPARE_PAGE);
        far_wdw(far_add(SPARE_PAGE, BM_DATA), far_ptr(0xA000, PAGE_OFFSET[3]));
        dg_wfar(GFX_PAGE3, SPARE_PAGE);
    }
}

int16_t gfx_screen_mode(int16_t type) {
    switch (type) {
    case 0:
        // Only an empty save slot is filled. A second save made in single-page mode, where both
        // pointers name the view page, therefore cannot lose the real back page.
        if (dg_rfar(SAVED_VIEW_PAGE) == 0) {
            dg_wfar(SAVED_VIEW_PAGE, dg_rfar(VIEW_PAGE));
            dg_wfar(SAVED_DRAW_PAGE, dg_rfar(DRAW_PAGE));
        }
        dg_ww(SCREEN_SAVED, 1);
        return 0;
    case 1:
    case 4:
        // Relies on an earlier type 0 call; with nothing saved, both page pointers would become
        // zero.
        dg_wfar(VIEW_PAGE, dg_rfar(SAVED_VIEW_PAGE));
        dg_wfar(DRAW_PAGE, dg_rfar(SAVED_DRAW_PAGE));
        // The register counts in words, so 20 gives rows of 40 bytes.
        crtc(CRTC_ROW_OFFSET, 20);
        ega_set_split(-1);
        crtc(CRTC_START_HI, 0);
        crtc(CRTC_START_LO, 0);
        dg_ww(DOUBLE_BUFFERED, 1);
        if (type == 1) status_init(STATUS_ROW_DOUBLE);
        else drv_pal_normal();
        return 0;
    case 2:
        crtc(CRTC_START_HI, 0);
        crtc(CRTC_START_LO, 0);
        dg_ww(DOUBLE_BUFFERED, 1);
        return 0;
    case 3:
        dg_wfar(VIEW_PAGE, dg_rfar(SAVED_VIEW_PAGE));
        // Both pointers take the saved view page, so drawing appears at once; types 1 and 4 bring
        // the back page back.
        dg_wfar(DRAW_PAGE, dg_rfar(SAVED_VIEW_PAGE));
        dg_ww(DOUBLE_BUFFERED, 0);
        status_init(STATUS_ROW_SINGLE);
        if (dg_rb(RACING)) status_label(far_ptr(DGROUP_SEG, dg_rw(STATUS_LABEL_TEXT)));
        return 0;
    default:
        // Negative types end up here too, and no state is changed.
        return type;
    }
}

// --- palette switches ---------------------------------------------------------------

void pal_black() {
    ega_set_palette(PAL_BLACK_TABLE);
    dg_wb(PALETTE_ON, 0);
}

// Hands over the table's offset, so colours changed in PAL_SHADOW since the last call take effect
// now.
void pal_normal() {
    ega_set_palette(PAL_SHADOW);
    dg_wb(PALETTE_ON, 1);
}
