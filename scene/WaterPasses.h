// The passes of a water frame, drawn with the view's effect into its targets (WaterTargets), at
// the level chosen for the frame (WaterLevel.h): the colour at half the back buffer's size and
// the spheres at a quarter, or both at half that when the spheres are large on screen.
//   1. the scene without the particles (sphere, grid, axes, box) into the half-size scene
//      target, as the particle frame draws it: what the water lets through and bends;
//   2. each particle's sphere, nearest distance from the eye, into the spheres' distance
//      target, nearest first so that hidden spheres fail the depth test before they are shaded;
//   3. those distances smoothed across, then down (a bilateral filter that keeps edges), with
//      the spheres' coverage blurred a little beside them;
//   4. the smoothed distances and the coverage spread to the shading targets, twice as fine;
//   5. the spheres' thickness added up on the processor into a quarter-size target;
//   6. the water's colour at the shading targets' size: normals, refraction, absorption,
//      reflection;
//   7. the water into the back buffer at full size: distances and coverage interpolated from
//      the shading targets' texels (the outline where the coverage crosses a threshold), the
//      colour spread by linear filtering, the depth written; then the sphere and the reference
//      geometry over it as in the particle frame.
// Passes 2 to 7 run only over the rectangle of the screen the particles can cover, pass 1 over it
// and as far around it as the refraction reads; with no particle on screen none of them runs.
#pragma once

#include <cstdint>

#include "gfx/GraphicsApi.h"
#include "scene/FrameMatrices.h"
#include "scene/WaterTargets.h"

// Draws a water frame, inside beginScene, with the back buffer cleared and the scene's vertex
// declaration set; particleVertices must hold the frame's particles. Leaves the back buffer as
// the target and the render states as the particle frame leaves them.
void drawWaterFrame(WaterTargets& targets, const FrameMatrices& m, gfx::Texture* obstacleTexture);

// The mean colour of the first count particle vertices (packed ARGB), as 0..1 channels: the
// water's body colour, so that the colour modes keep their meaning.
gfx::Vector4 meanParticleColor(std::uint32_t count);
