// The input side of the program soak (fluid_program_soak): finds the program's window and sends
// it what a user would, through XTest so that the X server delivers it as if it came from the
// keyboard and the mouse: random key taps and holds, left-button drags, wheel steps and resizes
// drawn from a seed, and the window manager's messages (_NET_WM_PING, WM_DELETE_WINDOW). Kept
// apart from the soak's schedule and checks, which only decide when to act and what to measure.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/lib/x11/WmPing.h"

namespace soak {

// What the driver has sent, for the soak's report.
struct InputCounts {
    std::uint64_t presses = 0;
    std::uint64_t drags = 0;
    std::uint64_t wheelSteps = 0;
    std::uint64_t resizes = 0;
};

// The program's top-level window: the viewable child of the root whose _NET_WM_PID is pid, or 0
// while there is none.
Window findProgramWindow(Display* display, pid_t pid);

// Drives the program's window. Takes the input focus and listens on the root for the answers to
// its pings when made.
class WindowDriver {
public:
    WindowDriver(Display* display, Window window, std::uint64_t seed);

    // Whether the window lists _NET_WM_PING among its WM_PROTOCOLS.
    bool supportsPing();

    // One random action; returns how long to wait before the next.
    std::chrono::milliseconds act(InputCounts& counts);

    // Holds the key down for the duration, then lets it go.
    void holdKey(KeySym symbol, std::chrono::milliseconds duration, InputCounts& counts);

    // Lets go of every key and gives the window its first size back, for a memory checkpoint.
    void restoreSize();
    void releaseAllKeys();

    void sendPing(std::uint64_t serial);
    void sendClose();

    // Handles the events waiting; returns the serial of a ping answer seen, or 0.
    std::uint64_t pingAnswer();

private:
    struct HeldKey {
        KeyCode code;
        std::chrono::steady_clock::time_point releaseAt;
    };

    void releaseDueKeys();
    void pressKey(InputCounts& counts);
    bool windowRect(int& x, int& y, int& width, int& height);
    void movePointerInside(int& px, int& py);
    void drag(InputCounts& counts);
    void wheel(InputCounts& counts);
    void resize(InputCounts& counts);

    Display* display_;
    Window window_;
    std::mt19937_64 random_;
    x11::WmPing ping_;
    Atom deleteWindow_ = 0;
    std::vector<KeyCode> codes_;
    std::vector<int> weights_;
    std::vector<HeldKey> held_;
};

}  // namespace soak
