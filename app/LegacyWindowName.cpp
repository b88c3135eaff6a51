/*
 * Converts the UTF-8 title to an X text property and sets it as window and icon name over SDL's
 * own X connection.
 */
#include "app/LegacyWindowName.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool setLegacyWindowName(SDL_Window* window, const char* utf8Title) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo() needs the version filled in beforehand.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    XTextProperty name{};
    char* list[] = {const_cast<char*>(utf8Title)};
    // Compound text style: STRING where the text is Latin-1 only, COMPOUND_TEXT otherwise.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &name) != Success)
        return false;
    XSetWMName(display, info.info.x11.window, &name);
    XSetWMIconName(display, info.info.x11.window, &name);
    XFree(name.value);
    // Xlib buffers requests; this sends them now.
    XFlush(display);
    return true;
}
