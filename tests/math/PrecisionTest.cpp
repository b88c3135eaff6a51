// Conversion of floats to integers as the hash uses it (truncation toward zero, INT32_MIN for
// anything out of range or NaN instead of undefined behaviour), and the sine and cosine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Precision.h"
#include "math/SineCosine.h"

TEST(Precision, TruncToIntTruncatesTowardZeroAndMarksOutOfRange) {
    constexpr std::int32_t kOutOfRange = std::numeric_limits<std::int32_t>::min();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {1.9f, 1},
        {-1.9f, -1},
        {-0.5f, 0},
        {-0.0f, 0},
        {2147483520.0f, 2147483520},    // the largest float below 2^31
        {-2147483648.0f, kOutOfRange},  // -2^31 is in range and happens to be the same value
        {2147483648.0f, kOutOfRange},
        {-3e9f, kOutOfRange},
        {kInfinity, kOutOfRange},
        {-kInfinity, kOutOfRange},
        {std::nanf(""), kOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncToInt(c.value), c.expected);
    }
}

// The program's own sine and cosine must give the correctly rounded doubles that glibc gives
// (the traces made on Linux before it had its own routines depend on them). Arguments: zeros
// and tiny values, both sides of pi/4 (where the reduction starts), near multiples of pi/2
// (where the reduction cancels most), the largest frame counts of the step's rates, the frame
// count where the Windows C library is one bit off, and the largest floats.
TEST(Precision, SineAndCosineAreTheCorrectlyRoundedDoubles) {
#ifdef _WIN32
    GTEST_SKIP() << "the reference is glibc; Windows builds are compared with Linux by digest";
#else
    const float cases[] = {
        0.0f,
        -0.0f,
        1e-30f,
        1e-40f,  // subnormal
        0.78539810f,
        0.78539819f,
        -0.78539819f,
        1.5707963f,
        1.5707964f,
        3.1415927f,
        -3.1415927f,
        4.7123890f,
        6.2831855f,
        0.07f * 12506680.0f,
        0.05f * 16777215.0f,
        0.07f * 4294967296.0f,
        16367173.0f * 4722366482869645213696.0f,  // 16367173 * 2^72, very near a multiple of pi/2
        3.4028235e38f,
        -3.4028235e38f,
    };
    for (const float a : cases) {
        SCOPED_TRACE(a);
        EXPECT_EQ(sinOfFloat(a), std::sin(static_cast<double>(a)));
        EXPECT_EQ(cosOfFloat(a), std::cos(static_cast<double>(a)));
        EXPECT_EQ(std::signbit(sinOfFloat(a)), std::signbit(std::sin(static_cast<double>(a))));
    }
#endif
}

TEST(Precision, SineAndCosineOfNonFiniteArgumentsAreNaN) {
    for (const float a : {std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(std::isnan(sinOfFloat(a)));
        EXPECT_TRUE(std::isnan(cosOfFloat(a)));
    }
}
