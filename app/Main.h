// The application object: it holds the program's window and the scene, sets up the graphics
// device and the scene at start-up, runs one frame per idle turn of the loop and releases
// everything at the end. There is one, the global mainApp.
#pragma once

#include "gfx/GraphicsApi.h"
#include "scene/Game.h"

class Main {
public:
    // Releases nothing; release() does.
    virtual ~Main() = default;
    // Render first, then the scene. False after a failure, whose message has been shown.
    virtual bool init(unsigned width, unsigned height, bool windowed);
    // Draws a frame and presents it. False when the scene could not draw it.
    virtual bool update();
    // The scene, then the graphics objects. Safe after a failed init.
    virtual void release();

    // Every graphics object, the scene's and then Render's, for a window whose graphics context
    // the system took away (a browser's lost WebGL context). The simulation, the camera and the
    // rest of the scene stay as they are. Safe in any state.
    void releaseGraphics();
    // Makes them again through the start-up's own steps, Render's then the scene's (releasing
    // first whatever is still held), so that the next update draws the scene where it was. False
    // after a failure, whose message has been shown; what was created stays held for release().
    bool restoreGraphics(unsigned width, unsigned height, bool windowed);

    gfx::WindowHandle hwnd = nullptr;
    Game game;
};

extern Main mainApp;
