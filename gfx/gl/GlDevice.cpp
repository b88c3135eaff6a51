// The OpenGL device; see GlDevice.h.
#include "gfx/gl/GlDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/Primitives.h"
#include "gfx/gl/GlRenderTarget.h"
#include "gfx/gl/ReadBackBuffer.h"

namespace gfx::gl {

namespace {
// GL_CONTEXT_LOST, which the GL 3.3 headers of every build do not all name.
constexpr GLenum kContextLost = 0x0507;
// How many pending error flags are read at most: one per kind of error, with room to spare.
constexpr int kMostErrorFlags = 16;

// Whether the device has failed under the program: its context lost (a reset, or the device
// gone) or out of memory. A read of pixels after such a failure returns whatever the buffer held
// before, so it must not be passed on as the frame. Reads the pending error flags, which clears
// them; other errors are no failure of the device.
bool deviceFailed() {
    bool failed = false;
    for (int i = 0; i < kMostErrorFlags; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        failed = failed || error == kContextLost || error == GL_OUT_OF_MEMORY;
    }
    return failed;
}
}  // namespace

DeviceChild::DeviceChild(GlDevice* device) : device_(device) {
    device_->ref();
}
DeviceChild::~DeviceChild() {
    device_->unref();
}

GlDeclaration::GlDeclaration(GlDevice* device, std::vector<Attribute> a)
    : DeviceChild(device), attributes(std::move(a)) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device->indexBuffer());
    for (const auto& attribute : attributes)
        glEnableVertexAttribArray(attribute.location);
}
GlDeclaration::~GlDeclaration() {
    if (!device()->contextLost())
        glDeleteVertexArrays(1, &vao);
}

bool GlDevice::init(const PresentParameters& p, GLenum depthFormat) {
    width_ = p.backBufferWidth;
    height_ = p.backBufferHeight;
    if (width_ == 0 || height_ == 0) {
        int w = 0, h = 0;
        context_->drawableSize(w, h);
        width_ = static_cast<std::uint32_t>(std::max(w, 1));
        height_ = static_cast<std::uint32_t>(std::max(h, 1));
    }
    targetWidth_ = width_;
    targetHeight_ = height_;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width_ > std::uint32_t(maxSize) || height_ > std::uint32_t(maxSize))
        return false;

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width_), GLsizei(height_));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    if (depthFormat) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, GLsizei(width_), GLsizei(height_));
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER,
            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
            GL_RENDERBUFFER, depthBuffer_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;

    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
#if FLUID_GL_ES
    // Room for the largest draw of the scene (9261 sprites of 20 bytes), so no frame allocates.
    staging_.reserve(256 * 1024);
#endif
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(emptyVao_);

    // The initial state of a device: depth test on when it has a depth buffer, depth writes on,
    // less-or-equal, counter-clockwise faces culled, no blending (one, zero, add).
    glViewport(0, 0, GLsizei(width_), GLsizei(height_));
#if !FLUID_GL_ES
    // OpenGL ES always takes the point size from the vertex shader.
    glEnable(GL_PROGRAM_POINT_SIZE);
#endif
    if (depthFormat)
        glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The viewer's quads are no part of the scene: without them the scene still draws, and
    // drawScreenQuads fails.
    screenQuads_.init();
    // Without them the water's passes fail and the water view stays off.
    passRects_.init();
    return true;
}

Result GlDevice::setRenderState(RenderState state, std::uint32_t value) {
    switch (state) {
        case kZEnable:
            if (value)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            return kOk;
        case kZWriteEnable:
            depthWrite_ = value != 0;
            glDepthMask(depthWrite_ ? GL_TRUE : GL_FALSE);
            return kOk;
        case kSrcBlend:
            srcBlend_ = value;
            glBlendFunc(glBlendFactor(srcBlend_), glBlendFactor(destBlend_));
            return kOk;
        case kDestBlend:
            destBlend_ = value;
            glBlendFunc(glBlendFactor(srcBlend_), glBlendFactor(destBlend_));
            return kOk;
        case kCullMode:
            // Clockwise in the y-down screen of the original convention is counter-clockwise in
            // OpenGL's y-up window, hence the swap.
            cullMode_ = value;
            if (value == kCullCw || value == kCullCcw) {
                glEnable(GL_CULL_FACE);
                glFrontFace(value == kCullCcw ? GL_CCW : GL_CW);
            } else {
                glDisable(GL_CULL_FACE);
            }
            return kOk;
        case kAlphaBlendEnable:
            if (value)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            return kOk;
        case kLighting:
            return kOk;
        case kPointSpriteEnable:
            pointSprite_ = value != 0;
            return kOk;
        case kBlendOp:
            glBlendEquation(glBlendOp(value));
            return kOk;
        case kZFunc:
            if (value == kCmpLessEqual)
                glDepthFunc(GL_LEQUAL);
            else if (value == kCmpGreater)
                glDepthFunc(GL_GREATER);
            else if (value == kCmpAlways)
                glDepthFunc(GL_ALWAYS);
            else
                return kFail;
            return kOk;
        case kScissorTestEnable:
            if (value)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
            return kOk;
        case kAntialiasedLineEnable:
#if FLUID_GL_ES
            // OpenGL ES (WebGL2) has no line smoothing: lines are drawn aliased there.
            (void)value;
#else
            if (value)
                glEnable(GL_LINE_SMOOTH);
            else
                glDisable(GL_LINE_SMOOTH);
#endif
            return kOk;
    }
    return kFail;
}

