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

    // Waits until the current frame is due and records the moment it is shown. Sleeps to the
    // deadline; on Windows, whose sleeps are coarse, to the last millisecond and spins the rest.
    void wait();

    // The schedule alone, apart from the clock, so that it can be checked with made-up times.
    // When a frame ready at `ready` is due: at once for the first frame or a late one, else at
    // the deadline.
    Clock::time_point dueTime(Clock::time_point ready) const {
        return started_ && ready < deadline_ ? deadline_ : ready;
    }
    // Records that a frame was shown at `shown`. The next frame is due one period after this
    // one's deadline, so deadlines advance by whole periods and do not drift; a frame that came
    // later than that starts the count anew rather than letting the following frames hurry.
    void frameShown(Clock::time_point shown) {
        deadline_ =
            (started_ && shown < deadline_ + period_) ? deadline_ + period_ : shown + period_;
        started_ = true;
    }

private:
    Clock::duration period_;
    Clock::time_point deadline_{};
    bool started_ = false;
};

}  // namespace gfx::gl
