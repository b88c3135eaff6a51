// The keyboard as the simulation and the scene ask for it on Windows: GetKeyState, the state of
// a key as of the messages the program's thread has taken from its queue, held also for one
// frame after a press that came and went between two frames (KeyTaps.h).
#pragma once

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Notes a key press from a window message (auto-repeats of a held key are not presses).
void noteKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
// Called after every frame: the presses noted before it have been seen.
void keyboardFrameDone();

// GetKeyState's answer (bit 0x80 of the low byte, and the sign, set while the key is held), with
// bit 0x80 added when the key was pressed since the last frame.
std::int16_t win32KeyState(int virtualKey);
