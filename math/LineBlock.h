// Several arrays in one zeroed allocation, each starting on its own 64-byte cache line, so that
// arrays read side by side do not share lines. Allocated once at start-up; the arrays live as
// long as the block.
//
//   const std::size_t bytes = LineBlock::lines(n * sizeof(float)) + LineBlock::lines(...);
//   if (!block.allocate(bytes)) return false;
//   float* x = block.take<float>(n);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/AlignedAlloc.h"

class LineBlock {
public:
    static constexpr std::size_t kLineBytes = 64;

    // A byte count rounded up to whole lines: what one array takes of the block.
    static constexpr std::size_t lines(std::size_t bytes) {
        return (bytes + kLineBytes - 1) & ~(kLineBytes - 1);
    }

    LineBlock() = default;
    ~LineBlock() { alignedFree(memory_); }
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;

    // Allocates a zeroed block for `bytes` (a sum of lines()), the first array starting on a
    // line. The block held before is released once the new one is had; false, keeping the old
    // one, when the memory cannot be had.
    bool allocate(std::size_t bytes) {
        // The allocator aligns to 16 bytes; one line of slack lets the first array start on a line.
        void* memory = alignedAlloc(bytes + kLineBytes);
        if (!memory)
            return false;
        std::memset(memory, 0, bytes + kLineBytes);
        alignedFree(memory_);
        memory_ = memory;
        next_ = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<std::uintptr_t>(memory) + kLineBytes - 1) &
            ~std::uintptr_t{kLineBytes - 1});
        return true;
    }

    // The next array of `count` elements, on its own line.
    template <class T>
    T* take(std::size_t count) {
        T* array = reinterpret_cast<T*>(next_);
        next_ += lines(count * sizeof(T));
        return array;
    }

private:
    void* memory_ = nullptr;
    unsigned char* next_ = nullptr;
};
