// The spheres left out of the water's sphere pass: only those that nearer spheres drawn before
// them hide entirely, so that the pass's target is the same texel for texel; the others keep
// their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "EyeAtOrigin.h"
#include "scene/HiddenSpheres.h"
#include "scene/SphereProjection.h"

namespace {

constexpr unsigned kWidth = 160, kHeight = 120;  // the first level's spheres' target
constexpr float kRadiusOfSprite = 0.6f;

using scene_testing::eyeAtOrigin;

SceneVertex sphere(float x, float y, float z, float size = 4.0f) {
    return SceneVertex{x, y, z, size, 0xFF3060C0u};
}

// The spheres of order[0..n) kept by keepUnhiddenSpheres, as indices in their drawn order.
std::vector<std::uint16_t> kept(const std::vector<SceneVertex>& spheres,
                                std::vector<std::uint16_t> order) {
    std::vector<float> nearest(kWidth * kHeight);
    const std::uint32_t count =
        keepUnhiddenSpheres(spheres.data(), order.data(), std::uint32_t(order.size()),
                            eyeAtOrigin(), kRadiusOfSprite, kWidth, kHeight, nearest.data());
    order.resize(count);
    return order;
}

std::vector<std::uint16_t> inOrder(std::size_t n) {
    std::vector<std::uint16_t> order(n);
    std::iota(order.begin(), order.end(), std::uint16_t(0));
    return order;
}

// The sphere pass as the device draws it: each sphere in order writes every texel whose centre
// lies in its point's disc where its nearest point's depth passes "less or equal"; the index of
// the sphere that wrote each texel last (-1: none).
std::vector<int> drawnTexels(const std::vector<SceneVertex>& spheres,
                             const std::vector<std::uint16_t>& order) {
    const FrameMatrices m = eyeAtOrigin();
    std::vector<float> depth(kWidth * kHeight, 1.0f);
    std::vector<int> owner(kWidth * kHeight, -1);
    for (const std::uint16_t index : order) {
        const SceneVertex& v = spheres[index];
        const ProjectedSphere p = projectSphere(v, m, kWidth, kHeight);
        const float radius = v.w * kRadiusOfSprite;
        const float d = depthOf(std::min(p.viewZ + radius, -kNearestSphereDistance), m.projection);
        if (!p.inView || !(d >= 0.0f && d <= 1.0f))
            continue;
        const float half = 0.5f * std::max(pixelsAcross(2.0f * radius, p.viewZ, m, kHeight), 1.0f);
        for (unsigned y = 0; y < kHeight; ++y) {
            for (unsigned x = 0; x < kWidth; ++x) {
                const float dx = float(x) + 0.5f - p.x, dy = float(y) + 0.5f - p.y;
                const std::size_t t = std::size_t(y) * kWidth + x;
                if (dx * dx + dy * dy <= half * half && d <= depth[t]) {
                    depth[t] = d;
                    owner[t] = index;
                }
            }
        }
    }
    return owner;
}

}  // namespace

TEST(HiddenSpheres, ASphereIsLeftOutOnlyWhenNearerOnesDrawnBeforeItHideAllOfIt) {
    struct Case {
        const char* name;
        std::vector<SceneVertex> spheres;
        std::vector<std::uint16_t> expected;
    };
    const Case cases[] = {
        {"behind a nearer one at the same place", {sphere(0, 0, -40), sphere(0, 0, -41)}, {0}},
        {"drawn before the nearer one", {sphere(0, 0, -41), sphere(0, 0, -40)}, {0, 1}},
        {"behind a nearer one by less than the margin",
         {sphere(0, 0, -40), sphere(0, 0, -40.005f)},
         {0, 1}},
        {"at the same depth (the later one wins its texels)",
         {sphere(0, 0, -40), sphere(0, 0, -40)},
         {0, 1}},
        {"half behind a nearer one", {sphere(0, 0, -40), sphere(2.0f, 0, -41)}, {0, 1}},
        {"behind a smaller one", {sphere(0, 0, -40, 2.0f), sphere(0, 0, -41)}, {0, 1}},
        {"its centre out of view, behind a nearer one",
         {sphere(0, 0, -40), sphere(200, 0, -41)},
         {0, 1}},
        {"behind the eye", {sphere(0, 0, -40), sphere(0, 0, 5)}, {0, 1}},
        // A device may cap a point's size below the 100 texels this one would be.
        {"behind one too wide to hide anything", {sphere(0, 0, -8), sphere(0, 0, -9)}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept(c.spheres, inOrder(c.spheres.size())), c.expected);
    }
}

// Clouds of spheres drawn in an order that is mostly nearest first: the texels drawn from the
// kept spheres are those drawn from all of them, and many are left out.
TEST(HiddenSpheres, TheKeptSpheresDrawTheSameTexelsAsAllOfThem) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> across(-12.0f, 12.0f), deep(-52.0f, -28.0f);
        std::vector<SceneVertex> spheres;
        for (int i = 0; i < 3000; ++i)
            spheres.push_back(sphere(across(random), across(random), deep(random)));
        // Nearest first, with neighbours in depth swapped now and then, as buckets of the
        // counting sort leave them.
        std::vector<std::uint16_t> order = inOrder(spheres.size());
        std::sort(order.begin(), order.end(),
                  [&](std::uint16_t a, std::uint16_t b) { return spheres[a].z > spheres[b].z; });
        for (std::size_t i = 1; i < order.size(); i += 7)
            std::swap(order[i - 1], order[i]);

        const std::vector<std::uint16_t> left = kept(spheres, order);
        EXPECT_EQ(drawnTexels(spheres, left), drawnTexels(spheres, order));
        EXPECT_LT(left.size(), spheres.size() / 2);
        // The kept ones keep their order.
        std::size_t at = 0;
        for (const std::uint16_t index : order)
            if (at < left.size() && left[at] == index)
                ++at;
        EXPECT_EQ(at, left.size());
    }
}
