#include "app/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

namespace {
constexpr char kDisplayLostLine[] =
    "window: the connection to the X server was lost (the server ended or the display was "
    "closed); the program ends\n";

// Xlib calls this from inside a call whose connection is broken and ends the process if it
// returns, so it only writes its line and leaves: write() and _exit() need nothing from Xlib or
// from the program's state, and no destructor or atexit handler runs into the dead connection.
int displayLost(Display*) {
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, kDisplayLostLine, sizeof kDisplayLostLine - 1);
    _exit(0);
}
}  // namespace

void endCleanlyWhenTheDisplayIsLost() {
    // A write to the socket of a server that has gone would raise SIGPIPE and kill the program
    // (exit status 141) before Xlib sees the error; ignored, the write fails with EPIPE and Xlib
    // calls the handler above.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(displayLost);
}
