// The chunks two threads take from a shared run of items: every item exactly once, the first
// thread's chunks one run up from the front, the second's one run down from the back.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "fluid/TwoEndedRange.h"

namespace {

using Chunks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Chunks takeAll(TwoEndedRange& range, unsigned part, std::uint32_t chunk) {
    Chunks taken;
    std::uint32_t first, last;
    while (range.take(part, chunk, first, last))
        taken.emplace_back(first, last);
    return taken;
}

// Checks that the two threads' chunks tile [begin, end): part 0's ascending from begin, part 1's
// descending from end, meeting without overlap; every chunk at most `chunk` long and not empty.
void expectTiled(const Chunks& front, const Chunks& back, std::uint32_t begin, std::uint32_t end,
                 std::uint32_t chunk) {
    std::uint32_t next = begin;
    for (const auto& [first, last] : front) {
        EXPECT_EQ(first, next);
        EXPECT_LT(first, last);
        EXPECT_LE(last - first, chunk);
        next = last;
    }
    std::uint32_t previous = end;
    for (const auto& [first, last] : back) {
        EXPECT_EQ(last, previous);
        EXPECT_LT(first, last);
        EXPECT_LE(last - first, chunk);
        previous = first;
    }
    EXPECT_EQ(next, previous) << "the two runs must meet";
}

}  // namespace

TEST(TwoEndedRange, OneThreadTakesEverythingInOrder) {
    struct Case {
        std::uint32_t begin, end, chunk;
    };
    for (const Case& c : {Case{0, 0, 64}, Case{1, 1, 64}, Case{0, 1, 64}, Case{0, 64, 64},
                          Case{0, 65, 64}, Case{1, 9261, 64}, Case{0, 10, 3}}) {
        for (unsigned part : {0u, 1u}) {
            TwoEndedRange range;
            range.reset(c.begin, c.end);
            const Chunks taken = takeAll(range, part, c.chunk);
            if (part == 0)
                expectTiled(taken, {}, c.begin, c.end, c.chunk);
            else
                expectTiled({}, taken, c.begin, c.end, c.chunk);
        }
    }
}

TEST(TwoEndedRange, TwoThreadsShareEveryItemOnce) {
    constexpr std::uint32_t kItems = 9261, kChunk = 7;
    TwoEndedRange range;
    for (int round = 0; round < 200; ++round) {
        range.reset(0, kItems);
        Chunks back;
        std::thread worker([&] { back = takeAll(range, 1, kChunk); });
        const Chunks front = takeAll(range, 0, kChunk);
        worker.join();
        expectTiled(front, back, 0, kItems, kChunk);
        if (testing::Test::HasFailure())
            break;
    }
}
