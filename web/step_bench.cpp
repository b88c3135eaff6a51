// Time of one simulation step in the WebAssembly build (Google Benchmark is not built there):
// for each pool size, restart with that many particles, let the block fall and settle for 300
// steps as the native benchmarks do, then time runs of steps and print the median time per step.
//
//   fluid_step_bench [PARTICLES...]   (1331 2744 4096 6859 9261 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"

namespace {
constexpr int kSettleSteps = 300;
constexpr int kRuns = 7;
constexpr double kRunSeconds = 0.3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median milliseconds per step over kRuns runs of about kRunSeconds each.
double medianStepMilliseconds(int particles) {
    std::int32_t side = 1;
    while (side * side * side < particles)
        ++side;
    blockSide = side;
    fluid.reset();
    frameCount = 0;
    for (int i = 0; i < kSettleSteps; ++i, ++frameCount)
        fluid.step();

    int steps = 1;
    for (auto start = std::chrono::steady_clock::now(); secondsSince(start) < kRunSeconds / 4;
         ++steps, ++frameCount)
        fluid.step();
    steps *= 4;

    std::vector<double> perStep;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i, ++frameCount)
            fluid.step();
        perStep.push_back(secondsSince(start) * 1000.0 / steps);
    }
    std::sort(perStep.begin(), perStep.end());
    return perStep[kRuns / 2];
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1331, 2744, 4096, 6859, 9261};
    if (!fluid.init()) {
        std::fprintf(stderr, "fluid_step_bench: cannot allocate the particle storage\n");
        return 1;
    }
    for (const int n : sizes) {
        if (n < 1 || n > static_cast<int>(Fluid::kMaxParticles)) {
            std::fprintf(stderr, "fluid_step_bench: %d particles is out of range\n", n);
            return 2;
        }
        std::printf("step/%d  median %.3f ms\n", n, medianStepMilliseconds(n));
    }
    fluid.release();
    return 0;
}
