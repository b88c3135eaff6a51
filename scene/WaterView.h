// The water view: the particles drawn as one liquid surface instead of sprites. Off at start; W
// turns it on and off on the press. It draws with its own effect file, water.bin, beside
// shader.bin, into off-screen targets made with the scene's graphics objects at the back
// buffer's size; a frame makes and frees nothing.
//
// A frame of the water view:
//   1. the scene without the particles (sphere, grid, axes, box) into the scene target, as the
//      designed frame draws it: what the water lets through and bends;
//   2. each particle's sphere, nearest distance from the eye, into a half-size target;
//   3. that distance smoothed across, then down (a bilateral filter that keeps edges);
//   4. the spheres' thickness added up in a quarter-size target;
//   5. the water composited into the back buffer, writing its depth, then the sphere and the
//      reference geometry over it as in the designed frame.
// Without water.bin (missing or broken) or without its targets, one line on stderr says why,
// once, and W does nothing: the designed view goes on.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/FrameMatrices.h"
#include "scene/KeyPress.h"

// Virtual-key code of W, the key that turns the water view on and off.
inline constexpr int kWaterViewKey = 0x57;

class WaterView {
public:
    // Loads water.bin and makes the targets on render.device. On failure everything made is
    // released, the reason goes to stderr (the first failure of the run only) and false is
    // returned: the view is then unavailable until the next createGraphics.
    bool createGraphics();
    // Releases the effect and the targets. Safe in any state.
    void releaseGraphics();

    // Reads W once per frame: its press turns the view on or off, when the view is available.
    void readKey();
    bool available() const { return effect_ != nullptr; }
    // True when the frame is to be drawn as water.
    bool shown() const { return shown_ && available(); }
    // Turns the view on or off (when unavailable it stays off).
    void setShown(bool shown) { shown_ = shown && available(); }

    // Draws the frame from step 1 to 5 above, inside beginScene, with the back buffer cleared
    // and the scene's vertex declaration set. The particles' vertices must be written
    // (writeParticleVertices). Leaves the back buffer as the target and the render states as
    // the designed frame leaves them.
    void drawFrame(const FrameMatrices& m, gfx::Texture* obstacleTexture);

    // The mean colour of the first count particle vertices (packed ARGB), as 0..1 channels.
    static gfx::Vector4 meanColor(std::uint32_t count);

private:
    // createGraphics' work, which may throw std::bad_alloc.
    bool makeGraphics();
    void fail(const char* what);

    gfx::Effect* effect_ = nullptr;
    gfx::RenderTarget* sceneTarget_ = nullptr;
    gfx::RenderTarget* depthTarget_ = nullptr;
    gfx::RenderTarget* smoothTarget_ = nullptr;
    gfx::RenderTarget* thicknessTarget_ = nullptr;
    unsigned width_ = 0, height_ = 0;
    bool shown_ = false;
    bool reported_ = false;
    KeyPress key_{kWaterViewKey};
};

extern WaterView waterView;

// Draws the sphere (when it is in) and the reference geometry as the designed frame does, with
// the standard technique begun on render.effect: the sphere opaque or translucent, then the
// grid, axes and box translucent, depth tested without writing depth.
void drawObstacleAndGeometry(gfx::Texture* obstacleTexture, const FrameMatrices& m);
