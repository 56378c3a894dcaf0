// Pools, arenas and bitmap storage.
#include <gtest/gtest.h>

#include "host/mem.h"
#include "host/modules.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "test_support.h"

namespace {

constexpr uint16_t GFX_PLANES = 0x8238, GFX_PIXEL_SHIFT = 0x823A;

struct Arena : ::testing::Test {
    uint32_t base = 0;
    void SetUp() override {
        test::load_demo_image();
        dos_init();
        mem_pools_init();
        arena_init();
        base = dg_rfar(0x6CD0);
    }
    uint16_t at(uint32_t p) const { return uint16_t(far_off(p) - far_off(base)); }
};

TEST_F(Arena, LivesInAFarSegmentOf65000Bytes) {
    EXPECT_NE(far_seg(base), DGROUP_SEG);
    EXPECT_EQ(mem_rw(far_seg(base), uint16_t(far_off(base) - 2)), ARENA_SIZE);
}

TEST_F(Arena, HighStackBlocksLeaveAByteBelowAndPopRestoresThePlace) {
    EXPECT_EQ(at(arena_alloc(100, 2)), 64900);
    EXPECT_EQ(at(arena_alloc(100, 2)), 64799);
    arena_pop(1);
    EXPECT_EQ(at(arena_alloc(100, 2)), 64799);
    arena_pop(0);
    EXPECT_EQ(at(arena_alloc(100, 2)), 64900);
}

// A block popped a second time (the stacks were reset under it, and its
// owner pops it after): the stack stays at its top, and the next block is
// still handed out at the top of the arena, not wherever the word past
// the marks points.
TEST_F(Arena, APopPastTheTopStaysAtTheTop) {
    EXPECT_EQ(at(arena_alloc(100, 2)), 64900);
    arena_reset_stacks();
    arena_pop(1);
    arena_pop(3);
    EXPECT_EQ(at(arena_alloc(100, 2)), 64900);
    EXPECT_EQ(at(arena_alloc(100, 2)), 64799);
}

TEST_F(Arena, HighLinearBlocksSurviveAReset) {
    EXPECT_EQ(at(arena_alloc(1000, 3)), 64000);
    arena_reset();
    EXPECT_EQ(at(arena_alloc(50, 2)), 63999 - 50);
    arena_clear();
    EXPECT_EQ(at(arena_alloc(50, 2)), 65000 - 50);
}

// The far pointer kept to a low linear block (the garage car's sticker
// area, at 0x0294) is forgotten whole when the arena is emptied under it:
// with its segment left standing it was still "there", and the sticker
// board sprayed whatever the arena held at that offset onto the car.
TEST_F(Arena, EmptyingTheArenaForgetsTheWholePointerToItsLowLinearBlock) {
    constexpr uint16_t KEPT = 0x0294;
    for (void (*empty)() : {arena_reset, arena_clear}) {
        dg_wfar(KEPT, arena_alloc(1048, 0));
        ASSERT_NE(far_seg(dg_rfar(KEPT)), 0);
        empty();
        EXPECT_EQ(dg_rfar(KEPT), 0u);
    }
}

TEST_F(Arena, LowLinearBlocksMoveTheLowStacksBase) {
    EXPECT_EQ(at(arena_alloc(10, 1)), 0);
    EXPECT_EQ(at(arena_alloc(20, 1)), 10);
    EXPECT_EQ(arena_pop_low(0), 0);
    EXPECT_EQ(at(arena_alloc(64, 0)), 0);
    EXPECT_EQ(at(arena_alloc(10, 1)), 64);
    arena_low_shrink(4);
    EXPECT_EQ(at(arena_alloc(10, 1)), 70);
    EXPECT_EQ(arena_pop_low(1), 1);
    arena_reset_stacks();
    EXPECT_EQ(at(arena_alloc(8, 1)), 64);
    EXPECT_EQ(arena_alloc(8, 7), base);
}

TEST_F(Arena, VideoPoolsFillInPlaneOrder) {
    uint8_t pool = 9;
    dg_ww(0x4C14, 0);  // vram_pool_base
    EXPECT_EQ(vram_pool_alloc(31999, &pool), far_ptr(0xA000, 32000));
    EXPECT_EQ(pool, 0);
    EXPECT_EQ(vram_pool_alloc(2, &pool), far_ptr(0xA000, 32000));
    EXPECT_EQ(pool, 1);
    EXPECT_EQ(vram_pool_alloc(10, &pool), far_ptr(0xA000, 32002));
    EXPECT_EQ(pool, 1);
    for (int i = 2; i < 4; i++) vram_pool_alloc(31990, &pool);
    EXPECT_EQ(vram_pool_alloc(31990, &pool), 0u);
    EXPECT_EQ(pool, 255);
}

// The demo image parks pictures above the four screen pages (0x2000 apart,
// 8000 bytes each) and inside the video segment.
TEST_F(Arena, DemoPoolsLieAboveTheScreenPages) {
    uint8_t pool = 9;
    uint32_t first = vram_pool_alloc(100, &pool);
    EXPECT_EQ(far_seg(first), 0xA000);
    EXPECT_GE(far_off(first), 3 * 0x2000 + 8000);
    uint32_t last = vram_pool_alloc(31999 - 100 - 1, &pool);
    EXPECT_EQ(pool, 0);
    EXPECT_GE(far_off(last), far_off(first));  // no wrap inside the pool
    EXPECT_LE(uint32_t(far_off(last)) + 31999 - 100 - 1, 0x10000u);
}

TEST_F(Arena, RecordPoolsAreChainedInAddressOrder) {
    dg_ww(0x83B0 + 38, 0x1234);
    dg_ww(0x7EAE, 3);
    pools_reset(false);
    EXPECT_EQ(dg_rw(0x7EB4), 0x83B0);
    EXPECT_EQ(dg_rw(0x83B0 + 38), 0x83B0 + 40);
    EXPECT_EQ(dg_rw(0x83B0 + 15 * 40 + 38), 0);
    EXPECT_EQ(dg_rsw(0x83B0 + 15 * 40 + 2), -1);
    EXPECT_EQ(dg_rw(0x866A + 139 * 8 + 6), 0);
    EXPECT_EQ(dg_rw(0x866A + 6), 0x866A + 8);
    EXPECT_EQ(dg_rw(0x7EAE), 3);
    pools_reset(true);
    EXPECT_EQ(dg_rw(0x7EAE), 10);
}

TEST_F(Arena, BitmapsWithDataMaskOrBoth) {
    dg_ww(GFX_PLANES, 4);
    dg_ww(GFX_PIXEL_SHIFT, 3);
    struct row { int16_t mode; uint16_t block; bool data, mask; };
    const row rows[] = {{0, 48 + 120, true, false}, {1, 48 + 120 + 30, true, true},
                        {2, 48 + 30, false, true}, {3, 48 + 30, false, true}};
    for (const row& r : rows) {
        uint32_t h = bitmap_alloc(17, 10, r.mode, 5, 0);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(mem_rw(far_seg(h), uint16_t(far_off(h) - 2)), r.block) << r.mode;
        EXPECT_EQ(far_rw(far_add(h, BM_ROW_BYTES)), 3);
        EXPECT_EQ(far_rw(far_add(h, BM_SIZE)), 120);
        EXPECT_EQ(far_rb(far_add(h, BM_KIND)), 5);
        uint32_t data = far_rdw(far_add(h, BM_DATA)), mask = far_rdw(far_add(h, BM_MASK));
        EXPECT_EQ(data, r.data ? far_add(h, 48) : 0u) << r.mode;
        EXPECT_EQ(mask, !r.mask ? 0u : r.data ? far_add(h, 48 + 120) : far_add(h, 48)) << r.mode;
    }
    // an existing header keeps its data; mode 2 turns the data into the mask
    uint32_t h = bitmap_make(far_ptr(0xA000, 0x4000), 0, 320, 200, 0xFE);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(far_rw(far_add(h, BM_SIZE)), 32000);
    EXPECT_EQ(bitmap_alloc(16, 2, 1, 1, h), h);
    EXPECT_EQ(far_rdw(far_add(h, BM_MASK)), far_ptr(0xA000, 0x4000 + 16));
    bitmap_alloc(16, 2, 2, 1, h);
    EXPECT_EQ(far_rdw(far_add(h, BM_MASK)), far_ptr(0xA000, 0x4000));
    EXPECT_EQ(far_rdw(far_add(h, BM_DATA)), 0u);
}

// The header's products are 16-bit words whatever the driver's numbers; a
// shift count past the width leaves only the sign, as on the 8086.
TEST_F(Arena, HeaderArithmeticStaysInSixteenBits) {
    dg_ww(GFX_PLANES, 4);
    dg_ww(GFX_PIXEL_SHIFT, 40);
    uint32_t h = bitmap_alloc(0x4001, 1, 0, 1, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(far_rw(far_add(h, BM_ROW_BYTES)), 1);  // 0x4000 >> 15, plus 1
    EXPECT_EQ(far_rw(far_add(h, BM_SIZE)), 4);
    // 40000 bytes a row, one row, 0xFFFF planes: the size keeps the low word
    dg_ww(GFX_PLANES, 0xFFFF);
    dg_ww(GFX_PIXEL_SHIFT, 0);
    const uint16_t want = uint16_t(40000u * 0xFFFFu);
    bitmap_alloc(int16_t(40000 - 65536), 1, 0, 1, h);
    EXPECT_EQ(far_rw(far_add(h, BM_ROW_BYTES)), 40000);
    EXPECT_EQ(far_rw(far_add(h, BM_SIZE)), want);
    uint32_t m = bitmap_make(0, 0, int16_t(40000 - 65536), 1, 2);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(far_rw(far_add(m, BM_SIZE)), want);
}

// A bitmap whose block would not fit a segment is no memory, not a small
// block that the picture then overruns.
TEST_F(Arena, BitmapsTooLargeForASegmentAreNoMemory) {
    dg_ww(GFX_PLANES, 4);
    dg_ww(GFX_PIXEL_SHIFT, 3);
    struct row { int16_t width, height, mode; bool fits; };
    const row rows[] = {
        {640, 200, 0, true},   // 48 + 64000
        {640, 200, 1, false},  // 48 + 64000 + 16000
        {320, 500, 0, false},  // 80000 bytes of data: the size word wraps
        {320, 500, 2, true},   // the mask alone: 48 + 20000
    };
    for (const row& r : rows) {
        uint32_t h = bitmap_alloc(r.width, r.height, r.mode, 1, 0);
        EXPECT_EQ(h != 0, r.fits) << r.width << "x" << r.height << " mode " << r.mode;
        far_free(h);
    }
}

// When the far heap cannot grow, the run time's allocator falls back on
// the near heap in the data segment; the game's far blocks never come from
// there: that is no memory.
TEST(OutOfMemory, FarAllocNeverHandsOutANearHeapBlock) {
    test::load_demo_image();
    dos_init();
    mem_pools_init();
    dg_ww(BRK_LAST, 0x62EE);  // break table full: no far segment can be made
    EXPECT_EQ(far_alloc(20, false), 0u);
    // the near heap did have room: the block was given back
    uint32_t near = crt_fmalloc(20);
    EXPECT_NE(near, 0u);
    EXPECT_EQ(far_seg(near), DGROUP_SEG);
    crt_ffree(near);
    EXPECT_EQ(far_alloc(20, false), 0u);
}

TEST(OutOfMemory, ShowsTheImagesMessageAndExits) {
    test::load_demo_image();
    dos_init();
    mem_pools_init();
    int got = 0;
    while (got < 100 && far_alloc(0xF000, false)) got++;
    EXPECT_EQ(got, 4);  // 640 KB hold four such blocks past the program
    EXPECT_EXIT(
        {
            modules_init();
            modules.fatal_message = [](uint16_t t) -> uint16_t {
                char b[64];
                dg_text(t, b, sizeof b);
                fprintf(stderr, "shown: %s\n", b);
                return 1;
            };
            far_alloc(0xF000, true);
        },
        ::testing::ExitedWithCode(0), "shown: Not enough memory to go on.");
}

}  // namespace
