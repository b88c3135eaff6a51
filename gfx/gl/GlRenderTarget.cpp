// Off-screen targets on the OpenGL device; see GlRenderTarget.h.
#include "gfx/gl/GlRenderTarget.h"

#include <new>

namespace gfx::gl {

GlRenderTarget::GlRenderTarget(GlDevice* device, unsigned width, unsigned height)
    : DeviceChild(device), width_(width), height_(height) {}

// Targets share the buffer through shared_ptr, so this runs when the last of them lets go,
// whichever was made first.
GlDepthBuffer::~GlDepthBuffer() {
    if (!device->contextLost())
        glDeleteRenderbuffers(1, &id);
}

GlRenderTarget::~GlRenderTarget() {
    // Drawing that follows goes to the back buffer, not to a framebuffer that is gone.
    device()->forgetRenderTarget(this);
    if (!device()->contextLost() && framebuffer_)
        glDeleteFramebuffers(1, &framebuffer_);
    // Gives up this target's share; another target drawing into the same depth keeps it alive.
    depth_.reset();
    // The texture deletes its own name, or forgets it on a lost context.
    if (texture_)
        texture_->release();
}

// Builds the texture, the framebuffer and, if wanted, the depth. After false or an exception the
// object is still fit to delete: its destructor frees what was stored.
bool GlRenderTarget::init(std::uint32_t flags, std::shared_ptr<GlDepthBuffer> sharedDepth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    try {
        texture_ = new GlTexture(device(), id);
    } catch (const std::bad_alloc&) {
        // No object owns the name yet, so it is deleted by hand.
        glDeleteTextures(1, &id);
        throw;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    // Null reserves storage without filling it; the contents are undefined until a clear, a draw
    // or writeColor.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width_), GLsizei(height_), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = (flags & kRenderTargetLinear) ? GL_LINEAR : GL_NEAREST;
    // There is a single level, and neither filter reads mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    // A shared buffer takes precedence over kRenderTargetDepth, so no second one is made.
    if (sharedDepth) {
        depth_ = std::move(sharedDepth);
    } else if (flags & kRenderTargetDepth) {
        GLuint id = 0;
        glGenRenderbuffers(1, &id);
        try {
            depth_ = std::make_shared<GlDepthBuffer>(device(), id);
        } catch (const std::bad_alloc&) {
            glDeleteRenderbuffers(1, &id);
            throw;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GLsizei(width_),
                              GLsizei(height_));
    }
    if (depth_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_->id);
    // Checked while this framebuffer is still bound; the next line then puts back the one being
    // drawn to.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    device()->bindCurrentTarget();
    return complete;
}

// rgba must hold width x height x 4 bytes without gaps, 1228800 for 640 x 480; OpenGL takes the
// first row as the bottom one.
Result GlRenderTarget::writeColor(const std::uint8_t* rgba) {
    if (!rgba || device()->contextLost())
        return kFail;
    // Unit 0 is bound again by every pass that reads a texture there.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_->id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba);
    return kOk;
}

}  // namespace gfx::gl
