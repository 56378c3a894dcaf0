// The run-time helpers of lib.h: random numbers, picture archives and
// pictures, HOT_DATA and the hall of fame.
#include "platform/lib.h"

#include "platform/drv_ega.h"  // gfx_wb, ega_map_mask, ega_read_map

#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/screen_pointer.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "platform/vga.h"

// --- random numbers ----------------------------------------------------------------
//
// Three small multiplicative congruential generators in the Wichmann-Hill
// manner, but on 16-bit integers throughout as the DOS program computed them
// (Schrage's decomposition, products truncated to 16 bits), returning the
// sum of the three remainders modulo the range. The state lives in the data
// segment so the sequence is the DOS program's.

namespace {

constexpr uint16_t RND_S1 = 0x6C62, RND_S2 = 0x6C64, RND_S3 = 0x6C66;

struct lcg {
    int16_t mul, q, r, mod;  // x' = mul*(x mod q) - r*(x div q), + mod if negative
};
constexpr lcg G1 = {171, 177, 2, 30269};
constexpr lcg G2 = {172, 176, 35, 30307};
constexpr lcg G3 = {170, 178, 63, 30323};

// one Schrage step in 16-bit arithmetic, without the correction
int16_t step(const lcg& g, int16_t x) {
    int16_t rem = mod_s16(x, g.q), quo = div_s16(x, g.q);
    return int16_t(int16_t(g.mul * rem) - int16_t(g.r * quo));
}

int16_t next(const lcg& g, int16_t x) {
    int16_t v = step(g, x);
    return v < 0 ? int16_t(v + g.mod) : v;
}

// The seeding step as the run time coded it: when the value is out of range
// after the correction it is stepped again with an unsigned division whose
// quotient only kept 8 bits.
int16_t derive(const lcg& g, int16_t t) {
    int16_t x = step(g, t);
    if (x >= 0 && x <= 30000) return x;
    // the value settles within a few rounds; the bound only guards the loop
    for (int round = 0; round < 16; round++) {
        if (x < 0) {
            x = int16_t(x + g.mod);
            if (x <= 30000) return x;
        }
        uint16_t u = uint16_t(x);
        uint8_t quo = uint8_t(div_u16(u, uint16_t(g.q)));
        uint16_t rem = mod_u16(u, uint16_t(g.q));
        x = int16_t(int16_t(g.mul * rem) - int16_t(g.r * quo));
        if (x >= 0) return x;
    }
    return x;
}

}  // namespace

void rnd_seed_from(int64_t seconds) {
    int16_t t = int16_t(mod_s16(int16_t(uint16_t(seconds)), 30000) + 1);
    // DIFFERS: a low word of 0xFFFF or 0x8ACF (and time() failing, which
    // gives -1) makes t 0, and a zero state stays zero in all three
    // generators: every draw would be 0 until the next seeding. Such a start
    // is seeded as the time 0 is. Any other t gives three non-zero states.
    if (t == 0) t = 1;
    dg_ww(RND_S1, uint16_t(t));
    dg_ww(RND_S2, uint16_t(derive(G1, t)));
    dg_ww(RND_S3, uint16_t(derive(G3, t)));
}

int16_t rnd(int16_t n) {
    if (n <= 0) {
        // TQ_SEED stands in for the calendar, so scripted runs repeat
        int64_t seconds;
        if (!host_seed_seconds(&seconds)) seconds = int64_t(time(nullptr));
        rnd_seed_from(seconds);
        return -1;
    }
    int16_t s1 = next(G1, dg_rsw(RND_S1));
    int16_t s2 = next(G2, dg_rsw(RND_S2));
    int16_t s3 = next(G3, dg_rsw(RND_S3));
    dg_ww(RND_S1, uint16_t(s1));
    dg_ww(RND_S2, uint16_t(s2));
    dg_ww(RND_S3, uint16_t(s3));
    // The sum is a 16-bit word as in the DOS program: for a range of 10924 or
    // more, three remainders can pass 32767 and wrap negative, and so can
    // the result. The game never asks for such a range.
    int16_t sum = int16_t(mod_s16(s1, n) + mod_s16(s2, n) + mod_s16(s3, n));
    return mod_s16(sum, n);
}

