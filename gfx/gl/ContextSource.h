// Where the OpenGL backend's contexts come from. The device and the graphics object make no
// window-system call of their own: they ask a context source, so that another source (EGL
// without a window for a headless recorder, a browser canvas, WGL on Windows) can sit beside the
// SDL2 one without touching them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/GraphicsApi.h"

namespace gfx::gl {

// What the best context the window system gives can do.
struct ContextOffer {
    // 3.0 for an OpenGL 3.3 core context, 2.0 for OpenGL 2.0 to 3.2, 0.0 for anything older or
    // for no context at all (see vertexShaderVersion in GraphicsApi.h).
    std::uint32_t vertexShaderVersion = 0;
    // GL_RENDERER of that context.
    std::string renderer = "unknown OpenGL renderer";
};

// An OpenGL 3.3 core context on one window, current on the creating thread. Destroying it makes
// it not current and deletes it.
class Context {
public:
    virtual ~Context() = default;
    // The window the context draws to.
    virtual WindowHandle window() const = 0;
    // Size of the window's drawable in pixels.
    virtual void drawableSize(int& width, int& height) const = 0;
    // Sets how many retraces a swap waits for; true when the driver took exactly that interval.
    virtual bool setSwapInterval(int interval) = 0;
    // Refresh rate of the display the window is on, in Hz; 0 when it cannot be told.
    virtual int refreshRate() const = 0;
    // Shows the window's back buffer.
    virtual void swap() = 0;
    // True while the window system has taken the context away with everything made on it, as a
    // browser may do with a WebGL context at any time. Nothing made on a lost context may be used
    // or deleted any more: its names died with it. A desktop context is never lost.
    virtual bool lost() const { return false; }
};

class ContextSource {
public:
    // Starts the window system for a graphics object (counted: each start wants its stop).
    // False, with error telling why, when there is none (no display).
    virtual bool start(std::string& error) = 0;
    virtual void stop() = 0;
    // Tries for an OpenGL 3.3 core context, else the best context there is, and tells what it
    // offers. Leaves no context current.
    virtual ContextOffer probe() = 0;
    // Creates an OpenGL 3.3 core context on window and makes it current; null, with error
    // telling why, when the system gives none.
    virtual std::unique_ptr<Context> createContext(WindowHandle window, std::string& error) = 0;

protected:
    ~ContextSource() = default;
};

// The source of the OpenGL backend, defined by the one context source the library is built with
// (SdlContextSource.cpp).
ContextSource& defaultContextSource();

// What the context current now offers; core33 tells whether it was asked for as 3.3 core. For
// the sources' probes.
ContextOffer offerOfCurrentContext(bool core33);

}  // namespace gfx::gl
