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
    // read with linear filtering. The water's colour at half size (a quarter when the spheres
    // are large, WaterLevel.h), spread by linear filtering, with the distances it is worked out
    // from. The spheres at half that size, where they are drawn and smoothed: their distances
    // are packed, so read texel by texel. The thickness at quarter size: it only tints, and is
    // read smoothly; it is made on the processor, so it needs no depth. The targets of a pair
    // share one depth buffer, in which the first pass marks the texels that hold water: every
    // later pass into the pair runs over those alone. The first level is made first, with the
    // thickness: the second serves large spheres only.
    const auto scaled = [](unsigned size, unsigned divisor) {
        return (size + divisor - 1) / divisor;
    };
    const auto makePair = [&](WaterTargetPair& pair, unsigned divisor, std::uint32_t acrossFlags) {
        pair.divisor = divisor;
        const unsigned w = scaled(width, divisor), h = scaled(height, divisor);
        if (device->createRenderTarget(w, h, gfx::kRenderTargetDepth, &pair.distance) != gfx::kOk ||
            device->createRenderTargetSharingDepth(pair.distance, acrossFlags, &pair.across) !=
                gfx::kOk)
            return false;
        // Squares of 16 pixels at full size, the blocks llvmpipe shades together; a pair's
        // size rounds up, so every pair has ceil(width / 16) x ceil(height / 16) of them.
        pair.tiles = TileGrid{w, h, 16 / divisor};
        return true;
    };
    const auto makeLevel = [&](WaterLevelTargets& level, unsigned divisor) {
        return makePair(level.shading, divisor, gfx::kRenderTargetLinear) &&
               makePair(level.spheres, 2 * divisor, 0);
    };
    bool made = device->createRenderTarget(scaled(width, 2), scaled(height, 2),
                                           gfx::kRenderTargetDepth | gfx::kRenderTargetLinear,
                                           &scene) == gfx::kOk &&
                makeLevel(levels[0], kShadingDivisors[0]) &&
                device->createRenderTarget(scaled(width, 4), scaled(height, 4),
                                           gfx::kRenderTargetLinear, &thickness) == gfx::kOk;
    for (unsigned i = 1; made && i < kWaterLevels; ++i)
        made = makeLevel(levels[i], kShadingDivisors[i]);
    if (!made) {
        std::snprintf(reason, size, "the device cannot make its off-screen targets");
        release();
        return false;
    }
    const std::size_t texels = std::size_t(thickness->width()) * thickness->height();
    thicknessSum.assign(texels, 0.0f);
    thicknessPixels.assign(texels * 4, 0);
    sphereNearest.assign(
        std::size_t(levels[0].spheres.distance->width()) * levels[0].spheres.distance->height(),
        0.0f);
    const TileGrid& tiles = levels[0].shading.tiles;
    waterTileCovered.assign(std::size_t(tiles.columns()) * tiles.rows(), 0);
    level = 0;
    sceneDrawnFrom = SceneBehindSource{};
    return true;
}

void WaterTargets::release() {
    // In the reverse order of make.
    const auto releasePair = [](WaterTargetPair& pair) {
        releaseAndClear(pair.across);
        releaseAndClear(pair.distance);
    };
    for (unsigned i = kWaterLevels; i-- > 1;) {
        releasePair(levels[i].spheres);
        releasePair(levels[i].shading);
    }
    waterTileCovered = std::vector<std::uint8_t>();
    sphereNearest = std::vector<float>();
    releaseAndClear(thickness);
    thicknessSum = std::vector<float>();
    thicknessPixels = std::vector<std::uint8_t>();
    releasePair(levels[0].spheres);
    releasePair(levels[0].shading);
    releaseAndClear(scene);
    releaseAndClear(effect);
}
