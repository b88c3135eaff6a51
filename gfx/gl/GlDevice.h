// The OpenGL device: one context on the program's window, drawing into a back buffer of its own
// (framebuffer object, RGBA8 colour, depth of the requested format, the requested size), which
// present() copies into the window and swaps.
//
// - Render states go to GL state at once: depth test and writes, blending (factors and
//   operation), culling, line smoothing; point-sprite enable reaches the shaders as the uniform
//   gfxPointSprite. Lighting has no meaning without fixed-function and is accepted and ignored.
// - Vertex declarations are vertex array objects; draws from client memory stream the vertices
//   (and indices) through one buffer each, allocated once and grown only when a draw needs more.
// - Where the driver cannot wait for the retrace, present() waits out the rest of the display's
//   refresh period (FramePacer).
// Objects made by a device hold a reference on it until they are released, so release order is
// free. Released while the context is lost, the device and its objects forget their OpenGL names
// instead of deleting them: the names died with the context, and a lost context takes no call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/ContextSource.h"
#include "gfx/gl/FramePacer.h"
#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlPassRects.h"
#include "gfx/gl/GlScreenQuads.h"
#include "gfx/gl/GlStates.h"

namespace gfx::gl {

class GlDevice;
class GlRenderTarget;
struct GlDepthBuffer;

// Base of the objects a device makes: each holds a reference on its device.
class DeviceChild {
public:
    explicit DeviceChild(GlDevice* device);
    virtual ~DeviceChild();
    DeviceChild(const DeviceChild&) = delete;
    DeviceChild& operator=(const DeviceChild&) = delete;
    GlDevice* device() const { return device_; }

private:
    GlDevice* device_;
};

class GlDeclaration final : public VertexDeclaration, public DeviceChild {
public:
    GlDeclaration(GlDevice* device, std::vector<Attribute> attributes);
    ~GlDeclaration() override;
    void release() override { delete this; }
    GLuint vao = 0;
    std::vector<Attribute> attributes;
};

// A linked program of one pass, with where its uniforms are.
struct PassProgram {
    GLuint program = 0;
    std::vector<GLint> parameterLocations;  // by parameter index; -1 when unused
    GLint pointSpriteLocation = -1;
    GLint viewportLocation = -1;
    int pointSpriteSent = -1;
};

class GlDevice final : public Device {
public:
    explicit GlDevice(std::unique_ptr<Context> context) : context_(std::move(context)) {}

    // Makes the back buffer and sets the initial state; depthFormat 0 for none. False when the
    // back buffer cannot be made.
    bool init(const PresentParameters& p, GLenum depthFormat);

    Result setRenderState(RenderState state, std::uint32_t value) override;
    Result beginScene() override;
    Result endScene() override;
    Result clear(std::uint32_t rectCount, const void* rects, std::uint32_t flags,
                 std::uint32_t color, float z, std::uint32_t stencil) override;
    Result createVertexDeclaration(const VertexElement* elements,
                                   VertexDeclaration** declaration) override;
    Result setVertexDeclaration(VertexDeclaration* declaration) override;
    Result drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices,
                           unsigned stride) override;
    Result drawIndexedPrimitiveUP(PrimitiveType type, unsigned minVertexIndex, unsigned vertexCount,
                                  unsigned primitiveCount, const void* indices,
                                  IndexFormat indexFormat, const void* vertices,
                                  unsigned stride) override;
    Result present(const void* sourceRect, const void* destRect, WindowHandle window,
                   const void* dirtyRegion) override;
    void release() override { unref(); }
    Result drawScreenQuads(const ScreenVertex* vertices, unsigned quadCount) override;
    Result readBackBufferPixels(std::uint8_t* rgba, std::size_t capacity, unsigned* width,
                                unsigned* height) override;
    Result getBackBufferSize(unsigned* width, unsigned* height) override;
    Result createRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                              RenderTarget** target) override;
    Result createRenderTargetSharingDepth(RenderTarget* depthOf, std::uint32_t flags,
                                          RenderTarget** target) override;
    Result setRenderTarget(RenderTarget* target) override;
    Result drawPassOverRects(const ScreenRect* rects, unsigned count) override;
    Result setScissorRect(const ScreenRect* rect) override;

    void ref() { ++references_; }
    void unref() {
        if (--references_ == 0)
            destroy();
    }
    Context& context() { return *context_; }
    // True while the context is lost; objects released then make no OpenGL call.
    bool contextLost() const { return context_->lost(); }
    GLuint indexBuffer() const { return indexBuffer_; }
    void setActivePass(PassProgram* pass) { activePass_ = pass; }
    bool pointSprite() const { return pointSprite_; }
    // The size of the target drawn to now (the back buffer or an off-screen target), which the
    // shaders see as gfxViewportSize.
    float width() const { return float(targetWidth_); }
    float height() const { return float(targetHeight_); }
    // Binds the framebuffer of the target drawn to now.
    void bindCurrentTarget();
    // A target being released: when it is the current one, drawing goes back to the back buffer.
    void forgetRenderTarget(GlRenderTarget* target);
    void noteTexture(Texture* t, bool alive) {
        if (alive)
            textures_.insert(t);
        else
            textures_.erase(t);
    }
    bool textureAlive(const Texture* t) const {
        return textures_.count(const_cast<Texture*>(t)) != 0;
    }
    bool readBack(std::vector<std::uint8_t>& rgba, unsigned& width, unsigned& height);
    // present() waits out the rest of each refresh period of this length.
    void setPacing(FramePacer::Clock::duration period) { pacer_.emplace(period); }

private:
    bool prepareDraw(const void* vertices, std::size_t bytes, unsigned stride);
    // A target of width x height; with sharedDepth (another target's) it draws into that one
    // instead of a depth buffer of its own.
    Result makeRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                            std::shared_ptr<GlDepthBuffer> sharedDepth, RenderTarget** target);
    void destroy();

    std::unique_ptr<Context> context_;
    int references_ = 1;
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0, emptyVao_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    // OpenGL ES: the copy of a draw's vertices with their packed colours reordered (prepareDraw).
    std::vector<std::uint8_t> staging_;
    std::uint32_t width_ = 0, height_ = 0;
    // The off-screen target drawn to (null: the back buffer) and its size.
    GlRenderTarget* target_ = nullptr;
    std::uint32_t targetWidth_ = 0, targetHeight_ = 0;
    bool depthWrite_ = true;
    bool pointSprite_ = false;
    std::uint32_t cullMode_ = kCullCcw;
    std::uint32_t srcBlend_ = kBlendOne, destBlend_ = kBlendZero;
    bool inScene_ = false;
    GlDeclaration* declaration_ = nullptr;
    PassProgram* activePass_ = nullptr;
    std::set<Texture*> textures_;
    std::optional<FramePacer> pacer_;
    GlScreenQuads screenQuads_;
    GlPassRects passRects_;
};

}  // namespace gfx::gl
