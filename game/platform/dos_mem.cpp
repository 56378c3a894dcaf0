// DOS memory blocks and the run time's far heap, kept one for one with the
// routines of the DOS program's run time so that every block lands at the
// address the game expects.
//
// Everything lives in the image, and a corrupt image could make any chain
// run on forever or fold back on itself. DIFFERS: every walk here is
// bounded; a chain that wraps or does not end counts as no memory (the
// callers' out-of-memory path), never as an endless loop.
#include "host/mem.h"
#include "platform/dos.h"

namespace {

// --- memory control blocks --------------------------------------------------
// MCB at segment M: +0 type 'M' (more follow) or 'Z' (last), +1 owner
// (0 free), +3 size in paragraphs without the MCB itself.
constexpr uint8_t MCB_MORE = 0x4D, MCB_LAST = 0x5A;
constexpr uint16_t MCB_TOP = 0x9FFF;  // the arena ends at A000 (640 KB)

uint8_t mcb_type(uint16_t m) { return mem_rb(m, 0); }
uint16_t mcb_owner(uint16_t m) { return mem_rw(m, 1); }
uint16_t mcb_size(uint16_t m) { return mem_rw(m, 3); }
bool mcb_valid(uint16_t m) { return mcb_type(m) == MCB_MORE || mcb_type(m) == MCB_LAST; }
void mcb_write(uint16_t m, uint8_t type, uint16_t owner, uint16_t size) {
    mem_wb(m, 0, type);
    mem_ww(m, 1, owner);
    mem_ww(m, 3, size);
}
// the next MCB, computed without wrapping; above MCB_TOP means none
uint32_t mcb_next(uint16_t m) { return uint32_t(m) + mcb_size(m) + 1; }

// --- run-time variables -----------------------------------------------------
constexpr uint16_t DGROUP_LIMIT = 0x629C, DGROUP_BRK_SHADOW = 0x629E, PSP_SEG_VAR = 0x6313,
                   DOS_VERSION = 0x6315, OLD_BRK = 0x6334, HEAP_PASS = 0x64AA;
constexpr uint16_t BRK_TABLE_END = 0x62F1;  // last byte of the 20 entries
constexpr int BRK_ENTRIES = 20;
constexpr uint16_t UNINIT_START = 0x6C22, UNINIT_SIZE = 0x22EE;
constexpr uint16_t FIRST_BREAK = 0x990E;

// heap segment header (at offset `heap` of the segment)
constexpr uint16_t HS_START = 0, HS_ROVER = 2, HS_END = 6, HS_NEXT = 8;
constexpr uint16_t END_MARK = 0xFFFE;

// A chain in a corrupt image must not keep a search going for ever: real
// heaps are a handful of segments of at most 32768 blocks, walked twice.
constexpr uint32_t HEAP_STEP_LIMIT = 4u << 20;
constexpr int MCB_STEP_LIMIT = 0xA000;

uint16_t hs_get(uint16_t seg, uint16_t heap, uint16_t field) {
    return mem_rw(seg, uint16_t(heap + field));
}
void hs_set(uint16_t seg, uint16_t heap, uint16_t field, uint16_t v) {
    mem_ww(seg, uint16_t(heap + field), v);
}

// Finds the header of the block just before the end marker; false when the
// chain does not reach the marker cleanly.
bool last_block(uint16_t seg, uint16_t heap, uint16_t* at) {
    uint32_t p = hs_get(seg, heap, HS_START);
    uint32_t prev = p;
    for (uint32_t steps = 0; steps < 0x8000 && p <= 0xFFFE; steps++) {
        uint16_t h = mem_rw(seg, uint16_t(p));
        if (h == END_MARK) {
            *at = uint16_t(prev);
            return true;
        }
        prev = p;
        p = p + 2 + (h & ~1u);
    }
    return false;
}

}  // namespace

// --- DOS blocks ---------------------------------------------------------------

void mcb_join_free(uint16_t m) {
    for (int steps = 0; steps < MCB_STEP_LIMIT && mcb_type(m) == MCB_MORE; steps++) {
        uint32_t n = mcb_next(m);
        if (n > MCB_TOP) return;
        if (!mcb_valid(uint16_t(n)) || mcb_owner(uint16_t(n)) != 0) return;
        uint32_t size = uint32_t(mcb_size(m)) + mcb_size(uint16_t(n)) + 1;
        if (size > 0xFFFF) return;  // cannot be a real chain
        mem_wb(m, 0, mcb_type(uint16_t(n)));
        mem_ww(m, 3, uint16_t(size));
    }
}

