// Waiting for something another process does (a window appears, a line reaches a log, a child
// exits): the condition is checked every 100 ms until it holds or the time is up.
#pragma once

#include <chrono>
#include <thread>

namespace process {

// Polls until the predicate holds or the timeout passes; true when it held.
template <class Predicate>
bool waitUntil(std::chrono::milliseconds timeout, Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (predicate())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace process
