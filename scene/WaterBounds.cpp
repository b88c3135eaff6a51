/*
 * Bounds the water on screen by merging the extents of its spheres into one rectangle. Spheres are
 * projected four at a time to normalised device coordinates, folded into a running minimum and
 * maximum, then converted to whole pixels. A single sphere that cannot be bounded ends the walk
 * and yields the full target.
 */
#include "scene/WaterBounds.h"

#include <algorithm>
#include <cmath>

#include "scene/FourWide.h"

unsigned sphereExtents(const SceneVertex* const v[4], const gfx::Matrix& m,
                       const gfx::Matrix& projection, float radiusOfSprite,
                       SphereExtent extent[4]) {
    __m128 x = _mm_loadu_ps(&v[0]->x), y = _mm_loadu_ps(&v[1]->x);
    __m128 z = _mm_loadu_ps(&v[2]->x), size = _mm_loadu_ps(&v[3]->x);
    _MM_TRANSPOSE4_PS(x, y, z, size);
    const __m128 cx = matrixColumn(m, 0, x, y, z);
    const __m128 cy = matrixColumn(m, 1, x, y, z);
    const __m128 w = matrixColumn(m, 3, x, y, z);
    const __m128 radius = _mm_mul_ps(size, _mm_set1_ps(radiusOfSprite));
    // False also when w is NaN. Passing lanes have a positive gap below, so their divisions keep
    // their sign.
    const unsigned valid = unsigned(_mm_movemask_ps(_mm_cmpgt_ps(w, radius)));
    const __m128 nx = _mm_div_ps(cx, w), ny = _mm_div_ps(cy, w);
    // Dividing by the distance to the sphere's nearest point rather than its centre gives the
    // larger size. With w 10, radius 2 and a projection scale of 1, the half extent is 2 / 8 =
    // 0.25, not 0.2.
    const __m128 gap = _mm_sub_ps(w, radius);
    const __m128 rx = _mm_div_ps(_mm_mul_ps(radius, _mm_set1_ps(projection.m[0][0])), gap);
    const __m128 ry = _mm_div_ps(_mm_mul_ps(radius, _mm_set1_ps(projection.m[1][1])), gap);
    alignas(16) float left[4], right[4], bottom[4], top[4];
    _mm_store_ps(left, _mm_sub_ps(nx, rx));
    _mm_store_ps(right, _mm_add_ps(nx, rx));
    _mm_store_ps(bottom, _mm_sub_ps(ny, ry));
    _mm_store_ps(top, _mm_add_ps(ny, ry));
    for (int i = 0; i < 4; ++i) {
        if ((valid >> i) & 1u)
            extent[i] = SphereExtent{left[i], right[i], bottom[i], top[i]};
    }
    return valid;
}

gfx::ScreenRect waterScreenRect(const SceneVertex* vertices, std::uint32_t n,
                                const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                                unsigned width, unsigned height, float radiusOfSprite,
                                unsigned margin) {
    const gfx::ScreenRect whole{0, 0, width, height};
    if (n == 0)
        return gfx::ScreenRect{0, 0, 0, 0};
    // Extent in normalised device coordinates, y up.
    float left = 3.0e38f, right = -3.0e38f, bottom = 3.0e38f, top = -3.0e38f;
    // On false the bounds cover only the spheres visited so far, so they must not be used.
    const bool inFront = forEachSphereExtent(vertices, n, worldViewProj, projection, radiusOfSprite,
                                             [&](const SphereExtent& e) {
                                                 left = std::min(left, e.left);
                                                 right = std::max(right, e.right);
                                                 bottom = std::min(bottom, e.bottom);
                                                 top = std::max(top, e.top);
                                             });
    if (!inFront)
        return whole;
    // To pixels, y down from the top, widened by the margin and clamped to the target.
    const auto toPixels = [](float ndc, float size, bool down) {
        // Going down flips y: ndc 0.5 at height 600 becomes 150 from the top.
        const float unit = down ? 0.5f - ndc * 0.5f : ndc * 0.5f + 0.5f;
        // One pixel of slack beyond each side keeps huge values bounded while still marking them
        // as outside the target.
        return std::clamp(unit * size, -1.0f, size + 1.0f);
    };
    const float w = float(width), h = float(height), pad = float(margin);
    // Edges round outwards before the margin is added: 200.7 with margin 4 gives 196 on the left
    // and 205 on the right.
    const float x0 = std::max(std::floor(toPixels(left, w, false)) - pad, 0.0f);
    const float x1 = std::min(std::ceil(toPixels(right, w, false)) + pad, w);
    const float y0 = std::max(std::floor(toPixels(top, h, true)) - pad, 0.0f);
    const float y1 = std::min(std::ceil(toPixels(bottom, h, true)) + pad, h);
    // The negated tests also catch NaN. Past them both corners lie within the target, so the
    // conversions to unsigned are in range.
    if (!(x1 > x0) || !(y1 > y0))
        return gfx::ScreenRect{0, 0, 0, 0};
    return gfx::ScreenRect{unsigned(x0), unsigned(y0), unsigned(x1), unsigned(y1)};
}
