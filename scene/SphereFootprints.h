// Where the water's sphere pass draws four particles' spheres, worked out at once on the
// processor: the same numbers, to the bit, as projectSphere, depthOf and pixelsAcross give one
// sphere at a time (SphereProjection.h), for the passes on the processor that visit every
// sphere's texels each frame.
#pragma once

#include <algorithm>
#include <cstdint>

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

// Calls visit(index, footprint) for k = 0 .. n-1 in order, index = indexOf(k), with the
// footprint of vertices[index]; the footprints are worked out four at a time.
template <class IndexOf, class Visit>
void forEachSphereFootprint(const SceneVertex* vertices, std::uint32_t n, IndexOf indexOf,
                            const FrameMatrices& m, float radiusOfSprite, unsigned width,
                            unsigned height, Visit visit) {
    for (std::uint32_t first = 0; first < n; first += 4) {
        std::uint32_t indices[4];
        const SceneVertex* four[4];
        for (std::uint32_t j = 0; j < 4; ++j) {
            indices[j] = indexOf(std::min(first + j, n - 1));
            four[j] = &vertices[indices[j]];
        }
        SphereFootprint footprints[4];
        sphereFootprints(four, m, radiusOfSprite, width, height, footprints);
        for (std::uint32_t j = 0; j < 4 && first + j < n; ++j)
            visit(indices[j], footprints[j]);
    }
}
