// The water view's graphics: its effect (water.bin, beside shader.bin) and the off-screen
// targets its passes draw into, made at the back buffer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/GraphicsApi.h"
#include "scene/WaterTiles.h"

struct WaterTargets {
    gfx::Effect* effect = nullptr;
    // Half size, with depth, read with linear filtering: the scene behind the water.
    gfx::RenderTarget* scene = nullptr;
    // Half size, with depth: the spheres' distances from the eye, then the smoothed distances.
    // The spheres' depth marks the water's texels.
    gfx::RenderTarget* distance = nullptr;
    // Half size, linear, drawing into distance's depth: the distances smoothed across, on their
    // way back into distance; then the water's colour, which the full-size pass spreads
    // smoothly. The shared depth confines both to the water's texels.
    gfx::RenderTarget* across = nullptr;
    // Quarter size, linear: the water's thickness, added up on the processor in thicknessSum
    // (a float a texel), packed into thicknessPixels (RGBA8) and written into the target.
    gfx::RenderTarget* thickness = nullptr;
    std::vector<float> thicknessSum;
    std::vector<std::uint8_t> thicknessPixels;
    // The squares of the half-size targets the water may cover this frame (waterTiles.rows()
    // rows of waterTiles.columns() flags).
    TileGrid waterTiles{0, 0, 1};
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
