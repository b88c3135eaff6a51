#include "fluid/ForceWorker.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "fluid/CounterWait.h"

// Built without the second thread (FLUID_FORCE_THREAD=0, as for WebAssembly, which has no
// threads here), start never creates one and every job runs whole on the caller.
#ifndef FLUID_FORCE_THREAD
#define FLUID_FORCE_THREAD 1
#endif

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
