// A private X server for the end-to-end tests and the program soak: Xvfb on a display number it
// picks itself, so that several runs side by side never share (or fight over) a display. Stopped
// when the object goes away.
#pragma once

#include <optional>
#include <string>

#include "tools/lib/process/ChildProcess.h"

namespace process {

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of width x height at 24 bits and waits until it has chosen its
    // display number; running() says whether it did.
    VirtualDisplay(int width, int height);
    // Stops the server (SIGTERM) and waits for it.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Ends the server at once with the signal (SIGKILL: as a crash would) and waits for it; the
    // programs on its display lose their connection.
    void end(int signalNumber);

    bool running() const { return server_ && server_->started() && !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N", for DISPLAY

private:
    std::optional<ChildProcess> server_;
    std::string name_;
};

}  // namespace process