void mcb_split(uint16_t m, uint16_t keep) {
    uint16_t size = mcb_size(m);
    if (keep >= size) return;
    uint16_t n = uint16_t(m + keep + 1);
    mcb_write(n, mcb_type(m), 0, uint16_t(size - keep - 1));
    mem_wb(m, 0, MCB_MORE);
    mem_ww(m, 3, keep);
    mcb_join_free(n);
}

uint16_t dos_mem_resize(uint16_t block_seg, uint16_t paragraphs) {
    if (uint16_t(block_seg - PSP_SEG) > 0x900F) return DOSERR_BAD_BLOCK;
    uint16_t m = uint16_t(block_seg - 1);
    if (!mcb_valid(m) || mcb_owner(m) == 0) return DOSERR_BAD_BLOCK;
    if (paragraphs > mcb_size(m)) {
        uint32_t total = mcb_size(m);
        uint16_t prev = m;
        for (int steps = 0; steps < MCB_STEP_LIMIT && mcb_type(prev) == MCB_MORE; steps++) {
            uint32_t n = mcb_next(prev);
            if (n > MCB_TOP || !mcb_valid(uint16_t(n)) || mcb_owner(uint16_t(n)) != 0) break;
            total += mcb_size(uint16_t(n)) + 1;
            prev = uint16_t(n);
        }
        if (total < paragraphs) return DOSERR_NO_MEMORY;
        mcb_join_free(m);
    }
    mcb_split(m, paragraphs);
    return 0;
}

void dos_init() {
    // the program segment prefix and the one block that holds everything
    mem_fill(0x0FF0, 0x0004, 0, 0xFC);
    mcb_write(FIRST_MCB, MCB_LAST, PSP_SEG, 0x9010);
    const uint8_t psp_head[4] = {0xCD, 0x20, 0x96, 0x5E};  // INT 20h, then the top segment 5E96
    mem_write(PSP_SEG, 0, psp_head, 4);

    dg_ww(DGROUP_LIMIT, 0xFFFF);
    dg_ww(DGROUP_BRK_SHADOW, FIRST_BREAK);
    dg_ww(BRK_TABLE, FIRST_BREAK);

    // the program keeps itself and 64 KB of data segment; the rest is free
    dos_mem_resize(PSP_SEG, 0x4EA6);

    mem_fill(DGROUP_SEG, UNINIT_START, 0, UNINIT_SIZE);

    dg_ww(PSP_SEG_VAR, PSP_SEG);
    dg_wb(DOS_VERSION, 5);
    dg_wb(uint16_t(DOS_VERSION + 1), 0);
    dg_ww(FIRST_BREAK, 0);
    dg_ww(BRK_TABLE, uint16_t(FIRST_BREAK + 2));
    dg_ww(OLD_BRK, FIRST_BREAK);
}

// --- the break table ------------------------------------------------------------

bool brk_resize_182a(uint16_t seg, uint16_t inc, uint16_t* old_brk) {
    int entry = -1;
    for (int i = 0; i < BRK_ENTRIES && entry < 0; i++)
        if (dg_rw(uint16_t(BRK_TABLE + 4 * i + 2)) == seg) entry = i;
    if (entry < 0) return false;
    uint16_t at = uint16_t(BRK_TABLE + 4 * entry);
    uint16_t old = dg_rw(at);
    uint32_t brk = uint32_t(old) + inc;
    if (brk > 0xFFFF) return false;
    uint16_t paras = uint16_t((brk + 15) / 16);
    if (entry != 0) {
        if (dos_mem_resize(seg, paras) != 0) return false;
    } else if (brk > dg_rw(DGROUP_LIMIT)) {
        uint16_t psp = dg_rw(PSP_SEG_VAR);
        if (dos_mem_resize(psp, uint16_t(DGROUP_SEG + paras - psp)) != 0) return false;
        dg_ww(DGROUP_LIMIT, uint16_t(brk));
    }
    dg_ww(at, uint16_t(brk));
    *old_brk = old;
    return true;
}

bool heap_grow_1778(uint16_t heap, uint16_t seg, uint16_t inc, uint16_t* brk) {
    uint16_t end = hs_get(seg, heap, HS_END);
    uint16_t old;
    if (!brk_resize_182a(seg, inc, &old)) return false;
    if (brk) *brk = old;
    if (inc == 0) return false;
    uint16_t top = uint16_t(old + inc);
    mem_ww(seg, uint16_t(top - 2), END_MARK);
    hs_set(seg, heap, HS_END, top);
    mem_ww(seg, uint16_t(end - 2), uint16_t((top - end - 2) | 1));
    return true;
}

