/*
 * Bounds the water on screen by projecting each particle's sphere to a square and merging the
 * squares into one pixel rectangle. The merge works in device coordinates, and only the final
 * rectangle is converted to pixels. One sphere that cannot be bounded ends the loop with the whole
 * target.
 */
#include "scene/WaterBounds.h"

#include <algorithm>
#include <cmath>

bool sphereExtent(const SceneVertex& v, const gfx::Matrix& m, const gfx::Matrix& projection,
                  float radiusOfSprite, SphereExtent& extent) {
    const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    const float radius = v.w * radiusOfSprite;
    // w is the distance in front of the eye.
    if (!(w > radius))
        return false;
    const float nx = x / w, ny = y / w;
    // Dividing by the nearest depth, w - radius, makes the square larger than at the centre's
    // depth: radius 1, scale 2 and w 5 give 0.5, not 0.4. The test above keeps this divisor
    // positive.
    const float rx = radius * projection.m[0][0] / (w - radius);
    const float ry = radius * projection.m[1][1] / (w - radius);
    extent = SphereExtent{nx - rx, nx + rx, ny - ry, ny + ry};
    return true;
}

gfx::ScreenRect waterScreenRect(const SceneVertex* vertices, std::uint32_t n,
                                const gfx::Matrix& worldViewProj, const gfx::Matrix& projection,
                                unsigned width, unsigned height, float radiusOfSprite,
                                unsigned margin) {
    const gfx::ScreenRect whole{0, 0, width, height};
    if (n == 0)
        return gfx::ScreenRect{0, 0, 0, 0};
    // Extent in normalised device coordinates, y up.
    float left = 3.0e38f, right = -3.0e38f, bottom = 3.0e38f, top = -3.0e38f;
    for (std::uint32_t i = 0; i < n; ++i) {
        SphereExtent e;
        if (!sphereExtent(vertices[i], worldViewProj, projection, radiusOfSprite, e))
            return whole;
        left = std::min(left, e.left);
        right = std::max(right, e.right);
        bottom = std::min(bottom, e.bottom);
        top = std::max(top, e.top);
    }
    // To pixels, y down from the top, widened by the margin and clamped to the target.
    const auto toPixels = [](float ndc, float size, bool down) {
        const float unit = down ? 0.5f - ndc * 0.5f : ndc * 0.5f + 0.5f;
        // Clamping to one pixel outside the target keeps huge coordinates within range of the
        // later integer conversion.
        return std::clamp(unit * size, -1.0f, size + 1.0f);
    };
    const float w = float(width), h = float(height), pad = float(margin);
    // With width 100 and margin 2, left -0.5 maps to pixel 25 and x0 becomes 23.
    const float x0 = std::max(std::floor(toPixels(left, w, false)) - pad, 0.0f);
    const float x1 = std::min(std::ceil(toPixels(right, w, false)) + pad, w);
    // The y flip makes top the smaller pixel row, so it gives y0.
    const float y0 = std::max(std::floor(toPixels(top, h, true)) - pad, 0.0f);
    const float y1 = std::min(std::ceil(toPixels(bottom, h, true)) + pad, h);
    // With no margin, spheres wholly left of the target give x0 = 0 and x1 = -1, hence an empty
    // rectangle.
    if (!(x1 > x0) || !(y1 > y0))
        return gfx::ScreenRect{0, 0, 0, 0};
    return gfx::ScreenRect{unsigned(x0), unsigned(y0), unsigned(x1), unsigned(y1)};
}
