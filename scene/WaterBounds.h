// Where on screen the water can be: the passes of the water view run only over this rectangle
// (a scissor), since a software rasteriser pays for every pixel a pass covers.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/SceneVertex.h"

// The square a sphere's point covers on screen, in normalised device coordinates (y up).
struct SphereExtent {
    float left, right, bottom, top;
};

// The extents of the spheres of radius w * radiusOfSprite around v[0..3], as the water's sphere
// pass draws them, four at once: bit i of the result is 0 when sphere i reaches the eye's plane
// (or its position is not a number), so that it may cover anything; extent[i] is set where it
// is 1 and left as it was where it is 0. matrices: row-vector convention.
unsigned sphereExtents(const SceneVertex* const v[4], const gfx::Matrix& worldViewProj,
                       const gfx::Matrix& projection, float radiusOfSprite, SphereExtent extent[4]);

// Calls visit(extent) for the spheres of vertices[0..n) in order, four at a time; stops with
// false at the first sphere that reaches the eye's plane (after visiting those before it).
template <class Visit>
bool forEachSphereExtent(const SceneVertex* vertices, std::uint32_t n,
                         const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                         float radiusOfSprite, Visit&& visit) {
    for (std::uint32_t first = 0; first < n; first += 4) {
        const SceneVertex* four[4];
        for (std::uint32_t j = 0; j < 4; ++j)
            four[j] = &vertices[first + j < n ? first + j : n - 1];
        SphereExtent extents[4];
        const unsigned valid =
            sphereExtents(four, worldViewProj, projection, radiusOfSprite, extents);
        for (std::uint32_t j = 0; j < 4 && first + j < n; ++j) {
            if (!((valid >> j) & 1u))
                return false;
            visit(extents[j]);
        }
    }
    return true;
}

// The rectangle of a width x height target that the spheres of vertices[0..n) cover, widened
// by margin pixels on every side and kept within the target. A sphere reaching behind the eye
// gives the whole target; no vertices, an empty rectangle.
gfx::ScreenRect waterScreenRect(const SceneVertex* vertices, std::uint32_t n,
                                const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                                unsigned width, unsigned height, float radiusOfSprite,
                                unsigned margin);
