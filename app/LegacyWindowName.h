// The window's legacy X11 name. SDL writes the title as UTF-8 into _NET_WM_NAME, which is right,
// but also into WM_NAME typed STRING (Latin-1), so tools that read WM_NAME show the Japanese
// title garbled. This rewrites WM_NAME (and WM_ICON_NAME) as COMPOUND_TEXT, which carries
// Japanese as the ICCCM asks.
#pragma once

#include <SDL_video.h>

// On an X11 window: sets WM_NAME and WM_ICON_NAME to the UTF-8 title as COMPOUND_TEXT. False when
// the window is not an X11 window or the text could not be converted; the window keeps SDL's
// names then.
bool setLegacyWindowName(SDL_Window* window, const char* utf8Title);
