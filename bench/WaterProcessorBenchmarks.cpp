// The water view's work on the processor per frame, on the drawing copy of a pool that has
// fallen and settled for 300 steps, seen from the eye the program starts with: the level, the
// water's rectangle and squares on screen, the thickness added up and packed, and the spheres
// sorted nearest first with those that nearer ones hide left out. Built once per
// arithmetic build, like the step's benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "fluid/Fluid.h"
#include "scene/Camera.h"
#include "scene/FrameMatrices.h"
#include "scene/HiddenSpheres.h"
#include "scene/ParticleDrawOrder.h"
#include "scene/ParticleSprites.h"
#include "scene/WaterBounds.h"
#include "scene/WaterLevel.h"
#include "scene/WaterThickness.h"
#include "scene/WaterTiles.h"
#include "tools/lib/harness/Simulation.h"

namespace {

constexpr int kSettleSteps = 300;
// The back buffer of the headless program and the recorder, and the water's first level.
constexpr unsigned kWidth = 640, kHeight = 480;
constexpr float kSphereRadiusOfSprite = 0.6f;
constexpr unsigned kRectMargin = 2;

// Settles a pool of n particles once per size and writes its drawing copy.
void settledVertices(std::int64_t n) {
    static std::int64_t settled = 0;
    if (!fluid.particles && !harness::startSimulation())
        std::abort();
    if (settled != n) {
        harness::restartAndSettle(n, kSettleSteps);
        settled = n;
    }
    writeParticleVertices(fluid);
}

FrameMatrices startingView() {
    return computeFrameMatrices(cameraPitch, cameraYaw, cameraDistance);
}

void thickness(benchmark::State& state) {
    settledVertices(state.range(0));
    const FrameMatrices m = startingView();
    const unsigned width = kWidth / 4, height = kHeight / 4;
    std::vector<float> sum(std::size_t(width) * height);
    std::vector<std::uint8_t> rgba(sum.size() * 4);
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        addSphereThickness(particleVertices, fluid.particleCount, m, kSphereRadiusOfSprite, 0.05f,
                           HidingDisc{}, width, height, sum.data());
        packThickness(sum.data(), sum.size(), rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void levelRectAndSquares(benchmark::State& state) {
    settledVertices(state.range(0));
    const FrameMatrices m = startingView();
    const TileGrid grid{kWidth / 4, kHeight / 4, 4};
    std::vector<std::uint8_t> covered(std::size_t(grid.columns()) * grid.rows());
    unsigned level = 0;
    for (auto _ : state) {
        level = chooseWaterLevel(particleVertices, fluid.particleCount, m.worldViewProj,
                                 m.projection, kSphereRadiusOfSprite, kHeight, level);
        const gfx::ScreenRect rect =
            waterScreenRect(particleVertices, fluid.particleCount, m.worldViewProj, m.projection,
                            grid.width, grid.height, kSphereRadiusOfSprite, kRectMargin);
        markWaterTiles(particleVertices, fluid.particleCount, m.worldViewProj, m.projection,
                       kSphereRadiusOfSprite, kRectMargin, grid, covered.data());
        benchmark::DoNotOptimize(rect);
        benchmark::DoNotOptimize(covered.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sortedAndUnhidden(benchmark::State& state) {
    settledVertices(state.range(0));
    const FrameMatrices m = startingView();
    const unsigned width = kWidth / 4, height = kHeight / 4;
    std::vector<std::uint16_t> order(fluid.particleCount);
    std::vector<float> nearest(std::size_t(width) * height);
    std::uint32_t kept = 0;
    for (auto _ : state) {
        sortNearestFirst(particleVertices, fluid.particleCount, m.worldView, order.data());
        kept = keepUnhiddenSpheres(particleVertices, order.data(), fluid.particleCount, m,
                                   kSphereRadiusOfSprite, width, height, nearest.data());
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {2744, 9261})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(thickness)->Apply(sizes);
BENCHMARK(levelRectAndSquares)->Apply(sizes);
BENCHMARK(sortedAndUnhidden)->Apply(sizes);

BENCHMARK_MAIN();
