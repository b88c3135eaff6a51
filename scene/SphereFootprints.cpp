/*
 * Projects four spheres side by side in SSE lanes, one lane per sphere. Centre, nearest depth and
 * point width are computed for every lane, and tests become masks instead of branches. Only at the
 * end do the masks zero the centres out of view and set the drawn flags.
 */
#include "scene/SphereFootprints.h"

#include "scene/FourWide.h"
#include "scene/SphereProjection.h"

void sphereFootprints(const SceneVertex* const v[4], const FrameMatrices& f, float radiusOfSprite,
                      unsigned width, unsigned height, SphereFootprint out[4]) {
    __m128 x = _mm_loadu_ps(&v[0]->x), y = _mm_loadu_ps(&v[1]->x);
    __m128 z = _mm_loadu_ps(&v[2]->x), size = _mm_loadu_ps(&v[3]->x);
    // Turns four vertices of x, y, z, w into one register per component, so size holds the four w
    // values.
    _MM_TRANSPOSE4_PS(x, y, z, size);

    // projectSphere
    const __m128 cx = matrixColumn(f.worldViewProj, 0, x, y, z);
    const __m128 cy = matrixColumn(f.worldViewProj, 1, x, y, z);
    const __m128 cw = matrixColumn(f.worldViewProj, 3, x, y, z);
    const __m128 viewZ = matrixColumn(f.worldView, 2, x, y, z);
    const __m128 signless = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    // Ordered comparisons are false for NaN, so a broken position counts as out of view.
    const __m128 inView = _mm_and_ps(_mm_cmpgt_ps(cw, _mm_setzero_ps()),
                                     _mm_and_ps(_mm_cmple_ps(_mm_and_ps(cx, signless), cw),
                                                _mm_cmple_ps(_mm_and_ps(cy, signless), cw)));
    const __m128 half = _mm_set1_ps(0.5f);
    // A lane with cw of zero may divide to infinity or NaN here; selectLanes discards it below. In
    // view, cx / cw = 0.5 at width 800 gives 600.
    const __m128 px = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_div_ps(cx, cw), half), half),
                                 _mm_set1_ps(float(width)));
    const __m128 py = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_div_ps(cy, cw), half), half),
                                 _mm_set1_ps(float(height)));

    // The nearest point and its depth (depthOf).
    const __m128 radius = _mm_mul_ps(size, _mm_set1_ps(radiusOfSprite));
    // With radius 0.5, viewZ -10 gives -9.5, while viewZ -0.2 would give 0.3 behind the eye and is
    // held at -0.001.
    const __m128 nearestZ = stdMin(_mm_add_ps(viewZ, radius), _mm_set1_ps(-kNearestSphereDistance));
    const gfx::Matrix& p = f.projection;
    const __m128 depth = _mm_div_ps(
        _mm_add_ps(_mm_mul_ps(nearestZ, _mm_set1_ps(p.m[2][2])), _mm_set1_ps(p.m[3][2])),
        _mm_add_ps(_mm_mul_ps(nearestZ, _mm_set1_ps(p.m[2][3])), _mm_set1_ps(p.m[3][3])));
    const __m128 inDepth =
        _mm_and_ps(_mm_cmpge_ps(depth, _mm_setzero_ps()), _mm_cmple_ps(depth, _mm_set1_ps(1.0f)));

    // Half the point's width (pixelsAcross of the diameter).
    const __m128 diameter = _mm_mul_ps(_mm_set1_ps(2.0f), radius);
    // Flipping the sign bit negates viewZ.
    const __m128 distance =
        stdMax(_mm_xor_ps(viewZ, _mm_set1_ps(-0.0f)), _mm_set1_ps(kNearestSphereDistance));
    // Keep this order of operations: regrouping the factors could round differently from
    // pixelsAcross.
    const __m128 across =
        _mm_div_ps(_mm_mul_ps(_mm_mul_ps(_mm_mul_ps(diameter, _mm_set1_ps(p.m[1][1])), half),
                              _mm_set1_ps(float(height))),
                   distance);
    const __m128 halfWidth = _mm_mul_ps(half, stdMax(across, _mm_set1_ps(1.0f)));

    alignas(16) float xs[4], ys[4], nearest[4], halves[4];
    _mm_store_ps(xs, selectLanes(inView, px, _mm_setzero_ps()));
    _mm_store_ps(ys, selectLanes(inView, py, _mm_setzero_ps()));
    _mm_store_ps(nearest, nearestZ);
    _mm_store_ps(halves, halfWidth);
    // Bit i is lane i's result.
    const int drawn = _mm_movemask_ps(_mm_and_ps(inView, inDepth));
    for (int i = 0; i < 4; ++i)
        out[i] = SphereFootprint{xs[i], ys[i], nearest[i], halves[i], ((drawn >> i) & 1) != 0};
}
