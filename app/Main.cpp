#include "app/Main.h"

#include "gfx/MessageBox.h"
#include "gfx/Render.h"
#include "scene/Viewer.h"

// Needs no construction at run time: its handle and the scene's pointers start null.
constinit Main mainApp;

namespace {
// Render's start-up with the message that follows its own on failure.
bool startRender(gfx::WindowHandle window, unsigned width, unsigned height, bool windowed) {
    if (!render.init(window, width, height, windowed)) {
        showMessageBox(window, "Render初期化エラー", nullptr);
        return false;
    }
    return true;
}
}  // namespace

bool Main::init(unsigned width, unsigned height, bool windowed) {
    if (!startRender(hwnd, width, height, windowed))
        return false;
    return game.init();
}

bool Main::update() {
    if (!game.update())
        return false;
    // The overlay and screenshots, over the finished scene.
    viewer.afterScene(render.device);
    // Present waits for the display's vertical retrace: the loop's only pacing.
    render.device->present(nullptr, nullptr, nullptr, nullptr);
    return true;
}

void Main::release() {
    game.release();
    render.release();
}

void Main::releaseGraphics() {
    game.releaseGraphics();
    render.release();
}

bool Main::restoreGraphics(unsigned width, unsigned height, bool windowed) {
    // Whatever is still held would otherwise be overwritten, and leak.
    releaseGraphics();
    if (!startRender(hwnd, width, height, windowed))
        return false;
    return game.restoreGraphics();
}
