// The keyboard on the web page: key events listened for on the browser window (so no click on
// the canvas is needed first), kept per virtual-key code for the key-state query.
#pragma once

#include <cstdint>

// Starts listening for key presses and releases on the window, and for the page losing the
// focus (which releases every key). False when the browser refused a listener.
bool listenToPageKeyboard();
void stopListeningToPageKeyboard();

// An on-screen control pressing (down) or releasing a key: the same key state and the same kept
// press as the keyboard's, held apart from the keyboard's so that each releases only its own.
// Ignored while the keyboard is not listened to (before the start, after the end).
void setPageControlKey(int virtualKey, bool down);

// Called after every animation frame: the presses before it have been seen.
void pageKeyboardFrameDone();

// 0x80 while the key is held, or when it was pressed since the last frame; else 0: the form of
// the key-state query.
std::int16_t pageKeyState(int virtualKey);
