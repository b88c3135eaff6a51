// SPH evaluation: pass 1 gives every particle its density, 1/density^2 and pressure; pass 2 its
// force per unit volume from pressure, viscosity and gravity (the terms: SphTerms.h). Neighbours
// come only from the spatial hash.
//
// This file holds the passes' schedule. Each particle meets the particles of the 27 cells around
// its own (Neighbourhood.h), each cell's particles in descending storage order, and adds their
// contributions in exactly that order (the walks: NeighbourWalk.h). The walks read the
// particles' fields gathered in the hash's cell order into the fluid's force workspace. The list
// made in pass 1 serves pass 2 as well when the particle's pass-2 cell is the same. Results are
// kept in slot order and written to the particle records in storage order at the end. The two
// threads share every stage; a particle that meets a coincident neighbour draws from the shared
// generator, so it is finished afterwards, alone and in storage order.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "fluid/Fluid.h"
#include "fluid/NeighbourWalk.h"
#include "fluid/TwoEndedRange.h"

namespace {
// The bits of a float; memcpy rather than std::bit_cast, which the WebAssembly build's standard
// library lacks.
std::uint32_t floatBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The position of a slot, as a vector for the cell coordinates (w is not used).
Vec4 slotPosition(const ForceWorkspace& work, std::uint32_t slot) {
    return Vec4{work.x[slot], work.y[slot], work.z[slot], 0.0f};
}

// One call's shared state. The two threads share every stage by its cost: each takes the next
// chunk whenever it has finished one, the first thread from the front, the second from the back
// (TwoEndedRange.h), so a thread with dearer particles (fuller neighbourhoods, longer lists), less
// processor time or a late start simply takes fewer chunks, and each works through one contiguous
// run of slots: the neighbours it reads are mostly slots it gathered and summed itself, already
// in its own cache. Which thread handles a particle changes nothing in its results.
struct ForcePass {
    // Items per chunk by stage: a neighbour walk costs about a tenth of a microsecond per
    // slot, a copy a few nanoseconds, and every take moves the shared counter between the cores.
    static constexpr std::uint32_t kChunk[] = {256, 64, 64, 256};
    enum Stage : unsigned { kGather, kDensity, kForce, kWriteBack, kStages };

    Fluid* fluid = nullptr;
    sph::Kernel kernel{};
    std::uint32_t count = 0;
    float reciprocalCellSize = 0.0f;  // pass 2's own reciprocal of the cell size
    std::uint32_t deferredCount[2] = {0, 0};
    bool uniformMass = false;                // every particle has the same mass (bit for bit)
    bool uniformMassPart[2] = {true, true};  // the same, within each thread's part of the gather
    TwoEndedRange untaken[kStages];          // slots (particles for the write-back) not yet taken

    void beginPasses(std::uint32_t items) {
        count = items;
        for (TwoEndedRange& range : untaken)
            range.reset(0, items);
    }