int32_t rnd_for_sound(int32_t n) { return int32_t(rnd(int16_t(n))); }

// --- picture archives and pictures -------------------------------------------------

namespace {

constexpr int NAME_MAX_BYTES = 80;  // DOS paths are shorter
constexpr int LIST_MAX = 0x8000;    // a list without its zero ends at the segment's end

[[noreturn]] void show_and_exit(uint16_t text) {
    modules.fatal_message(text);
    platform_exit();
}

[[noreturn]] void lib_missing() { show_and_exit(dg_rw(MSG_LIB_MISSING)); }
[[noreturn]] void lib_bad() { show_and_exit(dg_rw(MSG_LIB_BAD)); }

uint16_t table_seg() { return dg_rw(PIC_TABLE_SEG_VAR); }
uint32_t entry_at(int16_t index) { return far_ptr(table_seg(), uint16_t(index * PIC_ENTRY)); }
// Opens one archive by the name its name word points to and reads its count.
void open_archive(uint16_t name_var, uint16_t handle_var, uint16_t count_var) {
    char name[NAME_MAX_BYTES];
    dg_text(dg_rw(name_var), name, sizeof name);
    uint16_t handle = 0;
    if (dos_open(name, 0, &handle) != 0) lib_missing();
    dg_ww(handle_var, handle);
    uint16_t done = 0;
    if (dos_read(handle, far_ptr(DGROUP_SEG, count_var), 2, &done) != 0 || done != 2) lib_bad();
}

// DIFFERS: each count must lie in 0..277 as well as the two adding up to
// 277; only the sum was checked, so 300 and -23 passed and the directory
// ran past the end of the picture table.
void check_counts() {
    int16_t c1 = dg_rsw(LIB1_COUNT), c2 = dg_rsw(LIB2_COUNT);
    if (c1 < 0 || c1 > PIC_COUNT || c2 < 0 || c2 > PIC_COUNT || c1 + c2 != PIC_COUNT) lib_bad();
}

// The drive letter of the current drive goes into the first character of a
// name, as the DOS program pointed its names at the drive it ran from.
void set_drive_letter(uint16_t name_var) {
    dg_wb(dg_rw(name_var), uint8_t(dg_rw(CUR_DRIVE) + 64));
}

// Where the selected archive's records start: after its count and directory.
int64_t records_base() { return 2 + int64_t(PIC_DIR_ENTRY) * dg_rsw(dg_rw(LIB_SEL)); }

uint16_t selected_handle() { return dg_rw(dg_rw(uint16_t(LIB_SEL + 2))); }

// DIFFERS: a record must hold its marker and at least one byte, fit the
// work buffer with the marker that follows it, and lie where a 32-bit seek
// can reach. A size of 0 passed the marker check and then decompressed
// 65535 bytes; larger sizes overran the work buffer.
bool record_ok(uint32_t entry, int64_t base) {
    uint16_t size = far_rw(far_add(entry, PE_SIZE));
    int64_t at = base + far_rdw(far_add(entry, PE_OFFSET));
    return size >= 2 && uint32_t(size) + 1 <= lib_work_buffer_size() && at <= INT32_MAX;
}

// Reads count bytes, or gives the archive message.
void read_whole(uint16_t handle, uint32_t dst, uint16_t count) {
    uint16_t done = 0;
    if (dos_read(handle, dst, count, &done) != 0 || done != count) lib_bad();
}

// The output side of the decoder: in sequence from the destination, never
// more than its capacity. Memory-image destinations that do not wrap their
// segment are written directly.
struct sink {
    uint32_t dst;
    uint16_t cap, done;
    uint8_t* direct;

