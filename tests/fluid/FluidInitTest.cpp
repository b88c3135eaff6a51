// Derived parameters, the storage created by init, and the blocks laid out by reset.
#include <gtest/gtest.h>

#include <cstring>

#include "FluidTestSupport.h"
#include "fluid/Fluid.h"
#include "fluid/Integrator.h"
#include "math/AlignedAlloc.h"
#include "math/CRandom.h"

namespace {

// FNV-1a over the bit patterns of x, y and z of the first count positions.
std::uint64_t positionHash(std::uint32_t count) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float xyz[3] = {fluid.particles[i].position.x, fluid.particles[i].position.y,
                              fluid.particles[i].position.z};
        unsigned char bytes[sizeof xyz];
        std::memcpy(bytes, xyz, sizeof xyz);
        for (unsigned char b : bytes)
            h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// Largest distance of any coordinate of the block from its lattice point, in double precision.
// Storing the jittered coordinate rounds it, so the bound is the jitter's 1e-4 plus half an ulp.
constexpr float kJitterBound = 1e-4f + 1e-7f;
double largestJitter(std::int32_t n) {
    const float s = 0.02631579f;
    double worst = 0.0;
    for (std::int32_t l = 0; l < n; ++l)
        for (std::int32_t r = 0; r < n; ++r)
            for (std::int32_t c = 0; c < n; ++c) {
                const Vec4& p = fluid.particles[(l * n + r) * n + c].position;
                const double dx = double(p.x) - double(float(c - n / 2) * s);
                const double dy = double(p.y) - double(float(r + 12) * s);
                const double dz = double(p.z) - double(float(n / 2 - l) * s);
                worst = std::max({worst, std::fabs(dx), std::fabs(dy), std::fabs(dz)});
            }
    return worst;
}

}  // namespace

TEST(FluidInit, DerivesParametersFromDefaults) {
    ASSERT_TRUE(fluid.init());
    EXPECT_NEAR(fluid.params.totalVolume, 0.1855373f, 1e-6f);
    EXPECT_NEAR(supportRadius, 0.041552f, 1e-6f);
    EXPECT_NEAR(fluid.params.densityPerKernelParticle, 66.55267f, 1e-4f);
    EXPECT_EQ(fluid.params.maxParticles, 9261);
    // Parameters without readers keep their defaults.
    EXPECT_EQ(fluid.params.restDensity, 998.29f);
    EXPECT_EQ(fluid.params.timeStep, 0.008333334f);
}

TEST(FluidInit, CreatesIntegratorFromTimeStep) {
    ASSERT_TRUE(fluid.init());
    auto* leapFrog = dynamic_cast<IntegratorLeapFrog*>(fluid.integrator);
    ASSERT_NE(leapFrog, nullptr);
    EXPECT_EQ(leapFrog->timeStep, 0.008333334f);
    EXPECT_NEAR(leapFrog->timeStepSq, 6.944445e-05f, 1e-11f);
    EXPECT_NEAR(leapFrog->invTimeStep, 119.99999f, 1e-4f);
    EXPECT_NEAR(leapFrog->invTimeStepSq, 14399.998f, 1e-2f);
    EXPECT_EQ(leapFrog->integratorParameter, 0.0f);
}

TEST(FluidInit, FirstBlockIsTheFourteenCubeOnItsLattice) {
    ASSERT_TRUE(fluid.init());
    ASSERT_EQ(fluid.particleCount, 2744u);
    const Vec4& first = fluid.particles[0].position;
    EXPECT_NEAR(first.x, -0.1842105f, 1e-4f);
    EXPECT_NEAR(first.y, 0.3157895f, 1e-4f);
    EXPECT_NEAR(first.z, 0.1842105f, 1e-4f);
    const Vec4& last = fluid.particles[2743].position;
    EXPECT_NEAR(last.x, 0.1578947f, 1e-4f);
    EXPECT_NEAR(last.y, 0.6578947f, 1e-4f);
    EXPECT_NEAR(last.z, -0.1578947f, 1e-4f);
    EXPECT_LE(largestJitter(14), kJitterBound);
    EXPECT_GT(largestJitter(14), 0.0f);
    for (std::uint32_t i = 0; i < fluid.particleCount; ++i) {
        ASSERT_EQ(fluid.particles[i].mass, 0.02f);
        ASSERT_EQ(fluid.particles[i].velocity.x, 0.0f);
    }
}

