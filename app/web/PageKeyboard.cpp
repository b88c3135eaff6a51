// Key state of the page from the window's keydown and keyup events and from the page's on-screen
// controls, with the presses between two animation frames kept for the next one (KeyTaps.h). The
// browser's keyCode of a key is the virtual-key code the program reads (letters and digits as their
// upper-case ASCII code, arrows, Space, Page Up and Down, F1 and F12), so it indexes the table
// directly.
#include "app/web/PageKeyboard.h"

#include <emscripten/html5.h>

#include "app/KeyTaps.h"
#include "fluid/KeyState.h"

namespace {
bool held[256] = {};
// Keys held by the on-screen controls, apart from the keyboard's, so that neither source releases
// a key the other still holds (the colour chooser holds C or X while the keyboard is used).
bool heldByControl[256] = {};
bool listening = false;
// Presses between two animation frames, seen by the next frame even if released already.
KeyTaps taps;

// The keys whose default action scrolls the page or opens the browser's help or developer
// tools; the program takes them for itself.
bool takenFromBrowser(int virtualKey) {
    switch (virtualKey) {
        case vk::kF1:
        case vk::kF12:
        case vk::kSpace:
        case vk::kPageUp:
        case vk::kPageDown:
        case vk::kLeft:
        case vk::kUp:
        case vk::kRight:
        case vk::kDown:
            return true;
        default:
            return false;
    }
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* event, void*) {
    const unsigned long code = event->keyCode;
    if (code == 0 || code >= 256)
        return EM_FALSE;
    held[code] = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    if (eventType == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat)
        taps.press(static_cast<int>(code));
    // With a modifier the key belongs to the browser (shortcuts); otherwise keep the page still.
    const bool modified = event->ctrlKey || event->altKey || event->metaKey;
    return takenFromBrowser(static_cast<int>(code)) && !modified ? EM_TRUE : EM_FALSE;
}

// A key released while the page had no focus sends no keyup: forget every key instead.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    for (bool& key : held)
        key = false;
    return EM_FALSE;
}
}  // namespace

bool listenToPageKeyboard() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    listening = true;
    return emscripten_set_keydown_callback(window, nullptr, EM_FALSE, onKey) ==
               EMSCRIPTEN_RESULT_SUCCESS &&
           emscripten_set_keyup_callback(window, nullptr, EM_FALSE, onKey) ==
               EMSCRIPTEN_RESULT_SUCCESS &&
           emscripten_set_blur_callback(window, nullptr, EM_FALSE, onBlur) ==
               EMSCRIPTEN_RESULT_SUCCESS;
}

void stopListeningToPageKeyboard() {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, nullptr);
    onBlur(0, nullptr, nullptr);
    for (bool& key : heldByControl)
        key = false;
    listening = false;
}

void setPageControlKey(int virtualKey, bool down) {
    if (!listening || virtualKey <= 0 || virtualKey >= 256)
        return;
    if (down && !heldByControl[virtualKey])
        taps.press(virtualKey);
    heldByControl[virtualKey] = down;
}

void pageKeyboardFrameDone() {
    taps.frameDone();
}

std::int16_t pageKeyState(int virtualKey) {
    const bool down =
        virtualKey >= 0 && virtualKey < 256 && (held[virtualKey] || heldByControl[virtualKey]);
    return taps.state(virtualKey, down ? kKeyDownState : 0);
}
