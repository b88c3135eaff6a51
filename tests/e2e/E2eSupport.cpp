// The end-to-end tests' own helpers on top of tools/lib/process. Screens are captured with
// ImageMagick's import as binary PPM, which needs no image library to read.
#include "E2eSupport.h"

#include <sstream>

namespace e2e {

process::ChildSetup programSetup(const std::string& program, const std::string& workingDirectory,
                                 const std::string& display, const std::string& stderrPath) {
    process::ChildSetup setup;
    setup.program = program;
    setup.workingDirectory = workingDirectory;
    setup.stderrPath = stderrPath;
    // An entry without a value takes the variable out of the child's environment, so an empty
    // display leaves DISPLAY unset instead of set to an empty string.
    setup.environment = {{"DISPLAY", display.empty() ? std::nullopt : std::optional(display)},
                         {"SDL_VIDEODRIVER", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
    return setup;
}

process::CommandResult runCommand(const std::string& display, const std::string& command) {
    // The shell applies the assignment and the redirection to one simple command, so in a pipeline
    // or list they would not cover every part. The text is passed unquoted.
    return process::runCommand("DISPLAY=" + display + " " + command + " 2>/dev/null");
}

Image captureScreen(const std::string& display, int x, int y, int width, int height) {
    Image image;
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(x) + "+" + std::to_string(y);
    // Eight bits a sample give the maximum of 255 and the three bytes per pixel that the parsing
    // below relies on.
    const process::CommandResult capture = runCommand(
        display, "import -silent -window root -crop " + crop + " +repage -depth 8 ppm:-");
    const std::string& data = capture.output;
    // Binary PPM: "P6", width, height, maximum 255, one whitespace, then the pixels.
    std::istringstream header(data);
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    header >> magic >> w >> h >> maxValue;
    // A failed header read leaves a value that is refused here, so the position taken next is
    // valid.
    if (capture.exitCode != 0 || magic != "P6" || maxValue != 255 || w <= 0 || h <= 0)
        return image;
    // For "P6\n640 480\n255\n" reading stops at 14, and the pixels start at 15.
    const std::size_t offset = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (data.size() < offset + 3 * count)
        return image;
    // The size is set only once all pixel bytes are known to be there, so callers can take width 0
    // as failure.
    image.width = w;
    image.height = h;
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        image.pixels[i] = {static_cast<std::uint8_t>(data[offset + 3 * i]),
                           static_cast<std::uint8_t>(data[offset + 3 * i + 1]),
                           static_cast<std::uint8_t>(data[offset + 3 * i + 2])};
    }
    return image;
}

}  // namespace e2e