TEST(FluidInit, FirstBlockIsTheSameOnEveryRun) {
    // The generator is never seeded, so the first block is fixed; this hash pins it in both
    // builds (the layout involves no reciprocal).
    ASSERT_TRUE(fluid.init());
    EXPECT_EQ(positionHash(2744), 0xdf075e8d123395b5ull) << std::hex << positionHash(2744);
}

TEST(FluidInit, SecondResetContinuesTheSequence) {
    ASSERT_TRUE(fluid.init());
    const std::uint64_t first = positionHash(2744);
    const std::uint32_t stateBefore = crtRandState();
    fluid.reset();
    EXPECT_EQ(fluid.particleCount, 2744u);
    EXPECT_NE(positionHash(2744), first);
    EXPECT_NE(crtRandState(), stateBefore);
    EXPECT_LE(largestJitter(14), kJitterBound);
}

TEST(FluidInit, BlockSidesFillTheirShareOfTheStorage) {
    struct Case {
        std::int32_t side;
        std::uint32_t count;
    };
    for (Case c : {Case{11, 1331}, Case{16, 4096}, Case{19, 6859}, Case{21, 9261}}) {
        SCOPED_TRACE(c.side);
        blockSide = c.side;
        if (!fluid.particles) {
            ASSERT_TRUE(fluid.init());
        } else {
            fluid.reset();
        }
        EXPECT_EQ(fluid.particleCount, c.count);
        EXPECT_LE(largestJitter(c.side), kJitterBound);
    }
}

TEST(FluidInit, SmallBlockLeavesTheRestOfTheStorageAsConstructed) {
    blockSide = 11;
    ASSERT_TRUE(fluid.init());
    EXPECT_EQ(fluid.particleCount, 1331u);
    for (std::uint32_t i = 1331; i < Fluid::kMaxParticles; ++i) {
        const Particle& p = fluid.particles[i];
        ASSERT_EQ(p.mass, 1.0f);
        ASSERT_EQ(p.density, 1.0f);
        ASSERT_EQ(p.pressure, 0.0f);
        ASSERT_EQ(p.smoothingRadius, supportRadius);
        ASSERT_EQ(p.smoothingRadiusSq, supportRadius * supportRadius);
    }
}

TEST(FluidInit, ReleaseKeepsOnlyTheHashCells) {
    ASSERT_TRUE(fluid.init());
    fluid.release();
    EXPECT_EQ(fluid.integrator, nullptr);
    EXPECT_EQ(fluid.particles, nullptr);
    EXPECT_NE(fluid.hash.cells, nullptr);
    fluid.release();  // a second release finds nothing to free
    EXPECT_EQ(fluid.particles, nullptr);
}

// A second init must give back the integrator, the particle storage, the hash's cell array and
// the working memory of the first, and leave a fluid that steps like a fresh one: every particle
// linked into a cell of the new array, every position finite.
TEST(FluidInit, SecondInitGivesBackWhatTheFirstTook) {
    ASSERT_TRUE(fluid.init());
    const std::uint64_t liveAfterFirst = alignedLiveCount();
    ASSERT_TRUE(fluid.init());
    EXPECT_EQ(alignedLiveCount(), liveAfterFirst);

    testing_support::runFrames(30);
    const HashCell* begin = fluid.hash.cells;
    const HashCell* end = begin + fluid.hash.cellCount;
    std::uint32_t linked = 0;
    for (const HashCell* cell = begin; cell != end; ++cell)
        for (const Particle* p = cell->head; p; p = p->next)
            ++linked;
    EXPECT_EQ(linked, fluid.particleCount);
    for (std::uint32_t i = 0; i < fluid.particleCount; ++i) {
        const Particle& p = fluid.particles[i];
        ASSERT_TRUE(p.cell >= begin && p.cell < end) << "particle " << i;
        ASSERT_TRUE(testing_support::isFinite(p.position)) << "particle " << i;
    }
    // Released after a second init, only the blocks kept until destruction remain: the cell
    // array and the working memory, as after a single init and release.
    fluid.release();
    const std::uint64_t keptAfterSecond = alignedLiveCount();
    ASSERT_TRUE(fluid.init());
    fluid.release();
    EXPECT_EQ(alignedLiveCount(), keptAfterSecond);
}
