/*
 * Draws the sphere under the caller's render states, then blends the reference geometry over it
 * with depth writes off.
 */
#include "scene/ParticleFrame.h"

#include "fluid/Obstacle.h"
#include "gfx/Render.h"
#include "scene/ObstacleSprite.h"
#include "scene/ReferenceGeometry.h"
#include "scene/StandardTechnique.h"

void drawObstacleAndGeometry(gfx::Texture* obstacleTexture, const FrameMatrices& m, BoxFaces faces,
                             GridLines grid) {
    gfx::Device* device = render.device;
    gfx::Effect* effect = render.effect;
    if (obstacle.active) {
        setEffectTexture(effect, obstacleTexture);
        effect->beginPass(kPassObstacle);
        drawObstacleSprite();
        effect->endPass();
    }

    // The reference geometry is translucent: it is depth tested but does not write depth.
    device->setRenderState(gfx::kZWriteEnable, 0);
    // Needed even though drawObstacleSprite switches blending on: with the sphere inactive that
    // call is skipped.
    device->setRenderState(gfx::kAlphaBlendEnable, 1);
    effect->beginPass(kPassReferenceGeometry);
    drawReferenceGeometry(m.worldView, m.worldViewProj, faces, grid);
    // Both states stay changed on return; setFrameRenderStates puts them back before later
    // drawing.
    effect->endPass();
}
