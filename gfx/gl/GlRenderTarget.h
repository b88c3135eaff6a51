// Off-screen targets on the OpenGL device: a framebuffer object with an RGBA8 colour texture
// (which OpenGL 3.3 core and OpenGL ES 3.0 both render to) and, when asked for, a 24-bit depth
// renderbuffer. The texture is clamped at the edges, without mipmaps, filtered linearly or read
// texel by texel. Released while the context is lost, a target forgets its names instead of
// deleting them, like every object of the device.
#pragma once

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlTexture.h"

namespace gfx::gl {

class GlRenderTarget final : public RenderTarget, public DeviceChild {
public:
    GlRenderTarget(GlDevice* device, unsigned width, unsigned height);
    ~GlRenderTarget() override;
    // Makes the texture, the depth buffer and the framebuffer; false when the framebuffer is
    // not complete.
    bool init(std::uint32_t flags);

    Texture* texture() override { return texture_; }
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    Result writeColor(const std::uint8_t* rgba) override;
    void release() override { delete this; }
    GLuint framebuffer() const { return framebuffer_; }

private:
    unsigned width_, height_;
    GLuint framebuffer_ = 0, depthBuffer_ = 0;
    GlTexture* texture_ = nullptr;
};

}  // namespace gfx::gl
