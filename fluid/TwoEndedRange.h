// A run of items [begin, end) shared by the two threads of a job: the first thread takes chunks
// from the front, the second from the back, until they meet. Each thread thus works through one
// contiguous run (its data stays in its own cache from one stage to the next), and a thread that
// starts late or runs slower simply takes fewer chunks.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

class TwoEndedRange {
public:
    // Makes every item of [begin, end) untaken. Called before the job starts.
    void reset(std::uint32_t begin, std::uint32_t end) {
        untaken_.store(pack(begin, end), std::memory_order_relaxed);
    }

    // Takes the next chunk of at most `chunk` items for thread `part` (0 from the front, 1 from
    // the back) as [first, last); false once every item is taken.
    bool take(unsigned part, std::uint32_t chunk, std::uint32_t& first, std::uint32_t& last) {
        std::uint64_t range = untaken_.load(std::memory_order_relaxed);
        for (;;) {
            const std::uint32_t front = static_cast<std::uint32_t>(range);
            const std::uint32_t back = static_cast<std::uint32_t>(range >> 32);
            if (front >= back)
                return false;
            const std::uint32_t size = std::min(chunk, back - front);
            first = part == 0 ? front : back - size;
            last = first + size;
            const std::uint64_t rest = part == 0 ? pack(last, back) : pack(front, first);
            if (untaken_.compare_exchange_weak(range, rest, std::memory_order_relaxed))
                return true;
        }
    }

private:
    // Both ends in one word, so that they change together.
    static std::uint64_t pack(std::uint32_t front, std::uint32_t back) {
        return std::uint64_t{front} | std::uint64_t{back} << 32;
    }

    std::atomic<std::uint64_t> untaken_{0};
};
