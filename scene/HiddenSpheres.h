// The spheres the water's sphere pass need not draw: drawn in order with the depth test, a
// sphere every one of whose texels an earlier, nearer sphere already holds draws nothing. Left
// out on the processor, they cost the device nothing; the target is the same texel for texel.
// llvmpipe's cost for a point is mostly its own (setting it up and binning it), whatever it
// covers, and in a pool most spheres lie under others.
#pragma once

#include <cstdint>

#include "scene/FrameMatrices.h"
#include "scene/SceneVertex.h"

// Keeps, in order, the spheres of order[0..n) (indices into vertices, drawn in that order with
// radius w * radiusOfSprite into a width x height target) that nearer spheres drawn before them
// do not hide entirely, moving them to the front of order; returns how many. nearest holds
// width x height floats of working memory. A sphere counts as hiding a texel only where the
// sphere pass certainly writes it (its centre well inside the point's disc), and as hidden only
// when every texel it may write holds a sphere nearer by a margin, so that rounding on either
// side never leaves out a sphere that would have drawn a texel.
std::uint32_t keepUnhiddenSpheres(const SceneVertex* vertices, std::uint16_t* order,
                                  std::uint32_t n, const FrameMatrices& m, float radiusOfSprite,
                                  unsigned width, unsigned height, float* nearest);
