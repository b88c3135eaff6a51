#include "fluid/ForceWorkspace.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "math/AlignedAlloc.h"

namespace {
// Rounds a byte count up to whole 64-byte lines so every array starts on its own line.
std::size_t lines(std::size_t bytes) {
    return (bytes + 63) & ~std::size_t{63};
}
}  // namespace

ForceWorkspace::~ForceWorkspace() {
    alignedFree(block_);
    block_ = nullptr;
}

bool ForceWorkspace::init(std::uint32_t maxParticles) {
    const std::size_t slots = maxParticles + kPadding;
    const std::size_t keptEntries = std::size_t{maxParticles} * kListEntriesPerParticle;
    const std::size_t bytes =
        9 * lines(slots * sizeof(float)) + lines(maxParticles * sizeof(std::uint32_t)) +
        lines(keptEntries * sizeof(std::uint32_t)) + 2 * lines(slots * sizeof(std::uint32_t)) +
        lines(slots * sizeof(CellCoord)) + 2 * lines((slots + kPadding) * sizeof(std::uint32_t));
    // One block, 64-byte aligned within the 16-byte aligned allocation.
    void* memory = alignedAlloc(bytes + 64);
    if (!memory)
        return false;
    std::memset(memory, 0, bytes + 64);
    alignedFree(block_);
    block_ = memory;
    auto* at = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(memory) + 63) &
                                                ~std::uintptr_t{63});
    auto take = [&at](std::size_t size) {
        void* p = at;
        at += lines(size);
        return p;
    };
    for (float** array : {&x, &y, &z, &vx, &vy, &vz, &mass, &pressureTerm, &invDensity})
        *array = static_cast<float*>(take(slots * sizeof(float)));
    deferred = static_cast<std::uint32_t*>(take(maxParticles * sizeof(std::uint32_t)));
    listCapacity = static_cast<std::uint32_t>(keptEntries);
    listEntries = static_cast<std::uint32_t*>(take(keptEntries * sizeof(std::uint32_t)));
    listStart = static_cast<std::uint32_t*>(take(slots * sizeof(std::uint32_t)));
    listLength = static_cast<std::uint32_t*>(take(slots * sizeof(std::uint32_t)));
    listCell = static_cast<CellCoord*>(take(slots * sizeof(CellCoord)));
    for (std::uint32_t*& scratch : scratchList)
        scratch = static_cast<std::uint32_t*>(take((slots + kPadding) * sizeof(std::uint32_t)));
    return true;
}
