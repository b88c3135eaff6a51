// The native message box through SDL2; owner is an SDL_Window*.
#include <SDL.h>

#include "gfx/platform/NativeMessageBox.h"

namespace platform {

void showNativeMessageBox(void* owner, const char* title, const char* body) {
    // SDL's X11 box places itself over its parent from the parent's position, which a window
    // that was never shown reports wrongly (the box lands off-centre, towards the lower right).
    // Start-up boxes come before the window is shown, so a hidden owner is left out and the box
    // is centred on the screen like every ownerless one.
    SDL_Window* parent = static_cast<SDL_Window*>(owner);
    if (parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_HIDDEN) != 0)
        parent = nullptr;
    // Fails without a display; the caller's stderr copy then carries the message alone.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, body, parent);
}

}  // namespace platform
