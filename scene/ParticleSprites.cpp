// Fluid::draw: the live particles as point sprites, coloured by the frame's colour mode, drawn
// nearest first through an index list so that hidden sprite parts fail the depth test early.
#include "scene/ParticleSprites.h"

#include "gfx/Render.h"
#include "scene/Camera.h"
#include "scene/ColorMode.h"
#include "scene/FrameMatrices.h"
#include "scene/ParticleColors.h"
#include "scene/ParticleDrawOrder.h"

SceneVertex particleVertices[Fluid::kMaxParticles];

namespace {
// Indices of particleVertices in the order they are drawn, rewritten every frame.
std::uint16_t drawOrder[Fluid::kMaxParticles];
static_assert(Fluid::kMaxParticles <= kMaxSortedVertices, "16-bit indices reach every particle");
}  // namespace

void writeParticleVertices(const Fluid& source) {
    const std::uint32_t n = source.particleCount;
    const Particle* particles = source.particles;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec4 scaled = particles[i].position * kSceneUnitsPerMetre;
        SceneVertex& v = particleVertices[i];
        v.x = scaled.x;
        v.y = scaled.y;
        v.z = scaled.z;
        v.w = kParticleSpriteSize;
    }
    const ColorMode mode = colorMode;
    for (std::uint32_t i = 0; i < n; ++i) {
        particleVertices[i].color =
            particleColor(mode, particles[i].density, particles[i].velocity);
    }
}

void Fluid::draw() {
    const std::uint32_t n = particleCount;
    writeParticleVertices(*this);

    gfx::Device* device = render.device;
    device->setRenderState(gfx::kPointSpriteEnable, 1);
    // The frame's camera, as Game::update set it on the effect before this pass.
    const FrameMatrices m = computeFrameMatrices(cameraPitch, cameraYaw, cameraDistance);
    sortNearestFirst(particleVertices, n, m.worldView, drawOrder);
    device->drawIndexedPrimitiveUP(gfx::kPointList, 0, n, n, drawOrder, gfx::kIndex16,
                                   particleVertices, kSceneVertexStride);
    device->setRenderState(gfx::kPointSpriteEnable, 0);
}
