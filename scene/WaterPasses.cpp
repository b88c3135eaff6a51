#include "scene/WaterPasses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "fluid/Fluid.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "gfx/Render.h"
#include "scene/Camera.h"
#include "scene/FrameStates.h"
#include "scene/HiddenSpheres.h"
#include "scene/ObstacleSprite.h"
#include "scene/ParticleDrawOrder.h"
#include "scene/ParticleFrame.h"
#include "scene/ParticleSprites.h"
#include "scene/StandardTechnique.h"
#include "scene/WaterBounds.h"
#include "scene/WaterThickness.h"
#include "scene/WaterTiles.h"

namespace {
constexpr const char* kWaterTechnique = "TWater";
enum WaterPass : unsigned {
    kPassSphereDistance = 0,
    kPassSmooth = 1,
    kPassShade = 2,
    kPassComposite = 3,
    kPassSpread = 4,
};

// "No water" in the water's targets: alpha 0 (a texel with water has alpha 1).
constexpr std::uint32_t kNoWater = 0x00000000u;
// Distances are packed as fractions of the eye's distance plus this much (scene units): more
// than the box reaches beyond the origin, so every particle fits.
constexpr float kDepthRangeBeyondOrigin = 64.0f;
// Sphere radius as a fraction of the sprite size: a little larger than the sprite's visible
// blob, so that neighbouring spheres meet and the smoothed surface has no holes.
constexpr float kSphereRadiusOfSprite = 0.6f;
// Thickness one sphere adds at its middle (the target saturates at 1).
constexpr float kThicknessPerSphere = 0.05f;
// Texels of the spheres' targets around the spheres' rectangle that the passes also cover: the
// passes after the spheres read a texel or two beyond the water.
constexpr unsigned kRectMargin = 2;
// How far the colour pass displaces its reads of the scene behind the water, at most, as a
// fraction of the picture's width and height (the normal's x and y times this).
constexpr float kRefractionReach = 0.035f;

// The order the spheres are drawn in, rewritten every frame.
std::uint16_t sphereOrder[Fluid::kMaxParticles];
static_assert(Fluid::kMaxParticles <= kMaxSortedVertices, "16-bit indices reach every particle");

void setTextureParameter(gfx::Effect* effect, const char* name, gfx::RenderTarget* target) {
    effect->setTexture(effect->getParameterByName(nullptr, name),
                       target ? target->texture() : nullptr);
}

// The box is drawn with the container's offset in its transform and leaves that transform on
// the effect. The particle frame draws nothing after it; the water frame draws the sphere again
// over the water, which must stand where the frame's transform puts it.
void restoreFrameTransform(gfx::Effect* scene, const FrameMatrices& m) {
    setEffectMatrix(scene, "matWorldViewProj", m.worldViewProj);
}

// rect of a target scaled by numerator / denominator, widened to whole pixels and kept within
// width x height.
gfx::ScreenRect scaled(const gfx::ScreenRect& rect, unsigned numerator, unsigned denominator,
                       unsigned width, unsigned height) {
    return gfx::ScreenRect{
        std::min(rect.left * numerator / denominator, width),
        std::min(rect.top * numerator / denominator, height),
        std::min((rect.right * numerator + denominator - 1) / denominator, width),
        std::min((rect.bottom * numerator + denominator - 1) / denominator, height)};
}

// Makes target current, clears all of it, then confines what follows to rect.
void beginTarget(gfx::Device* device, gfx::RenderTarget* target, std::uint32_t flags,
                 std::uint32_t color, const gfx::ScreenRect& rect) {
    device->setRenderTarget(target);
    device->clear(0, nullptr, flags, color, 1.0f, 0);
    device->setScissorRect(&rect);
}

// Draws the current pass over the runs of squares the spheres reach (marked for this frame in
// t.waterTileCovered), cut to the water's rectangle rect, in texels of pair: scale 1 into one of
// pair's targets, pair's divisor into the back buffer. A pass over the whole rectangle would
// shade its empty corners too; the runs go in one draw, since each draw costs llvmpipe about as
// much as a few hundred pixels.
void drawOverWaterTiles(const WaterTargets& t, const WaterTargetPair& pair,
                        const gfx::ScreenRect& rect, unsigned scale) {
    gfx::Device* device = render.device;
    std::array<gfx::ScreenRect, 256> runs;
    unsigned count = 0;
    forEachCoveredRun(pair.tiles, t.waterTileCovered.data(), rect, [&](const gfx::ScreenRect& run) {
        if (count == runs.size()) {
            device->drawPassOverRects(runs.data(), count);
            count = 0;
        }
        runs[count++] = scaled(run, scale, 1, t.width, t.height);
    });
    device->drawPassOverRects(runs.data(), count);
}

// Runs pass of the water's effect over the squares of pair's targets (drawOverWaterTiles), then
// gives the depth comparison and the frame's render states back.
void drawPassOverWaterTiles(const WaterTargets& t, unsigned pass, const WaterTargetPair& pair,
                            const gfx::ScreenRect& rect) {
    t.effect->beginPass(pass);
    drawOverWaterTiles(t, pair, rect, 1);
    t.effect->endPass();
    render.device->setRenderState(gfx::kZFunc, gfx::kCmpLessEqual);
    setFrameRenderStates(render.device);
}

// Whether a and b hold the same bits (the source of a picture is the same only when they do).
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool contains(const gfx::ScreenRect& outer, const gfx::ScreenRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Whether the scene target, drawn from drawnFrom, already holds what now would draw over rect.
bool sceneBehindHolds(const SceneBehindSource& drawnFrom, const SceneBehindSource& now) {
    return drawnFrom.drawn && sameBits(drawnFrom.matrices, now.matrices) &&
           sameBits(drawnFrom.containerOffsetX, now.containerOffsetX) &&
           drawnFrom.obstacleActive == now.obstacleActive &&
           (!now.obstacleActive || sameBits(drawnFrom.obstacleSprite, now.obstacleSprite)) &&
           contains(drawnFrom.rect, now.rect);
}

// 1. The scene behind the water, as the particle frame draws it but for the box's near faces and
// their edges (in front of all of the water), over the water's rectangle and as far around it
// as the refraction reads (and one texel more for the linear filter): the rest of the target
// is never read. Nothing is drawn when the target already holds it.
void drawSceneBehind(WaterTargets& t, const FrameMatrices& m, gfx::Texture* obstacleTexture,
                     const gfx::ScreenRect& half) {
    gfx::Device* device = render.device;
    gfx::Effect* scene = render.effect;
    const unsigned width = t.scene->width(), height = t.scene->height();
    const auto reach = [](unsigned size) {
        return unsigned(std::ceil(kRefractionReach * float(size))) + 1;
    };
    const unsigned rx = reach(width), ry = reach(height);
    const gfx::ScreenRect read{half.left > rx ? half.left - rx : 0,
                               half.top > ry ? half.top - ry : 0, std::min(half.right + rx, width),
                               std::min(half.bottom + ry, height)};
    SceneBehindSource now;
    now.drawn = true;
    now.matrices = m;
    now.containerOffsetX = containerOffset.x;
    now.obstacleActive = obstacle.active;
    if (obstacle.active)
        now.obstacleSprite = obstacleSpriteVertex();
    now.rect = read;
    if (sceneBehindHolds(t.sceneDrawnFrom, now))
        return;
    t.sceneDrawnFrom = now;

    beginTarget(device, t.scene, gfx::kClearTarget | gfx::kClearZBuffer, kFrameClearColor, read);
    unsigned passCount = 0;
    scene->setTechnique(kStandardTechnique);
    scene->begin(&passCount, gfx::kEffectDoNotSaveState);
    drawObstacleAndGeometry(obstacleTexture, m, BoxFaces::kFarOnly, GridLines::kPlain);
    scene->end();
    setFrameRenderStates(device);
}

// 2. Sphere distances into the spheres' targets, nearest kept by the target's own depth buffer;
// the spheres that nearer ones hide entirely are left out on the processor.
void drawSphereDistances(WaterTargets& t, const WaterTargetPair& pair, const FrameMatrices& m,
                         std::uint32_t n, const gfx::ScreenRect& rect) {
    gfx::Device* device = render.device;
    beginTarget(device, pair.distance, gfx::kClearTarget | gfx::kClearZBuffer, kNoWater, rect);
    sortNearestFirst(particleVertices, n, m.worldView, sphereOrder);
    const std::uint32_t drawn = keepUnhiddenSpheres(
        particleVertices, sphereOrder, n, m, kSphereRadiusOfSprite, pair.distance->width(),
        pair.distance->height(), t.sphereNearest.data());
    device->setRenderState(gfx::kPointSpriteEnable, 1);
    t.effect->beginPass(kPassSphereDistance);
    if (drawn > 0)
        device->drawIndexedPrimitiveUP(gfx::kPointList, 0, n, drawn, sphereOrder, gfx::kIndex16,
                                       particleVertices, kSceneVertexStride);
    t.effect->endPass();
    device->setRenderState(gfx::kPointSpriteEnable, 0);
}

// The water's parameters, with w the depth at which a pass over the squares is drawn (0 to 1).
gfx::Vector4 waterParams(float passDepth) {
    return gfx::Vector4{cameraDistance + kDepthRangeBeyondOrigin, kSphereRadiusOfSprite,
                        kRefractionReach, passDepth};
}

// Confines a pass over the squares into the current target to the texels whose stored depth is
// below 1, i.e. to the water: drawn at depth 1 and passing where it is greater than the stored
// depth. The depth test skips the other texels before they are shaded.
void onlyOverWater(gfx::Effect* water) {
    gfx::Device* device = render.device;
    device->setRenderState(gfx::kZEnable, gfx::kZbTrue);
    device->setRenderState(gfx::kZWriteEnable, 0);
    device->setRenderState(gfx::kZFunc, gfx::kCmpGreater);
    setEffectVector(water, "waterParams", waterParams(1.0f));
}

// 3. Smoothed across into the second target (made current and cleared by beginSmoothing), then
// down back into the first. The target drawn to is never a texture of the pass. Both targets
// share the depth buffer in which the spheres marked the water's texels, so both passes run over
// those alone.
void beginSmoothing(const WaterTargetPair& pair, const gfx::ScreenRect& rect) {
    beginTarget(render.device, pair.across, gfx::kClearTarget, kNoWater, rect);
}

void smoothDistances(const WaterTargets& t, const WaterTargetPair& pair,
                     const gfx::ScreenRect& rect) {
    gfx::Device* device = render.device;
    onlyOverWater(t.effect);
    setTextureParameter(t.effect, "depthTexture", pair.distance);
    setEffectVector(t.effect, "blurStep", gfx::Vector4{1.0f, 0.0f, 0.0f, 0.0f});
    t.effect->beginPass(kPassSmooth);
    drawOverWaterTiles(t, pair, rect, 1);
    t.effect->endPass();

    device->setRenderTarget(pair.distance);
    setTextureParameter(t.effect, "depthTexture", pair.across);
    setEffectVector(t.effect, "blurStep", gfx::Vector4{0.0f, 1.0f, 0.0f, 0.0f});
    drawPassOverWaterTiles(t, kPassSmooth, pair, rect);
}

// 4. The smoothed distances spread from the spheres' targets (coarse) to the shading targets
// (fine, twice as many texels each way), with their coverage; the texels the coverage reaches
// are marked in the fine targets' depth (drawn at depth 0.5, the others keep 1 from the clear),
// so that the colour pass runs over those alone.
void spreadDistances(const WaterTargets& t, const WaterTargetPair& coarse,
                     const WaterTargetPair& fine, const gfx::ScreenRect& rect) {
    gfx::Device* device = render.device;
    beginTarget(device, fine.distance, gfx::kClearTarget | gfx::kClearZBuffer, kNoWater, rect);
    device->setRenderState(gfx::kZEnable, gfx::kZbTrue);
    device->setRenderState(gfx::kZWriteEnable, 1);
    device->setRenderState(gfx::kZFunc, gfx::kCmpAlways);
    setEffectVector(t.effect, "waterParams", waterParams(0.5f));
    setTextureParameter(t.effect, "depthTexture", coarse.distance);
    drawPassOverWaterTiles(t, kPassSpread, fine, rect);
}

// 5. Thickness, added up on the processor (packed into t.thicknessPixels, which the program
// then writes into its target); the sphere of the obstacle hides the water behind it, so that
// the water behind it does not darken the water in front of it.
void addThickness(WaterTargets& t, const FrameMatrices& m, std::uint32_t n) {
    const unsigned width = t.thickness->width(), height = t.thickness->height();
    const HidingDisc disc =
        obstacle.active ? spriteDisc(obstacleSpriteVertex(), m, width, height) : HidingDisc{};
    std::fill(t.thicknessSum.begin(), t.thicknessSum.end(), 0.0f);
    addSphereThickness(particleVertices, n, m, kSphereRadiusOfSprite, kThicknessPerSphere, disc,
                       width, height, t.thicknessSum.data());
    packThickness(t.thicknessSum.data(), t.thicknessSum.size(), t.thicknessPixels.data());
}

// What the frame's two threads do side by side after the scene behind: this one moves on to the
// spheres' target (where llvmpipe draws the scene behind), sorts the spheres and hands them to
// the device; the second (the force passes', idle between steps) marks the squares the spheres
// reach and adds up the thickness. Neither writes what the other reads.
struct SpheresAndThickness {
    WaterTargets& targets;
    const WaterTargetPair& spheres;
    const FrameMatrices& m;
    std::uint32_t n;
    const gfx::ScreenRect& rect;
};

void spheresBesideThickness(void* context, unsigned part) {
    auto& job = *static_cast<SpheresAndThickness*>(context);
    if (part == 0) {
        drawSphereDistances(job.targets, job.spheres, job.m, job.n, job.rect);
        return;
    }
    markWaterTiles(particleVertices, job.n, job.m.worldViewProj, job.m.projection,
                   kSphereRadiusOfSprite, kRectMargin, job.spheres.tiles,
                   job.targets.waterTileCovered.data());
    addThickness(job.targets, job.m, job.n);
}

// 6. The water's colour at the shading targets' size, into the second over the water's texels
// that the shared depth marks (step 4); the others keep alpha 0 from the clear.
void shadeWater(const WaterTargets& t, const WaterTargetPair& pair, const gfx::ScreenRect& rect) {
    gfx::Device* device = render.device;
    beginTarget(device, pair.across, gfx::kClearTarget, kNoWater, rect);
    onlyOverWater(t.effect);
    setTextureParameter(t.effect, "sceneTexture", t.scene);
    setTextureParameter(t.effect, "depthTexture", pair.distance);
    setTextureParameter(t.effect, "thicknessTexture", t.thickness);
    drawPassOverWaterTiles(t, kPassShade, pair, rect);
}

// 7. The water into the back buffer, depth tested and writing its depth, so that what follows
// sits in front of it or behind it as in the particle frame.
void compositeWater(const WaterTargets& t, const WaterTargetPair& pair,
                    const gfx::ScreenRect& rect) {
    gfx::Device* device = render.device;
    device->setRenderTarget(nullptr);
    device->setRenderState(gfx::kZEnable, gfx::kZbTrue);
    setTextureParameter(t.effect, "sceneTexture", nullptr);
    setTextureParameter(t.effect, "thicknessTexture", nullptr);
    setTextureParameter(t.effect, "shadedTexture", pair.across);
    t.effect->beginPass(kPassComposite);
    drawOverWaterTiles(t, pair, rect, pair.divisor);
    t.effect->endPass();
}
}  // namespace

gfx::Vector4 meanParticleColor(std::uint32_t count) {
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

void drawWaterFrame(WaterTargets& t, const FrameMatrices& m, gfx::Texture* obstacleTexture) {
    gfx::Device* device = render.device;
    gfx::Effect* scene = render.effect;
    gfx::Effect* water = t.effect;
    const std::uint32_t n = fluid.particleCount;

    t.level = chooseWaterLevel(particleVertices, n, m.worldViewProj, m.projection,
                               kSphereRadiusOfSprite, t.height, t.level);
    const WaterTargetPair& shading = t.levels[t.level].shading;
    const WaterTargetPair& spheres = t.levels[t.level].spheres;
    const gfx::ScreenRect rect = waterScreenRect(
        particleVertices, n, m.worldViewProj, m.projection, spheres.distance->width(),
        spheres.distance->height(), kSphereRadiusOfSprite, kRectMargin);
    if (rect.right > rect.left && rect.bottom > rect.top) {
        const gfx::ScreenRect fine = scaled(rect, spheres.divisor, shading.divisor,
                                            shading.distance->width(), shading.distance->height());
        device->setRenderState(gfx::kScissorTestEnable, 1);
        // The scene behind is drawn at half size whatever the level.
        drawSceneBehind(t, m, obstacleTexture,
                        scaled(fine, shading.divisor, 2, t.scene->width(), t.scene->height()));
        setEffectMatrix(water, "matWorldViewProj", m.worldViewProj);
        setEffectMatrix(water, "matWorldView", m.worldView);
        setEffectMatrix(water, "matProj", m.projection);
        setEffectVector(water, "waterParams", waterParams(0.5f));
        setEffectVector(water, "bodyColor", meanParticleColor(n));
        setTextureParameter(water, "sceneTexture", nullptr);
        setTextureParameter(water, "depthTexture", nullptr);
        setTextureParameter(water, "thicknessTexture", nullptr);
        setTextureParameter(water, "shadedTexture", nullptr);
        unsigned passCount = 0;
        water->setTechnique(kWaterTechnique);
        water->begin(&passCount, gfx::kEffectDoNotSaveState);
        // llvmpipe draws a target's passes only when the program moves on to another target,
        // and the program waits for them there: the work on the processor is done beside the
        // spheres' submission, on the thread the simulation's force passes share, rather than
        // between two passes.
        SpheresAndThickness job{t, spheres, m, n, rect};
        fluid.forceWorker.runSplit(spheresBesideThickness, &job);
        beginSmoothing(spheres, rect);
        t.thickness->writeColor(t.thicknessPixels.data());
        smoothDistances(t, spheres, rect);
        spreadDistances(t, spheres, shading, fine);
        shadeWater(t, shading, fine);
        compositeWater(t, shading, fine);
        device->setRenderState(gfx::kScissorTestEnable, 0);
        water->end();
    } else {
        device->setRenderTarget(nullptr);
    }

    restoreFrameTransform(scene, m);
    unsigned passCount = 0;
    scene->setTechnique(kStandardTechnique);
    scene->begin(&passCount, gfx::kEffectDoNotSaveState);
    drawObstacleAndGeometry(obstacleTexture, m);
    scene->end();
}
