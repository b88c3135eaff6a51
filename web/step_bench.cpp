// Time of one simulation step in the WebAssembly build (Google Benchmark is not built there):
// for each pool size, restart with that many particles, let the block fall and settle for 300
// steps as the native benchmarks do, then time runs of steps and print the median time per step,
// in wall-clock time and in the node process's processor time (the "CPU" column of the native
// benchmarks), which a busy machine disturbs less.
//
//   fluid_step_bench [PARTICLES...]   (1331 2744 4096 6859 9261 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <emscripten/emscripten.h>

#include "fluid/Fluid.h"
#include "tools/lib/harness/Simulation.h"

namespace {
constexpr int kSettleSteps = 300;
constexpr int kRuns = 7;
constexpr double kRunSeconds = 0.3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the node process so far (user and system), in seconds.
// clang-format off
EM_JS(double, processSeconds, (), {
    const usage = process.cpuUsage();
    return (usage.user + usage.system) / 1e6;
});
// clang-format on

struct StepTimes {
    double wallMs;
    double processMs;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median milliseconds per step over kRuns runs of about kRunSeconds each.
StepTimes medianStepMilliseconds(int particles) {
    harness::restartAndSettle(particles, kSettleSteps);

    int steps = 1;
    for (auto start = std::chrono::steady_clock::now(); secondsSince(start) < kRunSeconds / 4;
         ++steps)
        harness::runFrame();
    steps *= 4;

    std::vector<double> wall, processor;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double processStart = processSeconds();
        for (int i = 0; i < steps; ++i)
            harness::runFrame();
        processor.push_back((processSeconds() - processStart) * 1000.0 / steps);
        wall.push_back(secondsSince(start) * 1000.0 / steps);
    }
    return {median(wall), median(processor)};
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
        const StepTimes t = medianStepMilliseconds(n);
        std::printf("step/%d  median %.3f ms wall, %.3f ms processor\n", n, t.wallMs, t.processMs);
    }
    fluid.release();
    return 0;
}
