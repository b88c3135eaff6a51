#include "app/web/PageMouse.h"

#include <algorithm>

#include <emscripten/html5.h>

#include "scene/MouseMotion.h"

namespace {
constexpr unsigned short kLeftButton = 0;  // MouseEvent.button of the main button
// Canvas pixels by which two fingers' distance must change for one wheel notch: spreading them
// across the width of the canvas goes through nearly the whole distance range.
constexpr float kPinchPixelsPerNotch = 25.0f;
bool dragging = false;
// The canvas listened to; null while nothing is.
const char* listenedCanvas = nullptr;

// Canvas pixels per CSS pixel. The picture is drawn at the canvas's own size and scaled by the
// page to fit the screen (contained, keeping its shape, also in full screen), while events report
// CSS pixels: a drag must turn the scene as far per canvas pixel at every size. 1 exactly when the
// canvas is shown at its own size, and while it is not shown at all.
double canvasPixelsPerCssPixel() {
    int width = 0, height = 0;
    double cssWidth = 0.0, cssHeight = 0.0;
    if (!listenedCanvas ||
        emscripten_get_canvas_element_size(listenedCanvas, &width, &height) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        emscripten_get_element_css_size(listenedCanvas, &cssWidth, &cssHeight) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        width <= 0 || height <= 0 || cssWidth <= 0.0 || cssHeight <= 0.0)
        return 1.0;
    return std::max(width / cssWidth, height / cssHeight);
}

// Browsers report a wheel notch as 100 pixels (Chromium) or 3 lines (Firefox); a page counts as
// one notch. The page's deltaY is positive towards the user, the program's notches away from it.
float wheelNotches(const EmscriptenWheelEvent& event) {
    switch (event.deltaMode) {
        case DOM_DELTA_PIXEL:
            return static_cast<float>(-event.deltaY / 100.0);
        case DOM_DELTA_LINE:
            return static_cast<float>(-event.deltaY / 3.0);
        default:
            return static_cast<float>(-event.deltaY);
    }
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void*) {
    if (event->button != kLeftButton)
        return EM_FALSE;
    dragging = true;
    return EM_TRUE;  // no text selection while dragging
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* event, void*) {
    if (event->button == kLeftButton)
        dragging = false;
    return EM_FALSE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* event, void*) {
    // A release outside the browser window sends no mouseup: the buttons tell.
    if (dragging && (event->buttons & 1) == 0)
        dragging = false;
    if (dragging)
        addPageDrag(static_cast<double>(event->movementX), static_cast<double>(event->movementY));
    return EM_FALSE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void*) {
    addMouseWheel(wheelNotches(*event));
    return EM_TRUE;  // the wheel zooms, it does not scroll the page
}
}  // namespace

void addPageDrag(double cssX, double cssY) {
    if (!listenedCanvas)
        return;
    const double scale = canvasPixelsPerCssPixel();
    addMouseDrag(static_cast<float>(cssX * scale), static_cast<float>(cssY * scale));
}

void addPagePinch(double cssSpreadChange) {
    if (!listenedCanvas)
        return;
    const double canvasPixels = cssSpreadChange * canvasPixelsPerCssPixel();
    addMouseWheel(static_cast<float>(canvasPixels / kPinchPixelsPerNotch));
}

bool listenToPageMouse(const char* canvas) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    listenedCanvas = canvas;
    return emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, onMouseDown) ==
               EMSCRIPTEN_RESULT_SUCCESS &&
           emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, onMouseUp) ==
               EMSCRIPTEN_RESULT_SUCCESS &&
           emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, onMouseMove) ==
               EMSCRIPTEN_RESULT_SUCCESS &&
           emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, onWheel) ==
               EMSCRIPTEN_RESULT_SUCCESS;
}

void stopListeningToPageMouse(const char* canvas) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_mousedown_callback(canvas, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, nullptr);
    emscripten_set_wheel_callback(canvas, nullptr, EM_FALSE, nullptr);
    dragging = false;
    listenedCanvas = nullptr;
}