// --- far heap ---------------------------------------------------------------------

uint16_t heap_new_seg_15d2(uint16_t count) {
    uint16_t last = dg_rw(BRK_LAST);
    // DIFFERS: a break-table pointer that is not on an entry is corrupt data
    // and gives no segment rather than a write somewhere in the data segment.
    if (last < BRK_TABLE || uint16_t(last - BRK_TABLE) % 4 != 0) return 0;
    uint16_t entry = uint16_t(last + 4);
    if (uint32_t(entry) + 3 > BRK_TABLE_END) return 0;

    uint16_t seg_size, paras;
    if (count <= 240) {
        seg_size = 254;
        paras = 16;
    } else {
        seg_size = uint16_t(((count + 1u) & ~1u) + 14);
        if (seg_size == 0) return 0;
        paras = uint16_t((uint32_t(seg_size) + 15) / 16);
    }

    // first fit along the DOS chain
    uint16_t m = FIRST_MCB, found = 0;
    for (int steps = 0; steps < MCB_STEP_LIMIT; steps++) {
        if (!mcb_valid(m)) return 0;
        if (mcb_owner(m) == 0) {
            mcb_join_free(m);
            if (mcb_size(m) >= paras) {
                mcb_split(m, paras);
                mem_ww(m, 1, PSP_SEG);
                found = uint16_t(m + 1);
                break;
            }
        }
        if (mcb_type(m) == MCB_LAST) return 0;
        uint32_t n = mcb_next(m);
        if (n > MCB_TOP) return 0;
        m = uint16_t(n);
    }
    if (!found) return 0;

    dg_ww(entry, seg_size);
    dg_ww(uint16_t(entry + 2), found);
    dg_ww(BRK_LAST, entry);

    uint16_t old_last = dg_rw(FHEAP_LAST);
    if (old_last) mem_ww(old_last, HS_NEXT, found);
    dg_ww(FHEAP_LAST, found);
    dg_ww(FHEAP_ROVER, found);
    if (found > dg_rw(FHEAP_TOP)) dg_ww(FHEAP_TOP, found);

    mem_ww(found, HS_START, 10);
    mem_ww(found, HS_ROVER, 10);
    mem_ww(found, HS_END, seg_size);
    mem_ww(found, HS_NEXT, 0);
    mem_ww(found, 10, uint16_t((seg_size - 14) | 1));
    mem_ww(found, uint16_t(seg_size - 2), END_MARK);
    return found;
}

