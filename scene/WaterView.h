// The water view: the particles drawn as one liquid surface instead of sprites. Off at start;
// W turns it on and off on the press. This file reads W and keeps the view's state; its effect
// and targets are WaterTargets, its passes WaterPasses.
// Without water.bin (missing or broken) or without its targets, one line on stderr says why,
// once, and W does nothing: the particle view goes on.
#pragma once

#include "fluid/KeyState.h"
#include "gfx/GraphicsApi.h"
#include "scene/FrameMatrices.h"
#include "scene/KeyPress.h"
#include "scene/WaterTargets.h"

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
    bool available() const { return targets_.made(); }
    // True when the frame is to be drawn as water.
    bool shown() const { return shown_ && available(); }
    // Turns the view on or off (when unavailable it stays off).
    void setShown(bool shown) { shown_ = shown && available(); }

    // Draws the water frame (WaterPasses.h) inside beginScene, with the back buffer cleared
    // and the scene's vertex declaration set. The particles' vertices must be written
    // (writeParticleVertices).
    void drawFrame(const FrameMatrices& m, gfx::Texture* obstacleTexture);

private:
    // createGraphics' work, which may throw std::bad_alloc.
    bool makeGraphics();
    void fail(const char* what);

    WaterTargets targets_;
    bool shown_ = false;
    bool reported_ = false;
    KeyPress key_{vk::kW};
};

extern WaterView waterView;
