// The squares the water may cover: every pixel of every sphere's rectangle (the one the water's
// rectangle is made of) lies in a run of covered squares, the runs stay within the rectangle
// they are cut to, and the squares no sphere reaches are left out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EyeAtOrigin.h"
#include "scene/FrameMatrices.h"
#include "scene/WaterBounds.h"
#include "scene/WaterTiles.h"

namespace {

constexpr unsigned kWidth = 320, kHeight = 240;  // half of the 640 x 480 back buffer
constexpr float kRadiusOfSprite = 0.6f;
constexpr unsigned kMargin = 2;
constexpr TileGrid kGrid{kWidth, kHeight, 8};

// A sphere at (0, 0, -d) is seen in the middle.
using scene_testing::eyeAtOrigin;

// Which pixels the runs cover, a flag each; the runs drawn are counted.
struct Coverage {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kWidth * kHeight, 0);
    int runs = 0;
    bool overlapped = false;
};

Coverage runsOver(const std::vector<SceneVertex>& spheres, const gfx::ScreenRect& within) {
    const FrameMatrices m = eyeAtOrigin();
    std::vector<std::uint8_t> covered(std::size_t(kGrid.columns()) * kGrid.rows(), 7);
    markWaterTiles(spheres.data(), std::uint32_t(spheres.size()), m.worldViewProj, m.projection,
                   kRadiusOfSprite, kMargin, kGrid, covered.data());
    Coverage c;
    forEachCoveredRun(kGrid, covered.data(), within, [&](const gfx::ScreenRect& run) {
        ++c.runs;
        EXPECT_LT(run.left, run.right);
        EXPECT_LT(run.top, run.bottom);
        EXPECT_GE(run.left, within.left);
        EXPECT_GE(run.top, within.top);
        EXPECT_LE(run.right, within.right);
        EXPECT_LE(run.bottom, within.bottom);
        for (unsigned y = run.top; y < run.bottom; ++y)
            for (unsigned x = run.left; x < run.right; ++x) {
                c.overlapped = c.overlapped || c.pixels[y * kWidth + x];
                c.pixels[y * kWidth + x] = 1;
            }
    });
    return c;
}

gfx::ScreenRect rectOf(const std::vector<SceneVertex>& spheres) {
    const FrameMatrices m = eyeAtOrigin();
    return waterScreenRect(spheres.data(), std::uint32_t(spheres.size()), m.worldViewProj,
                           m.projection, kWidth, kHeight, kRadiusOfSprite, kMargin);
}

std::size_t count(const Coverage& c) {
    std::size_t n = 0;
    for (std::uint8_t p : c.pixels)
        n += p;
    return n;
}

}  // namespace

TEST(WaterTiles, EverySpheresRectangleLiesInTheRunsAndLittleElseDoes) {
    // Two spheres far apart (left above, right below), small ones, one at the picture's edge
    // and one reaching past it.
    std::vector<SceneVertex> spheres;
    for (int i = 0; i < 5; ++i)
        spheres.push_back(SceneVertex{-10.0f + 0.7f * float(i), 6.0f, -40.0f, 2.0f, 0});
    for (int i = 0; i < 5; ++i)
        spheres.push_back(SceneVertex{9.0f, -5.0f - 0.9f * float(i), -35.0f, 1.3f, 0});
    spheres.push_back(SceneVertex{0.3f, 0.1f, -90.0f, 0.2f, 0});
    spheres.push_back(SceneVertex{-16.5f, 0.0f, -40.0f, 3.0f, 0});
    const gfx::ScreenRect whole{0, 0, kWidth, kHeight};
    const gfx::ScreenRect rect = rectOf(spheres);
    const Coverage c = runsOver(spheres, rect);
    EXPECT_FALSE(c.overlapped);
    for (const SceneVertex& s : spheres) {
        const gfx::ScreenRect own = rectOf({s});
        ASSERT_LT(own.left, own.right);
        for (unsigned y = own.top; y < own.bottom; ++y)
            for (unsigned x = own.left; x < own.right; ++x)
                ASSERT_TRUE(c.pixels[y * kWidth + x]) << x << ", " << y;
    }
    // Far less than the rectangle around them all.
    const std::size_t rectPixels = std::size_t(rect.right - rect.left) * (rect.bottom - rect.top);
    EXPECT_LT(count(c), rectPixels / 3);
    EXPECT_FALSE(runsOver(spheres, whole).overlapped);
}

TEST(WaterTiles, NothingOrEverythingAndTheCutToTheRectangle) {
    const gfx::ScreenRect whole{0, 0, kWidth, kHeight};
    EXPECT_EQ(runsOver({}, whole).runs, 0);

    // A sphere reaching the eye's plane may cover anything: every square, in one run.
    const Coverage near = runsOver({SceneVertex{0.0f, 0.0f, -0.5f, 4.0f, 0}}, whole);
    EXPECT_EQ(near.runs, 1);
    EXPECT_EQ(count(near), std::size_t(kWidth) * kHeight);

    // Cut to a rectangle that is not made of whole squares.
    const gfx::ScreenRect odd{13, 7, 101, 59};
    const Coverage cut = runsOver({SceneVertex{0.0f, 0.0f, -0.5f, 4.0f, 0}}, odd);
    EXPECT_EQ(count(cut), std::size_t(101 - 13) * (59 - 7));
    EXPECT_EQ(runsOver({SceneVertex{0.0f, 0.0f, -0.5f, 4.0f, 0}}, gfx::ScreenRect{5, 5, 5, 9}).runs,
              0);
}
