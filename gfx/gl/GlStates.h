// Translation of the layer's classic state values into OpenGL's: primitive types, blend factors
// and operations, depth formats and vertex elements. Pure functions of named values.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"

namespace gfx::gl {

GLenum glPrimitive(std::uint32_t type);
// An unknown factor is one; an unknown operation is add.
GLenum glBlendFactor(std::uint32_t blend);
GLenum glBlendOp(std::uint32_t op);

// The renderbuffer format of a depth format; false for a format the device cannot make.
bool glDepthFormat(std::uint32_t format, GLenum& depthFormat);

// One vertex attribute as glVertexAttribPointer takes it.
struct Attribute {
    GLuint location;
    GLint size;  // components, or GL_BGRA for a packed colour
    GLenum type;
    GLboolean normalized;
    GLuint offset;
};

// Where an element goes: position at location 0, colours 0 and 1 at 1 and 2, the normal at 3,
// texture coordinates 0 to 7 at 4 to 11. False for an element of another usage or type.
bool glAttribute(const VertexElement& element, Attribute& attribute);
// Bytes one vertex of the attribute spans.
unsigned attributeBytes(const Attribute& attribute);

}  // namespace gfx::gl
