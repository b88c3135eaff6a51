// The order in which the particle sprites are drawn: nearest to the eye first. The sprites are
// opaque and depth tested, so the order leaves the picture as it is, but a sprite drawn behind
// one already drawn fails the depth test before it is shaded, which spares a software
// rasteriser most of the hidden fragments.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/SceneVertex.h"

// Fills order[0..n) with the indices 0..n-1 of vertices, nearest first by view-space depth
// under worldView (row-vector convention, the eye looking down -z). A counting sort into depth
// buckets of the frame's own depth range: linear time, and vertices of equal depth keep their
// index order, so ties are drawn as they would be without sorting. n at most
// kMaxSortedVertices; uses static storage, so nothing is allocated and it is not reentrant.
inline constexpr std::uint32_t kMaxSortedVertices = 65536;
void sortNearestFirst(const SceneVertex* vertices, std::uint32_t n, const gfx::Matrix& worldView,
                      std::uint16_t* order);
