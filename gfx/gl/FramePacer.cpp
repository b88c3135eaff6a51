// Frame pacing on the monotonic clock; see FramePacer.h.
#include "gfx/gl/FramePacer.h"

#include <thread>

namespace gfx::gl {

void FramePacer::wait() {
    Clock::time_point now = Clock::now();
    if (started_ && now < deadline_) {
        // Sleep in whole milliseconds, leaving the last one to a short spin.
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
        if (remaining > std::chrono::milliseconds(1))
            std::this_thread::sleep_for(remaining - std::chrono::milliseconds(1));
        while ((now = Clock::now()) < deadline_) {
        }
    }
    // Deadlines advance by whole periods from the first frame, so they do not drift.
    deadline_ = (started_ && now < deadline_ + period_) ? deadline_ + period_ : now + period_;
    started_ = true;
}

}  // namespace gfx::gl
