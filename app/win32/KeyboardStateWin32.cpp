#include "app/win32/KeyboardStateWin32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::int16_t win32KeyState(int virtualKey) {
    return GetKeyState(virtualKey);
}
