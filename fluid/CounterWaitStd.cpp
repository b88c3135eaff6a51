/*
 * Blocks in std::atomic's wait, which rechecks the value itself, needing no loop.
 */
#include "fluid/CounterWait.h"

void waitWhileEqual(std::atomic<std::uint32_t>& counter, std::uint32_t old) {
    counter.wait(old, std::memory_order_acquire);
}

void wakeWaiter(std::atomic<std::uint32_t>& counter) {
    counter.notify_one();
}
