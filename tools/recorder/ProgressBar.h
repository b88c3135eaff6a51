// The recorder's progress line on stderr, redrawn in place:
//   [##########..........]  300/600 frames  41.7 frames/s  7 s left
// Shown only when stderr is a terminal, so logs and pipes get the closing summary alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// The line for done of total frames after seconds of work (no carriage return, no newline).
std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds);

class ProgressBar {
public:
    // enabled false: update and clear do nothing.
    ProgressBar(std::FILE* out, bool enabled, std::uint64_t total);
    // Redraws at most ten times a second, and always for the last frame.
    void update(std::uint64_t done);
    // Erases the line, so the summary that follows starts clean.
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    bool enabled_;
    std::uint64_t total_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
    bool drawn_ = false;
};