    void put(uint8_t v, unsigned n) {
        unsigned room = unsigned(cap - done);
        if (n > room) n = room;
        if (direct)
            memset(direct + done, v, n);
        else
            for (unsigned i = 0; i < n; i++) gfx_wb(far_add(dst, int32_t(done + i)), v);
        done = uint16_t(done + n);
    }
};

// Fills lib_sel for one archive. Both archives stay open for the run; a
// closed one is opened again.
void select_archive(bool first) {
    uint16_t count = first ? LIB1_COUNT : LIB2_COUNT, handle = first ? LIB1_HANDLE : LIB2_HANDLE,
             name = first ? LIB1_NAME : LIB2_NAME, other = first ? LIB2_HANDLE : LIB1_HANDLE;
    dg_ww(LIB_SEL, count);
    dg_ww(uint16_t(LIB_SEL + 2), handle);
    dg_ww(uint16_t(LIB_SEL + 4), name);
    dg_ww(uint16_t(LIB_SEL + 6), other);
    if (dg_rw(handle) == 0) {
        open_archive(name, handle, count);
        check_counts();
    }
}

}  // namespace

uint16_t lib_work_buffer_size() {
    int16_t mode = dg_rsw(VIDEO_MODE);
    return mode == VIDEO_MODE_EGA || mode == VIDEO_MODE_VGA ? 18000 : 16000;
}

void lib_open_all(int16_t ignored, int16_t open_type) {
    (void)ignored;
    (void)open_type;  // always 2: read only
    uint16_t drive = 3;
    dos_getdrive(&drive);
    dg_ww(CUR_DRIVE, drive);
    dg_ww(LIB1_NAME, dg_rw(LIB1_NAME_PTR));
    set_drive_letter(LIB1_NAME);
    open_archive(LIB1_NAME, LIB1_HANDLE, LIB1_COUNT);
    dg_ww(LIB2_NAME, dg_rw(LIB2_NAME_PTR));
    set_drive_letter(LIB2_NAME);
    open_archive(LIB2_NAME, LIB2_HANDLE, LIB2_COUNT);
    check_counts();
}

void lib_select(int16_t n) { select_archive(pic_index(n) < dg_rsw(LIB1_COUNT)); }

// DIFFERS: the archive is selected as such; selecting it through picture
// 1000 took LIB1 again whenever LIB1 held more than nine pictures.
uint16_t lib_read_dir(int16_t which) {
    select_archive(which == 1);
    int16_t first = which == 1 ? 0 : dg_rsw(LIB1_COUNT);
    int16_t n = dg_rsw(dg_rw(LIB_SEL));
    if (n <= 0) return 0;
    uint16_t handle = selected_handle();
    int64_t base = records_base();
    uint16_t largest = 0;
    for (int16_t i = 0; i < n; i++) {
        if (first < 0 || first + i >= PIC_COUNT) lib_bad();
        uint32_t e = entry_at(int16_t(first + i));
        if (lib_seek(handle, 2 + int32_t(PIC_DIR_ENTRY) * i) != 0) lib_bad();
        read_whole(handle, e, PIC_DIR_ENTRY);
        far_wb(far_add(e, PE_PLANE), PIC_NOT_PARKED);
        for (int w = 0; w < 6; w++) far_ww(far_add(e, PE_LOADED + 2 * w), 0);
        far_ww(far_add(e, PE_FFFF), 0xFFFF);
        far_wb(far_add(e, PE_ONE), 1);
        if (!record_ok(e, base)) lib_bad();
        uint16_t size = far_rw(far_add(e, PE_SIZE));
        if (size > largest) largest = size;
    }
    return largest;
}

uint16_t data_disk_check() {
    uint16_t drive = 3;
    dos_getdrive(&drive);
    return uint16_t(drive + 64);
}

int16_t pic_index(int16_t n) { return int16_t(n < 1000 ? n - 1 : n - 991); }

// DIFFERS: a number whose index lies outside the table names no picture;
// the table's segment arithmetic read whatever followed it.
uint32_t pic_entry(int16_t n) {
    int16_t i = pic_index(n);
    return i >= 0 && i < PIC_COUNT ? entry_at(i) : 0;
}

