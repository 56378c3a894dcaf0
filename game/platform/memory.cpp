// Pools, arenas and bitmap storage; see memory.h.
#include "platform/memory.h"

#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/timer.h"

namespace {

constexpr uint16_t DGROUP_SEG_VAR = 0x6C60;
constexpr uint16_t ARENA_BASE = 0x6CD0, ARENA_LOW_TOP = 0x8F00, ARENA_HIGH_TOP = 0x78DE,
                   ARENA_MARKS = 0x8B02, ARENA_LOW_DEPTH = 0x7B14, ARENA_HIGH_LEVEL = 0x7D80;
constexpr int16_t MARK_TOP = 60;
constexpr uint16_t VRAM_POOL_BASE = 0x4C14, VRAM_POOL_SEG = 0x4C16, VRAM_POOL_USED = 0x4C18;
constexpr uint16_t VRAM_POOL_LIMIT = 32000;
constexpr uint16_t GFX_PLANES = 0x8238, GFX_PIXEL_SHIFT = 0x823A;
constexpr uint16_t MSG_OUT_OF_MEMORY = 0x4BEE;
constexpr uint16_t HEAP_GROW_BYTES = 2048;

uint16_t mark(int16_t i) { return dg_rw(uint16_t(ARENA_MARKS + 2 * i)); }
void set_mark(int16_t i, uint16_t v) { dg_ww(uint16_t(ARENA_MARKS + 2 * i), v); }

// a near-heap block is given back and counts as no memory
uint32_t fmalloc_far_only(uint16_t count) {
    uint32_t p = crt_fmalloc(count);
    if (p && far_seg(p) == dg_rw(DGROUP_SEG_VAR)) {
        crt_ffree(p);
        return 0;
    }
    return p;
}

// The shift count is the driver's word: a count of 15 or more leaves only
// the sign, as the 8086's SAR by CL did (and C++ does not define for 32).
uint16_t row_bytes(int16_t width) {
    uint16_t shift = dg_rw(GFX_PIXEL_SHIFT);
    return uint16_t((int16_t(width - 1) >> (shift < 15 ? shift : 15)) + 1);
}

// The products of the header, kept to 16 bits as the DOS program's MUL did
// (computed unsigned: in int they could overflow).
uint16_t mul16(uint16_t a, uint16_t b) { return uint16_t(uint32_t(a) * b); }

// Marks every record of a pool free (owner 0xFFFF) and links them in order
// into the pool's free list, the last link 0.
void chain_free_records(uint16_t first, int count, int bytes, uint16_t owner_at, uint16_t link_at,
                        uint16_t free_list, uint16_t used) {
    for (int i = 0; i < count; i++) {
        uint16_t rec = uint16_t(first + bytes * i);
        dg_ww(uint16_t(rec + owner_at), 0xFFFF);
        dg_ww(uint16_t(rec + link_at), i + 1 < count ? uint16_t(rec + bytes) : 0);
    }
    dg_ww(free_list, first);
    dg_ww(used, 0);
}

}  // namespace

uint16_t get_ds() { return DGROUP_SEG; }

void mem_pools_init() {
    dg_ww(DGROUP_SEG_VAR, DGROUP_SEG);
    dg_ww(HEAP_GROW_STEP, HEAP_GROW_BYTES);
    pools_reset(true);
}

void pools_reset(bool clear_holdings) {
    // a free car has model -1, a free part catalogue number -1
    chain_free_records(CAR_POOL, CAR_RECORDS, CAR_BYTES, CAR_MODEL, CAR_LINK, CAR_FREE_LIST,
                       CARS_USED);
    chain_free_records(PART_POOL, PART_RECORDS, PART_BYTES, PART_CATALOGUE_NO, PART_LINK,
                       PART_FREE_LIST, PARTS_USED);
    if (clear_holdings) {
        dg_wdw(MONEY, 0);
        dg_ww(GARAGE_CAR, 0);
        dg_ww(STORED_CARS, 0);
        dg_ww(SPARE_PARTS, 0);
        dg_ww(PLAYER_RATING, 10);
    }
}

uint32_t far_alloc(uint16_t count, bool fatal) {
    uint32_t p = fmalloc_far_only(count);
    if (!p && fatal) out_of_memory();
    return p;
}

