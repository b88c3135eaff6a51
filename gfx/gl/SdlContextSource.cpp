// The OpenGL backend's contexts from SDL2: SDL's video subsystem, OpenGL contexts on SDL windows,
// the capability probe on a hidden window of its own, swap interval, display refresh rate and
// buffer swaps. The only file of the OpenGL backend that talks to SDL.
#include "gfx/gl/SdlContextSource.h"

#include <new>

#include <SDL.h>

#include "gfx/gl/ContextSource.h"
#include "gfx/gl/GlErrorCounter.h"

namespace gfx {

namespace gl {

namespace {

void setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // A debug context only when OpenGL errors are to be counted (GlErrorCounter.h).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS,
                        glErrorCountingWanted() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // The window needs no depth buffer: the device draws into its own back buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

class SdlContext final : public Context {
public:
    SdlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~SdlContext() override {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

    WindowHandle window() const override { return window_; }
    void drawableSize(int& width, int& height) const override {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }
    bool setSwapInterval(int interval) override {
        return SDL_GL_SetSwapInterval(interval) == 0 && SDL_GL_GetSwapInterval() == interval;
    }
    int refreshRate() const override {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            return mode.refresh_rate;
        return 0;
    }
    void swap() override {
        SDL_GL_SwapWindow(window_);
        noteGlFrame();
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};

class SdlContextSource final : public ContextSource {
public:
    bool start(std::string& error) override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        error = SDL_GetError();
        return false;
    }
    void stop() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    ContextOffer probe() override {
        ContextOffer offer;
        setContextAttributes();
        SDL_Window* window =
            SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return offer;
        SDL_GLContext context = SDL_GL_CreateContext(window);
        const bool core33 = context != nullptr;
        if (!context) {
            // No 3.3 core context: ask for whatever the driver offers and see what that is.
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            context = SDL_GL_CreateContext(window);
        }
        if (context) {
            SDL_GL_MakeCurrent(window, context);
            offer = offerOfCurrentContext(core33);
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
        setContextAttributes();
        return offer;
    }

    std::unique_ptr<Context> createContext(WindowHandle handle, std::string& error) override {
        auto* window = static_cast<SDL_Window*>(handle);
        setContextAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_GL_MakeCurrent(window, context);
        installGlErrorCounter();
        auto* owned = new (std::nothrow) SdlContext(window, context);
        if (!owned) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
            error = "no memory for the context";
            return nullptr;
        }
        return std::unique_ptr<Context>(owned);
    }
};

}  // namespace

ContextSource& defaultContextSource() {
    static SdlContextSource source;
    return source;
}

}  // namespace gl

bool prepareWindowSystem() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    gl::setContextAttributes();
    return true;
}

}  // namespace gfx
