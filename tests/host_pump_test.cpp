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
    ASSERT_GE(asked.size(), 100u);  // about 1 s / 8 ms, the ticks' timing permitting
    for (size_t i = 1; i < asked.size(); i++) ASSERT_GT(asked[i] - asked[i - 1], 7999999u) << i;
    // the tick pacing carried on around the presentations
    EXPECT_NEAR(double(host_time().ticks_run), 72.8, 1.0);
}

TEST_F(Pump, UnchangedFramesAreNotPresentedAndThePumpSleeps) {
    source_changes = false;
    host_set_frame_source(count_source, HOST_FRAME_W, HOST_FRAME_H);
    const uint64_t end = vnow + 100 * MS;
    while (vnow < end) host_pump();
    // asked every pump once 8 ms have passed since start (nothing was ever
    // presented), and the pump slept each time it found nothing to do
    EXPECT_GE(sleeps, 100);
    EXPECT_GE(asked.size(), size_t(sleeps) - 1);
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
