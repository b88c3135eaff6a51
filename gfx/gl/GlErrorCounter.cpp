// Counts OpenGL errors through KHR_debug's message callback, or glGetError after each swap where
// the driver lacks the extension, and reports the count with the number of frames at exit.
#include "gfx/gl/GlErrorCounter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/gl/GlApi.h"

namespace gfx::gl {

namespace {

// The first errors are printed word for word at exit; the rest are only counted.
constexpr int kKeptMessages = 5;
constexpr std::size_t kMessageLength = 240;

struct Counter {
    bool installed = false;
    bool pollGetError = false;
    std::uint64_t errors = 0;
    std::uint64_t frames = 0;
    char messages[kKeptMessages][kMessageLength] = {};
};
Counter counter;

void keepMessage(const char* text) {
    if (counter.errors <= kKeptMessages)
        std::snprintf(counter.messages[counter.errors - 1], kMessageLength, "%s", text);
}

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                               const void*) {
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    ++counter.errors;
    keepMessage(message ? message : "(no message)");
}

void drainGetError() {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ++counter.errors;
        char text[32];
        std::snprintf(text, sizeof text, "glGetError 0x%04X", error);
        keepMessage(text);
    }
}

// Runs at exit, when no context is current any more: it only prints.
void report() {
    std::fprintf(stderr, "fluid: GL errors %llu, frames %llu\n",
                 static_cast<unsigned long long>(counter.errors),
                 static_cast<unsigned long long>(counter.frames));
    const std::uint64_t kept = counter.errors < kKeptMessages ? counter.errors : kKeptMessages;
    for (std::uint64_t i = 0; i < kept; ++i)
        std::fprintf(stderr, "fluid: GL error: %s\n", counter.messages[i]);
}

bool hasDebugOutput() {
#if defined(FLUID_GL_LOADER_GLAD) || defined(__EMSCRIPTEN__)
    return false;
#else
    return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
#endif
}

}  // namespace

bool glErrorCountingWanted() {
    static const bool wanted = [] {
        const char* value = std::getenv("FLUID_GL_ERRORS");
        return value && std::strcmp(value, "1") == 0;
    }();
    return wanted;
}

void installGlErrorCounter() {
    if (!glErrorCountingWanted())
        return;
    if (hasDebugOutput()) {
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous: the callback runs inside the call that failed, on the program's thread.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        glDebugMessageCallback(onDebugMessage, nullptr);
        counter.pollGetError = false;
    } else {
        counter.pollGetError = true;
    }
    if (!counter.installed) {
        counter.installed = true;
        std::atexit(report);
    }
}

void noteGlFrame() {
    if (!counter.installed)
        return;
    ++counter.frames;
    if (counter.pollGetError)
        drainGetError();
}

std::uint64_t glErrorCount() {
    return counter.errors;
}

std::uint64_t glFrameCount() {
    return counter.frames;
}

}  // namespace gfx::gl
