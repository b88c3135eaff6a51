/*
 * Forwards 16-byte aligned requests to the platform's allocator and counts successes and releases;
 * the class operators allocate through the same path, so their blocks are counted too.
 */
#include "math/AlignedAlloc.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {
std::uint64_t allocationCount = 0;
std::uint64_t freeCount = 0;
}  // namespace

void* alignedAlloc(std::size_t size) {
    if (size == 0)
        size = 16;
    // Rounding up a larger size would wrap around to 0.
    if (size > SIZE_MAX - 15)
        return nullptr;
    // For example 17 becomes 32, while 16 stays 16.
    std::size_t rounded = (size + 15) & ~std::size_t{15};
#ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned pair is _aligned_malloc/_free.
    void* p = _aligned_malloc(rounded, 16);
#else
    void* p = std::aligned_alloc(16, rounded);
#endif
    if (p)
        ++allocationCount;
    return p;
}

void alignedFree(void* p) {
    // Null was never counted as allocated, so counting it here would skew the live count.
    if (p)
        ++freeCount;
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

std::uint64_t alignedAllocCount() {
    return allocationCount;
}

std::uint64_t alignedLiveCount() {
    return allocationCount - freeCount;
}

void* AlignedNew::operator new(std::size_t size) {
    void* p = alignedAlloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AlignedNew::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alignedAlloc(size);
}
