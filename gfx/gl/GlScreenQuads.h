// Quads drawn in the back buffer's pixels over the picture (the viewer's text and its panel):
// a program of its own, a vertex array, a vertex buffer for kMaxScreenQuads quads and a fixed
// index buffer that makes two triangles of each quad, all made once when the device starts, so
// that a draw allocates nothing. A draw saves the state it changes and puts it back, so the
// scene's render states are untouched.
#pragma once

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"

namespace gfx::gl {

class GlScreenQuads {
public:
    // Makes the program and buffers on the current context. False when they cannot be made.
    bool init();
    // Draws into the framebuffer bound now, whose size is width x height pixels.
    Result draw(const ScreenVertex* vertices, unsigned quadCount, unsigned width, unsigned height);
    // Deletes what init made; safe when init did not run or failed.
    void destroy();

private:
    GLuint program_ = 0, vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLint sizeLocation_ = -1;
};

}  // namespace gfx::gl