uint16_t pic_load(int16_t n, int16_t park, uint32_t buffer) {
    uint32_t e = pic_entry(n);
    if (!e) return PIC_NO_MEMORY;
    if (far_rdw(far_add(e, PE_LOADED)) != 0) return PIC_WAS_LOADED;
    uint16_t size = far_rw(far_add(e, PE_SIZE));
    uint32_t video = 0;
    uint8_t plane = PIC_NOT_PARKED;
    if (park) {
        video = vram_pool_alloc(size, &plane);
        buffer = video ? arena_alloc(uint16_t(size + 1), 2) : 0;
    } else if (!buffer) {
        buffer = far_alloc(uint16_t(size + 1), false);
    }
    far_wb(far_add(e, PE_PLANE), plane);
    far_wdw(far_add(e, PE_LOADED), buffer);
    if (!buffer) return PIC_NO_MEMORY;

    lib_select(n);
    if (!record_ok(e, records_base())) lib_bad();
    int64_t at = records_base() + far_rdw(far_add(e, PE_OFFSET));
    uint16_t handle = selected_handle();
    if (lib_seek(handle, int32_t(at)) != 0) lib_bad();
    if (video) ega_map_mask(uint8_t(1 << plane));
    read_whole(handle, buffer, uint16_t(size + 1));
    if (far_rb(buffer) != PIC_MARKER || far_rb(far_add(buffer, size)) != PIC_MARKER) lib_bad();
    if (!video) return PIC_LOADED;

    vmovedata(far_seg(buffer), far_off(buffer), far_seg(video), far_off(video), size);
    far_wdw(far_add(e, PE_LOADED), video);
    arena_pop(1);
    ega_map_mask(15);
    return PIC_PARKED;
}

uint16_t pic_unpack(uint32_t src, uint32_t dst, uint16_t len, uint32_t codes, int16_t ncodes,
                    uint16_t capacity) {
    uint8_t code_of[256] = {};
    if (ncodes > PIC_CODES) ncodes = PIC_CODES;
    for (int k = 1; k <= ncodes; k++) code_of[far_rb(far_add(codes, k - 1))] = uint8_t(k);
    uint8_t run_len[PIC_CODES], run_val[PIC_CODES];
    mem_read(DGROUP_SEG, UNPACK_TABLE, run_len, PIC_CODES);
    mem_read(DGROUP_SEG, uint16_t(UNPACK_TABLE + PIC_CODES), run_val, PIC_CODES);

    // the input, gathered once (a parked record through the read map)
    static uint8_t in[0x10000];
    if (seg_is_video(far_seg(src)))
        for (uint32_t i = 0; i < len; i++) in[i] = vga_rd(uint16_t(video_off(src) + i));
    else
        mem_read(far_seg(src), far_off(src), in, len);

    sink out{dst, capacity, 0, nullptr};
    if (!seg_is_video(far_seg(dst)) && uint32_t(far_off(dst)) + capacity <= 0x10000) out.direct = &mem[far_lin(dst)];
    // DIFFERS: the output stops at the destination's capacity, and a run
    // byte without its count ends the input; the stream alone decided how
    // much was written, 256 bytes for every 2 of input.
    for (uint32_t i = 0; i < len && out.done < capacity;) {
        uint8_t b = in[i++];
        if (b == 0x00 || b == 0xFF) {
            if (i >= len) break;
            out.put(b, unsigned(in[i++]) + 1);
        } else if (uint8_t k = code_of[b]) {
            out.put(run_val[k - 1], run_len[k - 1]);
        } else {
            out.put(b, 1);
        }
    }
    return out.done;
}

