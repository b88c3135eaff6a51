// Plays a window manager's part towards one X11 window, for the tests:
//   play_window_manager iconify <id>   what a window manager does when asked to minimise a
//                                      window: unmaps it and marks it iconic (WM_STATE) and
//                                      hidden (_NET_WM_STATE)
//   play_window_manager restore <id>   the reverse: the marks removed, the window mapped
//   play_window_manager ping <id> <s>  sends a _NET_WM_PING and waits up to s seconds for the
//                                      window's answer
// Exit status 0 when done (for ping: when answered), 1 otherwise, 2 for a wrong command line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lib/x11/WmPing.h"

namespace {
constexpr long kNormalState = 1, kIconicState = 3;

void setWmState(Display* display, Window window, long state) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const long value[2] = {state, static_cast<long>(None)};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

void setHidden(Display* display, Window window, bool hidden) {
    const Atom netWmState = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom hiddenAtom = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    if (hidden)
        XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&hiddenAtom), 1);
    else
        XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
}
}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = ((command == "iconify" || command == "restore") && argc == 3) ||
                       (command == "ping" && argc == 4);
    char* end = nullptr;
    const unsigned long window = known ? std::strtoul(argv[2], &end, 0) : 0;
    if (!known || !end || *end != '\0' || window == 0) {
        std::fprintf(stderr,
                     "usage: play_window_manager iconify|restore <window id>\n"
                     "       play_window_manager ping <window id> <seconds>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "play_window_manager: cannot open the display\n");
        return 1;
    }
    bool done = true;
    if (command == "iconify") {
        XUnmapWindow(display, window);
        setWmState(display, window, kIconicState);
        setHidden(display, window, true);
    } else if (command == "restore") {
        setHidden(display, window, false);
        setWmState(display, window, kNormalState);
        XMapWindow(display, window);
    } else {
        // Sent to the window as a window manager sends it; the answer comes back to the root.
        const x11::WmPing ping(display, window);
        done = ping.sendAndWait(4711, std::chrono::duration<double>(std::atof(argv[3])));
    }
    XSync(display, False);
    XCloseDisplay(display);
    return done ? 0 : 1;
}
