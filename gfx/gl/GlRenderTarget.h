// Off-screen targets on the OpenGL device: a framebuffer object with an RGBA8 colour texture
// (which OpenGL 3.3 core and OpenGL ES 3.0 both render to) and, when asked for, a 24-bit depth
// renderbuffer, or another target's. The texture is clamped at the edges, without mipmaps, filtered
// linearly or read texel by texel. Released while the context is lost, a target forgets its names
// instead of deleting them, like every object of the device.
#pragma once

#include <memory>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/gl/GlTexture.h"

namespace gfx::gl {

// A depth renderbuffer, deleted when the last target drawing into it goes: OpenGL would detach
// it only from the framebuffer bound at the time, leaving another target that draws into it
// without depth.
struct GlDepthBuffer {
    GlDepthBuffer(GlDevice* device, GLuint id) : device(device), id(id) {}
    ~GlDepthBuffer();
    GlDepthBuffer(const GlDepthBuffer&) = delete;
    GlDepthBuffer& operator=(const GlDepthBuffer&) = delete;
    GlDevice* device;
    GLuint id;
};

class GlRenderTarget final : public RenderTarget, public DeviceChild {
public:
    GlRenderTarget(GlDevice* device, unsigned width, unsigned height);
    ~GlRenderTarget() override;
    // Makes the texture, the depth buffer and the framebuffer; false when the framebuffer is
    // not complete. With sharedDepth (another target's) the framebuffer draws into that one
    // instead of a depth buffer of its own.
    bool init(std::uint32_t flags, std::shared_ptr<GlDepthBuffer> sharedDepth = nullptr);

    Texture* texture() override { return texture_; }
    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    Result writeColor(const std::uint8_t* rgba) override;
    void release() override { delete this; }
    GLuint framebuffer() const { return framebuffer_; }
    // The depth buffer this target draws into (null: none).
    const std::shared_ptr<GlDepthBuffer>& depthBuffer() const { return depth_; }

private:
    unsigned width_, height_;
    GLuint framebuffer_ = 0;
    std::shared_ptr<GlDepthBuffer> depth_;
    GlTexture* texture_ = nullptr;
};

}  // namespace gfx::gl
