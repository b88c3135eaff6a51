#include "scene/WaterThickness.h"

#include <algorithm>
#include <cmath>

#include "scene/SphereProjection.h"

namespace {
// The volume of a dome of radius 1 and height 1 (half an ellipsoid): 2/3 pi.
constexpr float kDomeVolume = 2.0943951f;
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
    for (std::uint32_t i = 0; i < n; ++i) {
        const ProjectedSphere p = projectSphere(vertices[i], m, width, height);
        if (!p.inView)
            continue;
        const float radius = vertices[i].w * radiusOfSprite;
        const float nearestZ = std::min(p.viewZ + radius, -kNearestSphereDistance);
        const float depth = depthOf(nearestZ, m.projection);
        if (!(depth >= 0.0f && depth <= 1.0f))
            continue;
        const bool behindDisc = disc.present && -nearestZ > disc.distance;
        const auto hidden = [&](float cx, float cy) {
            return behindDisc &&
                   (cx - disc.x) * (cx - disc.x) + (cy - disc.y) * (cy - disc.y) <= discRadius2;
        };
        // The point is a square this many texels wide around the centre.
        const float half = 0.5f * std::max(pixelsAcross(2.0f * radius, p.viewZ, m, height), 1.0f);
        if (half < 1.0f) {
            // Under two texels across, sampling at texel centres can miss the sphere: its
            // dome's volume goes into the texel under its centre.
            const int tx = std::min(int(p.x), int(width) - 1);
            const int ty = std::min(int(p.y), int(height) - 1);
            if (!hidden(float(tx) + 0.5f, float(ty) + 0.5f))
                sum[std::size_t(ty) * width + tx] += kDomeVolume * half * half * perSphere;
            continue;
        }
        // Each texel whose centre lies in the point adds the dome's height there. Row by row,
        // the texels inside the dome's rim are found first, so the loop over them tests only
        // the disc (and that only when the sphere is behind it).
        const float across = 1.0f / half;
        const int x0 = std::max(int(std::ceil(p.x - half - 0.5f)), 0);
        const int x1 = std::min(int(std::ceil(p.x + half - 0.5f)), int(width));
        const int y0 = std::max(int(std::ceil(p.y - half - 0.5f)), 0);
        const int y1 = std::min(int(std::ceil(p.y + half - 0.5f)), int(height));
        for (int ty = y0; ty < y1; ++ty) {
            const float cy = float(ty) + 0.5f;
            const float py = (cy - p.y) * across;
            const float left = 1.0f - py * py;
            if (!(left >= 0.0f))
                continue;
            const float reach = half * std::sqrt(left);
            const int from = std::max(int(std::ceil(p.x - reach - 0.5f)), x0);
            const int to = std::min(int(std::floor(p.x + reach - 0.5f)) + 1, x1);
            float* row = sum + std::size_t(ty) * width;
            for (int tx = from; tx < to; ++tx) {
                const float cx = float(tx) + 0.5f;
                const float px = (cx - p.x) * across;
                if (hidden(cx, cy))
                    continue;
                row[tx] += perSphere * std::sqrt(std::max(left - px * px, 0.0f));
            }
        }
    }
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
