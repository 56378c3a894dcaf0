// The graphics driver: the table of fifteen far code pointers through
// which every low-level drawing operation is called, the driver's
// parameters, video modes, the screen pages and their bitmap headers, and
// the two whole-palette switches of the driver table.
//
// Only one driver exists: the 16-colour EGA/VGA planar driver of mode 0Dh
// (320 by 200). Its routines are registered under the far code addresses
// that the loaded image's own driver table holds, so the table copied from
// the image resolves to them through the code-pointer registry.
//
// Video memory, per plane (segment 0xA000):
//   0x0000  page 0    8000 bytes (40 bytes by 200 rows)
//   0x1F40  192 bytes between page 0 and page 1 (the pointer's save-under)
//   0x2000  page 1
//   0x4000  page 2    the first spare page
//   0x6000  page 3    the second spare page
//   32000 + base and up: the picture pools
#pragma once

#include <cstdint>
#include <cstring>

#include "host/mem.h"
#include "platform/drv_ega.h"

// --- data-segment variables of the driver ------------------------------------
constexpr uint16_t GFX_VECTORS = 0x78A2;        // 15 far code pointers
constexpr uint16_t DRIVER_TABLE = 0x5BD0;       // the image's table, copied into GFX_VECTORS
constexpr uint16_t VIDEO_MODE = 0x8236;         // signed: kind of the front page, -2 here
constexpr uint16_t GFX_PLANES = 0x8238;         // 4
constexpr uint16_t GFX_PIXEL_SHIFT = 0x823A;    // 3: eight pixels per byte
constexpr uint16_t GFX_BITS_PER_PIXEL = 0x823C; // 1 within one plane
constexpr uint16_t GFX_X_MASK = 0x823E;         // 0xFFF8
constexpr uint16_t VIEW_PAGE = 0x822A;          // far: header of the page shown
constexpr uint16_t DRAW_PAGE = 0x822E;          // far: header of the page drawn
constexpr uint16_t GFX_PAGE_FLAGS = 0x8232;     // cleared by gfx_init
constexpr uint16_t DOUBLE_BUFFERED = 0x8240;    // 1 while front and back differ
constexpr uint16_t SAVED_VIEW_PAGE = 0x02EA, SAVED_DRAW_PAGE = 0x02E6;
constexpr uint16_t GFX_PAGE_PAIR = 0x7316;      // two far pointers: front, back
constexpr uint16_t GFX_PAGE2 = 0x731E, GFX_PAGE3 = 0x7322;
constexpr uint16_t UI_COLOURS = 0x8242;         // 5 bytes: text fg, text bg, fill, line, style
constexpr uint16_t DRIVER_COLOURS = 0x03A0;     // this driver's colour schemes, 5 bytes each
constexpr uint16_t DEFAULT_COLOURS = 0x03A5;    // scheme 1: copied into UI_COLOURS
constexpr uint16_t COLOUR_TABLE = 0x787E;       // offset of the scheme table in use
constexpr uint16_t GFX_STATE = 0x8247;          // 0 before, 1 after gfx_init, 2 with the pointer
constexpr uint16_t VIDEO_ACTIVE = 0x0048;       // 1 once the video mode is set
constexpr uint16_t SCREEN_SAVED = 0x004C;       // set by gfx_screen_mode(0)
constexpr uint16_t STATUS_LABEL_TEXT = 0x49DE;  // word: offset of the single-page status label
constexpr uint16_t PAL_OVERSCAN = 0x8248;       // byte for palette register 16
constexpr uint16_t PALETTE_ON = 0x8249;         // 1 after pal_normal, 0 after pal_black
constexpr uint16_t RACE_VIEW = 0x824A;          // byte: set while the race screen is up
constexpr uint16_t PAL_SHADOW = 0x0440;         // the normal palette, 16 colour numbers
constexpr uint16_t PAL_BLACK_TABLE = 0x0452;    // the palette of pal_black

constexpr int16_t VIDEO_MODE_EGA = -2;          // kind byte 0xFE of a screen page
constexpr int16_t VIDEO_MODE_VGA = -6;          // the VGA driver's kind
constexpr uint8_t KIND_SCREEN = 0xFE, KIND_WIDE_SCREEN = 0xFD, KIND_BITMAP = 0xFF;

// The static screen descriptors of the image (absolute segments): front,
// back and the wide page at 3E3E:0000/0030/0060, and a zero 48-byte header
// at 3E68:0000 that becomes the second spare page.
constexpr uint16_t SCREEN_DESC_SEG = 0x3E3E, SPARE_DESC_SEG = 0x3E68;
constexpr int SCREEN_DESCS = 3, DESC_BYTES = 48;
// What each descriptor must hold; every byte not named here is zero.
struct screen_desc {
    uint16_t size, data_off, data_seg, bpr;
    uint8_t kind;
};
constexpr screen_desc SCREEN_DESC[SCREEN_DESCS] = {
    {8000, 0x0000, 0xA000, 40, 0xFE}, {8000, 0x0000, 0xA200, 40, 0xFE}, {16384, 0x2000, 0xA000, 80, 0xFD}};
