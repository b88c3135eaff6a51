// int(std::ceil(v)) and int(std::floor(v)) of four floats at once: SSE2 rounds only by
// truncation, so the truncation is moved by one where it lies on the wrong side of v. The same
// integers as one float at a time, for every v whose result fits an int.
#pragma once

#include <emmintrin.h>

inline __m128i ceilToInt(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), v)));
}

inline __m128i floorToInt(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), v)));
}
