// The program's life on a web page. The start-up runs in the same order as on the desktop, with
// the page's pieces in the window's place: the key listeners on the browser window for the
// window class, the canvas for the window (hidden until the start-up has succeeded). The
// browser then calls one frame per displayed frame through requestAnimationFrame, which is the
// only pacing, as the presentation interval is on the desktop: there is no clock.
#include <cstdint>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "app/AppMain.h"
#include "app/Main.h"
#include "app/web/PageKeyboard.h"
#include "app/web/PageMouse.h"
#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"
#include "fluid/KeyState.h"
#include "gfx/MessageBox.h"
#include "scene/Screenshot.h"
#include "scene/Version.h"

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

// Release as at the end of the desktop program's life.
void endProgram() {
    mainApp.release();
    mainApp.hwnd = nullptr;
    hideCanvas();
    stopListeningToPageKeyboard();
    stopListeningToPageMouse(kCanvas);
    setKeyStateQuery(nullptr);
}

// One displayed frame. A frame the scene cannot draw ends the program, as closing the window
// would.
void frame() {
    if (!mainApp.update()) {
        emscripten_cancel_main_loop();
        endProgram();
        return;
    }
    pageKeyboardFrameDone();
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
    // The mouse only moves the camera; a page that refuses its listeners still runs on the keys.
    listenToPageMouse(kCanvas);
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
// The version the program was built as, which the page's own version line must match.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fluidVersionText() {
    return fluidVersion();
}
