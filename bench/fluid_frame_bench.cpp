// Where a frame's time goes, on the headless OpenGL device: the program's frames drawn
// back to back without pacing, after the pool has settled, at 2744 and at 9261 particles, then
// at 2744 with the eye at its nearest and lowest (Page Up and Down arrow held while settling),
// where the sprites are largest.
//
//   fluid_frame_bench_<build> [--frames M] [--settle S] [--water]   (defaults 300 and 300)
//
// --water measures the water view (W pressed once before the first size) instead of the
// designed sprites.
//
// Per frame: simulation (the step inside the frame), draw submission (the rest of Game::update:
// states, matrices, sprites, grid and box handed to OpenGL) and finish (glFinish: until the
// device has drawn it all). Median and 99th percentile of each, in milliseconds. Beside them the
// processor time of the whole frame summed over all the process's threads (the simulation's
// worker and the renderer's own threads included): on a machine shared with other work the wall
// times stretch with the load, this much less, so it compares builds better there.
//
// The step is timed where Game::update calls it, without touching the scene: the program is
// linked with --wrap for Fluid::step, so the scene's call lands in the wrapper below, which
// times the real step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fluid/Fluid.h"
#include "fluid/KeyState.h"
#include "scene/WaterView.h"
#include "tools/lib/harness/ScriptedKeys.h"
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
    bool near;       // the eye moved to its nearest distance and lowest tilt while settling
};
constexpr Size kSizes[] = {{2744, vk::k2, false}, {9261, vk::k5, false}, {2744, vk::k2, true}};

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

// Processor time of all the process's threads so far, in milliseconds.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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
    bool water = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--water") == 0) {
            water = true;
            continue;
        }
        const bool known =
            (std::strcmp(argv[i], "--frames") == 0 || std::strcmp(argv[i], "--settle") == 0) &&
            i + 1 < argc;
        if (!known || !parseCount(argv[i + 1], argv[i][2] == 'f' ? frames : settle)) {
            std::fprintf(stderr, "fluid_frame_bench: usage: [--frames M] [--settle S] [--water]\n");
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
    if (water) {
        harness::ScriptedKeys::hold({kWaterViewKey});  // the water view from here on
        program.frame();
        harness::ScriptedKeys::clear();
        if (!waterView.shown()) {
            std::fprintf(stderr, "fluid_frame_bench: the water view is not available\n");
            return 1;
        }
    }
    std::printf("%d unpaced frames after %d settling frames, %s view, times in ms (median / p99)\n",
                frames, settle, water ? "water" : "designed");
    std::printf("%9s  %17s  %17s  %17s  %17s  %17s\n", "particles", "simulation", "draw submission",
                "finish", "whole frame", "CPU, all threads");
    for (const Size& size : kSizes) {
        harness::ScriptedKeys::hold({size.restartKey});  // one frame lays out the new block
        program.frame();
        harness::ScriptedKeys::clear();
        if (size.near)
            harness::ScriptedKeys::hold({vk::kPageUp, vk::kDown});
        for (int i = 0; i < settle; ++i)
            program.frame();
        harness::ScriptedKeys::clear();
        program.finishDrawing();
        if (fluid.particleCount != size.particles) {
            std::fprintf(stderr, "fluid_frame_bench: expected %u particles, have %u\n",
                         size.particles, fluid.particleCount);
            return 1;
        }
        std::vector<double> simulation, submission, finish, whole, cpu;
        simulation.reserve(std::size_t(frames));
        submission.reserve(std::size_t(frames));
        finish.reserve(std::size_t(frames));
        whole.reserve(std::size_t(frames));
        cpu.reserve(std::size_t(frames));
        for (int i = 0; i < frames; ++i) {
            const double cpuBegin = processCpuMs();
            const Clock::time_point begin = Clock::now();
            program.frame();
            const Clock::time_point submitted = Clock::now();
            program.finishDrawing();
            const Clock::time_point done = Clock::now();
            simulation.push_back(ms(lastStep));
            submission.push_back(ms(submitted - begin - lastStep));
            finish.push_back(ms(done - submitted));
            whole.push_back(ms(done - begin));
            cpu.push_back(processCpuMs() - cpuBegin);
        }
        std::printf("%4u%5s", size.particles, size.near ? "near" : "");
        for (const auto* series : {&simulation, &submission, &finish, &whole, &cpu}) {
            const Percentiles p = percentiles(*series);
            std::printf("  %7.3f / %7.3f", p.median, p.p99);
        }
        std::printf("\n");
    }
    program.stop();
    return 0;
}
