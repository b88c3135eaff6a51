// The rectangles an effect pass runs over (Device::drawPassOverRects): a vertex array whose
// attribute 0 is each corner's position in clip space (x, y), and a vertex buffer for
// kMostPassRects rectangles, made once when the device starts, so that a draw allocates nothing.
// A draw of more rectangles is sent in several; the pass's program and render states are the
// caller's.
#pragma once

#include <array>

#include "gfx/GraphicsApi.h"
#include "gfx/gl/GlApi.h"

namespace gfx::gl {

class GlPassRects {
public:
    // Rectangles one draw call of OpenGL takes.
    static constexpr unsigned kMostPassRects = 1024;

    // Makes the vertex array and buffer on the current context. False when they cannot be made.
    bool init();
    // Draws two triangles over each of rects, pixels of a target of width x height that the
    // caller has checked lie within it, with the vertex array of init bound; the caller binds its
    // own again. Fails, drawing nothing, when init did not make them.
    Result draw(const ScreenRect* rects, unsigned count, unsigned width, unsigned height);
    // Deletes what init made; safe when init did not run or failed.
    void destroy();

private:
    GLuint vao_ = 0, vertexBuffer_ = 0;
    // Six corners of two floats for each rectangle of one draw.
    std::array<float, kMostPassRects * 12> corners_{};
};

}  // namespace gfx::gl
