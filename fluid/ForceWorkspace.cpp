/*
 * Carves one block into the arrays the force passes share: fields and results by slot, kept
 * neighbour lists, and working space for each thread. computeForces gathers the fields before its
 * walks read them. If the block cannot be allocated, init returns false before taking any array.
 */
#include "fluid/ForceWorkspace.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

bool ForceWorkspace::init(std::uint32_t maxParticles) {
    const std::size_t slots = maxParticles + kPadding;
    const std::size_t keptEntries = std::size_t{maxParticles} * kListEntriesPerParticle;
    // Candidates of one neighbourhood: at most every particle, rounded up to a group of four.
    const std::size_t candidates = slots + kPadding;
    using L = LineBlock;
    // One term for each array taken below, with the same element count; an array added or resized
    // there must change here too.
    const std::size_t bytes =
        15 * L::lines(slots * sizeof(float)) + L::lines(2 * maxParticles * sizeof(std::uint32_t)) +
        L::lines(keptEntries * sizeof(std::uint32_t)) +
        2 * L::lines(slots * sizeof(std::uint32_t)) + L::lines(slots * sizeof(CellCoord)) +
        2 * L::lines((slots + kPadding) * sizeof(std::uint32_t)) +
        2 * L::lines(slots * 4 * sizeof(float)) +
        2 * (4 * L::lines(candidates * sizeof(float)) +
             L::lines(candidates * sizeof(std::uint32_t)));
    if (!block_.allocate(bytes))
        return false;
    for (float** array : {&x, &y, &z, &vx, &vy, &vz, &mass, &pressureTerm, &invDensity, &density,
                          &invDensitySq, &pressure, &forceX, &forceY, &forceZ})
        *array = block_.take<float>(slots);
    // Either thread may defer every particle, so there is room for twice the maximum; the second
    // thread's part starts at the live count, not at maxParticles.
    deferred = block_.take<std::uint32_t>(2 * std::size_t{maxParticles});
    // Counted in entries, not bytes; densityPass gives each thread half, and forceList rebuilds in
    // scratch a list that was not kept.
    listCapacity = static_cast<std::uint32_t>(keptEntries);
    listEntries = block_.take<std::uint32_t>(keptEntries);
    listStart = block_.take<std::uint32_t>(slots);
    listLength = block_.take<std::uint32_t>(slots);
    listCell = block_.take<CellCoord>(slots);
    for (std::uint32_t*& scratch : scratchList)
        scratch = block_.take<std::uint32_t>(slots + kPadding);
    positionRecord = block_.take<float>(slots * 4);
    velocityRecord = block_.take<float>(slots * 4);
    for (unsigned part = 0; part < 2; ++part) {
        for (float** array :
             {&candidateX[part], &candidateY[part], &candidateZ[part], &candidateDistanceSq[part]})
            *array = block_.take<float>(candidates);
        candidateSlot[part] = block_.take<std::uint32_t>(candidates);
    }
    return true;
}
