// platform_main_init; see startup.h.
#include "platform/startup.h"

#include "host/mem.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/screen_pointer.h"
#include "platform/sfx.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace {

constexpr uint16_t SPEED_SETTING = 0x8ACC, MOUSE_WANTED = 0x0262,
                   DEMO_SWITCH = 0x8BCE, AUTO_DRIVE = 0x0612, SLOW_FLAG = 0x82C6;
// the switch texts the image holds
constexpr uint16_t SWITCH_ONE = 0x0264, SWITCH_NOMOUSE = 0x0266, SWITCH_DEMO = 0x026E,
                   SWITCH_AUTO = 0x0273, SWITCH_NOUEMEM = 0x0278;
constexpr uint32_t BIOS_EQUIPMENT_LINEAR = 0x0410;

// 2 unless the switch "1" is given; platform_main_init hands it to lib_open_all.
int16_t archive_mode = 2;

// "nomouse" and the rest compare with ASCII A-Z lowered on both sides, up
// to and including the terminator.
bool switch_equals(const char* word, uint16_t text) {
    auto lower = [](uint8_t c) { return uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (uint16_t i = 0;; i++) {
        uint8_t a = lower(uint8_t(word[i])), b = lower(dg_rb(uint16_t(text + i)));
        if (a != b) return false;
        if (a == 0) return true;
    }
}

// Words that match no switch are ignored, and argv[0] is skipped as the program name.
void scan_switches(int argc, const char* const* argv) {
    archive_mode = 2;
    for (int i = 1; i < argc; i++) {
        const char* w = argv[i];
        if (!w) continue;
        // "1": the word's first two bytes against the image's word "1\0"
        uint16_t first_two = uint16_t(uint8_t(w[0]) | (w[0] ? uint8_t(w[1]) << 8 : 0));
        // The second byte rules out longer words: "1" gives 0x0031 but "12" gives 0x3231. An empty
        // word gives 0 without reading past its terminator.
        if (first_two == dg_rw(SWITCH_ONE))
            archive_mode = 1;
        else if (switch_equals(w, SWITCH_NOMOUSE))
            dg_ww(MOUSE_WANTED, 0);
        else if (switch_equals(w, SWITCH_DEMO))
            dg_ww(DEMO_SWITCH, 1);
        else if (switch_equals(w, SWITCH_AUTO))
            dg_ww(AUTO_DRIVE, 1);
        else if (switch_equals(w, SWITCH_NOUEMEM))
            dg_ww(NOUEMEM_SWITCH, 1);
    }
}

// 80-column colour: bit 5 set, bit 4 clear
void set_equipment_colour() {
    // The other equipment bits are kept: 0x31 becomes 0x21.
    lin_wb(BIOS_EQUIPMENT_LINEAR, uint8_t((lin_rb(BIOS_EQUIPMENT_LINEAR) & ~0x10) | 0x20));
}

}  // namespace

int16_t platform_archive_mode() { return archive_mode; }

void platform_main_init(int argc, const char* const* argv) {
    dos_init();
    video_register_codeptrs();
    // Until this hook is set, snd_rnd draws from its own fallback generator.
    snd_set_rnd(rnd_for_sound);

    dg_ww(SPEED_SETTING, 20);
    dg_wb(GFX_STATE, 0);
    // These defaults have to precede scan_switches, which overwrites them for the switches given.
    dg_ww(MOUSE_WANTED, 1);
    dg_ww(DEMO_SWITCH, 0);
    dg_ww(AUTO_DRIVE, 0);

    scan_switches(argc, argv);

    set_equipment_colour();
    dg_ww(VGA_COMPAT, 1);

    mem_pools_init();
    arena_init();

    dg_ww(VIDEO_MODE, uint16_t(VIDEO_MODE_EGA));
    set_equipment_colour();
    ega_install_vectors();
    vga_mode_0d();
    dg_ww(VIDEO_ACTIVE, 1);

    gfx_init(FRONT_PAGE, BACK_PAGE);

    platform_install();

    // The mode is read back after platform_install, and the palette is sent only for the two modes
    // named here.
    int16_t mode = dg_rsw(VIDEO_MODE);
    if (mode == VIDEO_MODE_EGA || mode == VIDEO_MODE_VGA) ega_set_palette(PAL_SHADOW);

    lib_open_all(archive_mode, 2);
    // Speeds of 3 and below count as slow; the default of 20 gives 0.
    dg_ww(SLOW_FLAG, dg_rsw(SPEED_SETTING) <= 3 ? 1 : 0);
    lib_read_dir(1);
    cursor_init();
    // Sets the calibration that delay() and the effects scale their waits by, so it must run
    // before any effect plays.
    snd_init();
    gfx_screen_mode(0);

    dg_wfar(WORK_BUFFER, far_alloc(lib_work_buffer_size(), true));

    lib_start_up_data();
}
