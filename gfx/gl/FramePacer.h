// Frame pacing where the driver cannot wait for the display's retrace itself (the swap interval
// is refused, or a software renderer): each frame is held until one refresh period after the one
// before, on the monotonic clock.
#pragma once

#include <chrono>

namespace gfx::gl {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration period) : period_(period) {}

    // Waits until the current frame is due: sleeps to the last millisecond, then spins for
    // accuracy. The next frame is due one period later; a frame that came late starts the count
    // anew rather than letting the following frames hurry. The first frame does not wait.
    void wait();

private:
    Clock::duration period_;
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace gfx::gl
