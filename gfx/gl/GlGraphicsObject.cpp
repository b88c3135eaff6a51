// The OpenGL graphics object; see GlGraphicsObject.h.
#include "gfx/gl/GlGraphicsObject.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlStates.h"

namespace gfx::gl {

namespace {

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
    if (!offer_)
        offer_ = source_.probe();
    return *offer_;
}

Result GlGraphicsObject::getDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) {
    if (!caps || adapter != 0 || type != kDeviceHal)
        return kFail;
    caps->vertexShaderVersion = offer().vertexShaderVersion;
    return kOk;
}

Result GlGraphicsObject::getAdapterIdentifier(unsigned adapter, std::uint32_t,
                                              AdapterIdentifier* identifier) {
    if (!identifier || adapter != 0)
        return kFail;
    const std::string& renderer = offer().renderer;
    std::memset(identifier->description, 0, sizeof identifier->description);
    std::strncpy(identifier->description, renderer.c_str(), sizeof identifier->description - 1);
    return kOk;
}

void GlGraphicsObject::release() {
    source_.stop();
    delete this;
}

Result GlGraphicsObject::createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                                      std::uint32_t, PresentParameters* p, Device** device) {
    if (!device)
        return kFail;
    *device = nullptr;
    const WindowHandle window = p && p->deviceWindow ? p->deviceWindow : focusWindow;
    if (!p || !window || adapter != 0 || type != kDeviceHal)
        return kFail;
    if (p->backBufferFormat != kFormatA8R8G8B8 && p->backBufferFormat != kFormatX8R8G8B8)
        return kFail;
    if (p->multiSampleType != 0 || p->windowed == 0)
        return kFail;  // no multisampling, no full screen
    GLenum depthFormat = 0;
    if (p->enableAutoDepthStencil && !glDepthFormat(p->autoDepthStencilFormat, depthFormat))
        return kFail;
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
    if (major < 3 || (major == 3 && minor < 3))
        return kFail;
    auto* d = new GlDevice(std::move(context));
    if (!d->init(*p, depthFormat)) {
        std::fprintf(stderr, "gfx: the back buffer could not be made\n");
        d->release();
        return kFail;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool intervalSet = d->context().setSwapInterval(vsync ? 1 : 0);
    if (vsync && (!intervalSet || isSoftwareRenderer(renderer ? renderer : ""))) {
        int refresh = d->context().refreshRate();
        if (refresh <= 0)
            refresh = kFallbackRefreshRate;
        d->setPacing(std::chrono::nanoseconds(std::chrono::seconds(1)) / refresh);
    }
    *device = d;
    return kOk;
}

}  // namespace gfx::gl
