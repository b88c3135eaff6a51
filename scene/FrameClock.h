// Frame rate, frame time and step time for the overlay, averaged over windows of at least half
// a second so that the figures can be read: they change twice a second, not every frame.
#pragma once

#include <chrono>

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWindow = std::chrono::milliseconds(500);

    // One frame ended at now; its simulation step took step.
    void frame(Clock::time_point now, Clock::duration step);
    // Zero until the first window has passed.
    double framesPerSecond() const { return framesPerSecond_; }
    double frameMilliseconds() const { return frameMilliseconds_; }
    double stepMilliseconds() const { return stepMilliseconds_; }

private:
    bool started_ = false;
    Clock::time_point windowStart_{};
    Clock::duration stepSum_{};
    long frames_ = 0;
    double framesPerSecond_ = 0.0, frameMilliseconds_ = 0.0, stepMilliseconds_ = 0.0;
};
