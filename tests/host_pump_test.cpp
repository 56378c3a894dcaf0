// The pump's presentation in virtual time: frames are asked for at most
// every 8 ms, only changed frames are presented, and a presented frame lets
// the pump return without sleeping.
#include <gtest/gtest.h>

#include <vector>

#include "host/host.h"

namespace {

constexpr uint64_t MS = 1000000;
uint64_t vnow;
int sleeps;
uint64_t virtual_now() { return vnow; }
void virtual_sleep(uint64_t ns, bool) {
    vnow += ns;
    sleeps++;
}

std::vector<uint64_t> asked;  // host times at which the source was asked
bool source_changes;
bool count_source(uint32_t* frame) {
    asked.push_back(vnow);
    frame[0] = uint32_t(asked.size());
    return source_changes;
}

struct Pump : ::testing::Test {
    void SetUp() override {
        // The host clock is monotonic for the whole process, as the real one
        // is: each test starts a virtual minute after the last.
        static uint64_t next_start = 60000 * MS;
        vnow = next_start;
        next_start += 60000 * MS;
        sleeps = 0;
        asked.clear();
        host_set_clock(virtual_now, virtual_sleep);
        host_time_reset();
    }
    void TearDown() override {
        host_set_frame_source(nullptr, HOST_FRAME_W, HOST_FRAME_H);
        host_time_reset();
        host_set_clock(nullptr, nullptr);
    }
};

TEST_F(Pump, ChangingFramesArePresentedAtMostEvery8ms) {
    source_changes = true;
    host_set_frame_source(count_source, HOST_FRAME_W, HOST_FRAME_H);
    const uint64_t end = vnow + 1000 * MS;
    while (vnow < end) host_pump();
    // the pump wakes for ticks and retrace edges: a changing picture is
    // shown at least at the monitor's 70 Hz
    ASSERT_GE(asked.size(), 70u);
    for (size_t i = 1; i < asked.size(); i++) ASSERT_GT(asked[i] - asked[i - 1], 7999999u) << i;
    // the tick pacing carried on around the presentations
    EXPECT_NEAR(double(host_time().ticks_run), 72.8, 1.0);
}

TEST_F(Pump, UnchangedFramesAreNotPresentedAndThePumpSleeps) {
    source_changes = false;
    host_set_frame_source(count_source, HOST_FRAME_W, HOST_FRAME_H);
    const uint64_t start = vnow, end = vnow + 100 * MS;
    std::vector<uint64_t> wakes;
    while (vnow < end) {
        int before = sleeps;
        host_pump();
        if (sleeps != before) wakes.push_back(vnow - start);
    }
    // Asked at every wake once 8 ms have passed since start (nothing was
    // ever presented). Idle, the pump sleeps until the next thing due: a
    // tick (every 13.73 ms) or an edge of the 1.5 ms retrace window at the
    // start of each 14.27 ms monitor frame; nothing else wakes it.
    EXPECT_GE(asked.size(), wakes.size() - 1);
    ASSERT_FALSE(wakes.empty());
    for (uint64_t w : wakes) {
        bool tick = false, edge = false;
        for (uint64_t n = 1; n <= 8; n++) tick |= w == n * 16384 * 1000000000ull / 1193182;
        for (uint64_t f = 1; f <= 8; f++) {
            uint64_t first = (f * 44900000000000ull + 3146874) / 3146875;  // first whole ns
            edge |= w == first || w == 1500000 + (f - 1) * 44900000000000ull / 3146875;
        }
        EXPECT_TRUE(tick || edge) << "woke at " << w << " ns";
    }
    // 7 ticks and 7 frames of two edges each in 100 ms, where polling woke
    // a hundred times
    EXPECT_LE(wakes.size(), 22u);
}

TEST_F(Pump, PresentedFrameReturnsWithoutSleeping) {
    source_changes = true;
    host_set_frame_source(count_source, HOST_FRAME_W, HOST_FRAME_H);
    vnow += 1 * MS;  // before the first tick is due
    host_pump();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(sleeps, 0);
    host_pump();  // too soon for another frame: sleeps towards the tick
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(sleeps, 1);
}

}  // namespace
