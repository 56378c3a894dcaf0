// tqport on the demo folder under the virtual clock: the demonstration
// plays by itself for minutes without a fault, and Esc ends it with the
// game's own message, shown in the fatal-message dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "test_support.h"

namespace {

TEST(TqportFlow, TheDemonstrationRunsForMinutesWithoutAFault) {
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=180", "TQ_SEED=7"}, {"demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("fatal"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("message:"), std::string::npos) << r.err;
}

TEST(TqportFlow, EscEndsTheDemonstrationWithItsMessage) {
    // Esc at 40 s; the message waits for a key the demonstration lets
    // through (0x32), and the program ends with status 0 long before the
    // clock's end
    test::tqport_run r =
        test::run_tqport({"TQ_VIRTUAL_CLOCK=600", "TQ_SEED=7", "TQ_KEYS=40:01,41:32", "TQ_SNAPSHOT_MS=1000"}, {"demo"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("fatal"), std::string::npos) << r.err;
    // one snapshot a second until the end at 41 s, and no more
    EXPECT_LE(r.snapshots.size(), 43u);
}

}  // namespace

namespace {

// A 24-bit bottom-up BMP as tqport's snapshots are written, as XRGB8888.
std::vector<uint32_t> bmp_frame(const std::vector<uint8_t>& b, int* w, int* h) {
    auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return {};
    const uint32_t data = u32(10);
    *w = int(u32(18));
    *h = int(u32(22));
    const size_t stride = (size_t(*w) * 3 + 3) & ~size_t(3);
    if (u32(28) >> 16 != 0 || (u32(28) & 0xFFFF) != 24 || b.size() < data + stride * size_t(*h)) return {};
    std::vector<uint32_t> px(size_t(*w) * size_t(*h));
    for (int y = 0; y < *h; y++)
        for (int x = 0; x < *w; x++) {
            const size_t at = data + stride * size_t(*h - 1 - y) + size_t(x) * 3;
            px[size_t(y) * size_t(*w) + size_t(x)] = uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16);
        }
    return px;
}

// Title: Enter through its three waits; the name "ANN" and Enter; the
// newspaper's front page and Enter (to the garage); Esc opens the garage's
// menu; Q quits.
const char* const WALK = "TQ_KEYS=3:1c,6:1c,9:1c,13:1e,13.5:31,14:31,16:1c,20:1c,24:01,28:10";

TEST(TqportFlow, FromTheTitleThroughANewGameToTheGarageAndOut) {
    // each stop ends the run on the virtual clock with its last frame
    const struct {
        const char* seconds;
        const char* golden;
    } stops[] = {{"2", "flow_title"},     {"15", "flow_name"},     {"18", "flow_newspaper"},
                 {"22", "flow_garage"},     {"26", "flow_quit_menu"}};
    for (const auto& s : stops) {
        test::tqport_run r = test::run_tqport(
            {std::string("TQ_VIRTUAL_CLOCK=") + s.seconds, "TQ_SEED=1989", "TQ_SNAPSHOT_MS=1000000", WALK});
        ASSERT_EQ(r.status, 0) << s.golden << ": " << r.err;
        EXPECT_EQ(r.err, "") << s.golden;
        ASSERT_FALSE(r.snapshots.empty()) << s.golden;
        int w = 0, h = 0;
        std::vector<uint32_t> frame = bmp_frame(r.snapshots.back(), &w, &h);
        ASSERT_FALSE(frame.empty()) << s.golden;
        EXPECT_GOLDEN(s.golden, frame.data(), w, h);
    }
    // the whole walk: Q in the menu ends the program with status 0 long
    // before the clock would (one snapshot a second until then)
    test::tqport_run r = test::run_tqport({"TQ_VIRTUAL_CLOCK=600", "TQ_SEED=1989", "TQ_SNAPSHOT_MS=1000", WALK});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_LE(r.snapshots.size(), 30u);
}

}  // namespace