// The pointer is hidden while a picture is decoded, because the decoder
// may write into the page it is drawn on.
uint32_t pic_decode(int16_t n, uint32_t b) {
    cursor_hide();
    uint32_t e = pic_entry(n);
    if (!e) {
        cursor_show();
        return b;
    }
    const uint32_t work = dg_rfar(WORK_BUFFER);
    uint16_t loaded = pic_load(n, 0, work);
    int16_t width = int16_t(far_rw(far_add(e, PE_WIDTH))), height = int16_t(far_rw(far_add(e, PE_HEIGHT)));
    int16_t mode = far_rb(far_add(e, PE_MASK_MODE));
    if (dg_rw(PIC_ALLOC_FLAG)) b = bitmap_alloc(width, height, mode, 1, b);
    uint32_t rec = far_rdw(far_add(e, PE_LOADED));
    uint8_t plane = far_rb(far_add(e, PE_PLANE));
    bool parked = plane != PIC_NOT_PARKED;
    if (b && rec) {
        if (parked) ega_read_map(plane & 3);
        uint16_t len = uint16_t(far_rw(far_add(e, PE_SIZE)) - 1);
        uint32_t codes = far_add(e, PE_CODES), src = far_add(rec, 1);
        uint32_t data = far_rdw(far_add(b, BM_DATA)), mask = far_rdw(far_add(b, BM_MASK));
        uint16_t data_size = far_rw(far_add(b, BM_SIZE));
        if (data) {
            pic_unpack(src, data, len, codes, PIC_CODES, data_size);
            if (mask) make_mask_plane(data, mask, data_size);
        } else {
            uint16_t plane_size =
                uint16_t(uint32_t(far_rw(far_add(b, BM_HEIGHT))) * far_rw(far_add(b, BM_ROW_BYTES)));
            pic_unpack(src, mask, len, codes, PIC_CODES, plane_size);
        }
        if (parked) ega_map_mask(15);
    }
    // the shared buffer is never left as a picture's home
    if (loaded == PIC_LOADED) {
        // DIFFERS: before the work buffer exists (the pointer's picture at
        // start-up) the record was read into a far block of its own, which
        // is freed here; the DOS program forgot it for the rest of the run.
        if (!work && rec) far_free(rec);
        far_wdw(far_add(e, PE_LOADED), 0);
    }
    cursor_show();
    return b;
}

void pic_info(int16_t n, int16_t* width, int16_t* height, int16_t* mask_mode) {
    uint32_t e = pic_entry(n);
    *width = e ? int16_t(far_rw(far_add(e, PE_WIDTH))) : 0;
    *height = e ? int16_t(far_rw(far_add(e, PE_HEIGHT))) : 0;
    *mask_mode = e ? far_rb(far_add(e, PE_MASK_MODE)) : 0;
}

// A bitmap in the arena with its data (and mask) after the header, in one
// block taken with the discipline. 0 when it cannot fit the arena. Sized
// for the EGA driver's four planes of 8 pixels a byte, the only driver; the
// decoder never writes past the size the header gives in any case.
// Not blit.h's arena_bitmap: that one always gives a data pointer and at
// most a mask beside it, while a picture of mask mode 2 is a mask plane
// alone (no data), which bitmap_alloc only lays out from a zero data word.
static uint32_t arena_picture_bitmap(int16_t width, int16_t height, int16_t mode, int16_t discipline) {
    uint32_t bpr = uint32_t(uint16_t(int16_t(width - 1) >> 3) + 1) & 0xFFFF;
    uint32_t plane = uint32_t(uint16_t(height)) * bpr, data = plane * 4;
    bool mask_only = (mode & 2) != 0;
    uint32_t bytes = BM_HEADER_SIZE + (mask_only ? plane : mode ? data + plane : data);
    if (bytes > ARENA_SIZE) return 0;
    uint32_t h = arena_alloc(uint16_t(bytes), discipline);
    far_wdw(far_add(h, BM_DATA), mask_only ? 0 : far_add(h, BM_HEADER_SIZE));
    return bitmap_alloc(width, height, mode, 1, h);
}

uint32_t pic_get(int16_t n, int16_t discipline) {
    int16_t w, h, mode;
    pic_info(n, &w, &h, &mode);
    uint32_t b = arena_picture_bitmap(w, h, mode, discipline);
    return b ? pic_decode(n, b) : 0;
}

void pic_free(int16_t n) {
    uint32_t e = pic_entry(n);
    if (!e) return;
    uint32_t rec = far_rdw(far_add(e, PE_LOADED));
    if (!rec) return;
    // DIFFERS: a parked record is only forgotten (the pools never give space
    // back); handing its video address to the far heap's free set a bit in
    // the pictures parked there.
    if (far_rb(far_add(e, PE_PLANE)) == PIC_NOT_PARKED)
        far_free(rec);
    else
        far_wb(far_add(e, PE_PLANE), PIC_NOT_PARKED);
    far_wdw(far_add(e, PE_LOADED), 0);
}

