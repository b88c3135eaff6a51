// The rectangles an effect pass runs over; see GlPassRects.h.
#include "gfx/gl/GlPassRects.h"

#include <algorithm>

namespace gfx::gl {

bool GlPassRects::init() {
    GLint previousVao = 0, previousArrayBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArrayBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corners_), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(GLuint(previousVao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousArrayBuffer));
    return vao_ != 0 && vertexBuffer_ != 0;
}

Result GlPassRects::draw(const ScreenRect* rects, unsigned count, unsigned width, unsigned height) {
    if (!vao_ || !vertexBuffer_)
        return kFail;
    // Pixel edges to clip space, y up. Each corner lies on a pixel's edge, so a pixel is drawn
    // exactly when its centre lies in a rectangle, as under a scissor of that rectangle.
    const float sx = 2.0f / float(width), sy = 2.0f / float(height);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    for (unsigned first = 0; first < count; first += kMostPassRects) {
        const unsigned n = std::min(count - first, kMostPassRects);
        float* c = corners_.data();
        for (unsigned i = 0; i < n; ++i) {
            const ScreenRect& r = rects[first + i];
            const float x0 = float(r.left) * sx - 1.0f, x1 = float(r.right) * sx - 1.0f;
            const float y0 = 1.0f - float(r.bottom) * sy, y1 = 1.0f - float(r.top) * sy;
            // Counter-clockwise in clip space, as the one triangle over a whole target.
            const float corners[12] = {x0, y0, x1, y0, x0, y1, x1, y0, x1, y1, x0, y1};
            c = std::copy(corners, corners + 12, c);
        }
        // Fresh storage, so that the draw does not wait for the one before to be done with it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corners_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * 12 * sizeof(float)), corners_.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(n * 6));
    }
    return kOk;
}

void GlPassRects::destroy() {
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_)
        glDeleteBuffers(1, &vertexBuffer_);
    vao_ = vertexBuffer_ = 0;
}

}  // namespace gfx::gl
