// The water's thickness added up on the processor: each sphere's dome where the sphere pass
// would draw it, nothing from spheres out of view or hidden behind the moving sphere's disc, and
// the sums packed into texels that saturate at 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "EyeAtOrigin.h"
#include "scene/FrameMatrices.h"
#include "scene/SphereProjection.h"
#include "scene/WaterThickness.h"

namespace {

constexpr unsigned kWidth = 160, kHeight = 120;  // a quarter of the 640 x 480 back buffer
constexpr float kRadiusOfSprite = 0.6f;
constexpr float kPerSphere = 0.05f;
// Guard floats on both sides of the picture: a sphere at the edge must not write past it.
constexpr std::size_t kGuard = 1024;
constexpr float kGuardValue = -7.0f;

// A sphere at (0, 0, -d) is seen in the picture's middle (80, 60), d units away.
using scene_testing::eyeAtOrigin;

SceneVertex sphere(float x, float y, float z, float size = 4.0f) {
    return SceneVertex{x, y, z, size, 0xFF3060C0u};
}

struct Picture {
    std::vector<float> storage = std::vector<float>(kWidth * kHeight + 2 * kGuard, kGuardValue);
    Picture() { std::fill(sum(), sum() + kWidth * kHeight, 0.0f); }
    float* sum() { return storage.data() + kGuard; }
    float at(unsigned x, unsigned y) { return sum()[y * kWidth + x]; }
    float total() { return std::accumulate(sum(), sum() + kWidth * kHeight, 0.0f); }
    bool guardsKept() {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (storage[i] != kGuardValue || storage[storage.size() - 1 - i] != kGuardValue)
                return false;
        return true;
    }
};

Picture thicknessOf(const std::vector<SceneVertex>& spheres, const HidingDisc& disc = {}) {
    Picture p;
    addSphereThickness(spheres.data(), std::uint32_t(spheres.size()), eyeAtOrigin(),
                       kRadiusOfSprite, kPerSphere, disc, kWidth, kHeight, p.sum());
    EXPECT_TRUE(p.guardsKept());
    return p;
}

}  // namespace

TEST(WaterThickness, ALoneSphereAddsItsDomeWhereThePointIsDrawn) {
    Picture p = thicknessOf({sphere(0.0f, 0.0f, -40.0f)});
    // 40 units away, a sphere of radius 2.4 is about 17.4 texels across, centred on the
    // picture's middle (80, 60): the dome is highest there, and reaches no further than its rim.
    const float across = 4.8f * eyeAtOrigin().projection.m[1][1] * 0.5f * kHeight / 40.0f;
    EXPECT_GT(p.at(80, 60), 0.98f * kPerSphere);
    EXPECT_LE(p.at(80, 60), kPerSphere);
    EXPECT_EQ(p.at(80 + 10, 60), 0.0f);
    EXPECT_EQ(p.at(80, 60 - 10), 0.0f);
    EXPECT_EQ(p.at(79, 60), p.at(80, 60)) << "symmetric about the middle";
    EXPECT_EQ(p.at(76, 63), p.at(83, 56));
    // The dome's volume: two thirds of the disc's area times its height.
    const float volume = 2.0f / 3.0f * 3.14159265f * (across / 2) * (across / 2) * kPerSphere;
    EXPECT_NEAR(p.total(), volume, 0.05f * volume);

    // Spheres in the same place add up.
    Picture two = thicknessOf({sphere(0.0f, 0.0f, -40.0f), sphere(0.0f, 0.0f, -40.0f)});
    EXPECT_FLOAT_EQ(two.at(80, 60), 2.0f * p.at(80, 60));
}

// Every texel holds the dome's height at its centre: spheres of many widths, their centres at
// many fractions of a texel, in the middle and against the picture's top right corner (the
// picture's last texels), so that every length of a row and every texel of it is met.
TEST(WaterThickness, EveryTexelHoldsTheDomesHeightAtItsCentre) {
    const FrameMatrices m = eyeAtOrigin();
    const float texelX = 40.0f / m.projection.m[0][0] / (kWidth / 2.0f);
    const float texelY = 40.0f / m.projection.m[1][1] / (kHeight / 2.0f);
    for (const float size : {0.5f, 0.9f, 1.7f, 2.6f, 4.0f, 5.5f}) {
        for (const float shift : {0.0f, 0.13f, 0.37f, 0.5f, 0.81f}) {
            // In texels from the picture's middle: there, and just inside the top right corner.
            for (const float from : {0.0f, kWidth / 2.0f - 1.3f}) {
                SCOPED_TRACE(testing::Message() << "size " << size << " shift " << shift
                                                << " from the middle " << from);
                const SceneVertex s =
                    sphere((from + shift) * texelX, (from * kHeight / kWidth + shift) * texelY,
                           -40.0f, size);
                const ProjectedSphere c = projectSphere(s, m, kWidth, kHeight);
                const float half = 0.5f * std::max(pixelsAcross(2.0f * size * kRadiusOfSprite,
                                                                c.viewZ, m, kHeight),
                                                   1.0f);
                ASSERT_GE(half, 1.0f);
                Picture p = thicknessOf({s});
                for (unsigned y = 0; y < kHeight; ++y) {
                    for (unsigned x = 0; x < kWidth; ++x) {
                        const float dx = (float(x) + 0.5f - c.x) / half;
                        const float dy = (float(y) + 0.5f - c.y) / half;
                        const float dome = std::sqrt(std::max(1.0f - dx * dx - dy * dy, 0.0f));
                        ASSERT_NEAR(p.at(x, y), kPerSphere * dome, 1e-4f) << x << ", " << y;
                    }
                }
            }
        }
    }
}

