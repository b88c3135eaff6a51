// Frame matrices of the water's tests on the processor: the eye at the origin looking down -z
// with the frame's projection, so that eye space is world space and a sphere at (0, 0, -d) is
// seen in the picture's middle, d units away.
#pragma once

#include "scene/FrameMatrices.h"

namespace scene_testing {

inline FrameMatrices eyeAtOrigin() {
    FrameMatrices m{};
    for (int i = 0; i < 4; ++i)
        m.world.m[i][i] = m.view.m[i][i] = m.worldView.m[i][i] = 1.0f;
    m.projection = computeFrameMatrices(0.0f, 0.0f, 40.0f).projection;
    m.worldViewProj = m.projection;
    return m;
}

}  // namespace scene_testing
