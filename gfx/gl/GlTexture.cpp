// Textures on the OpenGL device; see GlTexture.h.
#include "gfx/gl/GlTexture.h"

#include <cstdio>

#include "gfx/formats/FileBytes.h"
#include "gfx/formats/TextureReader.h"

namespace gfx::gl {

GlTexture::GlTexture(GlDevice* device, GLuint i) : DeviceChild(device), id(i) {
    device->noteTexture(this, true);
}

GlTexture::~GlTexture() {
    if (!device()->contextLost())
        glDeleteTextures(1, &id);
    device()->noteTexture(this, false);
}

Result createTexture(Device* device, const char* path, Texture** texture) {
    if (texture)
        *texture = nullptr;
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl || !texture || !path)
        return kFail;
    FileBytes file = readFileBytes(path, kMaxTextureFileSize);
    DecodedTexture decoded;
    if (file.ok)
        decoded = decodeTexture(file.bytes);
    if (!file.ok || !decoded.ok) {
        std::fprintf(stderr, "gfx: cannot load texture \"%s\": %s\n", path,
                     file.ok ? decoded.error.c_str() : file.error.c_str());
        return kFail;
    }
    completeMipChain(decoded.levels);
    GLuint id = 0;
    glGenTextures(1, &id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    for (std::size_t level = 0; level < decoded.levels.size(); ++level) {
        const Image& img = decoded.levels[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(img.width), GLsizei(img.height),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(decoded.levels.size() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    *texture = new GlTexture(gl, id);
    return kOk;
}

}  // namespace gfx::gl