Result GlDevice::beginScene() {
    if (inScene_)
        return kFail;
    inScene_ = true;
    setRenderTarget(nullptr);
    return kOk;
}

Result GlDevice::endScene() {
    if (!inScene_)
        return kFail;
    inScene_ = false;
    return kOk;
}

Result GlDevice::clear(std::uint32_t rectCount, const void* rects, std::uint32_t flags,
                       std::uint32_t color, float z, std::uint32_t stencil) {
    GLbitfield mask = 0;
    if (flags & kClearTarget)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearZBuffer)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    bindCurrentTarget();
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
#if FLUID_GL_ES
    glClearDepthf(z);
#else
    glClearDepth(z);
#endif
    glClearStencil(GLint(stencil));
    // A clear ignores the depth-write state.
    glDepthMask(GL_TRUE);
    if (rectCount == 0 || !rects) {
        glClear(mask);
    } else {
        // Rectangles: left, top, right, bottom, 32-bit each, y down.
        const auto* r = static_cast<const std::int32_t*>(rects);
        glEnable(GL_SCISSOR_TEST);
        for (std::uint32_t i = 0; i < rectCount; ++i, r += 4) {
            const std::int32_t left = std::max(r[0], 0), top = std::max(r[1], 0);
            const std::int32_t right = std::min<std::int32_t>(r[2], std::int32_t(targetWidth_)),
                               bottom = std::min<std::int32_t>(r[3], std::int32_t(targetHeight_));
            if (right <= left || bottom <= top)
                continue;
            glScissor(left, std::int32_t(targetHeight_) - bottom, right - left, bottom - top);
            glClear(mask);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glDepthMask(depthWrite_ ? GL_TRUE : GL_FALSE);
    return kOk;
}

Result GlDevice::createVertexDeclaration(const VertexElement* elements,
                                         VertexDeclaration** declaration) {
    if (!elements || !declaration)
        return kFail;
    *declaration = nullptr;
    std::vector<Attribute> attributes;
    for (int i = 0;; ++i) {
        if (i == kMaxVertexElements)
            return kFail;  // no end marker
        const VertexElement& e = elements[i];
        if (e.stream == kDeclEndStream)
            break;
        if (e.stream != 0)
            return kFail;  // draws from memory have one stream
        Attribute a;
        if (!glAttribute(e, a))
            return kFail;
        for (const auto& other : attributes)
            if (other.location == a.location)
                return kFail;
        attributes.push_back(a);
    }
    *declaration = new GlDeclaration(this, std::move(attributes));
    glBindVertexArray(declaration_ ? declaration_->vao : emptyVao_);
    return kOk;
}

Result GlDevice::setVertexDeclaration(VertexDeclaration* declaration) {
    declaration_ = dynamic_cast<GlDeclaration*>(declaration);
    glBindVertexArray(declaration_ ? declaration_->vao : emptyVao_);
    return declaration_ || !declaration ? kOk : kFail;
}

// Uploads the vertices, points the declaration's attributes at them and sends the uniforms the
// backend owns. False when nothing can be drawn.
bool GlDevice::prepareDraw(const void* vertices, std::size_t bytes, unsigned stride) {
    if (!declaration_ || !activePass_ || !vertices || stride == 0)
        return false;
    for (const auto& a : declaration_->attributes) {
        if (a.offset + attributeBytes(a) > stride)
            return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    if (bytes > vertexCapacity_)
        vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr,
                 GL_STREAM_DRAW);  // fresh storage, no stall
#if FLUID_GL_ES
    // OpenGL ES has no BGRA vertex attributes: a packed colour (bytes B, G, R, A) goes up in a
    // copy of the vertices with blue and red swapped, and is read as four bytes R, G, B, A.
    if (bytes > staging_.size())
        staging_.resize(bytes);
    std::memcpy(staging_.data(), vertices, bytes);
    for (const auto& a : declaration_->attributes) {
        if (a.size != GL_BGRA)
            continue;
        for (std::size_t v = a.offset; v + 4 <= bytes; v += stride)
            std::swap(staging_[v], staging_[v + 2]);
    }
    vertices = staging_.data();
#endif
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices);
    for (const auto& a : declaration_->attributes)
        glVertexAttribPointer(a.location, a.size == GL_BGRA && FLUID_GL_ES ? 4 : a.size, a.type,
                              a.normalized, GLsizei(stride),
                              reinterpret_cast<const void*>(std::uintptr_t(a.offset)));
    const int sprite = pointSprite_ ? 1 : 0;
    if (activePass_->pointSpriteLocation >= 0 && activePass_->pointSpriteSent != sprite) {
        glUniform1i(activePass_->pointSpriteLocation, sprite);
        activePass_->pointSpriteSent = sprite;
    }
    return true;
}

