// The native message box through SDL2; owner is an SDL_Window*.
#include <SDL.h>

#include "gfx/platform/NativeMessageBox.h"

namespace platform {

void showNativeMessageBox(void* owner, const char* title, const char* body) {
    // Fails without a display; the caller's stderr copy then carries the message alone.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, body, static_cast<SDL_Window*>(owner));
}

}  // namespace platform
