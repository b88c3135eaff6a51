// Helpers shared by the simulation tests: the harness's scripted keyboard and frame, tolerances
// per build.
#pragma once

#include <cmath>
#include <cstdint>

#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"
#include "fluid/KeyState.h"
#include "math/Vec4.h"
#include "tools/lib/harness/ScriptedKeys.h"
#include "tools/lib/harness/Simulation.h"

namespace testing_support {

// The scripted keyboard and the program's frame, shared with the tools and benchmarks.
using harness::runFrame;
using harness::runFrames;
using harness::ScriptedKeys;

// Relative tolerance of a quantity that went through one reciprocal: exact in the scalar build,
// up to 1.5 * 2^-12 in the vector build.
inline constexpr float kReciprocalTolerance = kVectorBuild ? 1.5f / 4096.0f : 1e-6f;

inline bool isFinite(const Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace testing_support
