// Where on screen the water can be: the passes of the water view run only over this rectangle
// (a scissor), since a software rasteriser pays for every pixel a pass covers.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/SceneVertex.h"

// The rectangle of a width x height target that the spheres of vertices[0..n) cover (each of
// radius w * radiusOfSprite around its centre, as the water's sphere pass draws them), widened
// by margin pixels on every side and kept within the target. A sphere reaching behind the eye
// gives the whole target; no vertices, an empty rectangle. matrices: row-vector convention.
gfx::ScreenRect waterScreenRect(const SceneVertex* vertices, std::uint32_t n,
                                const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                                unsigned width, unsigned height, float radiusOfSprite,
                                unsigned margin);