Result GlDevice::drawPrimitiveUP(PrimitiveType type, unsigned primitiveCount, const void* vertices,
                                 unsigned stride) {
    if (!isValidPrimitive(type))
        return kFail;
    const unsigned count = verticesFor(type, primitiveCount);
    if (count == 0)
        return kOk;
    if (!prepareDraw(vertices, std::size_t(count) * stride, stride))
        return kFail;
    glDrawArrays(glPrimitive(type), 0, GLsizei(count));
    return kOk;
}

Result GlDevice::drawIndexedPrimitiveUP(PrimitiveType type, unsigned minVertexIndex,
                                        unsigned vertexCount, unsigned primitiveCount,
                                        const void* indices, IndexFormat indexFormat,
                                        const void* vertices, unsigned stride) {
    if (!isValidPrimitive(type) || indexFormat != kIndex16 || !indices)
        return kFail;
    const unsigned count = verticesFor(type, primitiveCount);
    if (count == 0)
        return kOk;
    // Every index must name one of the vertices the caller said it passes.
    const auto* index = static_cast<const std::uint16_t*>(indices);
    const std::uint64_t end = std::uint64_t(minVertexIndex) + vertexCount;
    for (unsigned i = 0; i < count; ++i)
        if (index[i] < minVertexIndex || index[i] >= end)
            return kFail;
    if (!prepareDraw(vertices, std::size_t(end) * stride, stride))
        return kFail;
    const std::size_t indexBytes = std::size_t(count) * 2;
    if (indexBytes > indexCapacity_)
        indexCapacity_ = std::max(indexBytes, indexCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices);
    glDrawElements(glPrimitive(type), GLsizei(count), GL_UNSIGNED_SHORT, nullptr);
    return kOk;
}

