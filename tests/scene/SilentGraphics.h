// A device and an effect that take every call and do nothing, for tests of the scene's own
// work: what a frame allocates, what the viewer reads back. The device counts the overlay's quads;
// a test overrides what it needs to see.
#pragma once

#include "gfx/GraphicsApi.h"

namespace scene_testing {

class SilentTexture : public gfx::Texture {
public:
    // Does nothing because the texture is a member of its render target, not a heap object; its
    // storage goes when the target's does.
    void release() override {}
};

class SilentRenderTarget : public gfx::RenderTarget {
public:
    // Points into this target, so the pointer is good only while the target lives, and repeated
    // calls give the same texture.
    gfx::Texture* texture() override { return &colour; }
    // Fixed at 320 x 240, whatever size was passed to the device's create call.
    unsigned width() const override { return 320; }
    unsigned height() const override { return 240; }
    void release() override {}
    SilentTexture colour;
};

class SilentDevice : public gfx::Device {
public:
    gfx::Result setRenderState(gfx::RenderState, std::uint32_t) override { return gfx::kOk; }
    gfx::Result beginScene() override { return gfx::kOk; }
    gfx::Result endScene() override { return gfx::kOk; }
    gfx::Result clear(std::uint32_t, const void*, std::uint32_t, std::uint32_t, float,
                      std::uint32_t) override {
        return gfx::kOk;
    }
    // Fails without writing the output pointer, so a caller must go by the result and not read the
    // declaration.
    gfx::Result createVertexDeclaration(const gfx::VertexElement*,
                                        gfx::VertexDeclaration**) override {
        return gfx::kFail;
    }
    gfx::Result setVertexDeclaration(gfx::VertexDeclaration*) override { return gfx::kOk; }
    gfx::Result drawPrimitiveUP(gfx::PrimitiveType, unsigned, const void*, unsigned) override {
        return gfx::kOk;
    }
    gfx::Result drawIndexedPrimitiveUP(gfx::PrimitiveType, unsigned, unsigned, unsigned,
                                       const void*, gfx::IndexFormat, const void*,
                                       unsigned) override {
        return gfx::kOk;
    }
    gfx::Result present(const void*, const void*, gfx::WindowHandle, const void*) override {
        return gfx::kOk;
    }
    void release() override {}
    gfx::Result drawScreenQuads(const gfx::ScreenVertex*, unsigned quadCount) override {
        // Adds up quads, not calls: two calls with 300 and 200 quads raise the count by 500.
        screenQuads += quadCount;
        return gfx::kOk;
    }
    // Both pointers are written without a check, so neither may be null.
    gfx::Result getBackBufferSize(unsigned* width, unsigned* height) override {
        *width = 640;
        *height = 480;
        return gfx::kOk;
    }
    // Hands out the device's one target each time: two targets created here are the same object,
    // so a test cannot tell them apart by address.
    gfx::Result createRenderTarget(unsigned, unsigned, std::uint32_t,
                                   gfx::RenderTarget** target) override {
        *target = &target_;
        return gfx::kOk;
    }
    gfx::Result createRenderTargetSharingDepth(gfx::RenderTarget*, std::uint32_t,
                                               gfx::RenderTarget** target) override {
        *target = &target_;
        return gfx::kOk;
    }
    gfx::Result setRenderTarget(gfx::RenderTarget*) override { return gfx::kOk; }
    gfx::Result drawPassOverRects(const gfx::ScreenRect*, unsigned) override {
        // Counts calls, whatever the number of rectangles: one call with three rectangles adds 1.
        ++passDraws;
        return gfx::kOk;
    }
    // Nothing here sets the counters back to zero, so the count for one frame is the difference
    // between the values after and before it.
    unsigned long screenQuads = 0;
    unsigned long passDraws = 0;

private:
    // Owned by the device and shared by both create calls; pointers to it end with the device.
    SilentRenderTarget target_;
};

class SilentEffect : public gfx::Effect {
public:
    // The name's own pointer serves as the handle, so a lookup with a non-null name gives a
    // non-null handle without any table.
    gfx::Handle getParameterByName(gfx::Handle, const char* name) override { return name; }
    gfx::Result setMatrix(gfx::Handle, const gfx::Matrix*) override { return gfx::kOk; }
    gfx::Result setVector(gfx::Handle, const gfx::Vector4*) override { return gfx::kOk; }
    gfx::Result setTexture(gfx::Handle, gfx::Texture*) override { return gfx::kOk; }
    gfx::Result setTechnique(const char*) override { return gfx::kOk; }
    // Reports four passes, so a caller looping up to this count goes through its pass code four
    // times.
    gfx::Result begin(unsigned* passes, std::uint32_t) override {
        *passes = 4;
        return gfx::kOk;
    }
    gfx::Result beginPass(unsigned) override { return gfx::kOk; }
    gfx::Result commitChanges() override { return gfx::kOk; }
    gfx::Result endPass() override { return gfx::kOk; }
    gfx::Result end() override { return gfx::kOk; }
    void release() override {}
};

// Serves effect files with one silent effect, so that the water view can be set up on the
// silent device.
class SilentBackend : public gfx::Backend {
public:
    // No graphics object comes from here; a test makes its SilentDevice directly.
    gfx::GraphicsObject* createGraphicsObject(std::uint32_t) override { return nullptr; }
    gfx::Result createEffectFromFile(gfx::Device*, const char*, const void*, void*, std::uint32_t,
                                     void*, gfx::Effect** effect, gfx::Buffer** errors) override {
        *effect = &effect_;
        // The error buffer is optional; when asked for, it is set to null so that the caller does
        // not read an unset pointer.
        if (errors)
            *errors = nullptr;
        return gfx::kOk;
    }
    // Fails with the output pointer left as it was, so callers take their path for a texture that
    // did not load.
    gfx::Result createTextureFromFile(gfx::Device*, const char*, gfx::Texture**) override {
        return gfx::kFail;
    }

private:
    // Shared by all effect files and owned here, so the backend must outlive whatever holds the
    // effect.
    SilentEffect effect_;
};

}  // namespace scene_testing
