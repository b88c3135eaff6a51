#include "app/web/PageMouse.h"

#include <emscripten/html5.h>

#include "scene/MouseMotion.h"

namespace {
constexpr unsigned short kLeftButton = 0;  // MouseEvent.button of the main button
bool dragging = false;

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
        addMouseDrag(static_cast<float>(event->movementX), static_cast<float>(event->movementY));
    return EM_FALSE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void*) {
    addMouseWheel(wheelNotches(*event));
    return EM_TRUE;  // the wheel zooms, it does not scroll the page
}
}  // namespace

bool listenToPageMouse(const char* canvas) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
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
}
