// Where a frame's time goes, on the headless OpenGL device: the program's frames drawn
// back to back without pacing, after the pool has settled, at 2744 and at 9261 particles, then
// at 2744 with the eye at its nearest and lowest (Page Up and Down arrow held while settling),
// where the sprites are largest.
//
//   fluid_frame_bench_<build> [--frames M] [--settle S]   (defaults 300 and 300)
//
// Each size is measured in both views, the particle view and the water view (W), taking turns
// of 50 frames so that both see the same stage of the scene; then the water view's median whole
// frame and processor time against the particle view's.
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

// The frame times of one view at one size.
struct Series {
    std::vector<double> simulation, submission, finish, whole, cpu;
    void reserve(std::size_t n) {
        for (auto* v : {&simulation, &submission, &finish, &whole, &cpu})
            v->reserve(n);
    }
};

void measureFrames(HeadlessProgram& program, int frames, Series& series) {
    for (int i = 0; i < frames; ++i) {
        const double cpuBegin = processCpuMs();
        const Clock::time_point begin = Clock::now();
        program.frame();
        const Clock::time_point submitted = Clock::now();
        program.finishDrawing();
        const Clock::time_point done = Clock::now();
        series.simulation.push_back(ms(lastStep));
        series.submission.push_back(ms(submitted - begin - lastStep));
        series.finish.push_back(ms(done - submitted));
        series.whole.push_back(ms(done - begin));
        series.cpu.push_back(processCpuMs() - cpuBegin);
    }
}

void pressW(HeadlessProgram& program) {
    harness::ScriptedKeys::hold({vk::kW});
    program.frame();
    harness::ScriptedKeys::clear();
    program.finishDrawing();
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

    harness::ScriptedKeys keys;  // nothing held but the keys below
    HeadlessProgram program;
    std::string error;
    if (!program.start(error)) {
        std::fprintf(stderr, "fluid_frame_bench: %s\n", error.c_str());
        return 1;
    }
    const bool water = waterView.available();
    if (!water)
        std::fprintf(stderr,
                     "fluid_frame_bench: the water view is not available; particles only\n");
    // The views take turns of this many frames, so that both see the same stage of the scene.
    const int turn = std::min(frames, 50);
    std::printf(
        "%d unpaced frames per view after %d settling frames, the views in turns of %d "
        "frames, times in ms (median / p99)\n",
        frames, settle, turn);
    std::printf("%-15s  %17s  %17s  %17s  %17s  %17s\n", "particles, view", "simulation",
                "draw submission", "finish", "whole frame", "CPU, all threads");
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
        Series views[2];
        for (Series& v : views)
            v.reserve(std::size_t(frames));
        for (int done = 0; done < frames; done += turn) {
            const int n = std::min(turn, frames - done);
            measureFrames(program, n, views[0]);
            if (water) {
                pressW(program);
                measureFrames(program, n, views[1]);
                pressW(program);
            }
        }
        for (int v = 0; v < (water ? 2 : 1); ++v) {
            std::printf("%4u%5s %-6s", size.particles, size.near ? "near" : "",
                        v == 0 ? "parts" : "water");
            const Series& s = views[v];
            for (const auto* series : {&s.simulation, &s.submission, &s.finish, &s.whole, &s.cpu}) {
                const Percentiles p = percentiles(*series);
                std::printf("  %7.3f / %7.3f", p.median, p.p99);
            }
            std::printf("\n");
        }
        if (water) {
            std::printf("%4u%5s water / particles: whole frame %.2f, CPU %.2f\n", size.particles,
                        size.near ? "near" : "",
                        percentiles(views[1].whole).median / percentiles(views[0].whole).median,
                        percentiles(views[1].cpu).median / percentiles(views[0].cpu).median);
        }
    }
    program.stop();
    return 0;
}
