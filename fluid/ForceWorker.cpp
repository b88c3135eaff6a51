#include "fluid/ForceWorker.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

// Built without the second thread (FLUID_FORCE_THREAD=0, as for WebAssembly, which has no
// threads here), start never creates one and every job runs whole on the caller.
#ifndef FLUID_FORCE_THREAD
#define FLUID_FORCE_THREAD 1
#endif

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {
// Sleeps while the counter still holds old, and wakes its one waiter. std::atomic's own wait
// is the futex on Linux; the C++ runtime of gcc 12 for Windows has none and builds the wait from
// a mutex and a condition variable, which was seen to miss a wake-up (both threads then wait
// for good). Windows has its own address wait with the futex's guarantee.
void waitWhileEqual(std::atomic<std::uint32_t>& counter, std::uint32_t old) {
#ifdef _WIN32
    while (counter.load(std::memory_order_acquire) == old)
        WaitOnAddress(&counter, &old, sizeof old, INFINITE);
#else
    counter.wait(old, std::memory_order_acquire);
#endif
}

// The counters are changed with sequentially consistent stores before a waiter is woken: the C++
// runtime's notify skips the wake-up when its own count of waiters reads zero, and with a mere
// release store that read could be done before the new value was visible, while the waiter,
// still seeing the old value, went to sleep; both threads then waited for good (seen once in
// several hundred thousand steps).
void wakeWaiter(std::atomic<std::uint32_t>& counter) {
#ifdef _WIN32
    WakeByAddressSingle(&counter);
#else
    counter.notify_one();
#endif
}
}  // namespace

void ForceWorker::start() {
    if (!FLUID_FORCE_THREAD || running())
        return;
    const char* threads = std::getenv("FLUID_THREADS");
    if (threads && std::strcmp(threads, "1") == 0)
        return;
    stopping_ = false;
    // A thread started again after stop() must not take the post that woke the old one to stop
    // as a job: it begins from the count as it is now, read before the thread exists so that a
    // job posted at once is not missed.
    const std::uint32_t seen = posted_.load(std::memory_order_acquire);
    try {
        thread_ = std::thread(&ForceWorker::loop, this, seen);
    } catch (const std::system_error&) {
        // No second thread: the jobs run whole on the caller.
    }
}

void ForceWorker::stop() {
    if (!running())
        return;
    stopping_ = true;
    posted_.fetch_add(1, std::memory_order_seq_cst);
    wakeWaiter(posted_);
    thread_.join();
}

void ForceWorker::runSplit(Job job, void* context) {
    if (!running()) {
        job(context, 0);
        job(context, 1);
        return;
    }
    job_ = job;
    context_ = context;
    const std::uint32_t ticket = posted_.fetch_add(1, std::memory_order_seq_cst) + 1;
    wakeWaiter(posted_);
    job(context, 0);
    for (std::uint32_t done = finished_.load(std::memory_order_acquire); done != ticket;
         done = finished_.load(std::memory_order_acquire)) {
        waitWhileEqual(finished_, done);
    }
}

void ForceWorker::loop(std::uint32_t seen) {
    for (;;) {
        waitWhileEqual(posted_, seen);
        seen = posted_.load(std::memory_order_acquire);
        if (stopping_)
            return;
        job_(context_, 1);
        finished_.store(seen, std::memory_order_seq_cst);
        wakeWaiter(finished_);
    }
}
