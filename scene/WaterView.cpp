#include "scene/WaterView.h"

#include <new>

#include <cstdio>
#include <cstring>
#include <string>

#include "fluid/Fluid.h"
#include "fluid/Obstacle.h"
#include "gfx/Render.h"
#include "gfx/platform/ExecutableDirectory.h"
#include "gfx/platform/InstalledAssets.h"
#include "scene/Camera.h"
#include "scene/FrameStates.h"
#include "scene/ObstacleSprite.h"
#include "scene/ParticleSprites.h"
#include "scene/ReferenceGeometry.h"
#include "scene/StandardTechnique.h"

WaterView waterView;

namespace {
constexpr const char* kWaterTechnique = "TWater";
enum WaterPass : unsigned {
    kPassSphereDepth = 0,
    kPassSmooth = 1,
    kPassThickness = 2,
    kPassComposite = 3,
};

// "No water" in the distance targets: both packed bytes at 255.
constexpr std::uint32_t kNoWater = 0xFFFFFFFFu;
// Distances are packed as fractions of the eye's distance plus this much (scene units): more
// than the box reaches beyond the origin, so every particle fits.
constexpr float kDepthRangeBeyondOrigin = 64.0f;
// Sphere radius as a fraction of the sprite size: a little larger than the sprite's visible
// blob, so that neighbouring spheres meet and the smoothed surface has no holes.
constexpr float kSphereRadiusOfSprite = 0.6f;
// Thickness one sphere adds at its middle (the target saturates at 1).
constexpr float kThicknessPerSphere = 0.05f;

template <class T>
void releaseAndClear(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

void setTextureParameter(gfx::Effect* effect, const char* name, gfx::RenderTarget* target) {
    effect->setTexture(effect->getParameterByName(nullptr, name),
                       target ? target->texture() : nullptr);
}

// The box is drawn with the container's offset in its transform and leaves that transform on
// the effect. The designed frame draws nothing after it; the water frame draws the sphere again
// (into the thickness and over the water), which must stand where the frame's transform puts it.
void restoreFrameTransform(gfx::Effect* scene, const FrameMatrices& m) {
    setEffectMatrix(scene, "matWorldViewProj", m.worldViewProj);
}

// The first line of text, at most size - 1 characters, into out.
void firstLine(const char* text, char* out, std::size_t size) {
    std::size_t n = 0;
    while (text[n] && text[n] != '\n' && n + 1 < size) {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}
}  // namespace

void drawObstacleAndGeometry(gfx::Texture* obstacleTexture, const FrameMatrices& m) {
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
    device->setRenderState(gfx::kAlphaBlendEnable, 1);
    effect->beginPass(kPassReferenceGeometry);
    drawReferenceGeometry(m.worldView, m.worldViewProj);
    effect->endPass();
}

void WaterView::fail(const char* what) {
    if (!reported_)
        std::fprintf(stderr, "water view unavailable (W does nothing): %s\n", what);
    reported_ = true;
    releaseGraphics();
}

bool WaterView::createGraphics() {
    // Out of memory while the view is made is one more reason for it to be unavailable.
    try {
        return makeGraphics();
    } catch (const std::bad_alloc&) {
        fail("out of memory");
        return false;
    }
}

bool WaterView::makeGraphics() {
    releaseGraphics();
    gfx::Device* device = render.device;
    if (!device)
        return false;
    const std::string path =
        platform::assetPath(platform::executableDirectory() + "water.bin", "water.bin");
    gfx::Buffer* errors = nullptr;
    if (gfx::createEffectFromFile(device, path.c_str(), nullptr, nullptr,
                                  gfx::kShaderSkipValidation, nullptr, &effect_,
                                  &errors) != gfx::kOk) {
        effect_ = nullptr;
        char reason[512];
        if (errors) {
            firstLine(errors->getBufferPointer(), reason, sizeof reason);
            errors->release();
        } else {
            std::snprintf(reason, sizeof reason, "cannot load %s", path.c_str());
        }
        fail(reason);
        return false;
    }
    if (device->getBackBufferSize(&width_, &height_) != gfx::kOk || width_ == 0 || height_ == 0) {
        fail("the device does not tell its back buffer's size");
        return false;
    }
    // The scene behind the water at half size, with depth so that the sphere hides the grid;
    // it is only seen through the water, bent, and is read with linear filtering, so the full
    // size would add nothing to see and about a twentieth to the cost of a water frame.
    // The distances at half size: a quarter of the pixels to fill with spheres and to smooth,
    // and the smoothing removes the detail the full size would add. Read texel by texel, since
    // packed distances cannot be interpolated.
    // The thickness at quarter size: it only tints, and is read smoothly; its depth holds the
    // obstacle, which hides the water behind it.
    const unsigned halfW = (width_ + 1) / 2, halfH = (height_ + 1) / 2;
    const unsigned quarterW = (width_ + 3) / 4, quarterH = (height_ + 3) / 4;
    if (device->createRenderTarget(halfW, halfH, gfx::kRenderTargetDepth | gfx::kRenderTargetLinear,
                                   &sceneTarget_) != gfx::kOk ||
        device->createRenderTarget(halfW, halfH, gfx::kRenderTargetDepth, &depthTarget_) !=
            gfx::kOk ||
        device->createRenderTarget(halfW, halfH, 0, &smoothTarget_) != gfx::kOk ||
        device->createRenderTarget(quarterW, quarterH,
                                   gfx::kRenderTargetDepth | gfx::kRenderTargetLinear,
                                   &thicknessTarget_) != gfx::kOk) {
        fail("the device cannot make its off-screen targets");
        return false;
    }
    return true;
}

void WaterView::releaseGraphics() {
    releaseAndClear(thicknessTarget_);
    releaseAndClear(smoothTarget_);
    releaseAndClear(depthTarget_);
    releaseAndClear(sceneTarget_);
    releaseAndClear(effect_);
}

void WaterView::readKey() {
    if (key_.pressed() && available())
        shown_ = !shown_;
}

gfx::Vector4 WaterView::meanColor(std::uint32_t count) {
    if (count == 0)
        return gfx::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t r = 0, g = 0, b = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t c = particleVertices[i].color;
        r += (c >> 16) & 0xFF;
        g += (c >> 8) & 0xFF;
        b += c & 0xFF;
    }
    const float scale = 1.0f / (255.0f * float(count));
    return gfx::Vector4{float(r) * scale, float(g) * scale, float(b) * scale, 1.0f};
}

void WaterView::drawFrame(const FrameMatrices& m, gfx::Texture* obstacleTexture) {
    gfx::Device* device = render.device;
    gfx::Effect* scene = render.effect;
    gfx::Effect* water = effect_;
    const std::uint32_t n = fluid.particleCount;

    // 1. The scene behind the water.
    device->setRenderTarget(sceneTarget_);
    device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kFrameClearColor, 1.0f, 0);
    unsigned passCount = 0;
    scene->setTechnique(kStandardTechnique);
    scene->begin(&passCount, gfx::kEffectDoNotSaveState);
    drawObstacleAndGeometry(obstacleTexture, m);
    scene->end();
    setFrameRenderStates(device);