    // The next chunk [begin, end) of a stage for thread `part`; false when every item is taken.
    // Kept out of line: inlined into the passes it made the scalar build's density pass slower.
    [[gnu::noinline]] bool takeChunk(Stage stage, unsigned part, std::uint32_t& begin,
                                     std::uint32_t& end) {
        return untaken[stage].take(part, kChunk[stage], begin, end);
    }
};

// Pass 1, one thread's share: density and pressure. Every particle meets itself, so its density
// is at least its own contribution and 1/density^2 stays finite. Particles of one cell share
// their walk. Each thread keeps its lists in its own half of the list store.
void densityPass(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const SpaceHash& hash = fluid.hash;
    ForceWorkspace& work = fluid.forceWorkspace;
    const sph::Kernel& kernel = pass.kernel;
    const std::uint32_t storeHalf = work.listCapacity / 2;
    std::uint32_t used = part * storeHalf;
    const std::uint32_t storeEnd = used + storeHalf;
    std::uint32_t* scratch = work.scratchList[part];
    Neighbourhood neighbourhood;
    DensityWalk densityWalk(work, part);
    CellCoord current{-1, -1, -1};
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kDensity, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            const CellCoord cell = hash.cellOf(slotPosition(work, slot), hash.invCellSize);
            if (!sameCell(cell, current)) {
                findNeighbourhood(hash, cell, neighbourhood);
                densityWalk.enter(neighbourhood);
                current = cell;
            }
            const sph::Subject subject = sph::subjectAt(work, slot);
            std::uint32_t* list = scratch;
            work.listStart[slot] = ForceWorkspace::kNoList;
            if (used + neighbourhood.candidates + ForceWorkspace::kPadding <= storeEnd) {
                list = work.listEntries + used;
                work.listStart[slot] = used;
            }
            float s;
            const std::uint32_t length = densityWalk.walk(subject, kernel, list, s);
            if (work.listStart[slot] != ForceWorkspace::kNoList)
                used += length;
            work.listLength[slot] = length;
            work.listCell[slot] = cell;

            const float invDensitySq = 1.0f / (s * s);
            const float pressure = (s - fluid.params.restDensity) * fluid.params.gasStiffness;
            work.density[slot] = s;
            work.invDensitySq[slot] = invDensitySq;
            work.pressure[slot] = pressure;
            work.pressureTerm[slot] = invDensitySq * pressure;
            work.invDensity[slot] = vecReciprocal(s);
            if constexpr (kForceWalkReadsRecords) {
                work.positionRecord[4 * slot + 3] = work.pressureTerm[slot];
                work.velocityRecord[4 * slot + 3] = work.invDensity[slot];
            }
        }
    }
}

// The neighbour list of a slot for pass 2: pass 1's, unless the particle's pass-2 cell differs
// or the list was not kept, when it is made again in scratch.
const std::uint32_t* forceList(const ForcePass& pass, std::uint32_t slot, std::uint32_t* scratch,
                               std::uint32_t& length) {
    const SpaceHash& hash = pass.fluid->hash;
    const ForceWorkspace& work = pass.fluid->forceWorkspace;
    const CellCoord cell = hash.cellOf(slotPosition(work, slot), pass.reciprocalCellSize);
    if (work.listStart[slot] != ForceWorkspace::kNoList && sameCell(cell, work.listCell[slot])) {
        length = work.listLength[slot];
        return work.listEntries + work.listStart[slot];
    }
    Neighbourhood neighbourhood;
    findNeighbourhood(hash, cell, neighbourhood);
    length = withinReach(work, neighbourhood, slot, work.x[slot], work.y[slot], work.z[slot],
                         pass.kernel.hSq, scratch);
    return scratch;
}

// Pass 2, one thread's share: forces. Particles that meet a coincident neighbour are set aside
// in the thread's own part of the deferred list.
void forcePass(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    ForceWorkspace& work = fluid.forceWorkspace;
    std::uint32_t* deferred = work.deferred + part * pass.count;
    std::uint32_t deferredCount = 0;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kForce, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            const std::uint32_t i = order.slotParticle[slot];
            std::uint32_t length;
            const std::uint32_t* list = forceList(pass, slot, work.scratchList[part], length);
            sph::Subject subject = sph::subjectAt(work, slot);
            subject.pressureTerm = work.pressureTerm[slot];
            sph::ForceSums sums;
            const bool finished =
                forceWalk(work, list, length, subject, pass.kernel, pass.uniformMass, sums);
            if (finished) {
                sph::storeForce(work, slot, sums, fluid.params.viscosity);
            } else {
                deferred[deferredCount++] = i;
            }
        }
    }
    pass.deferredCount[part] = deferredCount;
}

