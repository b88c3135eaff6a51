// Where a frame's time goes, on the headless OpenGL device: the program's frames drawn
// back to back without pacing, after the pool has settled, at 2744 and at 9261 particles.
//
//   fluid_frame_bench_<build> [--frames M] [--settle S]     (defaults 300 and 300)
//
// Per frame: simulation (the step inside the frame), draw submission (the rest of Game::update:
// states, matrices, sprites, grid and box handed to OpenGL) and finish (glFinish: until the
// device has drawn it all). Median and 99th percentile of each, in milliseconds.
//
// The step is timed where Game::update calls it, without touching the scene: the program is
// linked with --wrap for Fluid::step, so the scene's call lands in the wrapper below, which
// times the real step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fluid/Fluid.h"
#include "fluid/KeyState.h"
#include "tools/harness/ScriptedKeys.h"
#include "tools/recorder/HeadlessProgram.h"

using Clock = std::chrono::steady_clock;

namespace {
Clock::duration lastStep{};
}  // namespace

extern "C" void __real__ZN5Fluid4stepEv(Fluid* self);
extern "C" void __wrap__ZN5Fluid4stepEv(Fluid* self) {
    const Clock::time_point begin = Clock::now();
    __real__ZN5Fluid4stepEv(self);
    lastStep = Clock::now() - begin;
}

namespace {

struct Size {
    std::uint32_t particles;
    int restartKey;  // restarts the block with this many particles
};
constexpr Size kSizes[] = {{2744, vk::k2}, {9261, vk::k5}};

struct Percentiles {
    double median, p99;
};

// Nearest rank.
Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    auto rank = [&](double q) {
        std::size_t i = static_cast<std::size_t>(q * double(samples.size()) + 0.999999);
        return samples[std::min(samples.size(), std::max<std::size_t>(i, 1)) - 1];
    };
    return {rank(0.5), rank(0.99)};
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool parseCount(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, settle = 300;
    for (int i = 1; i < argc; ++i) {
        const bool known =
            (std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--settle") == 0) &&
            i + 1 < argc;
        if (!known || !parseCount(argv[i + 1], argv[i][2] == 'f' ? frames : settle)) {
            std::fprintf(stderr, "fluid_frame_bench: usage: [--frames M] [--settle S]\n");
            return 2;
        }
        ++i;
    }

    harness::ScriptedKeys keys;  // nothing held but the restart keys below
    HeadlessProgram program;
    std::string error;
    if (!program.start(error)) {
        std::fprintf(stderr, "fluid_frame_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d unpaced frames after %d settling frames, times in ms (median / p99)\n", frames,
                settle);
    std::printf("%9s  %17s  %17s  %17s  %17s\n", "particles", "simulation", "draw submission",
                "finish", "whole frame");
    for (const Size& size : kSizes) {
        harness::ScriptedKeys::hold({size.restartKey});  // one frame lays out the new block
        program.frame();
        harness::ScriptedKeys::clear();
        for (int i = 0; i < settle; ++i)
            program.frame();
        program.finishDrawing();
        if (fluid.particleCount != size.particles) {
            std::fprintf(stderr, "fluid_frame_bench: expected %u particles, have %u\n",
                         size.particles, fluid.particleCount);
            return 1;
        }
        std::vector<double> simulation, submission, finish, whole;
        for (int i = 0; i < frames; ++i) {
            const Clock::time_point begin = Clock::now();
            program.frame();
            const Clock::time_point submitted = Clock::now();
            program.finishDrawing();
            const Clock::time_point done = Clock::now();
            simulation.push_back(ms(lastStep));
            submission.push_back(ms(submitted - begin - lastStep));
            finish.push_back(ms(done - submitted));
            whole.push_back(ms(done - begin));
        }
        std::printf("%9u", size.particles);
        for (const auto* series : {&simulation, &submission, &finish, &whole}) {
            const Percentiles p = percentiles(*series);
            std::printf("  %7.3f / %7.3f", p.median, p.p99);
        }
        std::printf("\n");
    }
    program.stop();
    return 0;
}
