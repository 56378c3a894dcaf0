// DOS memory blocks and the far heap against the run time's layouts.
#include <gtest/gtest.h>

#include <cstdio>

#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "test_support.h"

namespace {

struct mcb { uint8_t type; uint16_t owner, size; };
mcb mcb_at(uint16_t m) { return {mem_rb(m, 0), mem_rw(m, 1), mem_rw(m, 3)}; }

struct DosMem : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        dos_init();
        dg_ww(HEAP_GROW_STEP, 2048);
    }
};

TEST_F(DosMem, InitLeavesTheProgramBlockAndOneFreeBlock) {
    mcb a = mcb_at(0x0FEF), b = mcb_at(0x5E96);
    EXPECT_EQ(a.type, 'M');
    EXPECT_EQ(a.owner, 0x0FF0);
    EXPECT_EQ(a.size, 0x4EA6);
    EXPECT_EQ(b.type, 'Z');
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.size, 0x4169);
    EXPECT_EQ(mem_rw(0x0FF0, 0), 0x20CD);
    EXPECT_EQ(mem_rw(0x0FF0, 2), 0x5E96);
    EXPECT_EQ(dg_rw(BRK_TABLE), 0x9910);
    EXPECT_EQ(dg_rw(BRK_TABLE + 2), DGROUP_SEG);  // relocated at load
}

TEST_F(DosMem, SmallRequestMakesA16ParagraphSegment) {
    EXPECT_EQ(crt_fmalloc(10), far_ptr(0x5E97, 0x000C));
    EXPECT_EQ(mem_rw(0x5E97, 0x0A), 10);
    EXPECT_EQ(mem_rw(0x5E97, 0x16), 229);
    EXPECT_EQ(mcb_at(0x5E96).size, 16);
    EXPECT_EQ(mcb_at(0x5E96).owner, 0x0FF0);
    EXPECT_EQ(mcb_at(0x5EA7).type, 'Z');
    EXPECT_EQ(mcb_at(0x5EA7).size, 0x4169 - 17);
    EXPECT_EQ(dg_rw(FHEAP_FIRST), 0x5E97);
    EXPECT_EQ(dg_rw(BRK_LAST), BRK_TABLE + 4);
}

TEST_F(DosMem, SegmentSizesFollowTheRequest) {
    struct row { uint16_t request; uint16_t seg_size; uint16_t paras; };
    const row rows[] = {{1, 254, 16}, {240, 254, 16}, {241, 256, 16}, {1000, 1014, 64}};
    for (const row& r : rows) {
        dos_init();
        uint32_t p = crt_fmalloc(r.request);
        ASSERT_NE(p, 0u) << r.request;
        EXPECT_EQ(mem_rw(far_seg(p), 6), r.seg_size) << r.request;
        EXPECT_EQ(mcb_at(uint16_t(far_seg(p) - 1)).size, r.paras) << r.request;
    }
}

TEST_F(DosMem, HugeRequestsGoToTheNearHeapOrFail) {
    // 0xFFF1 skips the far heap: the near heap is made and cannot hold it
    EXPECT_EQ(crt_fmalloc(0xFFF1), 0u);
    EXPECT_EQ(dg_rw(FHEAP_FIRST), 0);
    EXPECT_NE(dg_rw(NHEAP_HDR), 0);
    EXPECT_EQ(crt_fmalloc(0xFFEE), 0u);
    EXPECT_EQ(crt_fmalloc(0xFFFF), 0u);
    // a small near-heap block when the far heap cannot be had
    test::load_demo_image();
    dos_init();
    dg_ww(BRK_LAST, 0x62EE);  // break table full: no far segment
    dg_ww(HEAP_GROW_STEP, 2048);
    uint32_t p = crt_fmalloc(20);
    // The near heap starts at the break 0x9910 with a free block of 0 and
    // ends at 0x9914, but the break moved by 5 to 0x9915: the search covers
    // the odd byte with a used block (grow by 3 to 0x9918), then grows to
    // the next multiple of 2048 that holds 20 bytes and a header (0xA000).
    EXPECT_EQ(p, far_ptr(DGROUP_SEG, 0x9918));
    EXPECT_EQ(dg_rw(NHEAP_HDR), 0x9910);
    EXPECT_EQ(dg_rw(0x9910), 1);        // the empty first block, still free
    EXPECT_EQ(dg_rw(0x9912), 2);        // the cover of the foreign byte
    EXPECT_EQ(dg_rw(0x9916), 20);       // the block handed out
    EXPECT_EQ(dg_rw(0x992C), (0x9FFE - 0x992E) | 1);  // the rest, free
    EXPECT_EQ(dg_rw(0x9FFE), 0xFFFE);
    EXPECT_EQ(dg_rw(NHEAP_HDR + 6), 0xA000);
    EXPECT_EQ(dg_rw(BRK_TABLE), 0xA000);
}

TEST_F(DosMem, FreedNeighboursAreMergedByALaterSearch) {
    // three blocks that fill the 240 bytes of the first segment exactly
    uint32_t a = crt_fmalloc(40), b = crt_fmalloc(40), c = crt_fmalloc(154);
    ASSERT_EQ(far_off(b), far_off(a) + 42);
    ASSERT_EQ(mem_rw(0x5E97, 252), 0xFFFE);
    crt_ffree(a);
    crt_ffree(b);
    EXPECT_EQ(mem_rw(far_seg(a), uint16_t(far_off(a) - 2)), 41);
    EXPECT_EQ(crt_fmalloc(82), a);  // the two merged, headers and all
    EXPECT_EQ(mem_rw(far_seg(c), uint16_t(far_off(c) - 2)), 154);
}

