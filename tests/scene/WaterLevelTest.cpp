// The level a water frame is drawn at: the coarser one only when nine spheres in ten are large
// on screen, and a level once chosen kept while the spheres stay near its bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EyeAtOrigin.h"
#include "scene/WaterLevel.h"

namespace {

constexpr unsigned kHeight = 480;  // the back buffer's
constexpr float kRadiusOfSprite = 0.6f;

// A sphere in the middle of the picture whose radius covers pixels of the back buffer's
// height, as the sphere pass draws it: r * P11 / (d - r) of half the height at distance d.
SceneVertex sphereOfPixels(float pixels) {
    const float p11 = scene_testing::eyeAtOrigin().projection.m[1][1];
    const float size = 1.0f, r = size * kRadiusOfSprite;
    const float d = r + r * p11 * 0.5f * float(kHeight) / pixels;
    return SceneVertex{0.0f, 0.0f, -d, size, 0xFF0000FFu};
}

std::vector<SceneVertex> spheres(int large, float largePixels, int small, float smallPixels) {
    std::vector<SceneVertex> v(std::size_t(large), sphereOfPixels(largePixels));
    v.insert(v.end(), std::size_t(small), sphereOfPixels(smallPixels));
    return v;
}

unsigned levelOf(const std::vector<SceneVertex>& v, unsigned current) {
    const FrameMatrices m = scene_testing::eyeAtOrigin();
    return chooseWaterLevel(v.data(), std::uint32_t(v.size()), m.worldViewProj, m.projection,
                            kRadiusOfSprite, kHeight, current);
}

}  // namespace

TEST(WaterLevel, TheCoarserLevelServesOnlySpheresLargeOnScreen) {
    // The coarser level colours the water at a quarter of the back buffer's size: a sphere keeps
    // 3 texels of radius there from 12 pixels on; coming from the finer level it must reach a
    // fifth more, 14.4.
    struct Case {
        const char* what;
        std::vector<SceneVertex> spheres;
        unsigned current, expected;
    };
    const Case cases[] = {
        {"no spheres", {}, 1, 0},
        {"the settled pool's size, 7 pixels", spheres(100, 7.0f, 0, 0.0f), 0, 0},
        {"the nearest eye's, 90 pixels", spheres(100, 90.0f, 0, 0.0f), 0, 1},
        {"nine in ten large", spheres(90, 90.0f, 10, 7.0f), 0, 1},
        {"eight in ten large", spheres(80, 90.0f, 20, 7.0f), 1, 0},
        {"between the bounds, from the finer level", spheres(100, 13.0f, 0, 0.0f), 0, 0},
        {"between the bounds, from the coarser level", spheres(100, 13.0f, 0, 0.0f), 1, 1},
        {"past the coarser bound", spheres(100, 15.0f, 0, 0.0f), 0, 1},
        {"below the finer bound, from the coarser level", spheres(100, 11.0f, 0, 0.0f), 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelOf(c.spheres, c.current), c.expected) << c.what;
}

TEST(WaterLevel, ASphereAtTheEyeCountsAsLarge) {
    // Reaching the eye's plane it may cover the whole picture.
    std::vector<SceneVertex> v = spheres(0, 0.0f, 1, 7.0f);
    v.push_back(SceneVertex{0.0f, 0.0f, -0.1f, 1.0f, 0xFF0000FFu});
    for (int i = 0; i < 9; ++i)
        v.push_back(v.back());
    EXPECT_EQ(levelOf(v, 0), 1u);
}
