// The OpenGL 3.3 core backend: the entry points of the graphics layer served by the OpenGL
// graphics object, effects and textures, on contexts from the default context source.
#include <cstdio>
#include <new>
#include <string>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/ContextSource.h"
#include "gfx/gl/GlEffect.h"
#include "gfx/gl/GlGraphicsObject.h"
#include "gfx/gl/GlTexture.h"

namespace gfx {

namespace {

class GlBackend final : public Backend {
public:
    GraphicsObject* createGraphicsObject(std::uint32_t sdkVersion) override {
        if (sdkVersion != kSdkVersion)
            return nullptr;
        gl::ContextSource& source = gl::defaultContextSource();
        try {
            std::string error;
            if (!source.start(error)) {
                std::fprintf(stderr, "gfx: no video subsystem: %s\n", error.c_str());
                return nullptr;
            }
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        auto* object = new (std::nothrow) gl::GlGraphicsObject(source);
        if (!object)
            source.stop();
        return object;
    }

    Result createEffectFromFile(Device* device, const char* path, const void*, void*, std::uint32_t,
                                void*, Effect** effect, Buffer** errors) override {
        return gl::createEffect(device, path, effect, errors);
    }

    Result createTextureFromFile(Device* device, const char* path, Texture** texture) override {
        return gl::createTexture(device, path, texture);
    }
};

}  // namespace

// The library with this backend serves OpenGL unless a test installs another backend.
Backend* defaultBackend() {
    static GlBackend backend;
    return &backend;
}

}  // namespace gfx
