// The particles' vertices: one SceneVertex per particle, rewritten for the live particles every
// frame by Fluid::draw and drawn from this static array as point sprites.
#pragma once

#include "fluid/Fluid.h"
#include "scene/SceneVertex.h"

// Size of a particle's sprite in scene units.
inline constexpr float kParticleSpriteSize = 0.65f;

extern SceneVertex particleVertices[Fluid::kMaxParticles];

// Writes the live particles' vertices of source (position, sprite size and the colour of the
// frame's colour mode) into particleVertices.
void writeParticleVertices(const Fluid& source);
