// Frame pacing on the monotonic clock; see FramePacer.h.
#include "gfx/gl/FramePacer.h"

#include <thread>

namespace gfx::gl {

void FramePacer::wait() {
    const Clock::time_point due = dueTime(Clock::now());
    Clock::time_point now = Clock::now();
    if (now < due) {
        // Sleep in whole milliseconds, leaving the last one to a short spin.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
        if (remaining > std::chrono::milliseconds(1))
            std::this_thread::sleep_for(remaining - std::chrono::milliseconds(1));
        while ((now = Clock::now()) < due) {
        }
    }
    frameShown(now);
}

}  // namespace gfx::gl
