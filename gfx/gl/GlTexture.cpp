// Textures on the OpenGL device; see GlTexture.h.
#include "gfx/gl/GlTexture.h"

#include <cstdio>
#include <new>

#include "gfx/formats/FileBytes.h"
#include "gfx/formats/TextureReader.h"

namespace gfx::gl {

// Loads an image file into an OpenGL texture object and ties that object's life to the device.
// createTexture checks its arguments and turns running out of memory into a failure; readAndUpload
// decodes, completes the mip chain, uploads and wraps the name in a GlTexture. From then on the
// GlTexture owns the name, and it enters and leaves the device's record in its constructor and
// destructor.
GlTexture::GlTexture(GlDevice* device, GLuint i) : DeviceChild(device), id(i) {
    device->noteTexture(this, true);
}

GlTexture::~GlTexture() {
    // With the context lost the name is only forgotten, but the device must still be told below
    // that the texture is gone.
    if (!device()->contextLost())
        glDeleteTextures(1, &id);
    device()->noteTexture(this, false);
}

namespace {

Result readAndUpload(GlDevice* gl, const char* path, Texture** texture) {
    FileBytes file = readFileBytes(path, kMaxTextureFileSize);
    DecodedTexture decoded;
    // Decoding is skipped after a failed read, and the message below then takes the file's error
    // instead of the decoder's.
    if (file.ok)
        decoded = decodeTexture(file.bytes);
    if (!file.ok || !decoded.ok) {
        std::fprintf(stderr, "gfx: cannot load texture \"%s\": %s\n", path,
                     file.ok ? decoded.error.c_str() : file.error.c_str());
        return kFail;
    }
    completeMipChain(decoded.levels);
    // Errors of earlier calls are no concern of this upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    // The texture stays bound to unit 0 after the load; the earlier binding is not restored.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    for (std::size_t level = 0; level < decoded.levels.size(); ++level) {
        const Image& img = decoded.levels[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA8, GLsizei(img.width), GLsizei(img.height),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    }
    // Levels count from 0, so a chain of 5 levels has a maximum of 4.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(decoded.levels.size() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A level the driver refused (out of its memory, a size it cannot take) leaves the texture
    // incomplete, which would draw as black; the load fails instead.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        // Empties the remaining errors so that later checks do not see them.
        while (glGetError() != GL_NO_ERROR) {
        }
        glDeleteTextures(1, &id);
        std::fprintf(stderr,
                     "gfx: cannot load texture \"%s\": the upload was refused (GL error 0x%04x)\n",
                     path, unsigned(error));
        return kFail;
    }
    try {
        *texture = new GlTexture(gl, id);
    } catch (const std::bad_alloc&) {
        // No GlTexture owns the name yet, so no destructor would delete it.
        glDeleteTextures(1, &id);
        throw;
    }
    return kOk;
}

}  // namespace

Result createTexture(Device* device, const char* path, Texture** texture) {
    // Cleared first, so the caller finds null after any failure.
    if (texture)
        *texture = nullptr;
    // The cast gives null for a null device as well as for one of another backend.
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (!gl || !texture || !path)
        return kFail;
    try {
        return readAndUpload(gl, path, texture);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "gfx: cannot load texture \"%s\": out of memory\n", path);
        return kFail;
    }
}

}  // namespace gfx::gl
