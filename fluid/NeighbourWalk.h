// The neighbour walks of the force passes, one file per arithmetic build: NeighbourWalkSse.h in
// the vector build, NeighbourWalkScalar.h in the scalar one (chosen by FLUID_SIMD, which CMake
// sets per build). They are headers, not separate sources, so that the walks stay inlined into
// the passes' loops: called across files, every particle's walk set up its constants again and
// a step took 3 to 6 % more instructions.
//
// A walk goes in two steps: a filter keeps, in walk order, the candidates of the neighbourhood
// within reach (r^2 not beyond h^2); then the terms of those are formed and added one by one, in
// list order, as SphTerms.h forms them. The vector build filters four candidates at once and
// forms the force terms of four listed neighbours at once, but still adds them one at a time, so
// both builds round every sum alike.
//
// Each build offers:
//  - kForceWalkReadsRecords: whether the force walk reads each neighbour's fields as two 16-byte
//    records (ForceWorkspace::positionRecord and velocityRecord), which the passes then keep up
//    to date;
//  - withinReach(work, n, self, x, y, z, hSq, out): writes to out, in walk order, the slots of the
//    neighbourhood whose squared distance from (x, y, z) is not beyond h^2 and returns how many;
//    the scalar build keeps the subject `self` in the list, the vector build leaves it out and
//    pads the list with four more entries; out needs room for n.candidates +
//    ForceWorkspace::kPadding entries;
//  - DensityWalk(work, part): one thread's density walk, cell after cell: enter(n) when the next
//    particle lies in another cell (n stays unchanged until the next call), then walk(s, kernel,
//    out, density) gives the subject's density and writes its list (as withinReach makes it);
//  - forceWalk(work, list, length, s, kernel, uniformMass, sums): sph::forceSums<false> over such
//    a list; uniformMass says every neighbour's mass is the subject's (bit for bit), which the
//    vector build then does not read; false, with the sums unfinished, when the list holds a
//    coincident neighbour.
#pragma once

#if FLUID_SIMD
#include "fluid/NeighbourWalkSse.h"
#else
#include "fluid/NeighbourWalkScalar.h"
#endif
