#include "app/win32/MouseWin32.h"

#include "scene/MouseMotion.h"

namespace {
// One wheel notch, in the units of WM_MOUSEWHEEL's delta (WHEEL_DELTA).
constexpr float kWheelDeltaPerNotch = 120.0f;

// The pointer's last position in a drag, in client coordinates.
int lastX = 0;
int lastY = 0;

// Client coordinates of a mouse message: signed, since a captured pointer may be left of or
// above the window.
int pointerX(LPARAM lParam) {
    return static_cast<short>(LOWORD(lParam));
}
int pointerY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}
}  // namespace

bool handleMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture(window);
            lastX = pointerX(lParam);
            lastY = pointerY(lParam);
            return true;
        case WM_MOUSEMOVE:
            if ((wParam & MK_LBUTTON) != 0 && GetCapture() == window) {
                const int x = pointerX(lParam);
                const int y = pointerY(lParam);
                addMouseDrag(static_cast<float>(x - lastX), static_cast<float>(y - lastY));
                lastX = x;
                lastY = y;
            }
            return true;
        case WM_LBUTTONUP:
            if (GetCapture() == window)
                ReleaseCapture();
            return true;
        case WM_MOUSEWHEEL:
            // Positive deltas turn the wheel away from the user.
            addMouseWheel(static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / kWheelDeltaPerNotch);
            return true;
        default:
            return false;
    }
}
