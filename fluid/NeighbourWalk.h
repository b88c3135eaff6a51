// The neighbour walks of the force passes, one implementation per arithmetic build (CMake
// compiles NeighbourWalkSse.cpp into the vector build and NeighbourWalkScalar.cpp into the
// scalar one). A walk goes in two steps: a filter keeps, in walk order, the candidates of the
// neighbourhood within reach (r^2 not beyond h^2); then the terms of those are formed and added
// one by one, in list order, as SphTerms.h forms them. The vector build filters four candidates
// at once and forms the force terms of four listed neighbours at once, but still adds them one
// at a time, so both builds round every sum alike.
#pragma once

#include <cstdint>

#include "fluid/ForceWorkspace.h"
#include "fluid/Neighbourhood.h"
#include "fluid/SphTerms.h"
#include "math/Vec4.h"

// The vector build's force walk reads each neighbour's fields as two 16-byte records
// (ForceWorkspace::positionRecord and velocityRecord), which the passes then keep up to date.
inline constexpr bool kForceWalkReadsRecords = kVectorBuild;

// Writes to out, in walk order, the slots of the neighbourhood whose squared distance from
// (x, y, z) is not beyond h^2; returns how many. The list is what forceWalk takes: the scalar
// build keeps the subject `self` in it, the vector build leaves it out and pads the list with
// four more entries. out needs room for n.candidates + ForceWorkspace::kPadding entries.
std::uint32_t withinReach(const ForceWorkspace& work, const Neighbourhood& n, std::uint32_t self,
                          float x, float y, float z, float hSq, std::uint32_t* out);

// One thread's density walk through the particles it sums, cell after cell.
class DensityWalk {
public:
    // part selects the thread's own candidate store in the workspace.
    DensityWalk(ForceWorkspace& work, unsigned part) : work_(work), part_(part) {}

    // Starts on the particles of another cell; n must stay unchanged until the next call.
    void enter(const Neighbourhood& n);

    // The subject's density, with its neighbour list (as withinReach makes it) written to out;
    // returns the list's length.
    std::uint32_t walk(const sph::Subject& s, const sph::Kernel& kernel, std::uint32_t* out,
                       float& density);

private:
    ForceWorkspace& work_;
    unsigned part_;
    const Neighbourhood* neighbourhood_ = nullptr;
    std::uint32_t candidateCount_ = 0;  // the vector build's copy of the neighbourhood
};

// sph::forceSums<false> over a list made by withinReach or DensityWalk. uniformMass says every
// neighbour's mass is the subject's (bit for bit), which the vector build then does not read.
// Returns false, with the sums unfinished, when the list holds a coincident neighbour.
bool forceWalk(const ForceWorkspace& work, const std::uint32_t* list, std::uint32_t length,
               const sph::Subject& s, const sph::Kernel& kernel, bool uniformMass,
               sph::ForceSums& f);
