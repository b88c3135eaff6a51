// What the Windows end-to-end test asks the window system, run under the same wine as the
// program (a console program; its answers go to stdout as UTF-8 lines):
//
//   fluid_win32_probe window CLASS SECONDS   waits for a visible window of CLASS; prints
//                                           "screen W H", "frame X Y W H", "client X Y W H",
//                                           "expected-frame X Y W H" (the outer frame of a
//                                           centred 640 x 480 client area) and "title TEXT"
//   fluid_win32_probe message-box SECONDS    waits for a message box; prints "caption TEXT",
//                                           "text TEXT" and "program-window none|hidden|visible"
//                                           (the window of class sampleClass), then presses OK
//   fluid_win32_probe resize CLASS W H       gives the window of CLASS a W x H client area, as a
//                                           user dragging its border would; prints "client X Y W H"
//   fluid_win32_probe close CLASS            sends the window of CLASS a close request
//   fluid_win32_probe minimise CLASS         minimises the window of CLASS, as its title bar's
//                                           button does; prints "iconic 1" once it is
//   fluid_win32_probe restore CLASS          restores it; prints "iconic 0" once it is
//
// Exit status 0 on success, 1 when nothing was found in time, 2 for bad arguments.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string narrow(const std::wstring& wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length) - 1);
    return utf8;
}

std::wstring widen(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return wide;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

// Polls every 100 ms until find() gives a window or the time is up.
template <class Find>
HWND waitFor(double seconds, Find find) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (;;) {
        if (HWND window = find())
            return window;
        if (GetTickCount64() >= deadline)
            return nullptr;
        Sleep(100);
    }
}

int probeWindow(const std::wstring& className, double seconds) {
    const HWND window = waitFor(seconds, [&]() -> HWND {
        HWND w = FindWindowW(className.c_str(), nullptr);
        return w && IsWindowVisible(w) ? w : nullptr;
    });
    if (!window)
        return 1;
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT expected{0, 0, 640, 480};
    AdjustWindowRect(&expected, WS_OVERLAPPEDWINDOW, FALSE);
    const int w = expected.right - expected.left, h = expected.bottom - expected.top;
    std::printf("screen %d %d\n", screenWidth, screenHeight);
    std::printf("frame %ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    std::printf("expected-frame %d %d %d %d\n", (screenWidth - w) / 2, (screenHeight - h) / 2, w,
                h);
    std::printf("title %s\n", narrow(windowText(window)).c_str());
    return 0;
}

int probeMessageBox(double seconds) {
    const HWND box = waitFor(seconds, []() -> HWND {
        HWND w = FindWindowW(L"#32770", nullptr);  // the dialog class of message boxes
        return w && IsWindowVisible(w) ? w : nullptr;
    });
    if (!box)
        return 1;
    std::printf("caption %s\n", narrow(windowText(box)).c_str());
    // The message is the static control of id 0xFFFF.
    std::printf("text %s\n", narrow(windowText(GetDlgItem(box, 0xFFFF))).c_str());
    const HWND program = FindWindowW(L"sampleClass", nullptr);
    std::printf("program-window %s\n", !program                   ? "none"
                                       : IsWindowVisible(program) ? "visible"
                                                                  : "hidden");
    std::fflush(stdout);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int probeResize(const std::wstring& className, int width, int height) {
    const HWND window = FindWindowW(className.c_str(), nullptr);
    if (!window)
        return 1;
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
}

int probeClose(const std::wstring& className) {
    const HWND window = FindWindowW(className.c_str(), nullptr);
    if (!window)
        return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

// ShowWindow from another process is what a task bar does with a window it minimises or
// restores; the probe then reads the state back.
int probeShow(const std::wstring& className, int command) {
    const HWND window = FindWindowW(className.c_str(), nullptr);
    if (!window)
        return 1;
    ShowWindow(window, command);
    const bool wantIconic = command == SW_MINIMIZE;
    const HWND reached = waitFor(10.0, [&]() -> HWND {
        return (IsIconic(window) != FALSE) == wantIconic ? window : nullptr;
    });
    std::printf("iconic %d\n", IsIconic(window) ? 1 : 0);
    return reached ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "window" && argc == 4)
        return probeWindow(widen(argv[2]), std::atof(argv[3]));
    if (command == "message-box" && argc == 3)
        return probeMessageBox(std::atof(argv[2]));
    if (command == "resize" && argc == 5)
        return probeResize(widen(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "close" && argc == 3)
        return probeClose(widen(argv[2]));
    if (command == "minimise" && argc == 3)
        return probeShow(widen(argv[2]), SW_MINIMIZE);
    if (command == "restore" && argc == 3)
        return probeShow(widen(argv[2]), SW_RESTORE);
    std::fprintf(stderr,
                 "usage: fluid_win32_probe window CLASS SECONDS | message-box SECONDS | "
                 "close CLASS | minimise CLASS | restore CLASS\n");
    return 2;
}
