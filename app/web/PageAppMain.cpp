// The program's life on a web page. The start-up runs in the same order as on the desktop, with
// the page's pieces in the window's place: the key listeners on the browser window for the
// window class, the canvas for the window (hidden until the start-up has succeeded). The
// browser then calls one frame per displayed frame through requestAnimationFrame, which is the
// only pacing, as the presentation interval is on the desktop: there is no clock.
//
// The browser may take the canvas's WebGL context away (the graphics process restarting, a driver
// reset, too many contexts) and give it back later. While it is away the program stands still:
// no frame runs, no WebGL call is made, and a notice takes the canvas's place. When it is back
// every graphics object is made again through the start-up's own steps and the scene goes on
// from the state it stood in; the time in between is not caught up.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/AppMain.h"
#include "app/Main.h"
#include "app/web/PageKeyboard.h"
#include "app/web/PageMouse.h"
#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"
#include "fluid/KeyState.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "gfx/MessageBox.h"
#include "scene/Camera.h"
#include "scene/ColorMode.h"
#include "scene/Pause.h"
#include "scene/Screenshot.h"
#include "scene/Version.h"
#include "scene/Viewer.h"
#include "scene/WaterView.h"

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
// The canvas of index.html: the program's window, and the window handle the graphics layer
// receives.
constexpr char kCanvas[] = "#canvas";

void showCanvas() {
    EM_ASM({
        if (window.fluidShowCanvas)
            window.fluidShowCanvas();
    });
}

void hideCanvas() {
    EM_ASM({
        if (window.fluidHideCanvas)
            window.fluidHideCanvas();
    });
}

// A screenshot is written into the program's file system; the page offers it as a download
// under the same name.
void offerScreenshot(const char* path, const char* name) {
    EM_ASM(
        {
            if (window.fluidOfferDownload)
                window.fluidOfferDownload(UTF8ToString($0), UTF8ToString($1));
        },
        path, name);
}

// The notice that stands in the canvas's place while the browser keeps the graphics.
void showGraphicsNotice() {
    EM_ASM({
        if (window.fluidShowGraphicsNotice)
            window.fluidShowGraphicsNotice();
    });
}

void hideGraphicsNotice() {
    EM_ASM({
        if (window.fluidHideGraphicsNotice)
            window.fluidHideGraphicsNotice();
    });
}

// Set from the lost event until the graphics are made again.
bool graphicsLost = false;

void stopListeningToCanvas() {
    stopListeningToPageMouse(kCanvas);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, nullptr);
}

// Release as at the end of the desktop program's life.
void endProgram() {
    mainApp.release();
    mainApp.hwnd = nullptr;
    if (graphicsLost)
        hideGraphicsNotice();
    graphicsLost = false;
    hideCanvas();
    stopListeningToPageKeyboard();
    stopListeningToCanvas();
    setKeyStateQuery(nullptr);
}

// The browser has taken the context, or is about to tell so: between its taking and the lost
// event, animation frames still come.
bool contextGone() {
    return graphicsLost || emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context());
}

// One displayed frame. A frame the scene cannot draw ends the program, as closing the window
// would. While the context is gone nothing is stepped or drawn.
void frame() {
    if (contextGone())
        return;
    if (!mainApp.update()) {
        emscripten_cancel_main_loop();
        endProgram();
        return;
    }
    pageKeyboardFrameDone();
}

void listenToCanvas();

// The graphics objects are released without a WebGL call (their names died with the context),
// the frames stop and the notice shows. True asks the browser to give the context back.
EM_BOOL onContextLost(int, const void*, void*) {
    if (!graphicsLost) {
        graphicsLost = true;
        emscripten_pause_main_loop();
        mainApp.releaseGraphics();
        showGraphicsNotice();
        // Destroying the context took every listener on its canvas with it, the one for its
        // return included.
        listenToCanvas();
    }
    return EM_TRUE;
}

// Everything is made again as at start-up and the frames go on from where they stopped. A
// failure ends the program after its start-up message, as a failed start does.
EM_BOOL onContextRestored(int, const void*, void*) {
    if (!graphicsLost)
        return EM_FALSE;
    if (!mainApp.restoreGraphics(kClientWidth, kClientHeight, true)) {
        emscripten_cancel_main_loop();
        endProgram();
        return EM_FALSE;
    }
    graphicsLost = false;
    hideGraphicsNotice();
    emscripten_resume_main_loop();
    return EM_FALSE;
}

