// A device and an effect that take every call and do nothing, for tests of the scene's own
// work: what a frame allocates, what the viewer reads back. The device counts the overlay's quads;
// a test overrides what it needs to see.
#pragma once

#include "gfx/GraphicsApi.h"

namespace scene_testing {

class SilentDevice : public gfx::Device {
public:
    gfx::Result setRenderState(gfx::RenderState, std::uint32_t) override { return gfx::kOk; }
    gfx::Result beginScene() override { return gfx::kOk; }
    gfx::Result endScene() override { return gfx::kOk; }
    gfx::Result clear(std::uint32_t, const void*, std::uint32_t, std::uint32_t, float,
                      std::uint32_t) override {
        return gfx::kOk;
    }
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
        screenQuads += quadCount;
        return gfx::kOk;
    }
    unsigned long screenQuads = 0;
};

class SilentEffect : public gfx::Effect {
public:
    gfx::Handle getParameterByName(gfx::Handle, const char* name) override { return name; }
    gfx::Result setMatrix(gfx::Handle, const gfx::Matrix*) override { return gfx::kOk; }
    gfx::Result setVector(gfx::Handle, const gfx::Vector4*) override { return gfx::kOk; }
    gfx::Result setTexture(gfx::Handle, gfx::Texture*) override { return gfx::kOk; }
    gfx::Result setTechnique(const char*) override { return gfx::kOk; }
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

}  // namespace scene_testing
