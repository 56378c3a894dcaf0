// Random numbers: sequences from fixed seeds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host.h"
#include "host/mem.h"
#include "platform/lib.h"

namespace {

constexpr uint16_t S1 = 0x6C62, S2 = 0x6C64, S3 = 0x6C66;

void seed(int16_t a, int16_t b, int16_t c) {
    dg_ww(S1, uint16_t(a));
    dg_ww(S2, uint16_t(b));
    dg_ww(S3, uint16_t(c));
}

// the three generators with full-width arithmetic, for comparison
int64_t ref_step(int64_t x, int64_t a, int64_t m) { return (a * x) % m; }

TEST(Rnd, FirstDrawFromOnesIsThirteen) {
    seed(1, 1, 1);
    EXPECT_EQ(rnd(100), 13);
    EXPECT_EQ(dg_rsw(S1), 171);
    EXPECT_EQ(dg_rsw(S2), 172);
    EXPECT_EQ(dg_rsw(S3), 170);
}

// Schrage's decomposition must give the true multiplicative step for every
// state in range, so a long run matches a full-width computation.
TEST(Rnd, LongSequenceMatchesTheFullWidthGenerators) {
    seed(12345, 54321 % 30307, 2);
    int64_t x = 12345, y = 54321 % 30307, z = 2;
    for (int i = 0; i < 5000; i++) {
        int16_t n = int16_t(1 + (i * 7919) % 32767);
        x = ref_step(x, 171, 30269);
        y = ref_step(y, 172, 30307);
        z = ref_step(z, 170, 30323);
        // the sum of the remainders is a 16-bit signed value
        int16_t sum = int16_t((x % n) + (y % n) + (z % n));
        int64_t want = sum % n;
        ASSERT_EQ(rnd(n), want) << "draw " << i << " n " << n;
    }
}

TEST(Rnd, RangeOfOneIsZeroButAdvances) {
    seed(1, 1, 1);
    EXPECT_EQ(rnd(1), 0);
    EXPECT_EQ(dg_rsw(S1), 171);
}

TEST(Rnd, ZeroAndNegativeRangesReseedWithoutDividing) {
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        seed(0, 0, 0);
        EXPECT_EQ(rnd(n), -1);
        int16_t s1 = dg_rsw(S1);
        EXPECT_GE(s1, -29998);
        EXPECT_LE(s1, 30000);
        EXPECT_NE(s1, 0);
    }
}

TEST(Rnd, SeedingDerivesTheOtherTwoStates) {
    rnd_seed_from(0);  // t = 1
    EXPECT_EQ(dg_rsw(S1), 1);
    EXPECT_EQ(dg_rsw(S2), 171);
    EXPECT_EQ(dg_rsw(S3), 170);
    // t = 30000: 171*(30000%177) - 2*(30000/177) = 171*87 - 338 = 14539
    rnd_seed_from(29999);
    EXPECT_EQ(dg_rsw(S1), 30000);
    EXPECT_EQ(dg_rsw(S2), 14539);
    // 170*(30000%178) - 63*(30000/178) = 170*96 - 63*168 = 5736
    EXPECT_EQ(dg_rsw(S3), 5736);
    // low words whose t would be 0 (-1 % 30000 + 1, -30001 % 30000 + 1,
    // and time() failing with -1) are seeded as the time 0 is
    for (int64_t zero_t : {int64_t(0xFFFF), int64_t(0x8ACF), int64_t(-1)}) {
        rnd_seed_from(zero_t);
        EXPECT_EQ(dg_rsw(S1), 1) << zero_t;
        EXPECT_EQ(dg_rsw(S2), 171) << zero_t;
        EXPECT_EQ(dg_rsw(S3), 170) << zero_t;
    }
    // t = -29998 (low word -32768 -> -2768 + 1 = -2767)
    rnd_seed_from(0x8000);
    EXPECT_EQ(dg_rsw(S1), -2767);
    // 171*(-2767 % 177) - 2*(-2767/177) = 171*(-112) + 30 = -19122 -> +30269 = 11147
    EXPECT_EQ(dg_rsw(S2), 11147);
}

// No start locks the generators: a zero state stays zero for ever and
// would make every draw 0.
TEST(Rnd, EveryLowWordSeedsThreeNonZeroStates) {
    for (int64_t seconds = 0; seconds < 0x10000; seconds++) {
        rnd_seed_from(seconds);
        for (int draw = 0; draw < 3; draw++) {
            ASSERT_NE(dg_rsw(S1), 0) << seconds << " draw " << draw;
            ASSERT_NE(dg_rsw(S2), 0) << seconds << " draw " << draw;
            ASSERT_NE(dg_rsw(S3), 0) << seconds << " draw " << draw;
            rnd(100);
        }
    }
}

// Values out of range after the first step are stepped again with the
// unsigned division, and a negative result goes back to the addition.
TEST(Rnd, SeedingStepsOutOfRangeValuesAgain) {
    struct row { int64_t seconds; int16_t s1, s2, s3; };
    const row rows[] = {
        // t = 176: G1 gives 171*176 = 30096 > 30000, stepped again:
        // 171*(30096 % 177) - 2*(30096 / 177) = 171*6 - 340 = 686;
        // G3 gives 170*176 = 29920, taken at once
        {175, 176, 686, 29920},
        // t = 177: G1 gives -2, +30269 = 30267 > 30000, stepped again:
        // 171*0 - 2*171 = -342, +30269 = 29927;
        // G3 gives 170*177 = 30090, stepped again: 170*8 - 63*169 = -9287,
        // +30323 = 21036
        {176, 177, 29927, 21036},
    };
    for (const row& r : rows) {
        rnd_seed_from(r.seconds);
        EXPECT_EQ(dg_rsw(S1), r.s1) << r.seconds;
        EXPECT_EQ(dg_rsw(S2), r.s2) << r.seconds;
        EXPECT_EQ(dg_rsw(S3), r.s3) << r.seconds;
    }
}

uint64_t vnow;
uint64_t now_fn() { return vnow; }
void sleep_fn(uint64_t ns, bool) { vnow += ns; }

// TQ_SEED stands in for the calendar: the seed is N plus the whole seconds
// of host time since the clock started, so reseeding later still gives a
// new sequence, and the same run on the virtual clock the same one.
TEST(Rnd, TqSeedReplacesTheTimeOfDay) {
    vnow = 777 * 1000000000ull;
    host_set_clock(now_fn, sleep_fn);
    host_time_reset();
    setenv("TQ_SEED", "1234", 1);
    for (uint64_t later_s : {0, 2, 100}) {
        vnow = (777 + later_s) * 1000000000ull + 400000000;
        EXPECT_EQ(rnd(-1), -1);
        int16_t got[3] = {dg_rsw(S1), dg_rsw(S2), dg_rsw(S3)};
        rnd_seed_from(int64_t(1234 + later_s));
        EXPECT_EQ(got[0], dg_rsw(S1)) << later_s;
        EXPECT_EQ(got[1], dg_rsw(S2)) << later_s;
        EXPECT_EQ(got[2], dg_rsw(S3)) << later_s;
    }
    unsetenv("TQ_SEED");
    host_time_reset();
    host_set_clock(nullptr, nullptr);
}

}  // namespace
