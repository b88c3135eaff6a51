// Working memory of the force passes, owned by the fluid and allocated once when it is
// initialised, so that no step allocates. Everything is indexed by slot, the cell order's
// numbering of the particles (CellOrder.h): the fields the passes read, gathered into compact
// arrays so that a neighbour walk reads consecutive memory; pass 1's results that pass 2 reads of
// every neighbour; the neighbour lists pass 1 keeps for pass 2; and the particles set aside to be
// finished in storage order.
#pragma once

#include <cstdint>

#include "fluid/CellOrder.h"
#include "math/LineBlock.h"

class ForceWorkspace {
public:
    // Extra slots past the last particle, so that four-wide reads at the end of a run stay in
    // the arrays.
    static constexpr std::uint32_t kPadding = 4;

    ForceWorkspace() = default;
    ForceWorkspace(const ForceWorkspace&) = delete;
    ForceWorkspace& operator=(const ForceWorkspace&) = delete;

    // Allocates every array for up to maxParticles particles, in one block. False when it cannot
    // be allocated.
    bool init(std::uint32_t maxParticles);

    // Fields gathered in slot order before the passes.
    float* x = nullptr;
    float* y = nullptr;
    float* z = nullptr;
    float* vx = nullptr;
    float* vy = nullptr;
    float* vz = nullptr;
    float* mass = nullptr;
    // Pass 1's results in slot order, read by pass 2 for every neighbour.
    float* pressureTerm = nullptr;  // invDensitySq * pressure
    float* invDensity = nullptr;    // the build's reciprocal of density
    // The results, in slot order until they are written to the records in storage order.
    float* density = nullptr;
    float* invDensitySq = nullptr;
    float* pressure = nullptr;
    float* forceX = nullptr;
    float* forceY = nullptr;
    float* forceZ = nullptr;
    // The same fields again as 16-byte records per slot, so that the vector build's force walk
    // loads a listed neighbour's fields with two aligned loads: (x, y, z, pressureTerm) and
    // (vx, vy, vz, invDensity).
    float* positionRecord = nullptr;
    float* velocityRecord = nullptr;
    // Storage indices of particles whose force walk met a coincident neighbour, one part of
    // maxParticles entries per thread; finished one at a time in storage order so that they draw
    // from the shared generator in the serial order.
    std::uint32_t* deferred = nullptr;

    // Neighbour lists: for each slot, the slots within reach in walk order, kept from pass 1 for
    // pass 2. listStart[slot] is the first entry of the slot's list, or kNoList when the shared
    // store was full and the list is found again where needed.
    static constexpr std::uint32_t kListEntriesPerParticle = 64;
    static constexpr std::uint32_t kNoList = 0xFFFFFFFFu;
    std::uint32_t listCapacity = 0;
    std::uint32_t* listEntries = nullptr;
    std::uint32_t* listStart = nullptr;
    std::uint32_t* listLength = nullptr;
    CellCoord* listCell = nullptr;  // the cell whose neighbourhood the list was made from
    // Room for one list of any length per thread, for particles without a kept list.
    std::uint32_t* scratchList[2] = {nullptr, nullptr};
    // Per thread, the candidates of one neighbourhood in walk order, for the vector build's
    // density walk: positions, slots and each one's squared distance from the particle being
    // summed.
    float* candidateX[2] = {nullptr, nullptr};
    float* candidateY[2] = {nullptr, nullptr};
    float* candidateZ[2] = {nullptr, nullptr};
    float* candidateDistanceSq[2] = {nullptr, nullptr};
    std::uint32_t* candidateSlot[2] = {nullptr, nullptr};

private:
    LineBlock block_;
};