Result GlDevice::present(const void*, const void*, WindowHandle window, const void*) {
    const WindowHandle target = window ? window : context_->window();
    if (target != context_->window())
        return kFail;
    int w = 0, h = 0;
    context_->drawableSize(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(
        0, 0, GLint(width_), GLint(height_), 0, 0, w, h, GL_COLOR_BUFFER_BIT,
        (std::uint32_t(w) == width_ && std::uint32_t(h) == height_) ? GL_NEAREST : GL_LINEAR);
    if (pacer_) {
        // A software renderer starts drawing the frame only when it is flushed; flushed here,
        // its threads draw while the pacer waits, and the swap finds the frame ready.
        glFlush();
        pacer_->wait();
    }
    context_->swap();
    setRenderTarget(nullptr);
    return kOk;
}

bool GlDevice::readBack(std::vector<std::uint8_t>& rgba, unsigned& width, unsigned& height) {
    // Resized only when the size changes, so that a caller reusing its buffer (the recorder,
    // every frame) makes no allocation here.
    rgba.resize(std::size_t(width_) * height_ * 4);
    return readBackBufferPixels(rgba.data(), rgba.size(), &width, &height) == kOk;
}

Result GlDevice::readBackBufferPixels(std::uint8_t* rgba, std::size_t capacity, unsigned* width,
                                      unsigned* height) {
    if (width)
        *width = width_;
    if (height)
        *height = height_;
    if (!rgba || capacity < std::size_t(width_) * height_ * 4)
        return kFail;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bindCurrentTarget();
    if (deviceFailed())
        return kFail;
    // OpenGL's rows run bottom to top; swapped in place.
    const std::size_t row = std::size_t(width_) * 4;
    for (std::uint32_t y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = rgba + y * row;
        std::uint8_t* b = rgba + (height_ - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
    return kOk;
}

Result GlDevice::drawScreenQuads(const ScreenVertex* vertices, unsigned quadCount) {
    // The quads go over the back buffer whatever target is current, which stays current.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (target_)
        glViewport(0, 0, GLsizei(width_), GLsizei(height_));
    const Result result = screenQuads_.draw(vertices, quadCount, width_, height_);
    if (target_)
        glViewport(0, 0, GLsizei(targetWidth_), GLsizei(targetHeight_));
    bindCurrentTarget();
    return result;
}

Result GlDevice::getBackBufferSize(unsigned* width, unsigned* height) {
    if (!width || !height)
        return kFail;
    *width = width_;
    *height = height_;
    return kOk;
}

Result GlDevice::createRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                                    RenderTarget** target) {
    if (!target)
        return kFail;
    *target = nullptr;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width == 0 || height == 0 || width > unsigned(maxSize) || height > unsigned(maxSize) ||
        (flags & ~(kRenderTargetDepth | kRenderTargetLinear)) != 0)
        return kFail;
    return makeRenderTarget(width, height, flags, nullptr, target);
}

Result GlDevice::createRenderTargetSharingDepth(RenderTarget* depthOf, std::uint32_t flags,
                                                RenderTarget** target) {
    if (!target)
        return kFail;
    *target = nullptr;
    auto* owner = dynamic_cast<GlRenderTarget*>(depthOf);
    if (!owner || owner->device() != this || !owner->depthBuffer() ||
        (flags & ~kRenderTargetLinear) != 0)
        return kFail;
    return makeRenderTarget(owner->width(), owner->height(), flags, owner->depthBuffer(), target);
}

Result GlDevice::makeRenderTarget(unsigned width, unsigned height, std::uint32_t flags,
                                  std::shared_ptr<GlDepthBuffer> sharedDepth,
                                  RenderTarget** target) {
    auto* made = new GlRenderTarget(this, width, height);
    bool ready = false;
    try {
        ready = made->init(flags, std::move(sharedDepth));
    } catch (const std::bad_alloc&) {
        // Out of memory halfway: what was made so far is given back before the caller hears.
        made->release();
        throw;
    }
    if (!ready) {
        made->release();
        return kFail;
    }
    *target = made;
    return kOk;
}

Result GlDevice::setRenderTarget(RenderTarget* target) {
    auto* gl = dynamic_cast<GlRenderTarget*>(target);
    if (target && (!gl || gl->device() != this))
        return kFail;
    target_ = gl;
    targetWidth_ = gl ? gl->width() : width_;
    targetHeight_ = gl ? gl->height() : height_;
    bindCurrentTarget();
    glViewport(0, 0, GLsizei(targetWidth_), GLsizei(targetHeight_));
    glScissor(0, 0, GLsizei(targetWidth_), GLsizei(targetHeight_));
    return kOk;
}

Result GlDevice::setScissorRect(const ScreenRect* rect) {
    if (!rect || rect->left > rect->right || rect->top > rect->bottom ||
        rect->right > targetWidth_ || rect->bottom > targetHeight_)
        return kFail;
    // OpenGL counts rows from the bottom.
    glScissor(GLint(rect->left), GLint(targetHeight_ - rect->bottom),
              GLsizei(rect->right - rect->left), GLsizei(rect->bottom - rect->top));
    return kOk;
}

void GlDevice::bindCurrentTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->framebuffer() : framebuffer_);
}

void GlDevice::forgetRenderTarget(GlRenderTarget* target) {
    if (target_ != target)
        return;
    target_ = nullptr;
    targetWidth_ = width_;
    targetHeight_ = height_;
    if (!contextLost()) {
        bindCurrentTarget();
        glViewport(0, 0, GLsizei(width_), GLsizei(height_));
        glScissor(0, 0, GLsizei(width_), GLsizei(height_));
    }
}

Result GlDevice::drawPassOverRects(const ScreenRect* rects, unsigned count) {
    if (!activePass_ || (count > 0 && !rects))
        return kFail;
    for (unsigned i = 0; i < count; ++i) {
        const ScreenRect& r = rects[i];
        if (r.left > r.right || r.top > r.bottom || r.right > targetWidth_ ||
            r.bottom > targetHeight_)
            return kFail;
    }
    if (count == 0)
        return kOk;
    const Result result = passRects_.draw(rects, count, targetWidth_, targetHeight_);
    glBindVertexArray(declaration_ ? declaration_->vao : emptyVao_);
    return result;
}

void GlDevice::destroy() {
    if (!contextLost()) {
        screenQuads_.destroy();
        passRects_.destroy();
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteRenderbuffers(1, &colorBuffer_);
        if (depthBuffer_)
            glDeleteRenderbuffers(1, &depthBuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    context_.reset();
    delete this;
}

}  // namespace gfx::gl

namespace gfx {

bool readBackBuffer(Device* device, std::vector<std::uint8_t>& rgba, unsigned& width,
                    unsigned& height) {
    auto* gl = dynamic_cast<gl::GlDevice*>(device);
    return gl && gl->readBack(rgba, width, height);
}

bool finishDrawing(Device* device) {
    if (!dynamic_cast<gl::GlDevice*>(device))
        return false;
    glFinish();
    return true;
}

}  // namespace gfx
