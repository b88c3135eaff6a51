// The keyboard as the simulation and the scene ask for it on Windows: GetKeyState, the state of
// a key as of the messages the program's thread has taken from its queue.
#pragma once

#include <cstdint>

// GetKeyState's answer: bit 0x80 of the low byte (and the sign) set while the key is held.
std::int16_t win32KeyState(int virtualKey);
