// The shared pseudo-random generator: the C runtime's sequence from its start state, its 32-bit
// wrap-around, and the state the traces print.
#include <gtest/gtest.h>

#include "math/CRandom.h"

TEST(CRandom, StartStateGivesTheRuntimeSequence) {
    EXPECT_EQ(crtRandState(), 1u);
    // The first values of the never-seeded C runtime generator.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected)
        EXPECT_EQ(crtRand(), value);
}

TEST(CRandom, StateWrapsAroundAndCanBeRestored) {
    struct Case {
        std::uint32_t state;
        std::uint32_t next;
        int value;
    };
    // 0xFFFFFFFF * 214013 + 2531011 = 2531011 - 214013 (mod 2^32).
    const Case cases[] = {{0u, 2531011u, 38}, {0xFFFFFFFFu, 2316998u, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        setCrtRandState(c.state);
        EXPECT_EQ(crtRand(), c.value);
        EXPECT_EQ(crtRandState(), c.next);
    }
}
