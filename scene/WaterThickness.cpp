#include "scene/WaterThickness.h"

#include <algorithm>
#include <cmath>

namespace {
// Nearest distance from the eye the sphere and sprite passes take (their vertex stages clamp to
// it).
constexpr float kNearestDistance = 0.001f;
// The volume of a dome of radius 1 and height 1 (half an ellipsoid): 2/3 pi.
constexpr float kDomeVolume = 2.0943951f;

struct Projected {
    float x, y;   // centre in texels from the bottom-left corner
    float viewZ;  // eye-space z (negative in front of the eye)
    bool inView;  // the centre lies inside the view's sides
};

Projected project(const SceneVertex& v, const FrameMatrices& f, unsigned width, unsigned height) {
    const gfx::Matrix& m = f.worldViewProj;
    const gfx::Matrix& e = f.worldView;
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    Projected p;
    p.viewZ = v.x * e.m[0][2] + v.y * e.m[1][2] + v.z * e.m[2][2] + e.m[3][2];
    // Written so that a position that is not a number is out of view.
    p.inView = w > 0.0f && std::fabs(x) <= w && std::fabs(y) <= w;
    p.x = p.inView ? (x / w * 0.5f + 0.5f) * float(width) : 0.0f;
    p.y = p.inView ? (y / w * 0.5f + 0.5f) * float(height) : 0.0f;
    return p;
}

// Diameter in texels of a sprite diameter seen viewZ in front of the eye, as the vertex stages
// size their points.
float pixelsAcross(float diameter, float viewZ, const FrameMatrices& f, unsigned height) {
    return diameter * f.projection.m[1][1] * 0.5f * float(height) /
           std::max(-viewZ, kNearestDistance);
}

// The projection's depth (0 at the near plane, 1 at the far) of an eye-space z.
float depthOf(float viewZ, const gfx::Matrix& p) {
    return (viewZ * p.m[2][2] + p.m[3][2]) / (viewZ * p.m[2][3] + p.m[3][3]);
}
}  // namespace

HidingDisc spriteDisc(const SceneVertex& sprite, const FrameMatrices& m, unsigned width,
                      unsigned height) {
    const Projected p = project(sprite, m, width, height);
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
        const Projected p = project(vertices[i], m, width, height);
        if (!p.inView)
            continue;
        const float radius = vertices[i].w * radiusOfSprite;
        const float nearestZ = std::min(p.viewZ + radius, -kNearestDistance);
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
