#include "scene/WaterLevel.h"

namespace {
// The smallest radius, in texels of a level, that nine spheres in ten keep there.
constexpr float kSmallestRadius = 3.0f;
// How much larger the spheres must be to move to a coarser level than the frame before's.
constexpr float kCoarserMargin = 1.2f;
}  // namespace

unsigned chooseWaterLevel(const SceneVertex* vertices, std::uint32_t n,
                          const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                          float radiusOfSprite, unsigned height, unsigned current) {
    if (n == 0)
        return 0;
    // A sphere of radius r at distance w covers r * P11 / (w - r) of the half screen's height
    // (as the sphere pass draws it), so it keeps a radius of R texels of divisor d while
    // w <= r * (1 + P11 * height / (2 * R * d)): one distance bound per level and sphere size.
    // Level 0 is the finest: only the coarser levels need their bounds and counts.
    const gfx::Matrix& m = worldViewProj;
    float reach[kWaterLevels] = {};
    for (unsigned level = 1; level < kWaterLevels; ++level) {
        const float radius = level > current ? kSmallestRadius * kCoarserMargin : kSmallestRadius;
        reach[level] =
            projection.m[1][1] * float(height) / (2.0f * radius * float(kShadingDivisors[level]));
    }
    std::uint32_t kept[kWaterLevels] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        const SceneVertex& v = vertices[i];
        const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
        const float radius = v.w * radiusOfSprite;
        for (unsigned level = 1; level < kWaterLevels; ++level)
            kept[level] += w <= radius * (1.0f + reach[level]) ? 1u : 0u;
    }
    unsigned chosen = 0;
    for (unsigned level = 1; level < kWaterLevels; ++level) {
        if (std::uint64_t(kept[level]) * 10 >= std::uint64_t(n) * 9)
            chosen = level;
    }
    return chosen;
}
