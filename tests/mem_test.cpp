// The memory image's accessors: little-endian words, 16-bit offset wrap,
// far pointers from anywhere staying inside the array.
#include <gtest/gtest.h>

#include <cstring>

#include "host/mem.h"

namespace {

class MemTest : public ::testing::Test {
  protected:
    void SetUp() override { memset(mem, 0, sizeof mem); }
};

TEST_F(MemTest, WordsAreLittleEndianAtSegmentTimesSixteenPlusOffset) {
    mem_ww(0x1234, 0x0010, 0xBEEF);
    EXPECT_EQ(mem[0x12350], 0xEF);
    EXPECT_EQ(mem[0x12351], 0xBE);
    // the same linear address through another segment:offset pair
    EXPECT_EQ(mem_rw(0x1235, 0x0000), 0xBEEF);
    mem_wdw(0x2000, 0x0100, 0x11223344);
    EXPECT_EQ(lin_rw(0x20100), 0x3344);
    EXPECT_EQ(lin_rw(0x20102), 0x1122);
    EXPECT_EQ(mem_rsw(0x2000, 0x0102), 0x1122);
    mem_ww(0x2000, 0, 0xFFFE);
    EXPECT_EQ(mem_rsw(0x2000, 0), -2);
}

TEST_F(MemTest, OffsetsWrapInsideTheSegment) {
    struct wrap_case {
        uint16_t seg;
        const char* what;
    };
    for (auto c : {wrap_case{0x1000, "low segment"}, wrap_case{0xFFFF, "top segment"}}) {
        SCOPED_TRACE(c.what);
        memset(mem, 0, sizeof mem);
        mem_wdw(c.seg, 0xFFFE, 0xAABBCCDD);
        EXPECT_EQ(mem[lin(c.seg, 0xFFFE)], 0xDD);
        EXPECT_EQ(mem[lin(c.seg, 0xFFFF)], 0xCC);
        EXPECT_EQ(mem[lin(c.seg, 0x0000)], 0xBB);  // not the next segment's byte
        EXPECT_EQ(mem[lin(c.seg, 0x0001)], 0xAA);
        EXPECT_EQ(mem_rdw(c.seg, 0xFFFE), 0xAABBCCDDu);
    }
    // FFFF:FFFF is the highest byte a real-mode address can name
    EXPECT_EQ(lin(0xFFFF, 0xFFFF), 0x10FFEFu);
    EXPECT_LT(lin(0xFFFF, 0xFFFF), MEM_SIZE);
}

TEST_F(MemTest, FarPointersKeepTheirSegmentWhenMoved) {
    uint32_t fp = far_ptr(0x3000, 0xFFF0);
    EXPECT_EQ(far_seg(fp), 0x3000);
    EXPECT_EQ(far_off(fp), 0xFFF0);
    EXPECT_EQ(far_lin(fp), 0x3FFF0u);
    EXPECT_EQ(far_add(fp, 0x20), far_ptr(0x3000, 0x0010));
    EXPECT_EQ(far_add(fp, -0xFFF1), far_ptr(0x3000, 0xFFFF));
    far_ww(far_ptr(0xFFFF, 0xFFFF), 0x1234);
    EXPECT_EQ(mem[0x10FFEF], 0x34);
    EXPECT_EQ(mem[0xFFFF0], 0x12);
    EXPECT_EQ(image_rel_seg(0x31A0), 0x21A0);
    EXPECT_EQ(image_rel_seg(0x0800), 0xF800);
}

TEST_F(MemTest, LinearAddressesPastTheArrayFoldBackIntoIt) {
    lin_wb(MEM_SIZE + 5, 0x77);
    EXPECT_EQ(mem[5], 0x77);
    EXPECT_EQ(lin_rb(MEM_SIZE * 3 + 5), 0x77);
}

TEST_F(MemTest, DgroupVariablesLiveAtTheDataSegment) {
    dg_ww(0x05F8, 0x1234);
    EXPECT_EQ(lin_rw(DGROUP_LINEAR + 0x05F8), 0x1234);
    dg_wfar(0x822A, far_ptr(0xA000, 0x2000));
    EXPECT_EQ(dg_rfar(0x822A), 0xA0002000u);
    dg_wb(0xFFFF, 1);
    EXPECT_EQ(mem[DGROUP_LINEAR + 0xFFFF], 1);
}

TEST_F(MemTest, TextsAreCopiedCappedAndWrapped) {
    mem_write(DGROUP_SEG, 0x0266, "nomouse", 8);
    char buf[32];
    EXPECT_EQ(dg_text(0x0266, buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "nomouse");
    EXPECT_EQ(dg_text(0x0266, buf, 4), 3u);
    EXPECT_STREQ(buf, "nom");
    EXPECT_EQ(dg_strcmp(0x0266, "nomouse"), 0);
    EXPECT_NE(dg_strcmp(0x0266, "nomous"), 0);
    EXPECT_NE(dg_strcmp(0x0266, "nomousex"), 0);
    EXPECT_EQ(mem_memcmp(DGROUP_SEG, 0x0266, "nomo", 4), 0);
    // a text that runs over the end of its segment continues at offset 0
    mem_write(0x2000, 0xFFFE, "ab", 2);
    mem_write(0x2000, 0x0000, "cd", 3);
    EXPECT_EQ(mem_text(0x2000, 0xFFFE, buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(mem_strlen(0x2000, 0xFFFE), 4);
    // a segment without any terminator is at most one segment long
    mem_fill(0x5000, 0, 'x', 0x10000);
    EXPECT_EQ(mem_strlen(0x5000, 0x1234), 0xFFFF);
}

TEST_F(MemTest, BulkMovesWrap) {
    const uint8_t src[4] = {1, 2, 3, 4};
    mem_write(0x4000, 0xFFFE, src, 4);
    uint8_t back[4] = {};
    mem_read(0x4000, 0xFFFE, back, 4);
    EXPECT_EQ(memcmp(src, back, 4), 0);
    EXPECT_EQ(mem_rb(0x4000, 1), 4);
    EXPECT_EQ(mem[lin(0x4000, 0) + 0x10000], 0);  // nothing leaked into the next segment
}

TEST(SetErr, FormatsAndTruncates) {
    char buf[8];
    set_err(buf, sizeof buf, "%s-%d", "abcdef", 42);
    EXPECT_STREQ(buf, "abcdef-");
    set_err(buf, 0, "%s", "untouched");  // a zero-size buffer is left alone
}

}  // namespace