// A sphere under two texels across puts its dome's volume into the texel under its centre,
// wherever the centre falls (texel sampling alone misses it when it lies on a texel's corner).
TEST(WaterThickness, ASphereSmallerThanTwoTexelsAddsItsVolumeToOneTexel) {
    for (const float size : {0.01f, 0.2f, 0.35f}) {
        SCOPED_TRACE(size);
        Picture p = thicknessOf({sphere(0.0f, 0.0f, -40.0f, size)});
        EXPECT_EQ(
            std::count_if(p.sum(), p.sum() + kWidth * kHeight, [](float t) { return t != 0.0f; }),
            1);
        EXPECT_GT(p.at(80, 60), 0.0f) << "the texel whose corner the centre is on";
        const float half = std::max(
            size * kRadiusOfSprite * eyeAtOrigin().projection.m[1][1] * 0.5f * kHeight / 40.0f,
            0.5f);
        EXPECT_FLOAT_EQ(p.total(), 2.0f / 3.0f * 3.14159265f * half * half * kPerSphere);
    }
}

TEST(WaterThickness, SpheresOutOfViewAddNothingAndAtTheEdgeStayInThePicture) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        SceneVertex vertex;
    } cases[] = {
        {"far to the side", sphere(100.0f, 0.0f, -40.0f)},
        {"behind the eye", sphere(0.0f, 0.0f, 5.0f)},
        {"reaching nearer than the near plane", sphere(0.0f, 0.0f, -1.5f)},
        {"not a number", sphere(nan, 0.0f, -40.0f)},
        {"size not a number", sphere(0.0f, 0.0f, -40.0f, nan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thicknessOf({c.vertex}).total(), 0.0f);
    }
    // Centres just inside each side: half of each dome falls outside the picture.
    const FrameMatrices m = eyeAtOrigin();
    const float x = 40.0f / m.projection.m[0][0] * 0.99f;
    const float y = 40.0f / m.projection.m[1][1] * 0.99f;
    Picture edges = thicknessOf({sphere(-x, 0.0f, -40.0f), sphere(x, 0.0f, -40.0f),
                                 sphere(0.0f, -y, -40.0f), sphere(0.0f, y, -40.0f)});
    EXPECT_GT(edges.at(0, 60), 0.0f);
    EXPECT_GT(edges.at(kWidth - 1, 60), 0.0f);
    EXPECT_GT(edges.at(80, 0), 0.0f);
    EXPECT_GT(edges.at(80, kHeight - 1), 0.0f);
}

TEST(WaterThickness, TheMovingSphereHidesTheWaterBehindItNotInFrontOfIt) {
    const FrameMatrices m = eyeAtOrigin();
    // A sphere of diameter 8, 30 units from the eye: about 39 texels across.
    const HidingDisc disc = spriteDisc(sphere(0.0f, 0.0f, -30.0f, 8.0f), m, kWidth, kHeight);
    ASSERT_TRUE(disc.present);
    EXPECT_FLOAT_EQ(disc.x, 80.0f);
    EXPECT_FLOAT_EQ(disc.y, 60.0f);
    EXPECT_NEAR(disc.radius, 19.3f, 0.2f);
    EXPECT_FLOAT_EQ(disc.distance, 30.0f);

    EXPECT_EQ(thicknessOf({sphere(0.0f, 0.0f, -40.0f)}, disc).total(), 0.0f) << "behind";
    const float inFront = thicknessOf({sphere(0.0f, 0.0f, -20.0f)}).total();
    EXPECT_GT(inFront, 0.0f);
    EXPECT_EQ(thicknessOf({sphere(0.0f, 0.0f, -20.0f)}, disc).total(), inFront) << "in front";
    // Behind the disc's rim, only the part outside the disc counts.
    const SceneVertex rim =
        sphere(disc.radius / 80.0f * 40.0f / m.projection.m[0][0], 0.0f, -40.0f);
    const float whole = thicknessOf({rim}).total();
    const float seen = thicknessOf({rim}, disc).total();
    EXPECT_GT(seen, 0.2f * whole);
    EXPECT_LT(seen, 0.8f * whole);

    EXPECT_FALSE(spriteDisc(sphere(0.0f, 0.0f, 10.0f, 8.0f), m, kWidth, kHeight).present)
        << "a sphere behind the eye is not drawn";
}

TEST(WaterThickness, PackedTexelsSaturateAtOne) {
    const std::vector<float> sums = {-1.0f, 0.0f, 0.05f, 0.5f, 1.0f, 7.0f};
    std::vector<std::uint8_t> rgba(sums.size() * 4, 0xAB);
    packThickness(sums.data(), sums.size(), rgba.data());
    const std::uint8_t levels[] = {0, 0, 13, 128, 255, 255};
    for (std::size_t i = 0; i < sums.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rgba[4 * i + 0], levels[i]);
        EXPECT_EQ(rgba[4 * i + 1], levels[i]);
        EXPECT_EQ(rgba[4 * i + 2], levels[i]);
        EXPECT_EQ(rgba[4 * i + 3], 255);
    }
}
