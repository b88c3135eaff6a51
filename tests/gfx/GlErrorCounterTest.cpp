// The opt-in count of OpenGL errors on a real context under Xvfb. CTest runs the cases named
// Counting with FLUID_GL_ERRORS=1 and those named NotCounting without it: with the variable the
// context is a debug one, errors are counted (other debug messages are not), swaps are counted
// and the figures are printed at exit; without it the context is an ordinary one and nothing is
// counted.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/gl/ContextSource.h"
#include "gfx/gl/GlErrorCounter.h"
#include "gfx/gl/SdlContextSource.h"

namespace {

// A hidden window with the backend's context current on it.
struct Window {
    SDL_Window* window = nullptr;
    std::unique_ptr<gfx::gl::Context> context;
    std::string error;

    bool open() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || !gfx::prepareWindowSystem())
            return false;
        window = SDL_CreateWindow("gl errors", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return false;
        context = gfx::gl::defaultContextSource().createContext(window, error);
        return context != nullptr;
    }
    ~Window() {
        context.reset();
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

bool debugContext() {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    return (flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
}

// Two calls that OpenGL must refuse: an unknown capability and a texture name never made.
void makeTwoErrors() {
    glEnable(0xFFFF);
    glBindTexture(GL_TEXTURE_2D, 123456);
}

}  // namespace

TEST(Counting, ErrorsAndFramesAreCountedOtherMessagesAreNot) {
    ASSERT_TRUE(gfx::gl::glErrorCountingWanted()) << "run with FLUID_GL_ERRORS=1";
    Window w;
    ASSERT_TRUE(w.open()) << SDL_GetError() << " " << w.error;
    EXPECT_TRUE(debugContext());

    const std::uint64_t errors = gfx::gl::glErrorCount();
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(gfx::gl::glErrorCount(), errors) << "a valid call";
    const char marker[] = "a message of the program's own";
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 1,
                         GL_DEBUG_SEVERITY_NOTIFICATION, -1, marker);
    EXPECT_EQ(gfx::gl::glErrorCount(), errors) << "a debug message that is no error";
    makeTwoErrors();
    EXPECT_EQ(gfx::gl::glErrorCount(), errors + 2);

    const std::uint64_t frames = gfx::gl::glFrameCount();
    w.context->swap();
    w.context->swap();
    EXPECT_EQ(gfx::gl::glFrameCount(), frames + 2);
}

// The figures reach stderr when the program ends, with the first error's wording.
TEST(Counting, FiguresArePrintedAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Window w;
            if (!w.open())
                std::exit(3);
            makeTwoErrors();
            w.context->swap();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "fluid: GL errors 2, frames 1\nfluid: GL error: .+");
}

TEST(NotCounting, OrdinaryContextAndNoCount) {
    ASSERT_FALSE(gfx::gl::glErrorCountingWanted()) << "run without FLUID_GL_ERRORS";
    Window w;
    ASSERT_TRUE(w.open()) << SDL_GetError() << " " << w.error;
    EXPECT_FALSE(debugContext());
    makeTwoErrors();
    w.context->swap();
    EXPECT_EQ(gfx::gl::glErrorCount(), 0u);
    EXPECT_EQ(gfx::gl::glFrameCount(), 0u);
    // The errors stay where OpenGL keeps them, for whoever asks.
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
