// Quads in the back buffer's pixels; see GlScreenQuads.h.
#include "gfx/gl/GlScreenQuads.h"

#include <cstddef>
#include <cstdint>

namespace gfx::gl {
namespace {

#if FLUID_GL_ES
// Draws batches of coloured, alpha-blended quads given in pixel coordinates over whatever the
// bound framebuffer holds. init builds the program, the vertex layout and a fixed index table;
// draw then uploads corners and issues one indexed call, with SavedState put around it. program_
// doubles as the ready flag: it stays 0 when init fails, and draw refuses to run while it is 0.
// Each of init, draw and destroy that touches OpenGL needs the device's context to be current.
#define FLUID_SCREEN_QUADS_HEADER "#version 300 es\nprecision highp float;\n"
#else
// GLSL wants the version line ahead of the other source text, so both stages start with this
// literal and the compiler joins the strings.
#define FLUID_SCREEN_QUADS_HEADER "#version 330 core\n"
#endif

// Pixels (y down) to clip space (y up).
constexpr char kVertexStage[] = FLUID_SCREEN_QUADS_HEADER
    "uniform vec2 targetSize;\n"
    "layout(location = 0) in vec2 position;\n"
    "layout(location = 1) in vec4 color;\n"
    "out vec4 vertexColor;\n"
    "void main() {\n"
    "    vec2 unit = position / targetSize;\n"
    "    gl_Position = vec4(unit.x * 2.0 - 1.0, 1.0 - unit.y * 2.0, 0.0, 1.0);\n"
    "    vertexColor = color;\n"
    "}\n";
// Nothing is sampled here: the corner colours are interpolated across the quad. The ES header's
// precision line matters to this stage, because ES fragment shaders have no default precision for
// floats.
constexpr char kFragmentStage[] = FLUID_SCREEN_QUADS_HEADER
    "in vec4 vertexColor;\n"
    "out vec4 fragmentColor;\n"
    "void main() { fragmentColor = vertexColor; }\n";

// Returns 0 on a compile error, which is never a valid shader name, so init can test the result
// directly.
GLuint compile(GLenum stage, const char* text) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The GL state a draw changes, to be put back afterwards.
struct SavedState {
    // Kept as GLint because glGetIntegerv writes that type; restore casts the values back to names
    // and enums.
    GLint program = 0, vao = 0, arrayBuffer = 0;
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    GLint blendEquationRgb = 0, blendEquationAlpha = 0;
    GLboolean depthTest = GL_FALSE, blend = GL_FALSE, cull = GL_FALSE, depthMask = GL_TRUE;

    void save() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    }
    static void enable(GLenum capability, GLboolean on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    }
    void restore() const {
        enable(GL_DEPTH_TEST, depthTest);
        enable(GL_BLEND, blend);
        enable(GL_CULL_FACE, cull);
        glDepthMask(depthMask);
        glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcAlpha),
                            GLenum(blendDstAlpha));
        glBlendEquationSeparate(GLenum(blendEquationRgb), GLenum(blendEquationAlpha));
        glUseProgram(GLuint(program));
        // The vertex array brings its own index buffer binding back with it, but GL_ARRAY_BUFFER
        // is not part of a vertex array and has to be restored separately.
        glBindVertexArray(GLuint(vao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
    }
};

}  // namespace

bool GlScreenQuads::init() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexStage);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentStage);
    if (vertex && fragment) {
        program_ = glCreateProgram();
        glAttachShader(program_, vertex);
        glAttachShader(program_, fragment);
        glLinkProgram(program_);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(program_);
            // Zero makes the check below fail and keeps destroy from deleting the name a second
            // time.
            program_ = 0;
        }
    }
    // A shader attached to a program is only marked here and goes when the program does; a 0 from
    // a failed compile is ignored.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!program_)
        return false;
    sizeLocation_ = glGetUniformLocation(program_, "targetSize");

    // init touches just these two bindings outside its own objects, so it saves them by hand
    // instead of using SavedState.
    GLint previousVao = 0, previousArrayBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArrayBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // Null data reserves the storage without filling it; draw writes the corners later.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ScreenVertex) * 4 * kMaxScreenQuads), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    // The attribute remembers the buffer bound to GL_ARRAY_BUFFER at this moment, so vertexBuffer_
    // must be bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, x)));
    glEnableVertexAttribArray(1);
    // Normalized bytes reach the shader as 0 to 1, so 255 becomes 1.0. They are read in memory
    // order as red, green, blue, alpha.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, color)));
    // Two triangles per quad, corners 0 1 2 and 0 2 3; the indices never change.
    static_assert(kMaxScreenQuads * 4 <= 65536, "corner numbers must fit 16-bit indices");
    static std::uint16_t indices[kMaxScreenQuads * 6];
    for (unsigned q = 0; q < kMaxScreenQuads; ++q) {
        // Quad 2 starts at corner 8 and gets the indices 8 9 10 and 8 10 11.
        const auto first = static_cast<std::uint16_t>(q * 4);
        const std::uint16_t quad[6] = {
            first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
            first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 3)};
        for (unsigned i = 0; i < 6; ++i)
            indices[q * 6 + i] = quad[i];
    }
    // This binding is recorded in vao_, so it must happen while vao_ is bound; draw then gets the
    // indices by binding the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof indices), indices, GL_STATIC_DRAW);
    glBindVertexArray(GLuint(previousVao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArrayBuffer));
    return true;
}

Result GlScreenQuads::draw(const ScreenVertex* vertices, unsigned quadCount, unsigned width,
                           unsigned height) {
    // Checked before any OpenGL call, so a refused draw changes no state. Too many quads fail as a
    // whole instead of being cut short, and null vertices fail even with a count of zero.
    if (!program_ || !vertices || quadCount > kMaxScreenQuads || width == 0 || height == 0)
        return kFail;
    if (quadCount == 0)
        return kOk;
    SavedState saved;
    saved.save();
    // Without depth testing the quads cover each other in array order, the last one on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Colour is mixed by source alpha, while alpha itself uses a source factor of one.
    // Half-transparent over opaque gives 0.5 + 1.0 * 0.5 = 1.0, so an opaque target stays opaque;
    // a source alpha factor would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glUseProgram(program_);
    // The vertex stage divides by this size: on a 640 x 480 target, pixel (0, 0) lands at clip
    // (-1, 1) and (320, 120) at (0, 0.5). The viewport is not set here, so the caller's applies.
    glUniform2f(sizeLocation_, float(width), float(height));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sizeof(ScreenVertex) * 4 * quadCount), vertices);
    // The null pointer is offset 0 in the bound index buffer. Three quads use 12 corners and the
    // first 18 indices.
    glDrawElements(GL_TRIANGLES, GLsizei(quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
    saved.restore();
    return kOk;
}

void GlScreenQuads::destroy() {
    if (program_)
        glDeleteProgram(program_);
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_)
        glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_)
        glDeleteBuffers(1, &indexBuffer_);
    // Clearing the names makes a second destroy do nothing and a later draw fail until init runs
    // again.
    program_ = vao_ = vertexBuffer_ = indexBuffer_ = 0;
}

}  // namespace gfx::gl