uint32_t heap_alloc_165b(uint16_t heap, uint16_t seg, uint16_t count) {
    if (count == 0xFFFF) return 0;
    uint16_t want = uint16_t((count + 1) & ~1);
    if (want >= 0xFFEE) return 0;
    const bool far_heap = heap == 0;

    dg_wb(HEAP_PASS, 2);
    uint16_t s = seg;
    uint32_t p = hs_get(s, heap, HS_ROVER);
    bool failed = false;
    for (uint32_t steps = 0;; steps++) {
        // a block chain that runs past its segment, or a search that does
        // not end, is corrupt memory
        if (steps >= HEAP_STEP_LIMIT || p > 0xFFFE) {
            failed = true;
            break;
        }
        uint16_t h = mem_rw(s, uint16_t(p));
        if (h == END_MARK) {
            uint16_t next = hs_get(s, heap, HS_NEXT);
            if (next != 0) {
                s = next;
                p = hs_get(s, heap, HS_START);
                continue;
            }
            uint8_t pass = uint8_t(dg_rb(HEAP_PASS) - 1);
            dg_wb(HEAP_PASS, pass);
            if (pass != 0) {
                if (far_heap) s = dg_rw(FHEAP_FIRST);
                p = hs_get(s, heap, HS_START);
                continue;
            }
            // grow the segment the search ended in
            uint16_t brk = 0;
            heap_grow_1778(heap, s, 0, &brk);
            uint16_t end = hs_get(s, heap, HS_END);
            if (brk != end) {
                // other code moved the break: cover its bytes with a used block
                if (!heap_grow_1778(heap, s, (brk & 1) ? 3 : 2, nullptr)) {
                    failed = true;
                    break;
                }
                mem_ww(s, uint16_t(end - 2), uint16_t(mem_rw(s, uint16_t(end - 2)) & ~1));
                end = hs_get(s, heap, HS_END);
            }
            uint16_t t;
            if (!last_block(s, heap, &t)) {
                failed = true;
                break;
            }
            uint16_t th = mem_rw(s, t);
            int32_t need = (th & 1) ? int32_t(want) - int32_t(th - 1) : int32_t(want) + 2;
            uint16_t q = dg_rw(HEAP_GROW_STEP);
            uint32_t w = 0x7FFF;
            while (w > 0 && uint32_t(q) <= w - 1) w >>= 1;
            bool grown = false;
            while (int32_t(end) + need <= 0xFFFF) {
                uint32_t goal = uint32_t(int32_t(end) + need);
                if (goal + w <= 0xFFFF) {
                    uint32_t inc = ((goal + w) & ~w) - end;
                    if (heap_grow_1778(heap, s, uint16_t(inc), nullptr)) {
                        grown = true;
                        break;
                    }
                }
                if (w < 2) break;
                w >>= 1;
            }
            if (!grown) {
                failed = true;
                break;
            }
            p = t;
            continue;
        }
        if (!(h & 1)) {
            p = p + 2 + h;
            continue;
        }
        uint32_t size = h - 1u;
        while (size < want) {
            uint32_t after = p + 2 + size;
            if (after > 0xFFFE) break;
            uint16_t h2 = mem_rw(s, uint16_t(after));
            if (!(h2 & 1)) break;
            size = size + 2 + (h2 - 1u);
            if (size > 0xFFFF) {
                size = 0x10000;  // runs past the segment: the checks below catch it
                break;
            }
            mem_ww(s, uint16_t(p), uint16_t(size | 1));
        }
        if (size > 0xFFFF) {
            failed = true;
            break;
        }
        if (size >= want) {
            if (size == want) {
                mem_ww(s, uint16_t(p), want);
            } else {
                mem_ww(s, uint16_t(p), want);
                mem_ww(s, uint16_t(p + 2 + want), uint16_t((size - want - 2) | 1));
            }
            hs_set(s, heap, HS_ROVER, uint16_t(p + 2 + want));
            if (far_heap) dg_ww(FHEAP_ROVER, s);
            return far_ptr(s, uint16_t(p + 2));
        }
        p = p + 2 + size;
    }
    (void)failed;
    if (far_heap) dg_ww(FHEAP_ROVER, s);
    hs_set(s, heap, HS_ROVER, hs_get(s, heap, HS_START));
    return 0;
}

uint32_t crt_fmalloc(uint16_t count) {
    if (count <= 0xFFF0) {
        bool have = dg_rw(FHEAP_FIRST) != 0;
        if (!have) {
            uint16_t s = heap_new_seg_15d2(count);
            if (s) {
                dg_ww(FHEAP_FIRST, s);
                have = true;
            }
        }
        if (have) {
            uint32_t r = heap_alloc_165b(0, dg_rw(FHEAP_ROVER), count);
            if (r) return r;
            if (heap_new_seg_15d2(count)) {
                r = heap_alloc_165b(0, dg_rw(FHEAP_ROVER), count);
                if (r) return r;
            }
        }
    }
    // the near heap in the data segment, created on first use
    if (dg_rw(uint16_t(NHEAP_HDR + HS_START)) == 0) {
        uint16_t old;
        if (!brk_resize_182a(DGROUP_SEG, 5, &old)) return 0;
        uint16_t start = uint16_t((old + 1) & ~1);
        hs_set(DGROUP_SEG, NHEAP_HDR, HS_START, start);
        hs_set(DGROUP_SEG, NHEAP_HDR, HS_ROVER, start);
        dg_ww(start, 1);
        dg_ww(uint16_t(start + 2), END_MARK);
        hs_set(DGROUP_SEG, NHEAP_HDR, HS_END, uint16_t(start + 4));
    }
    return heap_alloc_165b(NHEAP_HDR, DGROUP_SEG, count);
}

void crt_ffree(uint32_t fp) {
    if (fp == 0) return;
    uint16_t seg = far_seg(fp), off = uint16_t(far_off(fp) - 2);
    if (seg >= 0xA000 && seg <= 0xAFFF) {
        uint16_t voff = uint16_t(uint32_t(seg) * 16 + off);
        dos_video_wr(voff, uint8_t(dos_video_rd(voff) | 1));
        return;
    }
    mem_wb(seg, off, uint8_t(mem_rb(seg, off) | 1));
}
