// Conversion of floats to integers as the hash uses it: truncation toward zero, and INT32_MIN for
// anything out of range or NaN instead of undefined behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Precision.h"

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
