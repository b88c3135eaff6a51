// The C++ runtime of gcc 12 for Windows builds std::atomic's wait from a mutex and a condition
// variable, which was seen to miss a wake-up (both threads then waited for good). Windows has its
// own address wait (Windows 8 and later) with the futex's guarantee.
#include "fluid/CounterWait.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

void waitWhileEqual(std::atomic<std::uint32_t>& counter, std::uint32_t old) {
    while (counter.load(std::memory_order_acquire) == old)
        WaitOnAddress(&counter, &old, sizeof old, INFINITE);
}

void wakeWaiter(std::atomic<std::uint32_t>& counter) {
    WakeByAddressSingle(&counter);
}
