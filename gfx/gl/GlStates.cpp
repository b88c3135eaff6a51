// Classic state values to OpenGL's; see GlStates.h.
#include "gfx/gl/GlStates.h"

namespace gfx::gl {

// Maps the layer's state numbers to OpenGL enums through plain switches, and vertex elements to
// attribute descriptions. The functions keep no state and make no OpenGL calls. Primitive, blend
// factor and blend operation lookups fall back to a default value, while depth formats and vertex
// elements report failure through a bool. attributeBytes works on what glAttribute filled in.
GLenum glPrimitive(std::uint32_t type) {
    switch (type) {
        case kPointList:
            return GL_POINTS;
        case kLineList:
            return GL_LINES;
        case kLineStrip:
            return GL_LINE_STRIP;
        case kTriangleList:
            return GL_TRIANGLES;
        case kTriangleStrip:
            return GL_TRIANGLE_STRIP;
        // Unlisted values land here too, so an unknown type draws as a fan.
        default:
            return GL_TRIANGLE_FAN;
    }
}

GLenum glBlendFactor(std::uint32_t blend) {
    switch (blend) {
        case kBlendZero:
            return GL_ZERO;
        case kBlendOne:
            return GL_ONE;
        case kBlendSrcColor:
            return GL_SRC_COLOR;
        case kBlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha:
            return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha:
            return GL_DST_ALPHA;
        case kBlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColor:
            return GL_DST_COLOR;
        case kBlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case kBlendSrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum glBlendOp(std::uint32_t op) {
    switch (op) {
        case kBlendOpSubtract:
            return GL_FUNC_SUBTRACT;
        case kBlendOpRevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        // OpenGL ignores the blend factors for minimum and maximum.
        case kBlendOpMin:
            return GL_MIN;
        case kBlendOpMax:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// depthFormat is left untouched when the result is false.
bool glDepthFormat(std::uint32_t format, GLenum& depthFormat) {
    switch (format) {
        case kFormatD16:
            depthFormat = GL_DEPTH_COMPONENT16;
            return true;
        case kFormatD24X8:
            depthFormat = GL_DEPTH_COMPONENT24;
            return true;
        case kFormatD24S8:
            depthFormat = GL_DEPTH24_STENCIL8;
            return true;
        default:
            return false;
    }
}

// An unsupported usage leaves a alone, but an unsupported type is found only after a has been
// overwritten, so read a only on true.
bool glAttribute(const VertexElement& e, Attribute& a) {
    GLuint location;
    if (e.usage == kDeclUsagePosition && e.usageIndex == 0)
        location = 0;
    else if (e.usage == kDeclUsageColor && e.usageIndex < 2)
        location = 1 + e.usageIndex;
    else if (e.usage == kDeclUsageNormal && e.usageIndex == 0)
        location = 3;
    else if (e.usage == kDeclUsageTexCoord && e.usageIndex < 8)
        location = 4 + e.usageIndex;
    else
        return false;
    // Starts as unnormalized floats with a size of 0; the type switch below completes it.
    a = Attribute{location, 0, GL_FLOAT, GL_FALSE, e.offset};
    switch (e.type) {
        case kDeclTypeFloat1:
        case kDeclTypeFloat2:
        case kDeclTypeFloat3:
        case kDeclTypeFloat4:
            // Relies on the four float types having consecutive values: kDeclTypeFloat3 gives 2 +
            // 1 = 3 components.
            a.size = e.type - kDeclTypeFloat1 + 1;
            return true;
        case kDeclTypeColor:
            // GL_BGRA in place of a count makes OpenGL swap red and blue on reading, and it is
            // accepted with normalized data only.
            a.size = GL_BGRA;
            a.type = GL_UNSIGNED_BYTE;
            a.normalized = GL_TRUE;
            return true;
        // Not normalized, so a byte of 255 reaches the shader as 255.0, unlike in the case below.
        case kDeclTypeUByte4:
            a.size = 4;
            a.type = GL_UNSIGNED_BYTE;
            return true;
        case kDeclTypeUByte4N:
            a.size = 4;
            a.type = GL_UNSIGNED_BYTE;
            a.normalized = GL_TRUE;
            return true;
        default:
            return false;
    }
}

unsigned attributeBytes(const Attribute& a) {
    // GL_BGRA is an enum and not a count, so it is handled first. Three floats give 12 bytes, four
    // bytes give 4.
    return a.size == GL_BGRA ? 4 : unsigned(a.size) * (a.type == GL_FLOAT ? 4 : 1);
}

}  // namespace gfx::gl