void far_free(uint32_t fp) { crt_ffree(fp); }

void out_of_memory() {
    modules.fatal_message(MSG_OUT_OF_MEMORY);
    platform_exit();
}

// --- the arena ----------------------------------------------------------------

void arena_init() {
    uint32_t p = fmalloc_far_only(ARENA_SIZE);
    if (!p) out_of_memory();
    dg_wfar(ARENA_BASE, p);
    arena_clear();
}

void arena_clear() {
    dg_ww(ARENA_LOW_DEPTH, 0);
    dg_ww(ARENA_LOW_TOP, 0);
    set_mark(0, 0);
    dg_ww(ARENA_HIGH_LEVEL, uint16_t(MARK_TOP));
    dg_ww(ARENA_HIGH_TOP, ARENA_SIZE);
    set_mark(MARK_TOP, ARENA_SIZE);
    dg_wdw(ARENA_SCRATCH, 0);
}

void arena_reset() {
    dg_ww(ARENA_LOW_DEPTH, 0);
    dg_ww(ARENA_LOW_TOP, 0);
    set_mark(0, 0);
    dg_ww(ARENA_HIGH_LEVEL, uint16_t(MARK_TOP));
    set_mark(MARK_TOP, dg_rw(ARENA_HIGH_TOP));
    dg_wdw(ARENA_SCRATCH, 0);
}

void arena_reset_stacks() {
    dg_ww(ARENA_LOW_DEPTH, 0);
    dg_ww(ARENA_HIGH_LEVEL, uint16_t(MARK_TOP));
    set_mark(0, dg_rw(ARENA_LOW_TOP));
    set_mark(MARK_TOP, dg_rw(ARENA_HIGH_TOP));
}

// Mark indices come from image words; the accessors wrap inside the data
// segment, so a wild depth or level cannot reach outside the image.
uint32_t arena_alloc(uint16_t n, int16_t discipline) {
    uint32_t base = dg_rfar(ARENA_BASE);
    uint16_t off;
    switch (discipline) {
    case 0:
        off = dg_rw(ARENA_LOW_TOP);
        dg_ww(ARENA_LOW_TOP, uint16_t(off + n));
        set_mark(0, uint16_t(off + n));
        break;
    case 1: {
        int16_t d = dg_rsw(ARENA_LOW_DEPTH);
        off = mark(d);
        set_mark(int16_t(d + 1), uint16_t(off + n));
        dg_ww(ARENA_LOW_DEPTH, uint16_t(d + 1));
        break;
    }
    case 2: {
        int16_t level = dg_rsw(ARENA_HIGH_LEVEL);
        off = uint16_t(mark(level) - n);
        set_mark(level, off);
        set_mark(int16_t(level - 1), uint16_t(off - 1));  // one byte stays unused below
        dg_ww(ARENA_HIGH_LEVEL, uint16_t(level - 1));
        break;
    }
    case 3:
        off = uint16_t(dg_rw(ARENA_HIGH_TOP) - n);
        dg_ww(ARENA_HIGH_TOP, uint16_t(off - 1));
        set_mark(MARK_TOP, uint16_t(off - 1));
        break;
    default:
        return base;
    }
    return far_add(base, off);
}

void arena_pop(int16_t k) {
    int16_t level = k == 0 ? MARK_TOP : int16_t(dg_rsw(ARENA_HIGH_LEVEL) + k);
    // DIFFERS: a pop past the stack's top stays at the top. Past it, the
    // level named a word beyond the marks, and the next block was handed
    // out wherever that word pointed: over the blocks after the arena.
    if (level > MARK_TOP) level = MARK_TOP;
    dg_ww(ARENA_HIGH_LEVEL, uint16_t(level));
    if (level < MARK_TOP) set_mark(level, uint16_t(mark(int16_t(level + 1)) - 1));
    if (level == MARK_TOP) set_mark(MARK_TOP, dg_rw(ARENA_HIGH_TOP));
}

int16_t arena_pop_low(int16_t k) {
    int16_t depth = k == 0 ? 0 : int16_t(dg_rsw(ARENA_LOW_DEPTH) - k);
    dg_ww(ARENA_LOW_DEPTH, uint16_t(depth));
    return depth;
}

