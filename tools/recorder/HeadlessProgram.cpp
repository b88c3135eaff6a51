// The program's start-up and frames on the headless EGL device. Start-up failures, which the
// program shows as message boxes, are kept as one error line, since no one sees a box here.
#include "tools/recorder/HeadlessProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include "gfx/MessageBox.h"
#include "gfx/Render.h"
#include "gfx/gl/EglContextSource.h"
#include "gfx/gl/ReadBackBuffer.h"
#include "gfx/platform/ExecutableDirectory.h"

namespace {

// Start-up shows its failures as message boxes; here there is nobody to show them to, so the
// last one is kept for the error line.
std::string lastMessage;

void keepMessage(void*, const char* text, const char* caption) {
    lastMessage = text ? text : "";
    if (caption && *caption)
        lastMessage = std::string(caption) + ": " + lastMessage;
    for (char& c : lastMessage)
        if (c == '\n')
            c = ' ';
}

// Runs body with the executable's directory as the working directory, then returns to the
// one before: the scene loads its textures by relative name, and they ship beside the tool.
template <class Body>
bool inExecutableDirectory(Body body) {
    const std::string directory = platform::executableDirectory();
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool moved = !directory.empty() && previous >= 0 && ::chdir(directory.c_str()) == 0;
    const bool result = body();
    if (moved && ::fchdir(previous) != 0)
        lastMessage = "cannot return to the working directory";
    if (previous >= 0)
        ::close(previous);
    return result;
}

}  // namespace

bool HeadlessProgram::start(std::string& error) {
    std::string missing;
    if (!gfx::headlessContextAvailable(missing)) {
        error = "no headless OpenGL device: " + missing;
        return false;
    }
    setMessageBoxSink(keepMessage);
    lastMessage.clear();
    started_ = true;
    bool ready = render.init(gfx::kHeadlessWindow, kWidth, kHeight, true);
    if (ready)
        ready = inExecutableDirectory([this] { return game_.init(); });
    setMessageBoxSink(nullptr);
    if (!ready) {
        error = "start-up failed: " + (lastMessage.empty() ? "no message" : lastMessage);
        stop();
    }
    return ready;
}

bool HeadlessProgram::picture(std::vector<std::uint8_t>& rgba) {
    unsigned width = 0, height = 0;
    return gfx::readBackBuffer(render.device, rgba, width, height) && width == kWidth &&
           height == kHeight;
}

void HeadlessProgram::finishDrawing() {
    gfx::finishDrawing(render.device);
}

void HeadlessProgram::stop() {
    if (!started_)
        return;
    started_ = false;
    game_.release();
    render.release();
}
