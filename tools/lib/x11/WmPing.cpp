/*
 * Sends WM_PROTOCOLS client messages to a window and pairs each ping with its answer. A ping
 * carries the caller's serial and the window; the client returns it to the root, where the
 * constructor's event selection brings it to this connection. Callers either pass their own events
 * to answerIn or let sendAndWait block and read the queue.
 */
#include "tools/lib/x11/WmPing.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

namespace x11 {

void sendWmProtocol(Display* display, Window window, Atom protocol, long value) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = value;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

WmPing::WmPing(Display* display, Window window)
    : display_(display),
      window_(window),
      wmProtocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      ping_(XInternAtom(display, "_NET_WM_PING", False)) {
    // The client sends its answer to the root with the substructure masks.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
}

bool WmPing::supported() const {
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    // The list is allocated only on success, so it is freed inside this branch; a failed query
    // counts as no support.
    if (XGetWMProtocols(display_, window_, &protocols, &count)) {
        found = std::find(protocols, protocols + count, ping_) != protocols + count;
        XFree(protocols);
    }
    return found;
}

void WmPing::send(long serial) const {
    sendWmProtocol(display_, window_, ping_, serial);
}

std::optional<long> WmPing::answerIn(const XEvent& event) const {
    if (event.type == ClientMessage && event.xclient.message_type == wmProtocols_ &&
        static_cast<Atom>(event.xclient.data.l[0]) == ping_ &&
        static_cast<Window>(event.xclient.data.l[2]) == window_)
        return event.xclient.data.l[1];
    return std::nullopt;
}

bool WmPing::sendAndWait(long serial, std::chrono::duration<double> timeout) const {
    send(serial);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // An empty optional never equals a serial, so unrelated events and late answers to
            // earlier pings both fall through.
            if (answerIn(event) == serial)
                return true;
        }
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        // Waking at least every 50 ms lets the outer loop check the deadline even when no event
        // comes.
        poll(&descriptor, 1, 50);
    }
    return false;
}

}  // namespace x11
