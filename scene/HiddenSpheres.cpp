#include "scene/HiddenSpheres.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "scene/FourWide.h"
#include "scene/SphereFootprints.h"

namespace {
// How far (texels) a texel centre must lie inside a point's disc to count as written by it, and
// within how much outside it it may still be written: the processor's and the device's
// positions differ by far less (the device places points to 1/256 of a pixel).
constexpr float kEdgeMargin = 0.05f;
// How much nearer (scene units) the sphere holding a texel must be: the depth buffer resolves
// thousands of steps per unit at the scene's distances, and the two sides round differently.
constexpr float kDepthMargin = 0.01f;
// Points wider than this (texels) may be drawn smaller where a device caps the size of points
// (WebGL may allow no more than 64 pixels): such a sphere hides nothing.
constexpr float kWidestHidingPoint = 64.0f;
// "No sphere here".
constexpr float kNothing = -3.0e38f;

// Calls visit(row, from, to) for the texel rows and column ranges whose centres lie within
// radius of (x, y), inside a width x height target, until it returns false. A sphere covers a
// few rows of a few texels each, so the rows' bounds (a square root and two roundings each) are
// worked out four at a time, with the same operations as one at a time.
template <class Visit>
void forEachTexelWithin(float x, float y, float radius, unsigned width, unsigned height,
                        Visit visit) {
    if (!(radius > 0.0f))
        return;
    const int y0 = std::max(int(std::ceil(y - radius - 0.5f)), 0);
    const int y1 = std::min(int(std::floor(y + radius - 0.5f)) + 1, int(height));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 half = _mm_set1_ps(0.5f), centreX = _mm_set1_ps(x), centreY = _mm_set1_ps(y);
    const __m128 radius2 = _mm_set1_ps(radius * radius);
    for (int ty = y0; ty < y1; ty += 4) {
        const __m128 dy = _mm_sub_ps(
            _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(ty), lanes)), half), centreY);
        const __m128 left = _mm_sub_ps(radius2, _mm_mul_ps(dy, dy));
        // Rows outside the circle are never visited, so their square root may be of 0.
        const __m128 reach = _mm_sqrt_ps(_mm_max_ps(left, _mm_setzero_ps()));
        alignas(16) float lefts[4];
        alignas(16) int froms[4], tos[4];
        _mm_store_ps(lefts, left);
        _mm_store_si128(reinterpret_cast<__m128i*>(froms),
                        ceilToInt(_mm_sub_ps(_mm_sub_ps(centreX, reach), half)));
        _mm_store_si128(reinterpret_cast<__m128i*>(tos),
                        _mm_add_epi32(floorToInt(_mm_sub_ps(_mm_add_ps(centreX, reach), half)),
                                      _mm_set1_epi32(1)));
        for (int i = 0; i < 4 && ty + i < y1; ++i) {
            if (!(lefts[i] >= 0.0f))
                continue;
            const int from = std::max(froms[i], 0);
            const int to = std::min(tos[i], int(width));
            if (from < to && !visit(ty + i, from, to))
                return;
        }
    }
}
}  // namespace

std::uint32_t keepUnhiddenSpheres(const SceneVertex* vertices, std::uint16_t* order,
                                  std::uint32_t n, const FrameMatrices& m, float radiusOfSprite,
                                  unsigned width, unsigned height, float* nearest) {
    std::fill(nearest, nearest + std::size_t(width) * height, kNothing);
    std::uint32_t kept = 0;
    // Every kept sphere is written back at or before its own place in order, so order[k] is
    // still the k-th sphere drawn when it is read.
    forEachSphereFootprint(
        vertices, n, [&](std::uint32_t k) { return order[k]; }, m, radiusOfSprite, width, height,
        [&](std::uint32_t index, const SphereFootprint& p) {
            // A sphere whose centre is out of view, or whose nearest point lies outside the
            // depth range, may be drawn in part or not at all: kept, and it hides nothing.
            if (!p.drawn) {
                order[kept++] = std::uint16_t(index);
                return;
            }
            const float nearestZ = p.nearestZ, half = p.half;
            bool hidden = true;
            forEachTexelWithin(p.x, p.y, half + kEdgeMargin, width, height,
                               [&](int row, int from, int to) {
                                   const float* texel = nearest + std::size_t(row) * width;
                                   for (int tx = from; tx < to && hidden; ++tx)
                                       hidden = texel[tx] > nearestZ + kDepthMargin;
                                   return hidden;
                               });
            if (hidden)
                return;
            order[kept++] = std::uint16_t(index);
            if (2.0f * half > kWidestHidingPoint)
                return;
            forEachTexelWithin(p.x, p.y, half - kEdgeMargin, width, height,
                               [&](int row, int from, int to) {
                                   float* texel = nearest + std::size_t(row) * width;
                                   for (int tx = from; tx < to; ++tx)
                                       texel[tx] = std::max(texel[tx], nearestZ);
                                   return true;
                               });
        });
    return kept;
}