void arena_low_shrink(uint16_t n) {
    int16_t d = dg_rsw(ARENA_LOW_DEPTH);
    set_mark(d, uint16_t(mark(d) - n));
}

// --- video-memory pools -----------------------------------------------------------

uint32_t vram_pool_alloc(uint16_t n, uint8_t* pool) {
    for (int i = 0; i < 4; i++) {
        uint16_t at = uint16_t(VRAM_POOL_USED + 2 * i);
        uint16_t used = dg_rw(at);
        if (uint32_t(used) + n < VRAM_POOL_LIMIT) {
            uint16_t off = uint16_t(used + dg_rw(VRAM_POOL_BASE) + VRAM_POOL_LIMIT);
            *pool = uint8_t(i);
            dg_ww(at, uint16_t(used + n));
            return far_ptr(dg_rw(VRAM_POOL_SEG), off);
        }
    }
    *pool = 255;
    return 0;
}

// --- bitmaps --------------------------------------------------------------------------

void bitmap_init(uint32_t header, uint32_t data, uint32_t mask, int16_t width, int16_t height,
                 uint8_t kind) {
    uint16_t bpr = row_bytes(width);
    far_ww(far_add(header, BM_WIDTH), uint16_t(width));
    far_ww(far_add(header, BM_HEIGHT), uint16_t(height));
    far_ww(far_add(header, BM_SIZE), mul16(mul16(uint16_t(height), dg_rw(GFX_PLANES)), bpr));
    far_wdw(far_add(header, BM_DATA), data);
    far_wdw(far_add(header, BM_MASK), mask);
    far_ww(far_add(header, BM_ROW_BYTES), bpr);
    far_wb(far_add(header, BM_KIND), kind);
}

uint32_t bitmap_make(uint32_t data, uint32_t mask, int16_t width, int16_t height, uint8_t kind) {
    uint32_t header = fmalloc_far_only(BM_HEADER_SIZE);
    if (header) bitmap_init(header, data, mask, width, height, kind);
    return header;
}

uint32_t bitmap_alloc(int16_t width, int16_t height, int16_t mask_mode, uint8_t kind,
                      uint32_t header) {
    uint16_t bpr = row_bytes(width);
    uint16_t plane = mul16(uint16_t(height), bpr);
    uint16_t data_size = mul16(plane, dg_rw(GFX_PLANES));
    const bool mask_only = (mask_mode & 2) != 0;  // mode 2
    const bool with_mask = mask_mode != 0 && !mask_only;
    if (header == 0) {
        // DIFFERS: a bitmap too large for one segment is no memory; in 16 bits
        // its size wrapped and it was drawn over the blocks after a small one.
        uint64_t plane_full = uint64_t(uint16_t(height)) * bpr;
        uint64_t data_full = plane_full * dg_rw(GFX_PLANES);
        uint64_t bytes = mask_only   ? BM_HEADER_SIZE + plane_full
                         : with_mask ? BM_HEADER_SIZE + data_full + plane_full
                                     : BM_HEADER_SIZE + data_full;
        if (bytes > 0xFFFF) return 0;
        header = fmalloc_far_only(uint16_t(bytes));
        if (!header) return 0;
        uint32_t after = far_add(header, BM_HEADER_SIZE);
        far_wdw(far_add(header, BM_DATA), mask_only ? 0 : after);
        far_wdw(far_add(header, BM_MASK),
                mask_only ? after : with_mask ? far_add(after, data_size) : 0);
    } else {
        // a header given as segment:0 is addressed the same way
        uint32_t data = far_rdw(far_add(header, BM_DATA));
        if (mask_only) {
            far_wdw(far_add(header, BM_MASK), data ? data : far_add(header, BM_HEADER_SIZE));
            far_wdw(far_add(header, BM_DATA), 0);
        } else {
            far_wdw(far_add(header, BM_MASK), with_mask ? far_add(data, data_size) : 0);
        }
    }
    far_ww(far_add(header, BM_WIDTH), uint16_t(width));
    far_ww(far_add(header, BM_HEIGHT), uint16_t(height));
    far_ww(far_add(header, BM_SIZE), data_size);
    far_ww(far_add(header, BM_ROW_BYTES), bpr);
    far_wb(far_add(header, BM_KIND), kind);
    return header;
}
