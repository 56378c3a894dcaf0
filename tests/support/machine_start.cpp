// The picture library's machine; see machine_start.h.
#include "machine_start.h"

#include "demo_pictures.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/lib.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/vga.h"

namespace test {

demo_data_files start_picture_machine() {
    dos_files_reset();
    dos_init();
    modules_init();
    mem_pools_init();
    arena_init();
    vga_mode_0d();
    dg_ww(VIDEO_MODE, uint16_t(VIDEO_MODE_EGA));
    // the EGA driver's planes and pixels per byte, as the graphics start sets them
    dg_ww(GFX_PLANES, 4);
    dg_ww(GFX_PIXEL_SHIFT, 3);
    dg_wfar(WORK_BUFFER, far_alloc(lib_work_buffer_size(), true));
    demo::demo_archives a = demo::build_demo_archives();
    return {a.lib1, a.lib2, demo::demo_hot_data()};
}

}  // namespace test
