// The whole life of the program on Windows: the window class and the one window, start-up, the
// message loop, release. The window is a Unicode window (its title is Japanese, which an ANSI
// window shows right only where the ANSI code page is 932); everything else follows the classic
// Win32 program: class "sampleClass", WS_OVERLAPPEDWINDOW sized by AdjustWindowRect for a
// 640 x 480 client area, centred on the screen, shown only after a successful start-up.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "app/AppMain.h"
#include "app/Main.h"
#include "app/win32/KeyboardStateWin32.h"
#include "app/win32/MouseWin32.h"
#include "fluid/KeyState.h"
#include "gfx/MessageBox.h"

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr wchar_t kClassName[] = L"sampleClass";
constexpr wchar_t kTitle[] = L"SPH法による流体シミュレーション";
// How long the loop sleeps in the message queue at most while the window shows nothing.
constexpr DWORD kHiddenWaitMilliseconds = 250;

// Closing the window by any means ends in WM_DESTROY through the default handling. Key presses
// are noted for the next frame; dragging and the wheel move the camera.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    noteKeyMessage(message, wParam, lParam);
    if (handleMouseMessage(window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

ATOM registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass);
}

// The outer size for a 640 x 480 client area, centred on the primary screen.
HWND createProgramWindow(HINSTANCE instance) {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                           nullptr, instance, nullptr);
}

// Minimised or hidden, the window shows nothing.
bool showsNothing(HWND window) {
    return IsIconic(window) || !IsWindowVisible(window);
}

// A waiting message is always dispatched first; a frame runs only when the queue is empty. When
// a frame cannot be drawn the window is destroyed, and the quit message follows. While the
// window shows nothing no frame is drawn, so the simulation waits where it is, and the loop
// sleeps until a message comes instead of turning, waking at least four times a second.
void runLoop(HWND window, MSG& message) {
    for (;;) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageW(&message, nullptr, 0, 0) == 0)
                return;  // WM_QUIT
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        if (showsNothing(window)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kHiddenWaitMilliseconds, QS_ALLINPUT);
            continue;
        }
        if (!mainApp.update())
            DestroyWindow(window);
        keyboardFrameDone();
    }
}
}  // namespace

int appMain() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registerWindowClass(instance)) {
        showMessageBox(nullptr, "ウィンドウクラスの登録に失敗.", nullptr);
        return 0;
    }
    const HWND window = createProgramWindow(instance);
    if (!window) {
        showMessageBox(nullptr, "ウィンドウの作成に失敗.", nullptr);
        return 0;
    }
    mainApp.hwnd = window;
    setKeyStateQuery(&win32KeyState);

    MSG message{};
    // After a failed start-up the window is never shown.
    if (mainApp.init(kClientWidth, kClientHeight, true)) {
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);
        runLoop(window, message);
    }

    mainApp.release();
    mainApp.hwnd = nullptr;
    setKeyStateQuery(nullptr);
    if (IsWindow(window))
        DestroyWindow(window);
    UnregisterClassW(kClassName, instance);
    // 0 from PostQuitMessage(0), and 0 after a failed start-up, since the record was zeroed.
    return static_cast<int>(message.wParam);
}
