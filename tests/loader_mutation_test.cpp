// Thousands of deterministic mutations and truncations of a valid packed
// file: the loader must answer true or one of its own messages and never
// read or write outside its buffers (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <cstring>

#include "exepack.h"
#include "load_image.h"
#include "test_support.h"

namespace {

// splitmix64: the same sequence on every machine
struct rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return size_t(next() % n); }
};

bool is_loader_message(const std::string& m) {
    static const char* const known[] = {
        "TQ.EXE is not a DOS executable", "TQ.EXE: bad MZ header", "EXEPACK relocation table not found",
        "EXEPACK relocation table truncated", "out of memory", "EXEPACK data is corrupt",
        "TQ.EXE is not the expected TQ.EXE (Tarmaq)"};
    for (const char* k : known)
        if (m == k) return true;
    return m.rfind("TQ.EXE: unexpected load image size ", 0) == 0;
}

TEST(LoaderMutation, EveryMutantLoadsOrFailsWithAMessage) {
    const std::vector<uint8_t> good = demo::exepack_file(demo::demo_image(), {true, 1});
    const demo::exepack_layout l = demo::exepack_layout_of(good);
    // the places where a change matters most: MZ header, stub header and
    // table, and the command bytes at the end of the packed data
    const size_t hot[][2] = {{0, 0x20}, {l.stub, l.stub + 0x14}, {l.reloc_table, good.size()},
                             {l.header_bytes + l.packed_len - 64, l.header_bytes + l.packed_len}};
    rng r{20261215};
    int loaded = 0, failed = 0;
    for (int i = 0; i < 4000; i++) {
        std::vector<uint8_t> f = good;
        switch (r.below(4)) {
        case 0:  // truncation
            f.resize(r.below(f.size() + 1));
            break;
        case 1:  // scattered byte changes
            for (size_t n = 1 + r.below(8); n--;) f[r.below(f.size())] = uint8_t(r.next());
            break;
        case 2: {  // words in the places that steer the loader
            const size_t* range = hot[r.below(4)];
            for (size_t n = 1 + r.below(3); n--;) {
                size_t at = range[0] + r.below(range[1] - range[0] - 1);
                uint16_t w = r.below(3) == 0 ? uint16_t(0xFFFF - r.below(4)) : uint16_t(r.next());
                f[at] = uint8_t(w);
                f[at + 1] = uint8_t(w >> 8);
            }
            break;
        }
        default:  // both
            f[r.below(f.size())] ^= uint8_t(1u << r.below(8));
            f.resize(f.size() - r.below(64));
            break;
        }
        std::string m = test::load_bytes(f);
        if (m.empty()) {
            loaded++;
        } else {
            failed++;
            ASSERT_TRUE(is_loader_message(m)) << "mutant " << i << ": " << m;
        }
    }
    // both outcomes must have been reached, or the mutations test nothing
    EXPECT_GT(loaded, 100);
    EXPECT_GT(failed, 1000);
}

}  // namespace