// The canvas's listeners: the mouse, which only moves the camera (a page that refuses them still
// runs on the keys), and the context's loss and return. Each is listened for once.
void listenToCanvas() {
    stopListeningToCanvas();
    listenToPageMouse(kCanvas);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);
}
}  // namespace

int appMain() {
    setKeyStateQuery(&pageKeyState);
    setScreenshotSavedHook(&offerScreenshot);
    if (!listenToPageKeyboard()) {
        showMessageBox(nullptr, "ウィンドウクラスの登録に失敗.", nullptr);
        stopListeningToPageKeyboard();
        return 0;
    }
    int width = 0, height = 0;
    if (emscripten_get_canvas_element_size(kCanvas, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
        emscripten_set_canvas_element_size(kCanvas, kClientWidth, kClientHeight) !=
            EMSCRIPTEN_RESULT_SUCCESS) {
        stopListeningToPageKeyboard();
        showMessageBox(nullptr, "ウィンドウの作成に失敗.", nullptr);
        return 0;
    }
    mainApp.hwnd = const_cast<char*>(kCanvas);

    // After a failed start-up the canvas is never shown.
    if (!mainApp.init(kClientWidth, kClientHeight, true)) {
        endProgram();
        return 0;
    }
    showCanvas();
    listenToCanvas();
    // Frame rate 0: one call per requestAnimationFrame. main returns and the page keeps the
    // program alive between frames.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}

// For the page's status line: the particles in play and the frames run so far.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t fluidParticleCount() {
    return fluid.particleCount;
}
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t fluidFrameCount() {
    return frameCount;
}
// A digest of the simulation's state (FNV-1a over the frame count and every live particle's
// position, both velocities and density, bit for bit, never a w lane), so that a test can tell
// whether the state stood still or went on.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t fluidStateDigest() {
    std::uint32_t digest = 2166136261u;
    const auto add = [&digest](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            digest ^= (word >> shift) & 0xFFu;
            digest *= 16777619u;
        }
    };
    const auto addFloat = [&add](float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add(bits);
    };
    add(frameCount);
    add(fluid.particleCount);
    for (std::uint32_t i = 0; fluid.particles && i < fluid.particleCount; ++i) {
        const Particle& p = fluid.particles[i];
        for (const Vec4* v : {&p.position, &p.velocityHalf, &p.velocity}) {
            addFloat(v->x);
            addFloat(v->y);
            addFloat(v->z);
        }
        addFloat(p.density);
    }
    return digest;
}
// The version the program was built as, which the page's own version line must match.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fluidVersionText() {
    return fluidVersion();
}

// The page's on-screen controls and touch gestures. A control presses and releases the key it
// stands for, through the keyboard's own key state; a gesture moves the camera as the mouse does.
extern "C" EMSCRIPTEN_KEEPALIVE void fluidControlKey(int virtualKey, int down) {
    setPageControlKey(virtualKey, down != 0);
}
extern "C" EMSCRIPTEN_KEEPALIVE void fluidTouchDrag(double cssX, double cssY) {
    addPageDrag(cssX, cssY);
}
extern "C" EMSCRIPTEN_KEEPALIVE void fluidTouchPinch(double cssSpreadChange) {
    addPagePinch(cssSpreadChange);
}

// What the controls show, whichever way it was changed, packed into one word:
//   bits 0-1 shaking mode (still, gentle, strong), bit 2 the sphere asked in, bit 3 the sphere
//   translucent, bits 4-5 the colour mode (density tint, velocity, density grey), bit 6 the
//   water view shown, bit 7 the water view available, bit 8 paused, bit 9 the overlay shown.
extern "C" EMSCRIPTEN_KEEPALIVE std::uint32_t fluidControlState() {
    return (shakeMode & 3u) | (obstacleEnabled ? 1u << 2 : 0u) |
           (obstacle.translucent ? 1u << 3 : 0u) |
           ((static_cast<std::uint32_t>(colorMode) & 3u) << 4) |
           (waterView.shown() ? 1u << 6 : 0u) | (waterView.available() ? 1u << 7 : 0u) |
           (simulationPaused() ? 1u << 8 : 0u) | (viewer.overlayVisible() ? 1u << 9 : 0u);
}
// The camera: 0 yaw, 1 pitch (radians), 2 the eye's distance, 3 whether a drag or an arrow key
// has stopped the automatic turn (1 or 0).
extern "C" EMSCRIPTEN_KEEPALIVE double fluidCamera(int which) {
    switch (which) {
        case 0:
            return cameraYaw;
        case 1:
            return cameraPitch;
        case 2:
            return cameraDistance;
        case 3:
            return cameraTouched ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}
