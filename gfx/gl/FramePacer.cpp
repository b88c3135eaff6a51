// Frame pacing on the monotonic clock; see FramePacer.h.
#include "gfx/gl/FramePacer.h"

#include <thread>

namespace gfx::gl {

void FramePacer::wait() {
    const Clock::time_point due = dueTime(Clock::now());
#if defined(_WIN32)
    // Windows sleeps in steps of a millisecond or more: sleep to the last one, then spin.
    Clock::time_point now = Clock::now();
    if (now < due) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
        if (remaining > std::chrono::milliseconds(1))
            std::this_thread::sleep_for(remaining - std::chrono::milliseconds(1));
        while ((now = Clock::now()) < due) {
        }
    }
    frameShown(now);
#else
    // Linux (and the like) wakes within some tens of microseconds of the deadline, so no spin: a
    // spinning thread would take a core from the renderer's threads, which draw this frame
    // meanwhile.
    std::this_thread::sleep_until(due);
    frameShown(Clock::now());
#endif
}

}  // namespace gfx::gl
