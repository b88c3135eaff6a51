// Where the water's sphere pass draws four particles' spheres, worked out at once on the
// processor: the same numbers, to the bit, as projectSphere, depthOf and pixelsAcross give one
// sphere at a time (SphereProjection.h), for the passes on the processor that visit every
// sphere's texels each frame.
#pragma once

#include "scene/FrameMatrices.h"
#include "scene/SceneVertex.h"

struct SphereFootprint {
    float x, y;      // centre in texels of the target from its bottom-left corner
    float nearestZ;  // eye-space z of the sphere's nearest point, or of the nearest distance
    float half;      // half the width of its square point, in texels (at least half a texel)
    bool drawn;      // the centre lies in view and the nearest point within the depth range
};

// The footprints of the spheres v[0..3] (radius w * radiusOfSprite) in a width x height target.
void sphereFootprints(const SceneVertex* const v[4], const FrameMatrices& m, float radiusOfSprite,
                      unsigned width, unsigned height, SphereFootprint out[4]);
