// Four spheres worked out at once (their footprints in a target, their extents on screen) are
// the one-at-a-time arithmetic's, to the bit, whatever the sphere: in view, at the view's sides,
// behind the eye, nearer than the near plane, beyond the far one, huge, or not a number; in any
// of the four places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "EyeAtOrigin.h"
#include "scene/FrameMatrices.h"
#include "scene/SphereFootprints.h"
#include "scene/SphereProjection.h"
#include "scene/WaterBounds.h"

namespace {

// The factor turns a vertex's w, the sprite's size, into a radius: a size of 4 gives 4 * 0.6 =
// 2.4. The reference arithmetic and the functions under test must be given the same one.
constexpr float kRadiusOfSprite = 0.6f;

// The reference for sphereFootprints, built from the scalar helpers. Because results are compared
// bit for bit, the order of its operations matters: a rearrangement that is equal in algebra can
// round differently and fail the test.
SphereFootprint oneAtATime(const SceneVertex& v, const FrameMatrices& m, unsigned width,
                           unsigned height) {
    const ProjectedSphere p = projectSphere(v, m, width, height);
    const float radius = v.w * kRadiusOfSprite;
    // A sphere that reaches the eye or lies behind it is held at -kNearestSphereDistance: z = -1.5
    // with radius 2.4 would otherwise come to 0.9. std::min returns its first argument when the
    // comparison fails, so a sum that is not a number stays so; swapping the arguments would
    // replace it with the limit.
    const float nearestZ = std::min(p.viewZ + radius, -kNearestSphereDistance);
    const float depth = depthOf(nearestZ, m.projection);
    // A sphere less than one pixel across counts as one pixel, so half is at least 0.5. As with
    // std::min above, the argument order lets a width that is not a number through.
    const float half = 0.5f * std::max(pixelsAcross(2.0f * radius, p.viewZ, m, height), 1.0f);
    // A depth that is not a number fails both comparisons, which leaves the sphere undrawn.
    return SphereFootprint{p.x, p.y, nearestZ, half, p.inView && depth >= 0.0f && depth <= 1.0f};
}

// Seen from a turned eye as well as from the origin, so every matrix term takes part.
std::vector<FrameMatrices> views() {
    return {scene_testing::eyeAtOrigin(), computeFrameMatrices(0.61f, 2.3f, 17.0f)};
}

// The places noted for these spheres hold for the eye at the origin; the turned view sees the same
// table from elsewhere, so a sphere behind one eye may be in front of the other.
std::vector<SceneVertex> spheres() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    return {
        {0.0f, 0.0f, -40.0f, 4.0f, 0},     {1.3f, -0.7f, -12.5f, 0.9f, 0},
        {33.0f, 0.0f, -40.0f, 4.0f, 0},    {-18.0f, 13.0f, -40.0f, 1.0f, 0},
        {0.0f, 0.0f, 5.0f, 4.0f, 0},       {0.0f, 0.0f, -1.5f, 4.0f, 0},
        {0.0f, 0.0f, -2.0e6f, 4.0f, 0},    {0.0f, 0.0f, -40.0f, 1.0e30f, 0},
        {0.0f, 0.0f, -0.0005f, 0.001f, 0}, {nan, 0.0f, -40.0f, 4.0f, 0},
        {0.0f, 0.0f, -40.0f, nan, 0},      {inf, 0.0f, -40.0f, 4.0f, 0},
        {2.0f, 3.0f, 4.0f, 0.5f, 0},       {-6.0f, 1.0f, -3.0f, 2.0f, 0},
    };
}

// Calls check(four) with four spheres of the table, so that each sphere takes each place.
template <class Check>
void forEachFour(Check check) {
    // The window moves by one sphere a call and wraps round: with 14 spheres the last call takes
    // 13, 0, 1 and 2. Sphere 0 is thus in place 0 on the first call and in places 3, 2 and 1 on
    // the last three.
    const std::vector<SceneVertex> all = spheres();
    for (std::size_t first = 0; first < all.size(); ++first) {
        const SceneVertex* four[4];
        for (std::size_t j = 0; j < 4; ++j)
            four[j] = &all[(first + j) % all.size()];
        check(four);
    }
}

// Compares representations, since == would call a NaN different from itself and -0 equal to +0.
// The sign and payload of a NaN must therefore match too.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(SphereFootprints, FourAtOnceAreTheOneAtATimeProjectionToTheBit) {
    for (const FrameMatrices& m : views()) {
        forEachFour([&](const SceneVertex* const four[4]) {
            SphereFootprint got[4];
            sphereFootprints(four, m, kRadiusOfSprite, 160, 120, got);
            for (std::size_t j = 0; j < 4; ++j) {
                SCOPED_TRACE(testing::Message() << "sphere " << four[j]->x << ", " << four[j]->z
                                                << " size " << four[j]->w);
                const SphereFootprint want = oneAtATime(*four[j], m, 160, 120);
                EXPECT_EQ(got[j].drawn, want.drawn);
                EXPECT_TRUE(sameBits(got[j].x, want.x)) << got[j].x << " " << want.x;
                EXPECT_TRUE(sameBits(got[j].y, want.y)) << got[j].y << " " << want.y;
                EXPECT_TRUE(sameBits(got[j].nearestZ, want.nearestZ))
                    << got[j].nearestZ << " " << want.nearestZ;
                EXPECT_TRUE(sameBits(got[j].half, want.half)) << got[j].half << " " << want.half;
            }
        });
    }
}

// Here the function also returns a mask, bit j telling whether four[j] has an extent. Extents are
// compared only where that bit is expected to be set.
TEST(SphereExtents, FourAtOnceAreTheOneAtATimeArithmeticToTheBit) {
    for (const FrameMatrices& fm : views()) {
        const gfx::Matrix& m = fm.worldViewProj;
        const gfx::Matrix& p = fm.projection;
        forEachFour([&](const SceneVertex* const four[4]) {
            SphereExtent got[4];
            const unsigned valid = sphereExtents(four, m, p, kRadiusOfSprite, got);
            for (std::size_t j = 0; j < 4; ++j) {
                const SceneVertex& v = *four[j];
                SCOPED_TRACE(testing::Message()
                             << "sphere " << v.x << ", " << v.z << " size " << v.w);
                // The position is a row vector with an implied 1 as its fourth term, so the
                // translation comes from row 3. The terms are added from left to right, and that
                // order fixes the rounding.
                const float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
                const float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
                const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
                const float radius = v.w * kRadiusOfSprite;
                // The whole sphere must lie in front of the eye: w = 1.5 with radius 2.4 gives a
                // clear bit, and so does a w or radius that is not a number. A failed assertion
                // leaves only this call of the lambda; the next four are still checked.
                ASSERT_EQ(((valid >> j) & 1u) != 0, w > radius);
                if (!(w > radius))
                    continue;
                // The radius is divided by the w of the sphere's nearest point, not its centre's:
                // with w = 40 and radius 2.4 the divisor is 37.6, which gives the wider extent.
                // The scale comes from the projection alone because turning the view does not
                // change a radius.
                const float rx = radius * p.m[0][0] / (w - radius);
                const float ry = radius * p.m[1][1] / (w - radius);
                EXPECT_TRUE(sameBits(got[j].left, x / w - rx));
                EXPECT_TRUE(sameBits(got[j].right, x / w + rx));
                EXPECT_TRUE(sameBits(got[j].bottom, y / w - ry));
                EXPECT_TRUE(sameBits(got[j].top, y / w + ry));
            }
        });
    }
}
