#include "scene/WaterTargets.h"

#include <cstdio>
#include <string>

#include "gfx/platform/ExecutableDirectory.h"
#include "gfx/platform/InstalledAssets.h"

namespace {
template <class T>
void releaseAndClear(T*& object) {
    if (object) {
        object->release();
        object = nullptr;
    }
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

bool WaterTargets::make(gfx::Device* device, char* reason, std::size_t size) {
    release();
    const std::string path =
        platform::assetPath(platform::executableDirectory() + "water.bin", "water.bin");
    gfx::Buffer* errors = nullptr;
    if (gfx::createEffectFromFile(device, path.c_str(), nullptr, nullptr,
                                  gfx::kShaderSkipValidation, nullptr, &effect,
                                  &errors) != gfx::kOk) {
        effect = nullptr;
        if (errors) {
            firstLine(errors->getBufferPointer(), reason, size);
            errors->release();
        } else {
            std::snprintf(reason, size, "cannot load %s", path.c_str());
        }
        return false;
    }
    if (device->getBackBufferSize(&width, &height) != gfx::kOk || width == 0 || height == 0) {
        std::snprintf(reason, size, "the device does not tell its back buffer's size");
        release();
        return false;
    }
    // The scene behind the water at half size: it is only seen through the water, bent, and
    // read with linear filtering. The distances at half size: a quarter of the pixels to fill
    // with spheres and to smooth; they are packed, so read texel by texel, and the full-size
    // pass interpolates them itself. The colour at half size, spread by linear filtering. The
    // thickness at quarter size: it only tints, and is read smoothly; it is made on the
    // processor, so it needs no depth. The distances and the smoothed distances share one
    // depth buffer, in which the spheres mark the texels that hold water: every later pass at
    // half size runs over those alone.
    const unsigned halfW = (width + 1) / 2, halfH = (height + 1) / 2;
    const unsigned quarterW = (width + 3) / 4, quarterH = (height + 3) / 4;
    if (device->createRenderTarget(halfW, halfH, gfx::kRenderTargetDepth | gfx::kRenderTargetLinear,
                                   &scene) != gfx::kOk ||
        device->createRenderTarget(halfW, halfH, gfx::kRenderTargetDepth, &distance) != gfx::kOk ||
        device->createRenderTargetSharingDepth(distance, gfx::kRenderTargetLinear, &across) !=
            gfx::kOk ||
        device->createRenderTarget(quarterW, quarterH, gfx::kRenderTargetLinear, &thickness) !=
            gfx::kOk) {
        std::snprintf(reason, size, "the device cannot make its off-screen targets");
        release();
        return false;
    }
    const std::size_t texels = std::size_t(thickness->width()) * thickness->height();
    thicknessSum.assign(texels, 0.0f);
    thicknessPixels.assign(texels * 4, 0);
    // Squares of 8 texels: 16 pixels at full size, the blocks llvmpipe shades together.
    waterTiles = TileGrid{halfW, halfH, 8};
    waterTileCovered.assign(std::size_t(waterTiles.columns()) * waterTiles.rows(), 0);
    return true;
}

void WaterTargets::release() {
    releaseAndClear(thickness);
    thicknessSum = std::vector<float>();
    thicknessPixels = std::vector<std::uint8_t>();
    waterTileCovered = std::vector<std::uint8_t>();
    releaseAndClear(across);
    releaseAndClear(distance);
    releaseAndClear(scene);
    releaseAndClear(effect);
}