// Copies the fields the passes read from the records into slot order, one thread's part of the
// slots, noting whether every mass in it equals the first particle's.
void gatherShare(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    const Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    const Particle* particles = fluid.particles;
    ForceWorkspace& work = pass.fluid->forceWorkspace;
    // The records are read in cell order, so fetch a few ahead, the whole 128 bytes of each.
    constexpr std::uint32_t kPrefetchDistance = 8;
    const std::uint32_t firstMass = floatBits(particles[0].mass);
    bool uniformMass = true;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kGather, part, begin, end)) {
        for (std::uint32_t slot = begin; slot < end; ++slot) {
            if (slot + kPrefetchDistance < end)
                prefetchRecord(&particles[order.slotParticle[slot + kPrefetchDistance]]);
            const Particle& p = particles[order.slotParticle[slot]];
            work.x[slot] = p.position.x;
            work.y[slot] = p.position.y;
            work.z[slot] = p.position.z;
            work.vx[slot] = p.velocity.x;
            work.vy[slot] = p.velocity.y;
            work.vz[slot] = p.velocity.z;
            work.mass[slot] = p.mass;
            uniformMass &= floatBits(p.mass) == firstMass;
            if constexpr (kForceWalkReadsRecords) {
                std::memcpy(work.positionRecord + 4 * slot, &p.position.x, 4 * sizeof(float));
                std::memcpy(work.velocityRecord + 4 * slot, &p.velocity.x, 4 * sizeof(float));
            }
        }
    }
    pass.uniformMassPart[part] = uniformMass;
}

// Writes the results to the records in storage order, one thread's part of the particles.
void writeBackShare(void* context, unsigned part) {
    ForcePass& pass = *static_cast<ForcePass*>(context);
    Fluid& fluid = *pass.fluid;
    const CellOrder& order = fluid.hash.order;
    const ForceWorkspace& work = fluid.forceWorkspace;
    std::uint32_t begin, end;
    while (pass.takeChunk(ForcePass::kWriteBack, part, begin, end)) {
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint32_t slot = order.particleSlot[i];
            Particle& p = fluid.particles[i];
            p.density = work.density[slot];
            p.invDensitySq = work.invDensitySq[slot];
            p.pressure = work.pressure[slot];
            p.force.x = work.forceX[slot];
            p.force.y = work.forceY[slot];
            p.force.z = work.forceZ[slot];
        }
    }
}

}  // namespace

void Fluid::computeForces() {
    if (particleCount == 0)
        return;
    const CellOrder& order = hash.order;
    // The passes walk the hash left by the last build; one made for another count is renewed.
    if (order.slotCount != particleCount)
        hash.build(particleCount, particles);

    const std::uint32_t n = particleCount;
    ForceWorkspace& work = forceWorkspace;

    const float h = supportRadius;
    ForcePass pass;
    pass.fluid = this;
    pass.kernel = sph::kernelFor(h);
    pass.beginPasses(n);
    pass.reciprocalCellSize = vecReciprocal(hash.cellSize);

    // Each stage reads what the one before wrote for any slot, so it starts only once both
    // threads' shares of that one are done. Each particle's sums depend on nothing but its own
    // walk.
    forceWorker.runSplit(gatherShare, &pass);
    pass.uniformMass = pass.uniformMassPart[0] && pass.uniformMassPart[1];
    forceWorker.runSplit(densityPass, &pass);
    forceWorker.runSplit(forcePass, &pass);

    // Particles with a coincident neighbour draw jitter from the shared generator: finish them
    // one at a time in storage order, each drawing in walk order, as a serial pass would.
    std::uint32_t deferredCount = pass.deferredCount[0];
    std::copy(work.deferred + n, work.deferred + n + pass.deferredCount[1],
              work.deferred + deferredCount);
    deferredCount += pass.deferredCount[1];
    std::sort(work.deferred, work.deferred + deferredCount);
    for (std::uint32_t d = 0; d < deferredCount; ++d) {
        const std::uint32_t i = work.deferred[d];
        const std::uint32_t slot = order.particleSlot[i];
        std::uint32_t length;
        const std::uint32_t* list = forceList(pass, slot, work.scratchList[0], length);
        sph::Subject subject = sph::subjectAt(work, slot);
        subject.pressureTerm = work.pressureTerm[slot];
        sph::ForceSums sums;
        sph::forceSums<true>(work, list, length, subject, pass.kernel, sums);
        sph::storeForce(work, slot, sums, params.viscosity);
    }

    // The results go to the records in storage order.
    forceWorker.runSplit(writeBackShare, &pass);
}