int16_t pic_load_list(uint16_t list, int16_t all) {
    int16_t done = 0;
    for (int i = 0; i < LIST_MAX; i++) {
        int16_t n = dg_rsw(uint16_t(list + 2 * i));
        if (n == 0) break;
        if (pic_load(n, 0, 0) != PIC_NO_MEMORY)
            done++;
        else if (!all)
            break;
    }
    return done;
}

void pic_free_list(uint16_t list) {
    for (int i = 0; i < LIST_MAX; i++) {
        int16_t n = dg_rsw(uint16_t(list + 2 * i));
        if (n == 0) break;
        pic_free(n);
    }
}

int16_t pic_park_list(uint16_t list) {
    if (dg_rw(NOUEMEM_SWITCH)) return 1;
    for (int i = 0; i < LIST_MAX; i++) {
        int16_t n = dg_rsw(uint16_t(list + 2 * i));
        if (n == 0) break;
        pic_load(n, 1, 0);
    }
    return 1;
}

// --- HOT_DATA and the hall of fame -------------------------------------------------

namespace {

uint8_t lib2_drive_letter() { return dg_rb(dg_rw(LIB2_NAME)); }

}  // namespace

void hot_data_load() {
    // the drive and colon of LIB2's name, then the image's name
    uint16_t lib2 = dg_rw(LIB2_NAME), from = dg_rw(HOT_NAME_FROM);
    dg_wb(HOT_DATA_NAME, dg_rb(lib2));
    dg_wb(uint16_t(HOT_DATA_NAME + 1), dg_rb(uint16_t(lib2 + 1)));
    // a name that runs on is cut, always terminated
    uint16_t len = mem_strlen(DGROUP_SEG, from);
    uint16_t keep = len < HOT_DATA_NAME_MAX - 3 ? len : HOT_DATA_NAME_MAX - 3;
    for (uint16_t i = 0; i < keep; i++) dg_wb(uint16_t(HOT_DATA_NAME + 2 + i), dg_rb(uint16_t(from + i)));
    dg_wb(uint16_t(HOT_DATA_NAME + 2 + keep), 0);
    dg_ww(HOT_NAME_FROM, uint16_t(from + len + 1));

    char name[HOT_DATA_NAME_MAX];
    dg_text(HOT_DATA_NAME, name, sizeof name);
    uint16_t handle = 0;
    if (dos_open(name, 0, &handle) != 0) show_and_exit(MSG_HOT_MISSING);
    for (int b = 0; b < HOT_BLOCKS; b++) {
        uint16_t dest = dg_rw(uint16_t(HOT_BLOCK_DEST + 2 * b));
        uint16_t size = dg_rw(uint16_t(HOT_BLOCK_SIZE + 2 * b));
        // DIFFERS: a block that would pass the end of the data segment is
        // bad data; it wrapped round over the segment's start.
        if (uint32_t(dest) + size > 0x10000) show_and_exit(MSG_HOT_BAD);
        uint16_t done = 0;
        if (dos_read(handle, far_ptr(DGROUP_SEG, dest), size, &done) != 0 || done != size)
            show_and_exit(MSG_HOT_BAD);
    }
    dos_close(handle);
    hall_load();
}

void hall_scramble() {
    for (uint16_t i = 0; i < HALL_BYTES; i++)
        dg_wb(uint16_t(HALL_ENTRIES + i), uint8_t(dg_rb(uint16_t(HALL_ENTRIES + i)) | HALL_MASK));
}

void hall_unscramble() {
    for (uint16_t i = 0; i < HALL_BYTES; i++)
        dg_wb(uint16_t(HALL_ENTRIES + i), uint8_t(dg_rb(uint16_t(HALL_ENTRIES + i)) & ~HALL_MASK));
}