// The 48 bytes of descriptor n as the image must hold them (320 by 200;
// the first carries the word 0xFFFF at 28, the others the byte 0xFF at 30).
inline void screen_desc_bytes(int n, uint8_t out[DESC_BYTES]) {
    memset(out, 0, DESC_BYTES);
    auto w16 = [&](int at, uint16_t v) { out[at] = uint8_t(v); out[at + 1] = uint8_t(v >> 8); };
    const screen_desc& d = SCREEN_DESC[n];
    w16(0, 320);
    w16(2, 200);
    w16(4, d.size);
    w16(36, d.data_off);
    w16(38, d.data_seg);
    w16(44, d.bpr);
    out[46] = d.kind;
    if (n == 0) w16(28, 0xFFFF);
    else out[30] = 0xFF;
}
constexpr uint32_t FRONT_PAGE = (uint32_t(SCREEN_DESC_SEG) << 16) | 0x0000;
constexpr uint32_t BACK_PAGE = (uint32_t(SCREEN_DESC_SEG) << 16) | 0x0030;
constexpr uint32_t WIDE_PAGE = (uint32_t(SCREEN_DESC_SEG) << 16) | 0x0060;
constexpr uint32_t SPARE_PAGE = uint32_t(SPARE_DESC_SEG) << 16;
// Video offsets of the four pages in each plane.
constexpr uint16_t PAGE_OFFSET[4] = {0x0000, 0x2000, 0x4000, 0x6000};
constexpr uint16_t PAGE_BYTES = 8000;

// --- the driver table ----------------------------------------------------------
// Slot numbers in gfx_vectors.
enum drv_slot : int {
    DRV_BLIT, DRV_BLIT_SHIFTED, DRV_BLIT_MASKED, DRV_DRAW_TEXT, DRV_DRAW_CURSOR, DRV_COPY_PAGE,
    DRV_RECOLOUR_RECT, DRV_PAL_BLACK, DRV_PAL_NORMAL, DRV_ANIM_STEP, DRV_BLINDS, DRV_SLIDE_SPRITE,
    DRV_LINE, DRV_HSPAN, DRV_FILL_ROWS, DRV_SLOTS
};
// The image-relative far code address under which each slot's routine is
// registered (segment before relocation in the high word).
inline constexpr uint32_t DRV_CODE_ADDR[DRV_SLOTS] = {
    far_ptr(0x21A0, 0x1862), far_ptr(0x21A0, 0x223B), far_ptr(0x21A0, 0x1CD5), far_ptr(0x21A0, 0x113A),
    far_ptr(0x0E6C, 0x0175), far_ptr(0x21A0, 0x16DC), far_ptr(0x21A0, 0x1508), far_ptr(0x0F38, 0x0B2D),
    far_ptr(0x0F38, 0x0B3F), far_ptr(0x21A0, 0x25D9), far_ptr(0x21A0, 0x1722), far_ptr(0x21A0, 0x28EC),
    far_ptr(0x21A0, 0x23BC), far_ptr(0x2645, 0x0034), far_ptr(0x2645, 0x00E7),
};

// Registers the driver's routines under DRV_CODE_ADDR (slot 4 is the
// pointer's routine ega_draw_cursor, screen_pointer.h).
void video_register_codeptrs();
// Copies the image's 60-byte table (DRIVER_TABLE) into GFX_VECTORS.
void ega_install_vectors();

// The wrappers: look the slot's pointer up and call the routine with the
// arguments unchanged. Signatures are those of the ega_ routines.
void drv_blit(uint32_t src, uint32_t dst, const blit_rect* r, uint8_t flags);
void drv_blit_shifted(uint32_t src, uint32_t dst, const blit_rect* r);
void drv_blit_masked(uint32_t src, uint32_t dst, const blit_rect* r, int16_t mode);
void drv_draw_text(uint32_t dst, int16_t x, int16_t y, uint32_t text);
void drv_draw_cursor(uint32_t sheet, uint32_t save_under, uint32_t page, const blit_rect* r);
void drv_copy_page(uint32_t src_page, uint32_t dst_page);
void drv_recolour_rect(uint32_t bm, uint8_t old_colour, uint8_t new_colour, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1);
void drv_pal_black();
void drv_pal_normal();
int16_t drv_anim_step(uint16_t anim);
void drv_blinds(uint32_t dst_page, uint32_t src_page);
void drv_slide_sprite(int16_t top, int16_t bottom, int16_t x, int16_t y_first, int16_t y_last,
                      uint32_t sprite);
void drv_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);
void drv_hspan(int16_t x0, int16_t x1, int16_t y, uint8_t colour);
void drv_fill_rows(int16_t first, uint8_t colour);

// --- modes and pages -------------------------------------------------------------
// Mode 2 or 3 (3 also sets vga_compat); any other is fatal.
void driver_select(int16_t mode);
// Mode 2 or 3: the card to mode 0Dh, VIDEO_ACTIVE = 1; any other is fatal.
void video_mode_set(int16_t mode);
// Graphics start with the front and back page headers; the first call
// checks the image's static screen descriptors (fatal when they differ).
void gfx_init(uint32_t front, uint32_t back);
// 0 save the page pair, 1 and 4 restore it (1 with the status line, 4 with
// the normal palette), 2 start address 0, 3 single page. Returns 0, or the
// type itself when it is above 4.
int16_t gfx_screen_mode(int16_t type);
// Test seam: the next gfx_init checks the descriptors again.
void gfx_reset_descriptor_check();

// --- palette switches (driver slots 7 and 8) -------------------------------------
// The 16 colour numbers of PAL_BLACK_TABLE / PAL_SHADOW to palette
// registers 0-15 (numbers 8-15 with the intensity bit 0x10), PAL_OVERSCAN
// to register 16, without waiting; PALETTE_ON 0 / 1.
void pal_black();
void pal_normal();
