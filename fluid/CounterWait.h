// Sleeping until a 32-bit counter changes, and waking its one sleeper: how the force worker and
// its caller hand jobs to each other without spinning. One implementation per platform, chosen
// by CMake: std::atomic's own wait (the futex on Linux) in CounterWaitStd.cpp, the system's
// address wait on Windows in CounterWaitWin32.cpp.
#pragma once

#include <atomic>
#include <cstdint>

// Returns once the counter no longer holds `old` (read with acquire order).
void waitWhileEqual(std::atomic<std::uint32_t>& counter, std::uint32_t old);

// Wakes the thread sleeping on the counter, if any. Change the counter with a sequentially
// consistent store first: the C++ runtime's notify skips the wake-up when its own count of
// sleepers reads zero, and with a mere release store that read could be done before the new
// value was visible while the sleeper, still seeing the old value, went to sleep; both threads
// then waited for good (seen once in several hundred thousand steps).
void wakeWaiter(std::atomic<std::uint32_t>& counter);
