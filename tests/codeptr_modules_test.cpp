// The code-pointer registry, the hook slots and the checked division.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/codeptr.h"
#include "host/mem.h"
#include "host/modules.h"
#include "modules/ui_anim.h"
#include "modules/flow_demo.h"
#include "modules/ui_menu.h"
#include "modules/ui_msg.h"
#include "modules/race_phys.h"

namespace {

// Checks that far addresses stored as numbers resolve to host functions, that the global hook
// table gets its defaults, and that division fails as a 16-bit program expects. Keys are
// registered with image-relative segments but looked up with segments 0x1000 higher, the form they
// have once loaded. Fatal paths exit the process with code 3, so those cases run in a death-test
// child and leave the parent's state unchanged.
int which;
void fn_a() { which = 1; }
void fn_b() { which = 2; }

// The registry outlives a single test, so it is emptied on both sides: entries left behind would
// change the counts and could turn an expected miss into a hit.
struct Registry : ::testing::Test {
    void SetUp() override { codeptr_reset(); }
    void TearDown() override { codeptr_reset(); }
};

TEST_F(Registry, SameKeyTwiceKeepsOneEntryWithTheSecondFunction) {
    codeptr_register(far_ptr(0x21A0, 0x1862), fn_a);
    codeptr_register(far_ptr(0x21A0, 0x1862), fn_b);
    EXPECT_EQ(codeptr_count(), 1);
    // Calling the result, not just comparing it, shows through which that the second registration
    // won.
    codeptr_lookup(far_ptr(0x31A0, 0x1862))();
    EXPECT_EQ(which, 2);
}

TEST_F(Registry, NullPointerIsNoneWithoutAMessage) {
    EXPECT_EQ(codeptr_lookup(0), nullptr);
}

TEST_F(Registry, LookupTakesTheRelocatedForm) {
    codeptr_register(far_ptr(0x21A0, 0x1862), fn_a);
    codeptr_register(far_ptr(0x0E6C, 0x0175), fn_b);
    EXPECT_EQ(codeptr_lookup(far_ptr(0x31A0, 0x1862)), fn_a);
    EXPECT_EQ(codeptr_lookup(far_ptr(0x1E6C, 0x0175)), fn_b);
}

TEST_F(Registry, MissEndsWithTheImageRelativeAddress) {
    codeptr_register(far_ptr(0x21A0, 0x1862), fn_a);
    // The lookup subtracts the load base before reporting: 21A0 - 1000 = 11A0. The registered form
    // itself is therefore a miss.
    EXPECT_EXIT(codeptr_lookup(far_ptr(0x21A0, 0x1862)), ::testing::ExitedWithCode(3),
                "fatal: call through unregistered code pointer 11A0:1862");
}

TEST_F(Registry, FullTableIsFatalButReplacingStillWorks) {
    // Each i is a distinct key with segment 0 and offset i, so key 7 is found at 1000:0007.
    for (int i = 0; i < CODEPTR_MAX; i++) codeptr_register(uint32_t(i), fn_a);
    EXPECT_EQ(codeptr_count(), CODEPTR_MAX);
    codeptr_register(7, fn_b);  // an existing key needs no room
    EXPECT_EQ(codeptr_lookup(far_ptr(0x1000, 7)), fn_b);
    // 0x10000 is segment 1, offset 0, a key the loop did not use, so it needs a new entry.
    EXPECT_EXIT(codeptr_register(0x10000, fn_a), ::testing::ExitedWithCode(3), "fatal: codeptr table full");
}

// The game's modules register: the race its physics step, the flow its
// demonstration step, the workshop its animation step, the toolkit the
// hotspot query and the fatal message.
TEST(Modules, InitFillsEverySlotWithItsDefault) {
    // Clearing first keeps hooks set earlier in the process from passing as defaults.
    modules = {};
    modules_init();
    EXPECT_EQ(modules.race_step, race_phys_step);
    EXPECT_EQ(modules.demo_step, demo_step);  // the game flow registers its step
    EXPECT_EQ(modules.anim_step, anim_tick);
    EXPECT_EQ(modules.hotspot_query, hotspot_at);
    EXPECT_EQ(modules.fatal_message, fatal_message);
    EXPECT_EQ(modules.hotspot_query(100, 50), 0);
}

TEST(CheckedDivision, TruncatesTowardsZeroLikeIdiv) {
    struct row { int32_t a, b, q, r; };
    const row rows16[] = {{7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-32768, 1, -32768, 0},
                          {-32767, -1, 32767, 0}};
    for (const row& c : rows16) {
        EXPECT_EQ(div_s16(int16_t(c.a), int16_t(c.b)), c.q) << c.a << "/" << c.b;
        EXPECT_EQ(mod_s16(int16_t(c.a), int16_t(c.b)), c.r) << c.a << "%" << c.b;
    }
    EXPECT_EQ(div_u16(0xFFFF, 2), 0x7FFF);
    EXPECT_EQ(div_s32(-100000, 7), -14285);
    // 7 * -14285 = -99995, which leaves -5: the remainder takes the dividend's sign.
    EXPECT_EQ(mod_s32(-100000, 7), -5);
    EXPECT_EQ(div_u32(0xFFFFFFFFu, 16), 0x0FFFFFFFu);
}

TEST(CheckedDivision, ZeroDivisorsAndOverflowingQuotientsEndWithR6003) {
    const char* msg = "run-time error R6003\n- integer divide by 0";
    EXPECT_EXIT(div_s16(5, 0), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(mod_s16(5, 0), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(div_s16(-32768, -1), ::testing::ExitedWithCode(3), msg);
    // The remainder would be 0, but the quotient 32768 does not fit in 16 signed bits, and idiv
    // faults on that whichever result is wanted.
    EXPECT_EXIT(mod_s16(-32768, -1), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(div_u16(1, 0), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(div_s32(INT32_MIN, -1), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(mod_s32(1, 0), ::testing::ExitedWithCode(3), msg);
    EXPECT_EXIT(div_u32(1, 0), ::testing::ExitedWithCode(3), msg);
}

}  // namespace
