// Frame pacing: frames are held to one per period without drifting, the first frame does not
// wait, and a late frame starts the count anew instead of letting the following frames hurry to
// catch up. The schedule is checked with made-up times, so the machine's load cannot change the
// outcome; one short run on the real clock checks that wait() keeps to it.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <vector>

#include "gfx/gl/FramePacer.h"

using gfx::gl::FramePacer;
using namespace std::chrono_literals;

namespace {
constexpr auto kPeriod = 20ms;
const FramePacer::Clock::time_point kStart{1000s};

// Runs frames that become ready `work` after the previous one was shown; returns when each was
// shown, relative to kStart.
std::vector<std::chrono::milliseconds> showFrames(
    FramePacer& pacer, std::initializer_list<std::chrono::milliseconds> work) {
    std::vector<std::chrono::milliseconds> shown;
    FramePacer::Clock::time_point now = kStart;
    for (auto w : work) {
        now = pacer.dueTime(now + w);
        pacer.frameShown(now);
        shown.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - kStart));
    }
    return shown;
}
}  // namespace

TEST(FramePacer, FirstFrameGoesAtOnceAndTheNextWaitsOutThePeriod) {
    FramePacer pacer(kPeriod);
    EXPECT_EQ(showFrames(pacer, {0ms, 0ms}), (std::vector{0ms, 20ms}));
}

// Frames that each take part of a period to draw still come one period apart: deadlines advance
// by whole periods from the first frame rather than from when each frame was ready, so the
// drawing time does not add up.
TEST(FramePacer, DeadlinesDoNotDrift) {
    FramePacer pacer(kPeriod);
    EXPECT_EQ(showFrames(pacer, {0ms, 8ms, 8ms, 8ms, 8ms}),
              (std::vector{0ms, 20ms, 40ms, 60ms, 80ms}));
}

// A frame a little late (not past the following deadline) keeps the rhythm: the next one is due
// at the next whole period.
TEST(FramePacer, SlightlyLateFrameKeepsTheRhythm) {
    FramePacer pacer(kPeriod);
    EXPECT_EQ(showFrames(pacer, {0ms, 25ms, 0ms}), (std::vector{0ms, 25ms, 40ms}));
}

TEST(FramePacer, LateFrameRestartsTheCount) {
    FramePacer pacer(kPeriod);
    // A frame far slower than the display is shown at once, and the next one still waits a
    // whole period rather than hurrying after the lost ones.
    EXPECT_EQ(showFrames(pacer, {0ms, 60ms, 0ms, 0ms}), (std::vector{0ms, 60ms, 80ms, 100ms}));
}

// wait() on the real clock: the second frame is not shown before its deadline. (Only the lower
// bound is checked; how much later a loaded machine lets the thread run is not the pacer's.)
TEST(FramePacer, WaitHoldsTheFrameUntilItIsDue) {
    FramePacer pacer(kPeriod);
    pacer.wait();
    const auto start = FramePacer::Clock::now();
    pacer.wait();
    EXPECT_GE(FramePacer::Clock::now() - start, kPeriod - 1ms);
}