void hall_load() {
    dg_wb(HALL_NAME, lib2_drive_letter());
    char name[NAME_MAX_BYTES];
    dg_text(HALL_NAME, name, sizeof name);
    uint16_t handle = 0;
    if (dos_open(name, 0, &handle) != 0) {
        dg_ww(HALL_COUNT, 0);
        return;
    }
    uint16_t done = 0;
    if (dos_read(handle, far_ptr(DGROUP_SEG, HALL_COUNT), 2, &done) != 0 || done != 2) lib_bad();
    // DIFFERS: the stored count is clamped to the ten entries the region
    // holds; it was trusted, and a large one read over the car records.
    int16_t count = dg_rsw(HALL_COUNT);
    if (count < 0) count = 0;
    if (count > HALL_MAX) count = HALL_MAX;
    dg_ww(HALL_COUNT, uint16_t(count));
    for (int16_t i = 0; i < count; i++) {
        uint16_t at = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
        if (dos_read(handle, far_ptr(DGROUP_SEG, at), HALL_ENTRY, &done) != 0 || done != HALL_ENTRY)
            lib_bad();
    }
    dos_close(handle);
    hall_unscramble();
    // DIFFERS: every name and value read is terminated within its field,
    // so a damaged file cannot make a text run into the next entry.
    for (int16_t i = 0; i < count; i++) {
        uint16_t at = uint16_t(HALL_ENTRIES + HALL_ENTRY * i);
        dg_wb(uint16_t(at + HALL_NAME_BYTES - 1), 0);
        dg_wb(uint16_t(at + HALL_ENTRY - 1), 0);
    }
}

void hall_temp_name(const char* hall_name, char* out, int cap) {
    snprintf(out, size_t(cap), "%s.new", hall_name);
}

// DIFFERS: the new hall of fame is written to a temporary file in the game
// folder, committed to the disk and renamed over the old one, so that a
// failure or a crash at any point leaves the old file whole. The file was
// truncated first and removed when a write failed, losing the hall of fame,
// and a crash mid-write left a short file that stopped every later start.
// A failure shows the message twice, before and after the unfinished
// file is removed, as written.
void hall_save() {
    hall_scramble();
    char name[NAME_MAX_BYTES], temp[NAME_MAX_BYTES + 8];
    dg_text(HALL_NAME, name, sizeof name);
    hall_temp_name(name, temp, sizeof temp);
    uint16_t handle = 0;
    if (dos_creat(temp, 0, &handle) != 0) {
        // restore the entries first: the message may draw them
        hall_unscramble();
        show_and_exit(dg_rw(MSG_HALL_WRITE));
    }
    int16_t count = dg_rsw(HALL_COUNT);
    if (count < 0) count = 0;
    if (count > HALL_MAX) count = HALL_MAX;
    uint16_t bytes = uint16_t(HALL_ENTRY * count), done = 0;
    bool ok = dos_write(handle, far_ptr(DGROUP_SEG, HALL_COUNT), 2, &done) == 0 && done == 2;
    ok = ok && dos_write(handle, far_ptr(DGROUP_SEG, HALL_ENTRIES), bytes, &done) == 0 && done == bytes;
    ok = ok && dos_commit(handle) == 0;
    ok = dos_close(handle) == 0 && ok;
    ok = ok && dos_rename(temp, name) == 0;
    hall_unscramble();
    if (!ok) {
        modules.fatal_message(dg_rw(MSG_HALL_WRITE));
        dos_remove(temp);
        modules.fatal_message(dg_rw(MSG_HALL_WRITE));
    }
}

// --- start-up --------------------------------------------------------------------

void lib_start_up_data() {
    if (pic_load_list(PRELOAD_LIST, 0) == 3) {
        dg_ww(DATA_PRELOADED, 1);
        lib_read_dir(2);
        hot_data_load();
        if (dg_rsw(VIDEO_MODE) == VIDEO_MODE_EGA) pic_park_list(PARK_LIST);
        pic_load_list(PARK_LIST, 1);
    } else {
        dg_ww(DATA_PRELOADED, 0);
        pic_free_list(PRELOAD_LIST);
    }
}
