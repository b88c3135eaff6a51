#include "scene/FrameClock.h"

void FrameClock::frame(Clock::time_point now, Clock::duration step) {
    // The first frame only starts the first window: the time before it is not a frame's.
    if (!started_) {
        started_ = true;
        windowStart_ = now;
        return;
    }
    ++frames_;
    stepSum_ += step;
    const Clock::duration elapsed = now - windowStart_;
    if (elapsed < kWindow)
        return;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double stepSeconds = std::chrono::duration<double>(stepSum_).count();
    framesPerSecond_ = double(frames_) / seconds;
    frameMilliseconds_ = 1000.0 * seconds / double(frames_);
    stepMilliseconds_ = 1000.0 * stepSeconds / double(frames_);
    windowStart_ = now;
    stepSum_ = {};
    frames_ = 0;
}
