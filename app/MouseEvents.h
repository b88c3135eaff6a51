// The mouse events of the program's window that move the camera: motion with the left button
// held and the wheel, added to the pending mouse motion that the next frame takes. Every other
// mouse event, and those of other windows, change nothing.
#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

void gatherMouseMotion(const SDL_Event& event, SDL_Window* window);
