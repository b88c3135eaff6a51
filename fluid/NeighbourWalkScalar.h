// The scalar build's neighbour walks: one candidate and one term at a time, in walk order. The
// list keeps the subject itself (its own density term is part of the sum; the force walk skips
// it).
#pragma once

#include <cstdint>

#include "fluid/ForceWorkspace.h"
#include "fluid/Neighbourhood.h"
#include "fluid/SphTerms.h"
#include "math/Vec4.h"

static_assert(!kVectorBuild, "the one-at-a-time walks belong to the scalar build");

inline constexpr bool kForceWalkReadsRecords = false;

inline std::uint32_t withinReach(const ForceWorkspace& work, const Neighbourhood& n, std::uint32_t,
                                 float x, float y, float z, float hSq, std::uint32_t* out) {
    // The runs' bounds are read once: the list's stores could otherwise be taken to change them,
    // and be read again for every candidate.
    std::uint32_t count = 0;
    const int rows = n.rows;
    for (int row = 0; row < rows; ++row) {
        const std::uint32_t end = n.end[row];
        for (std::uint32_t j = n.begin[row]; j < end; ++j) {
            const float dx = x - work.x[j];
            const float dy = y - work.y[j];
            const float dz = z - work.z[j];
            const float rSq = (dx * dx + dy * dy) + dz * dz;
            out[count] = j;
            count += !(rSq > hSq);
        }
    }
    return count;
}

class DensityWalk {
public:
    DensityWalk(ForceWorkspace& work, unsigned) : work_(work) {}

    void enter(const Neighbourhood& n) { neighbourhood_ = &n; }

    std::uint32_t walk(const sph::Subject& s, const sph::Kernel& kernel, std::uint32_t* out,
                       float& density) {
        const std::uint32_t length =
            withinReach(work_, *neighbourhood_, s.slot, s.x, s.y, s.z, kernel.hSq, out);
        density = sph::densitySum(work_, out, length, s, kernel);
        return length;
    }

private:
    ForceWorkspace& work_;
    const Neighbourhood* neighbourhood_ = nullptr;
};

inline bool forceWalk(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
                      const sph::Subject& s, const sph::Kernel& kernel, bool, sph::ForceSums& f) {
    return sph::forceSums<false>(work, list, length, s, kernel, f);
}