    setEffectMatrix(water, "matWorldViewProj", m.worldViewProj);
    setEffectMatrix(water, "matWorldView", m.worldView);
    setEffectMatrix(water, "matProj", m.projection);
    const gfx::Vector4 params{cameraDistance + kDepthRangeBeyondOrigin, kSphereRadiusOfSprite,
                              kThicknessPerSphere, 0.0f};
    setEffectVector(water, "waterParams", params);
    setEffectVector(water, "bodyColor", meanColor(n));
    setTextureParameter(water, "sceneTexture", nullptr);
    setTextureParameter(water, "depthTexture", nullptr);
    setTextureParameter(water, "thicknessTexture", nullptr);
    water->setTechnique(kWaterTechnique);
    water->begin(&passCount, gfx::kEffectDoNotSaveState);

    // 2. Sphere distances, nearest kept by the target's own depth buffer.
    device->setRenderTarget(depthTarget_);
    device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kNoWater, 1.0f, 0);
    device->setRenderState(gfx::kPointSpriteEnable, 1);
    water->beginPass(kPassSphereDepth);
    device->drawPrimitiveUP(gfx::kPointList, n, particleVertices, kSceneVertexStride);
    water->endPass();

    // 3. Smoothed across into the second target, then down back into the first. The target
    // drawn to is never a texture of the pass.
    device->setRenderState(gfx::kZEnable, 0);
    const float texelW = 1.0f / float(depthTarget_->width());
    const float texelH = 1.0f / float(depthTarget_->height());
    const auto smooth = [&](gfx::RenderTarget* into, gfx::RenderTarget* from, float x, float y) {
        device->setRenderTarget(into);
        setTextureParameter(water, "depthTexture", from);
        setEffectVector(water, "blurStep", gfx::Vector4{x, y, texelW, texelH});
        water->beginPass(kPassSmooth);
        device->drawFullScreenPass();
        water->endPass();
    };
    smooth(smoothTarget_, depthTarget_, 1.0f, 0.0f);
    smooth(depthTarget_, smoothTarget_, 0.0f, 1.0f);

    // 4. Thickness: every sphere adds, except where the sphere of the obstacle hides it: its
    // disc is drawn into the target's depth first (its colour cleared again), so that the
    // water behind it does not darken the water in front of it.
    device->setRenderTarget(thicknessTarget_);
    device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0x00000000u, 1.0f, 0);
    setTextureParameter(water, "depthTexture", nullptr);
    if (obstacle.active) {
        water->end();
        device->setRenderState(gfx::kPointSpriteEnable, 0);
        restoreFrameTransform(scene, m);
        scene->begin(&passCount, gfx::kEffectDoNotSaveState);
        setEffectTexture(scene, obstacleTexture);
        scene->beginPass(kPassObstacle);
        drawObstacleSprite();
        scene->endPass();
        scene->end();
        device->clear(0, nullptr, gfx::kClearTarget, 0x00000000u, 1.0f, 0);
        water->begin(&passCount, gfx::kEffectDoNotSaveState);
        device->setRenderState(gfx::kPointSpriteEnable, 1);
    }
    device->setRenderState(gfx::kZEnable, gfx::kZbTrue);
    device->setRenderState(gfx::kZWriteEnable, 0);
    device->setRenderState(gfx::kAlphaBlendEnable, 1);
    device->setRenderState(gfx::kSrcBlend, gfx::kBlendOne);
    device->setRenderState(gfx::kDestBlend, gfx::kBlendOne);
    water->beginPass(kPassThickness);
    device->drawPrimitiveUP(gfx::kPointList, n, particleVertices, kSceneVertexStride);
    water->endPass();
    device->setRenderState(gfx::kPointSpriteEnable, 0);
    setFrameRenderStates(device);

    // 5. The water into the back buffer, depth tested and writing its depth, so that what
    // follows sits in front of it or behind it as in the designed frame.
    device->setRenderTarget(nullptr);
    setTextureParameter(water, "sceneTexture", sceneTarget_);
    setTextureParameter(water, "depthTexture", depthTarget_);
    setTextureParameter(water, "thicknessTexture", thicknessTarget_);
    water->beginPass(kPassComposite);
    device->drawFullScreenPass();
    water->endPass();
    water->end();

    restoreFrameTransform(scene, m);
    scene->setTechnique(kStandardTechnique);
    scene->begin(&passCount, gfx::kEffectDoNotSaveState);
    drawObstacleAndGeometry(obstacleTexture, m);
    scene->end();
}
