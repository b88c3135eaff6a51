// The water view's graphics: its effect (water.bin, beside shader.bin) and the off-screen
// targets its passes draw into, made at the back buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/GraphicsApi.h"
#include "scene/FrameMatrices.h"
#include "scene/SceneVertex.h"
#include "scene/WaterLevel.h"
#include "scene/WaterTiles.h"

// Two targets of one size that share a depth buffer, and the squares of them that the water's
// passes run over.
struct WaterTargetPair {
    // Back buffer pixels per texel.
    unsigned divisor = 2;
    // With a depth buffer of its own, in which the first pass into it marks the water's texels.
    gfx::RenderTarget* distance = nullptr;
    // Drawing into distance's depth, so that later passes into it run over the water's texels.
    gfx::RenderTarget* across = nullptr;
    // The targets cut into squares of 16 / divisor texels: 16 pixels at full size at every
    // divisor, so that one set of flags (WaterTargets::waterTileCovered) serves every pair.
    TileGrid tiles{0, 0, 1};
};

// The targets of one level (WaterLevel.h).
struct WaterLevelTargets {
    // At the level's divisor, RGBA8. distance: the smoothed distances spread from the spheres'
    // pair, packed, with their coverage. across (linear): the water's colour, which the
    // full-size pass spreads.
    WaterTargetPair shading;
    // At twice the divisor, RGBA8. distance: the spheres' distances from the eye, packed, then
    // the smoothed distances; across: those smoothed across, on their way back into distance.
    WaterTargetPair spheres;
};

// What the scene behind the water was last drawn from: while none of it changes (the eye, the
// box and the sphere stand still) the target still holds the picture, and a frame whose
// rectangle lies within the one drawn draws nothing there.
struct SceneBehindSource {
    bool drawn = false;
    FrameMatrices matrices{};
    float containerOffsetX = 0.0f;
    bool obstacleActive = false;
    SceneVertex obstacleSprite{};
    gfx::ScreenRect rect{0, 0, 0, 0};
};

struct WaterTargets {
    gfx::Effect* effect = nullptr;
    // Half size, with depth, read with linear filtering: the scene behind the water.
    gfx::RenderTarget* scene = nullptr;
    SceneBehindSource sceneDrawnFrom;
    WaterLevelTargets levels[kWaterLevels];
    // The level the last frame was drawn at.
    unsigned level = 0;
    // Quarter size, linear: the water's thickness, added up on the processor in thicknessSum
    // (a float a texel), packed into thicknessPixels (RGBA8) and written into the target.
    gfx::RenderTarget* thickness = nullptr;
    std::vector<float> thicknessSum;
    std::vector<std::uint8_t> thicknessPixels;
    // A float a texel of the largest spheres' target: the nearest sphere found so far there, for
    // leaving out the spheres that nearer ones hide (HiddenSpheres.h).
    std::vector<float> sphereNearest;
    // The squares of 16 pixels the water may cover this frame (tiles.rows() rows of
    // tiles.columns() flags of any pair's tiles: they are the same for every pair).
    std::vector<std::uint8_t> waterTileCovered;
    // The back buffer's size when the targets were made.
    unsigned width = 0, height = 0;

    // Loads water.bin and makes the targets on device. On failure releases what was made,
    // writes why into reason (at most size bytes) and returns false.
    bool make(gfx::Device* device, char* reason, std::size_t size);
    // Releases everything. Safe in any state.
    void release();
    bool made() const { return effect != nullptr; }
};
