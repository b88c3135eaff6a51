// Arithmetic on four floats at once (SSE2) that gives, lane by lane, the same bits as the
// one-at-a-time code it stands for: the processor's passes over every sphere of a frame work
// four spheres, or four rows of one, at a time.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

#include "gfx/GraphicsApi.h"

// int(std::ceil(v)) and int(std::floor(v)): SSE2 rounds only by truncation, so the truncation
// is moved by one where it lies on the wrong side of v. The same integers for every v whose
// result fits an int.
inline __m128i ceilToInt(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), v)));
}
inline __m128i floorToInt(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), v)));
}

// mask ? ifSet : otherwise.
inline __m128 selectLanes(__m128 mask, __m128 ifSet, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}
// std::min(a, b) and std::max(a, b): b < a ? b : a and a < b ? b : a, so that a lane where a
// is not a number keeps it (_mm_min_ps and _mm_max_ps would give b).
inline __m128 stdMin(__m128 a, __m128 b) {
    return selectLanes(_mm_cmplt_ps(b, a), b, a);
}
inline __m128 stdMax(__m128 a, __m128 b) {
    return selectLanes(_mm_cmplt_ps(a, b), b, a);
}

// Column c of a row-vector matrix applied to four points: x m[0][c] + y m[1][c] + z m[2][c] +
// m[3][c], added in that order.
inline __m128 matrixColumn(const gfx::Matrix& m, int c, __m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(m.m[0][c])),
                                            _mm_mul_ps(y, _mm_set1_ps(m.m[1][c]))),
                                 _mm_mul_ps(z, _mm_set1_ps(m.m[2][c]))),
                      _mm_set1_ps(m.m[3][c]));
}
