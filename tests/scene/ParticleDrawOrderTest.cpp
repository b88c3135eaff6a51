// The nearest-first order of the particle sprites: a permutation of the vertices, nearest to the
// eye first under the given view, equal depths in index order, unusable depths with the
// farthest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "scene/FrameMatrices.h"
#include "scene/ParticleDrawOrder.h"

namespace {

gfx::Matrix identity() {
    gfx::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

SceneVertex at(float x, float y, float z) {
    return SceneVertex{x, y, z, 0.65f, 0xFF000000u};
}

std::vector<std::uint16_t> orderOf(const std::vector<SceneVertex>& vertices,
                                   const gfx::Matrix& view) {
    std::vector<std::uint16_t> order(vertices.size(), 0xFFFF);
    sortNearestFirst(vertices.data(), std::uint32_t(vertices.size()), view, order.data());
    return order;
}

struct OrderCase {
    const char* name;
    std::vector<SceneVertex> vertices;
    std::vector<std::uint16_t> expected;
};

}  // namespace

// With the identity as view the eye looks down -z, so larger z is nearer.
TEST(ParticleDrawOrder, NearestFirstWithTiesInIndexOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const OrderCase cases[] = {
        {"one vertex", {at(0, 0, -5)}, {0}},
        {"already nearest first", {at(0, 0, -1), at(0, 0, -2), at(0, 0, -3)}, {0, 1, 2}},
        {"farthest first", {at(0, 0, -3), at(0, 0, -2), at(0, 0, -1)}, {2, 1, 0}},
        {"x and y do not count", {at(9, 0, -2), at(0, -9, -1), at(-9, 9, -3)}, {1, 0, 2}},
        {"equal depths keep index order",
         {at(0, 0, -2), at(1, 0, -1), at(2, 0, -2), at(3, 0, -1)},
         {1, 3, 0, 2}},
        {"all at one depth", {at(0, 0, -4), at(1, 0, -4), at(2, 0, -4)}, {0, 1, 2}},
        {"a depth that is not a number is drawn with the farthest",
         {at(0, 0, -3), at(0, 0, nan), at(0, 0, -2), at(0, 0, -1)},
         {3, 2, 0, 1}},
        // Buckets of 100 / 4095: depths 0.001 apart in the middle share one, in index order.
        {"depths within one bucket keep index order",
         {at(0, 0, 0.0f), at(0, 0, 0.001f), at(0, 0, 50.0f), at(0, 0, -50.0f)},
         {2, 0, 1, 3}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderOf(c.vertices, identity()), c.expected);
    }
}

// Under the program's own camera the order follows the distance from the eye, and a block of the
// largest size comes out as a permutation of all its vertices.
TEST(ParticleDrawOrder, FollowsTheCameraAndCoversEveryVertex) {
    const FrameMatrices m = computeFrameMatrices(0.7853982f, 0.3f, 32.0f);
    std::vector<SceneVertex> vertices;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            for (int k = 0; k < 21; ++k)
                vertices.push_back(at(float(i) * 0.4f - 4, float(j) * 0.4f, float(k) * 0.4f - 4));
    const std::vector<std::uint16_t> order = orderOf(vertices, m.worldView);

    std::vector<std::uint16_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(sorted[i], i);

    // View-space depth must not increase by more than one bucket's width along the order.
    auto depth = [&](std::uint16_t i) {
        const SceneVertex& v = vertices[i];
        return v.x * m.worldView.m[0][2] + v.y * m.worldView.m[1][2] + v.z * m.worldView.m[2][2] +
               m.worldView.m[3][2];
    };
    float nearest = depth(order.front()), farthest = nearest;
    for (std::uint16_t i : order) {
        nearest = std::max(nearest, depth(i));
        farthest = std::min(farthest, depth(i));
    }
    const float bucket = (nearest - farthest) / 4095.0f;
    for (std::size_t i = 1; i < order.size(); ++i)
        ASSERT_LE(depth(order[i]), depth(order[i - 1]) + bucket) << i;
}
