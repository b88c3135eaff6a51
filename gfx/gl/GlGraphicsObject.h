// The OpenGL graphics object: the window system taken from the context source, its capabilities
// from a probe of the best context it gives, and devices on the program's window.
//
// The probe tries for a 3.3 core context. If it gets one, the vertex shader version reported is
// 3.0; otherwise the best context the driver gives tells what it has: OpenGL 2.0 to 3.2 report
// 2.0, anything older 0.0. The adapter description is GL_RENDERER.
#pragma once

#include <optional>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/ContextSource.h"

namespace gfx::gl {

class GlGraphicsObject final : public GraphicsObject {
public:
    // source has been started; release() stops it.
    explicit GlGraphicsObject(ContextSource& source) : source_(source) {}

    Result getDeviceCaps(unsigned adapter, DeviceType type, Caps* caps) override;
    Result getAdapterIdentifier(unsigned adapter, std::uint32_t flags,
                                AdapterIdentifier* identifier) override;
    Result createDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                        std::uint32_t behaviorFlags, PresentParameters* parameters,
                        Device** device) override;
    void release() override;

private:
    // createDevice's work; may throw std::bad_alloc, which createDevice turns into a failure.
    Result makeDevice(unsigned adapter, DeviceType type, WindowHandle focusWindow,
                      std::uint32_t behaviorFlags, PresentParameters* parameters, Device** device);
    // The probe runs once, when first asked.
    const ContextOffer& offer();

    ContextSource& source_;
    std::optional<ContextOffer> offer_;
};

}  // namespace gfx::gl
