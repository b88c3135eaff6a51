// The technique the scene draws with, as the shipped effect file (shader.bin) declares it, and
// the passes of it the frame begins by number.
#pragma once

inline constexpr const char* kStandardTechnique = "TStandard";

enum StandardPass : unsigned {
    kPassReferenceGeometry = 0,     // grid, axes, box faces and outline: vertex colour only
    kPassParticles = 1,             // particle sprites shaded by the particle texture
    kPassObstacle = 2,              // the obstacle sprite times the obstacle texture
    kPassParticlesDensityGrey = 3,  // particle sprites in the density grey colour mode
};
