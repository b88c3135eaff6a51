// Frame pacing on the monotonic clock: frames are held to one per period without drifting, the
// first frame does not wait, and a late frame starts the count anew instead of letting the
// following frames hurry to catch up.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gfx/gl/FramePacer.h"

using gfx::gl::FramePacer;
using namespace std::chrono_literals;

namespace {
constexpr auto kPeriod = 20ms;

std::chrono::nanoseconds timed(FramePacer& pacer) {
    const auto start = FramePacer::Clock::now();
    pacer.wait();
    return FramePacer::Clock::now() - start;
}
}  // namespace

TEST(FramePacer, FirstFrameGoesAtOnceAndTheNextWaitsOutThePeriod) {
    FramePacer pacer(kPeriod);
    EXPECT_LT(timed(pacer), 5ms);
    const auto start = FramePacer::Clock::now();
    pacer.wait();
    EXPECT_GE(FramePacer::Clock::now() - start, kPeriod - 1ms);
}

// Ten frames that each take part of a period to draw still come one period apart: deadlines
// advance by whole periods from the first frame rather than from when each frame was ready, so
// the drawing time does not add up (a drifting pacer would take 10 x (period + work)).
TEST(FramePacer, DeadlinesDoNotDrift) {
    constexpr auto kWork = 8ms;
    FramePacer pacer(kPeriod);
    pacer.wait();
    const auto start = FramePacer::Clock::now();
    for (int frame = 0; frame < 10; ++frame) {
        std::this_thread::sleep_for(kWork);
        pacer.wait();
    }
    const auto elapsed = FramePacer::Clock::now() - start;
    EXPECT_GE(elapsed, 10 * kPeriod - 1ms);
    EXPECT_LT(elapsed, 10 * kPeriod + 5 * kWork);
}

TEST(FramePacer, LateFrameRestartsTheCount) {
    FramePacer pacer(kPeriod);
    pacer.wait();
    std::this_thread::sleep_for(3 * kPeriod);  // a frame far slower than the display
    EXPECT_LT(timed(pacer), 5ms);              // it is shown at once ...
    // ... and the next one still waits a whole period rather than hurrying after the lost ones.
    EXPECT_GE(timed(pacer), kPeriod - 2ms);
}
