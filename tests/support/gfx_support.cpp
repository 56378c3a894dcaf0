// Drawing-test helpers; see gfx_support.h.
#include "gfx_support.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <stdexcept>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/ega.h"
#include "platform/gfx.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "demo_folder.h"
#include "platform/dos.h"
#include "test_support.h"

namespace test {

namespace {
uint64_t vnow;
// Every reading moves the clock on a little, so that waits for the beam or
// for timer ticks end without sleeping.
uint64_t advancing_now() { return vnow += 20000; }
// A sleep only adds to the virtual time, so a long wait costs a test no real time.
void virtual_sleep(uint64_t ns, bool) { vnow += ns; }

// The start-up opens the picture archives: one demo folder, written once
// per test run, serves every drawing test.
const std::string& demo_folder() {
    static temp_dir dir;
    static bool written = false;
    // The flag is set only after a write without an error: a failed one throws, and the next call
    // tries again in the same folder.
    if (!written) {
        std::string err = demo::write_demo_folder(dir.path);
        if (!err.empty()) throw std::runtime_error(err);
        written = true;
    }
    return dir.path;
}
}  // namespace

void graphics_start(void (*patch)()) {
    vnow = 1000000000ull;
    host_set_clock(advancing_now, virtual_sleep);
    host_time_reset();
    host_set_game_dir(demo_folder().c_str());
    load_demo_image();
    if (patch) patch();
    modules_init();
    gfx_reset_descriptor_check();
    const char* argv[] = {"tqport"};
    platform_main_init(1, argv);
    // One memset from plane 0 clears all four planes, which relies on them lying back to back,
    // VGA_PLANE_SIZE bytes each.
    memset(ega_plane(0), 0, 4 * VGA_PLANE_SIZE);
    ega_set_start(0);
    ega_touch();
}

void graphics_stop() {
    dos_files_reset();
    host_set_game_dir(nullptr);
    timer_restore();
    host_set_clock(nullptr, nullptr);
    host_time_reset();
}

// The first row sets the width for all, so the list must not be empty and no row may be shorter.
// The data holds four whole planes one after another, bpr * h bytes each; the mask is one more
// block of that size.
uint32_t art_bitmap(std::initializer_list<const char*> rows, bool with_mask) {
    const int h = int(rows.size()), w = int(strlen(*rows.begin()));
    uint32_t bm = bitmap_alloc(int16_t(w), int16_t(h), with_mask ? 1 : 0, KIND_BITMAP, 0);
    if (!bm) throw std::runtime_error("no memory for a test bitmap");
    const uint32_t data = far_rdw(far_add(bm, BM_DATA)), mask = far_rdw(far_add(bm, BM_MASK));
    const unsigned bpr = far_rw(far_add(bm, BM_ROW_BYTES)), plane = bpr * unsigned(h);
    for (unsigned i = 0; i < plane * 4; i++) far_wb(far_add(data, int32_t(i)), 0);
    // The mask starts fully transparent, and each drawn pixel then clears its own bit. A '0'
    // therefore differs from a '.' only in the mask: both leave colour 0 in the planes.
    for (unsigned i = 0; with_mask && i < plane; i++) far_wb(far_add(mask, int32_t(i)), 0xFF);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; x++) {
            char c = row[x];
            // With 2 bytes per row, the pixel at x = 10, y = 1 is in byte 3 of its plane, under
            // bit 0x20.
            const unsigned at = unsigned(y) * bpr + unsigned(x / 8);
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (c == '.') continue;
            int colour = c >= 'A' ? c - 'A' + 10 : c - '0';
            for (int p = 0; p < 4; p++)
                if (colour >> p & 1) far_wb(far_add(data, int32_t(p * plane + at)), uint8_t(far_rb(far_add(data, int32_t(p * plane + at))) | bit));
            if (with_mask) far_wb(far_add(mask, int32_t(at)), uint8_t(far_rb(far_add(mask, int32_t(at))) & ~bit));
        }
        y++;
    }
    return bm;
}

int video_pixel(uint16_t base, int x, int y) {
    // A row takes 40 bytes per plane, 8 pixels to the byte with the leftmost in the top bit: x =
    // 10, y = 2 is bit 5 of byte base + 81. The offset wraps at 64K.
    const uint16_t off = uint16_t(base + y * 40 + x / 8);
    int c = 0;
    for (int p = 0; p < 4; p++)
        if (ega_plane(p)[off] >> (7 - x % 8) & 1) c |= 1 << p;
    return c;
}

void video_set_pixel(uint16_t base, int x, int y, int colour) {
    const uint16_t off = uint16_t(base + y * 40 + x / 8);
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    // Planes whose colour bit is 0 are cleared, so the pixel's former colour does not show
    // through.
    for (int p = 0; p < 4; p++) {
        if (colour >> p & 1) ega_plane(p)[off] |= bit;
        else ega_plane(p)[off] &= uint8_t(~bit);
    }
    ega_touch();
}

void video_pattern(uint16_t base, int seed) {
    // Bands are 12 pixels wide and move 2 pixels left per row: x = 30, y = 9 with seed 3 gives 48
    // / 12 + 3 = colour 7.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) video_set_pixel(base, x, y, ((x + 2 * y) / 12 + seed) & 15);
}

std::vector<uint32_t> page_frame(uint16_t base) {
    std::vector<uint32_t> f(EGA_W * EGA_H);
    // The display start is not put back, so base stays the page shown after the call.
    ega_set_start(base);
    ega_set_line_compare(EGA_H);
    ega_touch();
    compose(f.data());
    return f;
}

uint32_t far_text(const char* s) {
    uint32_t p = far_alloc(uint16_t(strlen(s) + 1), true);
    mem_write(far_seg(p), far_off(p), s, strlen(s) + 1);
    return p;
}

void settle_input() {
    const uint64_t end = host_now_ns() + 300 * 1000000ull;
    while (host_now_ns() < end) host_pump();
}

void script_from_now(std::initializer_list<std::pair<double, const char*>> items) {
    // the host reads the script as it runs: the text outlives the call
    static std::string s;
    s.clear();
    const double now = double(host_now_ns() - host_time().clock_start_ns) / 1e9;
    for (auto [dt, action] : items) {
        char b[64];
        // Times become absolute: at 2.5 s, items at 0.1 and 0.4 give "2.600:" and ",2.900:", each
        // followed by its action. An entry has room for 63 characters.
        snprintf(b, sizeof b, "%s%.3f:%s", s.empty() ? "" : ",", now + dt, action);
        s += b;
    }
    host_set_script(s.c_str());
}

}  // namespace test
