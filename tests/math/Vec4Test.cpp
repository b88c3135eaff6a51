// Vec4 arithmetic in the build under test, one table for both builds: every operation rounds to
// single precision in the order written, and a division by a scalar is a multiplication by the
// build's reciprocal (exact in the scalar build, rcpss within 1.5 * 2^-12 in the vector build).
// w carries no meaning and is not compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/Vec4.h"

namespace {

// Largest relative error of rcpss, plus the rounding of the product it goes into.
constexpr float kApproximateReciprocalError = 1.5f / 4096.0f + 1.0f / 4194304.0f;

struct Case {
    const char* operation;
    Vec4 got;
    Vec4 expected;
    float relativeTolerance;  // 0: the bits of x, y and z must match
};

Vec4 scalar(float value) {
    return Vec4{value, 0.0f, 0.0f, 0.0f};
}

bool agrees(float got, float expected, float relativeTolerance) {
    if (relativeTolerance == 0.0f)
        return std::memcmp(&got, &expected, sizeof got) == 0;
    return std::fabs(got - expected) <= relativeTolerance * std::fabs(expected);
}

Vec4 plusAssigned(Vec4 a, const Vec4& b) {
    return a += b;
}
Vec4 minusAssigned(Vec4 a, const Vec4& b) {
    return a -= b;
}

}  // namespace

TEST(Vec4, OperationsInTheBuildUnderTest) {
    const Vec4 a{1.5f, -2.0f, 3.25f, 7.0f};
    const Vec4 b{0.25f, 4.0f, -3.25f, -1.0f};
    // 5, 7 and 10 divided by 3 round differently from 5, 7 and 10 times the rounded 1/3.
    const Vec4 thirds{5.0f, 7.0f, 10.0f, 0.0f};
    const float third = 1.0f / 3.0f;
    const Vec4 byReciprocal = kVectorBuild ? Vec4{5.0f / 3.0f, 7.0f / 3.0f, 10.0f / 3.0f, 0.0f}
                                           : Vec4{5.0f * third, 7.0f * third, 10.0f * third, 0.0f};
    const float divisionTolerance = kVectorBuild ? kApproximateReciprocalError : 0.0f;

    const Case cases[] = {
        {"a + b", a + b, {1.75f, 2.0f, 0.0f, 0}, 0.0f},
        {"a - b", a - b, {1.25f, -6.0f, 6.5f, 0}, 0.0f},
        {"a += b", plusAssigned(a, b), {1.75f, 2.0f, 0.0f, 0}, 0.0f},
        {"a -= b", minusAssigned(a, b), {1.25f, -6.0f, 6.5f, 0}, 0.0f},
        {"a * s", a * 2.5f, {3.75f, -5.0f, 8.125f, 0}, 0.0f},
        {"s * a", 2.5f * a, {3.75f, -5.0f, 8.125f, 0}, 0.0f},
        // Each lane rounds to single precision: 2^24 + 1 is not a float.
        {"single-precision sum",
         Vec4{16777216.0f, 1.0f, -0.0f, 0} + Vec4{1.0f, 0.0f, -0.0f, 0},
         {16777216.0f, 1.0f, -0.0f, 0},
         0.0f},
        {"a / s", thirds / 3.0f, byReciprocal, divisionTolerance},
        {"reciprocal", scalar(vecReciprocal(3.0f)), scalar(kVectorBuild ? 1.0f / 3.0f : third),
         divisionTolerance},
        {"dot", scalar(dot(Vec4{1.0f, 2.0f, 3.0f, 9.0f}, Vec4{4.0f, -5.0f, 6.0f, 9.0f})),
         scalar(12.0f), 0.0f},
        // (x*x' + y*y') + z*z': the first two cancel before z is added; any other order gives 0.
        {"dot order", scalar(dot(Vec4{1.0f, 1.0f, 1.0f, 0}, Vec4{1e20f, -1e20f, 1.0f, 0})),
         scalar(1.0f), 0.0f},
        // (x*x + y*y) + z*z = (2^24 + 1) + 1 rounds to 2^24 twice; y*y + z*z first would give
        // 2^24 + 2.
        {"lengthSq order", scalar(lengthSq(Vec4{4096.0f, 1.0f, 1.0f, 0})), scalar(16777216.0f),
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_TRUE(agrees(c.got.x, c.expected.x, c.relativeTolerance)) << c.got.x;
        EXPECT_TRUE(agrees(c.got.y, c.expected.y, c.relativeTolerance)) << c.got.y;
        EXPECT_TRUE(agrees(c.got.z, c.expected.z, c.relativeTolerance)) << c.got.z;
    }
}
