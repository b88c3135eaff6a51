// The scene: it owns the vertex declaration and the two textures and lays out every frame, from
// BeginScene to EndScene, with the one simulation step of the frame inside the particle pass.
// Presenting the frame is the caller's work.
#pragma once

#include "gfx/GraphicsApi.h"

class Game {
public:
    // Releases nothing; release() does.
    virtual ~Game() = default;
    // Creates the vertex declaration, initialises the fluid and loads "torvanine.dds" then
    // "graph.bmp" from the working directory. On failure a message has been shown, false is
    // returned and whatever was created stays held for release().
    virtual bool init();
    // Draws one complete frame and advances frameCount. Always true.
    virtual bool update();
    // Releases what is held (safe after a failed or skipped init), then the fluid's storage.
    virtual void release();

    // The graphics objects alone, for a device that has to be made again (a browser that took
    // its graphics context away): the vertex declaration and the textures are released, the
    // fluid and the rest of the scene stay as they are. Safe in any state.
    void releaseGraphics();
    // Makes them again on Render's new device through the start-up's own steps. On failure a
    // message has been shown, false is returned and whatever was created stays held.
    bool restoreGraphics();

    gfx::VertexDeclaration* vertexDeclaration = nullptr;
    gfx::Texture* obstacleTexture = nullptr;
    gfx::Texture* particleTexture = nullptr;
};
