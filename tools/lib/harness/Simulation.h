// Driving the global fluid without a window, as the program's frame does. Shared by the
// headless tools, the tests and the benchmarks so that all of them advance it the same way.
#pragma once

#include <cstdint>

#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"
#include "scene/Pause.h"
#include "tools/lib/harness/ScriptedKeys.h"

namespace harness {

// Installs the scripted keyboard with nothing held and the pause running, then initialises the
// global fluid from the state the globals hold (the program's start state in a fresh process).
// False when the particle storage cannot be allocated.
inline bool startSimulation() {
    ScriptedKeys::install();
    resetSimulationPause();
    return fluid.init();
}

// One drawn frame, as in the program: unless the pause holds it (P, N), the step, which sees the
// current frameCount, then the count advances. True when the step ran.
inline bool runFrame() {
    if (!pauseAllowsStep())
        return false;
    fluid.step();
    ++frameCount;
    return true;
}

inline void runFrames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i)
        runFrame();
}

// Lays out a new block of the smallest side whose cube holds `particles` (1331 gives 11, 9261
// gives 21), as a restart key does, and lets it fall and settle for `settleFrames` frames counted
// from frame 0: the settled pools the step benchmarks time.
inline void restartAndSettle(std::int64_t particles, std::uint64_t settleFrames) {
    std::int32_t side = 1;
    while (std::int64_t{side} * side * side < particles)
        ++side;
    blockSide = side;
    fluid.reset();
    frameCount = 0;
    runFrames(settleFrames);
}

}  // namespace harness
