// Textures on the OpenGL device: decoded in software (gfx/formats), uploaded with their full mip
// chain, trilinear filtering, clamped at the edges (a sprite covers its texture exactly once).
#pragma once

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"
#include "gfx/gl/GlDevice.h"

namespace gfx::gl {

class GlTexture final : public Texture, public DeviceChild {
public:
    GlTexture(GlDevice* device, GLuint id);
    ~GlTexture() override;
    void release() override { delete this; }
    GLuint id;
};

// Reads and uploads the texture file at path on device (an OpenGL device). A file that cannot be
// read or decoded is reported on stderr.
Result createTexture(Device* device, const char* path, Texture** texture);

}  // namespace gfx::gl
