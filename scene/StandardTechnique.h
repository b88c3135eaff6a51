// The technique the scene draws with, as the shipped effect file (shader.bin) declares it, the
// passes of it the frame begins by number, and the setting of its parameters by name.
#pragma once

#include "gfx/GraphicsApi.h"

inline constexpr const char* kStandardTechnique = "TStandard";

enum StandardPass : unsigned {
    kPassReferenceGeometry = 0,     // grid, axes, box faces and outline: vertex colour only
    kPassParticles = 1,             // particle sprites shaded by the particle texture
    kPassObstacle = 2,              // the obstacle sprite times the obstacle texture
    kPassParticlesDensityGrey = 3,  // particle sprites in the density grey colour mode
};

// Effect parameters are looked up by name where they are set; handles are not kept.
inline void setEffectMatrix(gfx::Effect* effect, const char* name, const gfx::Matrix& value) {
    effect->setMatrix(effect->getParameterByName(nullptr, name), &value);
}
inline void setEffectVector(gfx::Effect* effect, const char* name, const gfx::Vector4& value) {
    effect->setVector(effect->getParameterByName(nullptr, name), &value);
}
inline void setEffectTexture(gfx::Effect* effect, gfx::Texture* texture) {
    effect->setTexture(effect->getParameterByName(nullptr, "Texture"), texture);
}
