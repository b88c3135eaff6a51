// The mouse messages of the program's window that move the camera: moving with the left button
// held (the window captures the mouse from the press to the release, so a drag goes on outside
// it) and the wheel, added to the pending mouse motion that the next frame takes.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// True when the message was one of those and has been handled (its result is 0).
bool handleMouseMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
