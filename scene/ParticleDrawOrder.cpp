// Nearest-first order of the particle sprites; see ParticleDrawOrder.h.
#include "scene/ParticleDrawOrder.h"

#include <algorithm>

namespace {

// Enough buckets that neighbouring particles rarely share one, few enough that clearing and
// summing them costs less than the particles themselves.
constexpr std::uint32_t kBuckets = 4096;

float depthOf[kMaxSortedVertices];
std::uint16_t bucketOf[kMaxSortedVertices];
std::uint32_t bucketStart[kBuckets + 1];

}  // namespace

void sortNearestFirst(const SceneVertex* vertices, std::uint32_t n, const gfx::Matrix& worldView,
                      std::uint16_t* order) {
    n = std::min(n, kMaxSortedVertices);
    if (n == 0)
        return;
    const float mx = worldView.m[0][2], my = worldView.m[1][2], mz = worldView.m[2][2],
                mw = worldView.m[3][2];
    float nearest = -3.0e38f, farthest = 3.0e38f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SceneVertex& v = vertices[i];
        // View-space z: larger is nearer the eye.
        const float z = v.x * mx + v.y * my + v.z * mz + mw;
        depthOf[i] = z;
        nearest = std::max(nearest, z);
        farthest = std::min(farthest, z);
    }
    const float range = nearest - farthest;
    // A depth that is not a number lands in the last bucket, with the farthest.
    const float scale = range > 0.0f ? float(kBuckets - 1) / range : 0.0f;
    std::fill(bucketStart, bucketStart + kBuckets + 1, 0u);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float position = (nearest - depthOf[i]) * scale;
        const std::uint32_t bucket = position >= 0.0f && position <= float(kBuckets - 1)
                                         ? std::uint32_t(position)
                                         : kBuckets - 1;
        bucketOf[i] = std::uint16_t(bucket);
        ++bucketStart[bucket + 1];
    }
    for (std::uint32_t b = 0; b < kBuckets; ++b)
        bucketStart[b + 1] += bucketStart[b];
    for (std::uint32_t i = 0; i < n; ++i)
        order[bucketStart[bucketOf[i]]++] = std::uint16_t(i);
}
