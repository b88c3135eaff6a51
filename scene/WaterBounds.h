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

// The extent of the sphere of radius v.w * radiusOfSprite around v, as the water's sphere pass
// draws it; false when the sphere reaches the eye's plane (or its position is not a number), so
// that it may cover anything. matrices: row-vector convention.
bool sphereExtent(const SceneVertex& v, const gfx::Matrix& worldViewProj,
                  const gfx::Matrix& projection, float radiusOfSprite, SphereExtent& extent);

// The rectangle of a width x height target that the spheres of vertices[0..n) cover, widened
// by margin pixels on every side and kept within the target. A sphere reaching behind the eye
// gives the whole target; no vertices, an empty rectangle.
gfx::ScreenRect waterScreenRect(const SceneVertex* vertices, std::uint32_t n,
                                const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                                unsigned width, unsigned height, float radiusOfSprite,
                                unsigned margin);
