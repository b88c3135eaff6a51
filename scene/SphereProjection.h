// Where the water's sphere pass draws a particle's sphere, worked out on the processor as its
// vertex stage works it out: the centre in texels of a target, the point's size, its depth.
#pragma once

#include <algorithm>
#include <cmath>

#include "scene/FrameMatrices.h"
#include "scene/SceneVertex.h"

// Nearest distance from the eye the sphere and sprite passes take (their vertex stages clamp to
// it).
inline constexpr float kNearestSphereDistance = 0.001f;

struct ProjectedSphere {
    float x, y;   // centre in texels from the bottom-left corner
    float viewZ;  // eye-space z (negative in front of the eye)
    bool inView;  // the centre lies inside the view's sides
};

inline ProjectedSphere projectSphere(const SceneVertex& v, const FrameMatrices& f, unsigned width,
                                     unsigned height) {
    const gfx::Matrix& m = f.worldViewProj;
    const gfx::Matrix& e = f.worldView;
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    ProjectedSphere p;
    p.viewZ = v.x * e.m[0][2] + v.y * e.m[1][2] + v.z * e.m[2][2] + e.m[3][2];
    // Written so that a position that is not a number is out of view.
    p.inView = w > 0.0f && std::fabs(x) <= w && std::fabs(y) <= w;
    p.x = p.inView ? (x / w * 0.5f + 0.5f) * float(width) : 0.0f;
    p.y = p.inView ? (y / w * 0.5f + 0.5f) * float(height) : 0.0f;
    return p;
}

// Diameter in texels of a sprite diameter seen viewZ in front of the eye, as the vertex stages
// size their points.
inline float pixelsAcross(float diameter, float viewZ, const FrameMatrices& f, unsigned height) {
    return diameter * f.projection.m[1][1] * 0.5f * float(height) /
           std::max(-viewZ, kNearestSphereDistance);
}

// The projection's depth (0 at the near plane, 1 at the far) of an eye-space z.
inline float depthOf(float viewZ, const gfx::Matrix& p) {
    return (viewZ * p.m[2][2] + p.m[3][2]) / (viewZ * p.m[2][3] + p.m[3][3]);
}
