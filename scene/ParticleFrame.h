// What the particle frame draws after the particles: the sphere and the reference geometry.
// The water view draws them too: behind its water (without what lies in front of all of it)
// and over it.
#pragma once

#include "gfx/GraphicsApi.h"
#include "scene/FrameMatrices.h"
#include "scene/ReferenceGeometry.h"

// Draws the sphere (when it is in) and the reference geometry as the particle frame does, with
// the standard technique begun on render.effect: the sphere opaque or translucent, then the
// grid, axes and box translucent, depth tested without writing depth.
// faces, grid: the water view's scene behind the water leaves out the near faces and draws the
// grid's lines plain.
void drawObstacleAndGeometry(gfx::Texture* obstacleTexture, const FrameMatrices& m,
                             BoxFaces faces = BoxFaces::kAll,
                             GridLines grid = GridLines::kAntialiased);
