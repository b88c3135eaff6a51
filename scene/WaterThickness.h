// The water's thickness, added up on the processor: every particle's sphere adds the height of
// its dome to the texels of a small picture it covers, except where the moving sphere stands in
// front of it. Drawn as points by llvmpipe this cost far more (its cost is per point, not per
// texel); here it is a few multiplications per particle and a handful of texels each. It reads
// the particles' drawing copy and the frame's matrices only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/FrameMatrices.h"
#include "scene/SceneVertex.h"

// Texel positions are measured from the picture's bottom-left corner, rows going up, as a pass
// draws and reads them (gl_FragCoord).
struct HidingDisc {
    bool present = false;
    float x = 0.0f, y = 0.0f;  // centre, in texels
    float radius = 0.0f;       // in texels
    float distance = 0.0f;     // from the eye, in scene units
};

// The disc a sprite covers in a picture of width x height texels: where the sprite pass would
// draw it (its size in scene units, seen at its distance). Absent when its centre lies outside
// the view, where the sprite is not drawn.
HidingDisc spriteDisc(const SceneVertex& sprite, const FrameMatrices& m, unsigned width,
                      unsigned height);

// Adds each particle's sphere (radius w * radiusOfSprite) into sum, width x height floats, rows
// from the bottom: perSphere times the dome's height (1 at its middle, 0 at its rim) at every
// texel whose centre it covers, in the square point the sphere pass draws (at least one texel
// wide). A sphere whose centre is outside the view, or whose nearest point is nearer than the
// near plane or beyond the far one, adds nothing; so do its texels inside disc when its nearest
// point is farther from the eye than the disc.
void addSphereThickness(const SceneVertex* vertices, std::uint32_t n, const FrameMatrices& m,
                        float radiusOfSprite, float perSphere, const HidingDisc& disc,
                        unsigned width, unsigned height, float* sum);

// count sums as RGBA8 texels: the thickness, at most 1, in R, G and B, 255 in A.
void packThickness(const float* sum, std::size_t count, std::uint8_t* rgba);
