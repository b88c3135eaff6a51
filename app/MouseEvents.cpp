#include "app/MouseEvents.h"

#include "scene/MouseMotion.h"

void gatherMouseMotion(const SDL_Event& event, SDL_Window* window) {
    const Uint32 windowID = SDL_GetWindowID(window);
    if (event.type == SDL_MOUSEMOTION && event.motion.windowID == windowID &&
        (event.motion.state & SDL_BUTTON_LMASK) != 0) {
        addMouseDrag(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
    } else if (event.type == SDL_MOUSEWHEEL && event.wheel.windowID == windowID) {
        // preciseY carries the fractions of smooth wheels and touchpads; positive is away from
        // the user unless the system reports the direction flipped.
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        addMouseWheel(notches);
    }
}
