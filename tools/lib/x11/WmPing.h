// A window manager's messages to a client window over X11, as tools and tests that stand in for
// one send them: a WM_PROTOCOLS client message (WM_DELETE_WINDOW, _NET_WM_PING), and the ping's
// exchange. A client that takes _NET_WM_PING answers by sending the same message back to the root
// window, the serial and the window it names unchanged; a window manager that never hears the
// answer takes the client for hung.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>

namespace x11 {

// Sends the window a WM_PROTOCOLS message of the protocol, with value (a time, or a ping's
// serial) in its second field and the window in its third, and flushes it out.
void sendWmProtocol(Display* display, Window window, Atom protocol, long value);

// Pings one window. Listens on the root window for the answers, which arrive there (this
// replaces the events the connection selected on the root before).
class WmPing {
public:
    WmPing(Display* display, Window window);

    // Whether the window lists _NET_WM_PING among its WM_PROTOCOLS.
    bool supported() const;
    void send(long serial) const;
    // The serial of the answer the event is, when it is the window's answer to a ping.
    std::optional<long> answerIn(const XEvent& event) const;
    // Sends a ping and waits up to timeout for its answer; the other events read meanwhile are
    // dropped.
    bool sendAndWait(long serial, std::chrono::duration<double> timeout) const;

private:
    Display* display_;
    Window window_;
    Atom wmProtocols_;
    Atom ping_;
};

}  // namespace x11
