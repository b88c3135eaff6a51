/*
 * Turns the global obstacle into a single vertex and draws it straight from the stack, without a
 * vertex buffer. It sets no texture or effect pass, so the caller's are used.
 */
#include "scene/ObstacleSprite.h"

#include "fluid/Obstacle.h"
#include "gfx/Render.h"
#include "scene/SceneVertex.h"

SceneVertex obstacleSpriteVertex() {
    // Position and size are both scaled from metres: a radius of 0.15 gives a size of 7.2.
    const Vec4 center = obstacle.center * kSceneUnitsPerMetre;
    // The sprite's size is the sphere's diameter in scene units.
    return SceneVertex{center.x, center.y, center.z, obstacle.radius * 48.0f,
                       obstacle.translucent ? kObstacleColorTranslucent : kObstacleColorOpaque};
}

void drawObstacleSprite() {
    gfx::Device* device = render.device;
    device->setRenderState(gfx::kAlphaBlendEnable, 1);

    const SceneVertex vertex = obstacleSpriteVertex();

    device->setRenderState(gfx::kPointSpriteEnable, 1);
    device->drawPrimitiveUP(gfx::kPointList, 1, &vertex, kSceneVertexStride);
    device->setRenderState(gfx::kPointSpriteEnable, 0);
}
