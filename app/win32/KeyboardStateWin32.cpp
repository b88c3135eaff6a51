#include "app/win32/KeyboardStateWin32.h"

#include "app/KeyTaps.h"

namespace {
KeyTaps taps;

// Bit 30 of a key message's lParam: the key was already down (an auto-repeat).
constexpr LPARAM kWasDown = LPARAM{1} << 30;
}  // namespace

void noteKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && (lParam & kWasDown) == 0)
        taps.press(static_cast<int>(wParam));
}

void keyboardFrameDone() {
    taps.frameDone();
}

std::int16_t win32KeyState(int virtualKey) {
    return taps.state(virtualKey, GetKeyState(virtualKey));
}
