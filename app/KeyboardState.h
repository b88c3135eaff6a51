// The keyboard as the simulation and the scene ask for it: the live state of a key, by
// virtual-key code, read from SDL's keyboard state (current as of the last event pump), held
// also for one frame after a press that came and went between two frames (KeyTaps.h).
#pragma once

#include <cstdint>

#include <SDL_events.h>
#include <SDL_keycode.h>

// The key that produces a virtual-key code's symbol in the current layout; SDLK_UNKNOWN for codes
// the program never reads.
SDL_Keycode keycodeForVirtualKey(int virtualKey);

// The virtual-key code of a key the program reads, from its symbol; 0 for any other key.
int virtualKeyForKeycode(SDL_Keycode key);

// Notes a key press taken from the event queue (auto-repeats of a held key are not presses).
void noteKeyEvent(const SDL_Event& event);
// Called after every frame: the presses noted before it have been seen.
void keyboardFrameDone();

// 0x80 while the key is held, or when it was pressed since the last frame; else 0: the form of
// the key-state query.
std::int16_t sdlKeyState(int virtualKey);
