// Random numbers: three small multiplicative congruential generators in the
// Wichmann-Hill manner, but on 16-bit integers throughout as the DOS
// program computed them (Schrage's decomposition, products truncated to 16
// bits), returning the sum of the three remainders modulo the range. The
// state lives in the data segment so the sequence is the DOS program's.
#include "platform/lib.h"

#include <ctime>

#include "host/host.h"
#include "host/mem.h"
#include "host/modules.h"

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