TEST_F(DosMem, FullSegmentGrowsToTheNextStepWhenDosHasRoom) {
    uint32_t a = crt_fmalloc(240);  // fills the first 254-byte segment
    EXPECT_EQ(a, far_ptr(0x5E97, 0x000C));
    // the DOS memory after it is free: the segment grows to the next
    // multiple of 2048 that holds the request instead of a new one being made
    EXPECT_EQ(crt_fmalloc(300), far_ptr(0x5E97, 254));
    EXPECT_EQ(mem_rw(0x5E97, 6), 2048);
    EXPECT_EQ(mem_rw(0x5E97, 2046), 0xFFFE);
    EXPECT_EQ(mcb_at(0x5E96).size, 128);
    EXPECT_EQ(dg_rw(BRK_TABLE + 4), 2048);
    EXPECT_EQ(dg_rw(BRK_LAST), BRK_TABLE + 4);
}

TEST_F(DosMem, ResizeRefusesBlocksOutsideTheArena) {
    EXPECT_EQ(dos_mem_resize(0x0FEF, 1), DOSERR_BAD_BLOCK);
    EXPECT_EQ(dos_mem_resize(0xA000, 1), DOSERR_BAD_BLOCK);
    EXPECT_EQ(dos_mem_resize(0x5E97, 1), DOSERR_BAD_BLOCK);  // free: no owner
    EXPECT_EQ(dos_mem_resize(0x0FF0, 0x9011), DOSERR_NO_MEMORY);
    EXPECT_EQ(mcb_at(0x0FEF).size, 0x4EA6);
    EXPECT_EQ(dos_mem_resize(0x0FF0, 0x9010), 0);
    EXPECT_EQ(mcb_at(0x0FEF).type, 'Z');
}

// Shrinking a block frees its tail, which joins only free blocks after it:
// a block in use right behind stays as it is.
TEST_F(DosMem, ShrinkingBeforeABlockInUseLeavesThatBlockAlone) {
    ASSERT_EQ(crt_fmalloc(10), far_ptr(0x5E97, 0x000C));  // 16 paragraphs at 5E96, in use
    EXPECT_EQ(dos_mem_resize(0x0FF0, 0x4000), 0);
    mcb prog = mcb_at(0x0FEF), tail = mcb_at(0x4FF0), used = mcb_at(0x5E96), rest = mcb_at(0x5EA7);
    EXPECT_EQ(prog.type, 'M');
    EXPECT_EQ(prog.size, 0x4000);
    EXPECT_EQ(tail.type, 'M');
    EXPECT_EQ(tail.owner, 0);
    EXPECT_EQ(tail.size, 0x4EA6 - 0x4000 - 1);
    EXPECT_EQ(used.type, 'M');
    EXPECT_EQ(used.owner, 0x0FF0);
    EXPECT_EQ(used.size, 16);
    EXPECT_EQ(rest.type, 'Z');
    EXPECT_EQ(rest.owner, 0);
    // growing again takes back the free tail, and stops at the block in use
    EXPECT_EQ(dos_mem_resize(0x0FF0, 0x4EA7), DOSERR_NO_MEMORY);
    EXPECT_EQ(dos_mem_resize(0x0FF0, 0x4EA6), 0);
    EXPECT_EQ(mcb_at(0x0FEF).size, 0x4EA6);
    EXPECT_EQ(mcb_at(0x5E96).owner, 0x0FF0);
}

// --- a hostile image ---------------------------------------------------------------

uint16_t seen_message;
uint16_t record_message(uint16_t text) {
    seen_message = text;
    char buf[64];
    dg_text(text, buf, sizeof buf);
    fprintf(stderr, "shown: %s\n", buf);
    return 13;
}

struct HostileImage : ::testing::Test {
    void SetUp() override {
        test::load_demo_image();
        modules_init();
        modules.fatal_message = record_message;
    }
};

// Each corruption ends through the out-of-memory message and the platform's
// exit (status 0), never in a crash or an endless search.
TEST_F(HostileImage, CorruptChainsEndThroughOutOfMemory) {
    struct corruption {
        const char* what;
        void (*apply)();
    };
    const corruption cases[] = {
        {"MCB type garbage", [] { mem_wb(0x5E96, 0, 0x41); }},
        {"MCB size wraps onto itself", [] {
             mem_wb(0x5E96, 0, 'M');
             mem_ww(0x5E96, 3, 0xFFFF);
         }},
        {"break table without the data segment", [] {
             for (int i = 0; i < 20; i++) dg_ww(uint16_t(BRK_TABLE + 4 * i + 2), 0x1234);
         }},
        {"break-table pointer off the table", [] { dg_ww(BRK_LAST, 0x1235); }},
        {"far heap rover into a cycle", [] {
             uint32_t p = crt_fmalloc(16);
             uint16_t s = far_seg(p);
             mem_ww(s, 8, s);  // next = itself
             mem_ww(s, 10, 0x0000);  // a used block of size 0 ... then
             mem_ww(s, 12, 0xFFFC);  // one that runs past the segment
         }},
        {"heap words garbage", [] {
             for (uint16_t o = 0x6496; o < 0x64AC; o += 2) dg_ww(o, uint16_t(0x9C41 * o));
         }},
    };
    for (const corruption& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                dos_init();
                c.apply();
                mem_pools_init();
                for (int i = 0; i < 30; i++) far_alloc(30000, true);
            },
            ::testing::ExitedWithCode(0), "shown: Not enough memory to go on.");
    }
}

}  // namespace
