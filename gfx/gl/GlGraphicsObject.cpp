// The OpenGL graphics object; see GlGraphicsObject.h.
#include "gfx/gl/GlGraphicsObject.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlStates.h"

namespace gfx::gl {

namespace {

// Looks for the name anywhere in the string, since drivers add details around it; the match is
// case-sensitive.
bool isSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

// Where no refresh rate can be had, the common one.
constexpr int kFallbackRefreshRate = 60;

}  // namespace

const ContextOffer& GlGraphicsObject::offer() {
    // If the probe throws, offer_ stays empty and the next call probes again.
    if (!offer_)
        offer_ = source_.probe();
    return *offer_;
}

// Without memory for the probe nothing is known of the context: no capabilities, no name.
Result GlGraphicsObject::getDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) {
    if (!caps || adapter != 0 || type != kDeviceHal)
        return kFail;
    try {
        caps->vertexShaderVersion = offer().vertexShaderVersion;
    } catch (const std::bad_alloc&) {
        return kFail;
    }
    return kOk;
}

Result GlGraphicsObject::getAdapterIdentifier(unsigned adapter, std::uint32_t,
                                              AdapterIdentifier* identifier) {
    if (!identifier || adapter != 0)
        return kFail;
    // Zeroing the whole field and copying at most its size less one keeps the text terminated
    // however long the name is. If the probe runs out of memory, the description is left empty.
    std::memset(identifier->description, 0, sizeof identifier->description);
    try {
        const std::string& renderer = offer().renderer;
        std::strncpy(identifier->description, renderer.c_str(), sizeof identifier->description - 1);
    } catch (const std::bad_alloc&) {
        return kFail;
    }
    return kOk;
}

void GlGraphicsObject::release() {
    // The source is a reference and outlives this object, so it is stopped here, not deleted.
    source_.stop();
    delete this;
}

Result GlGraphicsObject::createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                                      std::uint32_t flags, PresentParameters* p, Device** device) {
    if (!device)
        return kFail;
    *device = nullptr;
    // Out of memory is a failed creation, which the caller may try again.
    try {
        // An exception leaves *device null, as set above.
        return makeDevice(adapter, type, focusWindow, flags, p, device);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "gfx: no memory for the device\n");
        return kFail;
    }
}

Result GlGraphicsObject::makeDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                                    std::uint32_t, PresentParameters* p, Device** device) {
    // The window in the parameters wins over the focus window. Null parameters get past this line
    // and are refused by the next.
    const WindowHandle window = p && p->deviceWindow ? p->deviceWindow : focusWindow;
    if (!p || !window || adapter != 0 || type != kDeviceHal)
        return kFail;
    if (p->backBufferFormat != kFormatA8R8G8B8 && p->backBufferFormat != kFormatX8R8G8B8)
        return kFail;
    if (p->multiSampleType != 0 || p->windowed == 0)
        return kFail;  // no multisampling, no full screen
    // Stays 0 when no depth buffer is asked for, which init() takes as none. A depth format
    // without an OpenGL match fails before any context is made.
    GLenum depthFormat = 0;
    if (p->enableAutoDepthStencil && !glDepthFormat(p->autoDepthStencilFormat, depthFormat))
        return kFail;
    // Any other interval value presents without waiting for the retrace.
    const bool vsync = p->presentationInterval == kPresentIntervalOne ||
                       p->presentationInterval == kPresentIntervalDefault;

    std::string error;
    std::unique_ptr<Context> context = source_.createContext(window, error);
    if (!context) {
        std::fprintf(stderr, "gfx: no OpenGL 3.3 core context: %s\n", error.c_str());
        return kFail;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // OpenGL 3.3, or OpenGL ES 3.0 (WebGL2), whose shading language serves the same effect.
    const int minorNeeded = FLUID_GL_ES ? 0 : 3;
    // The minor version counts only when the major is 3: on the desktop 3.2 is refused and 4.0
    // accepted, while OpenGL ES passes from 3.0.
    if (major < 3 || (major == 3 && minor < minorNeeded))
        return kFail;
    // The device owns the context from here, so each failure below must release the device, whose
    // single reference then ends both.
    auto* d = new GlDevice(std::move(context));
    bool ready = false;
    try {
        ready = d->init(*p, depthFormat);
    } catch (const std::bad_alloc&) {
        d->release();
        // Passed on so that createDevice reports the lack of memory.
        throw;
    }
    if (!ready) {
        std::fprintf(stderr, "gfx: the back buffer could not be made\n");
        d->release();
        return kFail;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Asked for in both cases: without vsync the interval is set to 0 instead of being left at the
    // driver's default.
    const bool intervalSet = d->context().setSwapInterval(vsync ? 1 : 0);
    // A web page is paced by the browser's requestAnimationFrame, never by the device.
    if (!FLUID_GL_ES && vsync && (!intervalSet || isSoftwareRenderer(renderer ? renderer : ""))) {
        int refresh = d->context().refreshRate();
        // Catches an unknown rate, which would otherwise divide by zero or give a negative period.
        if (refresh <= 0)
            refresh = kFallbackRefreshRate;
        // Whole nanoseconds: 60 Hz gives 16666666.
        d->setPacing(std::chrono::nanoseconds(std::chrono::seconds(1)) / refresh);
    }
    *device = d;
    return kOk;
}

}  // namespace gfx::gl
