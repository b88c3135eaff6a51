// The native message box on Windows; owner is an HWND. The texts are UTF-8 and shown through
// the wide-character MessageBoxW, so the Japanese messages read right whatever the system's
// ANSI code page (an ANSI box shows them right only where that code page is 932).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "gfx/platform/NativeMessageBox.h"

namespace platform {

namespace {
std::wstring widen(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);  // without the terminating null
    return wide;
}
}  // namespace

void showNativeMessageBox(void* owner, const char* title, const char* body) {
    MessageBoxW(static_cast<HWND>(owner), widen(body).c_str(), widen(title).c_str(), MB_OK);
}

}  // namespace platform
