#include "scene/Game.h"

#include <chrono>
#include <new>
#include <system_error>

#include "fluid/Fluid.h"
#include "fluid/FrameCount.h"
#include "fluid/Obstacle.h"
#include "gfx/MessageBox.h"
#include "gfx/Render.h"
#include "gfx/platform/InstalledAssets.h"
#include "scene/Camera.h"
#include "scene/ColorMode.h"
#include "scene/FrameMatrices.h"
#include "scene/FrameStates.h"
#include "scene/MouseMotion.h"
#include "scene/ObstacleSprite.h"
#include "scene/ParticleFrame.h"
#include "scene/ParticleSprites.h"
#include "scene/Pause.h"
#include "scene/ReferenceGeometry.h"
#include "scene/SceneVertex.h"
#include "scene/StandardTechnique.h"
#include "scene/StepTime.h"
#include "scene/WaterView.h"

namespace {
constexpr const char* kDeclarationFailed = "頂点宣言の作成に失敗しました.";
constexpr const char* kTextureFailed = "テクスチャがロードできませんでした.";
constexpr const char* kFluidStorageFailed = "パーティクル用のメモリを確保できませんでした.";

// Loads the texture name (from the working directory, else the installed assets); out of memory
// is a failed load.
bool loadTexture(gfx::Device* device, const char* name, gfx::Texture*& texture) {
    try {
        return gfx::createTextureFromFile(device, platform::assetPath(name, name).c_str(),
                                          &texture) == gfx::kOk;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

template <class T>
void releaseAndClear(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
}

// The steps of start-up that make graphics objects, shared with their making again on a new
// device. Each shows its message on failure; out of memory in a step is that step's failure.
bool createVertexDeclaration(gfx::VertexDeclaration*& declaration) {
    gfx::Result declared = gfx::kFail;
    try {
        declared = render.device->createVertexDeclaration(kSceneVertexElements, &declaration);
    } catch (const std::bad_alloc&) {
        declaration = nullptr;
    }
    if (declared != gfx::kOk) {
        showMessageBox(nullptr, kDeclarationFailed, nullptr);
        return false;
    }
    return true;
}

// "torvanine.dds" first, then "graph.bmp".
bool loadTextures(gfx::Texture*& obstacleTexture, gfx::Texture*& particleTexture) {
    gfx::Device* device = render.device;
    if (!loadTexture(device, "torvanine.dds", obstacleTexture)) {
        showMessageBox(nullptr, kTextureFailed, nullptr);
        return false;
    }
    if (!loadTexture(device, "graph.bmp", particleTexture)) {
        showMessageBox(nullptr, kTextureFailed, nullptr);
        return false;
    }
    return true;
}
}  // namespace

bool Game::init() {
    if (!createVertexDeclaration(vertexDeclaration))
        return false;
    // Without its storage (or the force pass's second thread) the fluid cannot be stepped or
    // drawn, so start-up stops here; release() gives back what it took.
    bool fluidReady = false;
    try {
        fluidReady = fluid.init();
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    if (!fluidReady) {
        showMessageBox(nullptr, kFluidStorageFailed, nullptr);
        return false;
    }
    if (!loadTextures(obstacleTexture, particleTexture))
        return false;
    // The water view is an addition: without it the program goes on with the particle view.
    waterView.createGraphics();
    return true;
}

bool Game::restoreGraphics() {
    if (!createVertexDeclaration(vertexDeclaration) ||
        !loadTextures(obstacleTexture, particleTexture))
        return false;
    waterView.createGraphics();
    return true;
}

namespace {
// While paused the scene is drawn as it stands: no step, and frameCount stays. The overlay keeps
// showing the time of the last step taken. True when the fluid stepped.
bool stepIfAllowed() {
    if (!pauseAllowsStep())
        return false;
    const auto stepStart = std::chrono::steady_clock::now();
    fluid.step();
    lastStepDuration = std::chrono::steady_clock::now() - stepStart;
    return true;
}
}  // namespace

bool Game::update() {
    gfx::Device* device = render.device;
    gfx::Effect* effect = render.effect;

    device->beginScene();
    // Begin does not save or restore states, so the frame sets its own every time.
    setFrameRenderStates(device);
    device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, kFrameClearColor, 1.0f, 0);
    device->setVertexDeclaration(vertexDeclaration);

    applyCameraInput(takeMouseMotion());
    chooseColorModeFromKeys();

    const FrameMatrices m = computeFrameMatrices(cameraPitch, cameraYaw, cameraDistance);
    setEffectMatrix(effect, "matWorldViewProj", m.worldViewProj);
    setEffectMatrix(effect, "matWorldView", m.worldView);
    setEffectMatrix(effect, "matProj", m.projection);
    const gfx::Vector4 eyePosition{0.0f, 0.0f, cameraDistance, 1.0f};
    setEffectVector(effect, "eyePosition", eyePosition);

    waterView.readKey();
    if (waterView.shown()) {
        // The step as in the particle frame, then the particles drawn as water.
        const bool stepped = stepIfAllowed();
        writeParticleVertices(fluid);
        waterView.drawFrame(m, obstacleTexture);
        device->endScene();
        if (stepped)
            ++frameCount;
        return true;
    }

    effect->setTechnique(kStandardTechnique);
    unsigned passCount = 0;
    effect->begin(&passCount, gfx::kEffectDoNotSaveState);

    setEffectTexture(effect, particleTexture);
    effect->beginPass(colorMode == kColorDensityGrey ? kPassParticlesDensityGrey : kPassParticles);
    const bool stepped = stepIfAllowed();
    fluid.draw();
    effect->endPass();

    drawObstacleAndGeometry(obstacleTexture, m);
    effect->end();

    device->endScene();
    if (stepped)
        ++frameCount;
    return true;
}

void Game::release() {
    releaseGraphics();
    fluid.release();
}

void Game::releaseGraphics() {
    releaseAndClear(vertexDeclaration);
    releaseAndClear(obstacleTexture);
    releaseAndClear(particleTexture);
    waterView.releaseGraphics();
}
