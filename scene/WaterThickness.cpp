#include "scene/WaterThickness.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

#include "scene/FourWide.h"
#include "scene/SphereFootprints.h"
#include "scene/SphereProjection.h"

namespace {
// The volume of a dome of radius 1 and height 1 (half an ellipsoid): 2/3 pi.
constexpr float kDomeVolume = 2.0943951f;

// A sphere's texels are a few rows of a few each, so the rows' bounds (a square root and two
// roundings each) cost as much as their texels: both are worked out four at a time, with the
// same operations in the same order as one at a time, so every sum is the same to the bit.

// Four rows of a dome of half-width half around (x, y), from row ty: what is left of the dome's
// height squared at the row's centre (1 - py^2; the row is outside the dome unless it is at
// least 0) and the texels [from, to) whose centres lie inside its rim, within [x0, x1).
struct DomeRows {
    alignas(16) float left[4];
    alignas(16) int from[4];
    alignas(16) int to[4];
};
DomeRows domeRows(int ty, float x, float y, float half, float across, int x0, int x1) {
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 cy =
        _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(ty), lanes)), _mm_set1_ps(0.5f));
    const __m128 py = _mm_mul_ps(_mm_sub_ps(cy, _mm_set1_ps(y)), _mm_set1_ps(across));
    const __m128 left = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(py, py));
    // The rows outside the dome are never read, so their square root may be of 0.
    const __m128 reach =
        _mm_mul_ps(_mm_set1_ps(half), _mm_sqrt_ps(_mm_max_ps(left, _mm_setzero_ps())));
    const __m128 cx = _mm_set1_ps(x), edge = _mm_set1_ps(0.5f);
    const __m128i from = ceilToInt(_mm_sub_ps(_mm_sub_ps(cx, reach), edge));
    const __m128i to =
        _mm_add_epi32(floorToInt(_mm_sub_ps(_mm_add_ps(cx, reach), edge)), _mm_set1_epi32(1));
    DomeRows rows;
    _mm_store_ps(rows.left, left);
    _mm_store_si128(reinterpret_cast<__m128i*>(rows.from), from);
    _mm_store_si128(reinterpret_cast<__m128i*>(rows.to), to);
    for (int i = 0; i < 4; ++i) {
        rows.from[i] = std::max(rows.from[i], x0);
        rows.to[i] = std::min(rows.to[i], x1);
    }
    return rows;
}

// Adds the dome's heights to row[tx, to) four texels at a time; the last four may reach past
// to (into the next row), where they add 0, as long as they stay within the room floats from
// row. Returns the first texel not added.
int addDomeRowFours(float* row, int tx, int to, int room, float x, float across, float left,
                    float perSphere) {
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 centre = _mm_set1_ps(x), scale = _mm_set1_ps(across);
    const __m128 rest = _mm_set1_ps(left), height = _mm_set1_ps(perSphere);
    const __m128i end = _mm_set1_epi32(to);
    for (; tx < to && tx + 4 <= room; tx += 4) {
        const __m128i at = _mm_add_epi32(_mm_set1_epi32(tx), lanes);
        const __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(at), _mm_set1_ps(0.5f));
        const __m128 px = _mm_mul_ps(_mm_sub_ps(cx, centre), scale);
        const __m128 dome =
            _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(rest, _mm_mul_ps(px, px)), _mm_setzero_ps()));
        const __m128 inside = _mm_castsi128_ps(_mm_cmplt_epi32(at, end));
        _mm_storeu_ps(row + tx, _mm_add_ps(_mm_loadu_ps(row + tx),
                                           _mm_and_ps(inside, _mm_mul_ps(height, dome))));
    }
    return std::min(tx, to);
}
}  // namespace

HidingDisc spriteDisc(const SceneVertex& sprite, const FrameMatrices& m, unsigned width,
                      unsigned height) {
    const ProjectedSphere p = projectSphere(sprite, m, width, height);
    HidingDisc disc;
    if (!p.inView)
        return disc;
    disc.present = true;
    disc.x = p.x;
    disc.y = p.y;
    disc.radius = 0.5f * std::max(pixelsAcross(sprite.w, p.viewZ, m, height), 1.0f);
    disc.distance = -p.viewZ;
    return disc;
}

void addSphereThickness(const SceneVertex* vertices, std::uint32_t n, const FrameMatrices& m,
                        float radiusOfSprite, float perSphere, const HidingDisc& disc,
                        unsigned width, unsigned height, float* sum) {
    const float discRadius2 = disc.radius * disc.radius;
    const auto inOrder = [](std::uint32_t i) { return i; };
    forEachSphereFootprint(
        vertices, n, inOrder, m, radiusOfSprite, width, height,
        [&](std::uint32_t, const SphereFootprint& p) {
            if (!p.drawn)
                return;
            const bool behindDisc = disc.present && -p.nearestZ > disc.distance;
            const auto hidden = [&](float cx, float cy) {
                return behindDisc &&
                       (cx - disc.x) * (cx - disc.x) + (cy - disc.y) * (cy - disc.y) <= discRadius2;
            };
            // The point is a square 2 half texels wide around the centre.
            const float half = p.half;
            if (half < 1.0f) {
                // Under two texels across, sampling at texel centres can miss the sphere: its
                // dome's volume goes into the texel under its centre.
                const int tx = std::min(int(p.x), int(width) - 1);
                const int ty = std::min(int(p.y), int(height) - 1);
                if (!hidden(float(tx) + 0.5f, float(ty) + 0.5f))
                    sum[std::size_t(ty) * width + tx] += kDomeVolume * half * half * perSphere;
                return;
            }
            // Each texel whose centre lies in the point adds the dome's height there. Four rows at
            // a time, the texels inside the dome's rim are found first, so the loop over them tests
            // only the disc (and that only when the sphere is behind it).
            const float across = 1.0f / half;
            const int x0 = std::max(int(std::ceil(p.x - half - 0.5f)), 0);
            const int x1 = std::min(int(std::ceil(p.x + half - 0.5f)), int(width));
            const int y0 = std::max(int(std::ceil(p.y - half - 0.5f)), 0);
            const int y1 = std::min(int(std::ceil(p.y + half - 0.5f)), int(height));
            for (int ty = y0; ty < y1; ty += 4) {
                const DomeRows rows = domeRows(ty, p.x, p.y, half, across, x0, x1);
                for (int i = 0; i < 4 && ty + i < y1; ++i) {
                    if (!(rows.left[i] >= 0.0f))
                        continue;
                    float* row = sum + std::size_t(ty + i) * width;
                    const float cy = float(ty + i) + 0.5f;
                    int tx = rows.from[i];
                    if (!behindDisc)
                        tx = addDomeRowFours(row, tx, rows.to[i], int((height - ty - i) * width),
                                             p.x, across, rows.left[i], perSphere);
                    for (; tx < rows.to[i]; ++tx) {
                        const float cx = float(tx) + 0.5f;
                        const float px = (cx - p.x) * across;
                        if (hidden(cx, cy))
                            continue;
                        row[tx] += perSphere * std::sqrt(std::max(rows.left[i] - px * px, 0.0f));
                    }
                }
            }
        });
}

void packThickness(const float* sum, std::size_t count, std::uint8_t* rgba) {
    for (std::size_t i = 0; i < count; ++i) {
        const float t = std::clamp(sum[i], 0.0f, 1.0f);
        const auto level = std::uint8_t(t * 255.0f + 0.5f);
        rgba[4 * i + 0] = level;
        rgba[4 * i + 1] = level;
        rgba[4 * i + 2] = level;
        rgba[4 * i + 3] = 255;
    }
}
