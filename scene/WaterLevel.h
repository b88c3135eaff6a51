// How coarse the water's working targets are in a frame. The water's colour is worked out at
// half the back buffer's size, its spheres drawn and smoothed at a quarter; both at half that
// when the spheres are large on screen: a sphere many texels across holds no detail that the
// finer targets would keep, the smoothing (a fixed number of texels wide) melts its bump only
// when it is a few texels across, and a software rasteriser charges for every texel.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/SceneVertex.h"

inline constexpr unsigned kWaterLevels = 2;
// Back buffer pixels per texel of the water's colour at each level. Its spheres are drawn and
// smoothed at twice as many: the smoothing leaves no detail that the finer texels would keep.
inline constexpr unsigned kShadingDivisors[kWaterLevels] = {2, 4};

// The coarsest level at which nine spheres in ten of vertices[0..n) keep a radius of at least
// 3 texels of its colour (a sphere reaching the eye's plane counts as large). current, the level of
// the frame before, is kept unless the spheres have grown a fifth past a coarser level's bound or
// shrunk below its own, so that water moving at a bound does not switch levels from frame to frame.
// height: the back buffer's height in pixels; matrices: row-vector convention.
unsigned chooseWaterLevel(const SceneVertex* vertices, std::uint32_t n,
                          const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                          float radiusOfSprite, unsigned height, unsigned current);
