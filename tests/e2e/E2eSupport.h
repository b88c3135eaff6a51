// What the end-to-end tests of the two programs add to the shared process support
// (tools/lib/process, which starts Xvfb and the programs): how a program under test is started,
// shell commands on the test's display (xdotool, xwininfo, xprop), and screen captures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/process/ChildProcess.h"

namespace e2e {

// A program under test started in workingDirectory with DISPLAY set (removed when display is
// empty) and its stderr written to stderrPath, stdout discarded. SDL_VIDEODRIVER and
// WAYLAND_DISPLAY are removed: the programs must choose their video driver themselves.
process::ChildSetup programSetup(const std::string& program, const std::string& workingDirectory,
                                 const std::string& display, const std::string& stderrPath);

// Runs a shell command with DISPLAY set; its stderr is discarded.
process::CommandResult runCommand(const std::string& display, const std::string& command);

struct Rgb {
    std::uint8_t r, g, b;
};

// An RGB image captured from the screen.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The screen's pixels in the rectangle (x, y, width, height); empty on failure.
Image captureScreen(const std::string& display, int x, int y, int width, int height);

}  // namespace e2e
