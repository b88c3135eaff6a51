// The leap-frog step, the container's boundaries and the obstacle, one particle at a time.
#include <gtest/gtest.h>

#include "FluidTestSupport.h"
#include "fluid/FrameCount.h"
#include "fluid/Integrator.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"

namespace {

using testing_support::isFinite;
using testing_support::kReciprocalTolerance;

// Time step of about 1/120 s, the value the fluid's own parameters default to, so the distances
// worked out below match a real step.
constexpr float kDt = 0.008333334f;

// Runs the integrator without an initialised fluid: a test builds its particle by hand and
// advances it step by step. The surroundings come from globals (containerOffset, obstacle,
// frameCount), which a test has to set before it calls integrate.
class IntegratorTest : public ::testing::Test {
protected:
    IntegratorLeapFrog integrator{kDt, 0.0f};

    // A particle with unit density and the given force, position and half-step velocity.
    static Particle particle(Vec4 position, Vec4 velocityHalf, Vec4 force = zeroVector) {
        Particle p;
        p.position = position;
        p.velocityHalf = velocityHalf;
        p.velocity = zeroVector;
        p.force = force;
        // With unit density the force equals the acceleration. Left at its zero default, it keeps
        // velocityHalf constant, so a step moves the particle by exactly velocityHalf * kDt until
        // a boundary or the obstacle interferes.
        p.density = 1.0f;
        return p;
    }
};

}  // namespace

// The force is scaled by the density of 437, so dividing by it must give plain gravity. initialise
// sets the half-step velocity half a step back, at +9.82 * dt / 2 = 0.0409. integrate then adds a
// full -0.0818, which gives -0.0409. The two halves average to zero for velocity, and the position
// drops by 0.0409 * dt, about 0.00034.
TEST_F(IntegratorTest, FreeParticleFallsFromRest) {
    Particle p = particle({0.0f, 0.2f, 0.0f, 0}, zeroVector, Vec4{0.0f, 437.0f * -9.82f, 0.0f, 0});
    p.density = 437.0f;
    integrator.initialise(p);
    const float halfStep = 9.82f * kDt / 2.0f;
    EXPECT_NEAR(p.velocityHalf.y, halfStep, halfStep * kReciprocalTolerance);
    integrator.integrate(p);
    EXPECT_NEAR(p.velocityHalf.y, -halfStep, halfStep * kReciprocalTolerance);
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p.position.y, 0.2f - 9.82f * kDt * kDt / 2.0f, 1e-6f);
    EXPECT_EQ(p.position.x, 0.0f);
}

TEST_F(IntegratorTest, FloorResponseTurnsAndScalesTheNormalVelocity) {
    // Ends the step 0.01 below the floor moving down at 2.4 m/s: k = 1 + 1.5*0.01/(dt*2.4) = 1.75.
    Particle p = particle({0.0f, 0.01f, 0.0f, 0}, {0.0f, -2.4f, 0.0f, 0});
    integrator.integrate(p);
    EXPECT_EQ(p.position.y, 0.0f);
    // The response takes k times the normal velocity away: -2.4 * (1 - 1.75) = 1.8, upward and
    // slower than the impact.
    EXPECT_NEAR(p.velocityHalf.y, 1.8f, 1e-4f);
    EXPECT_EQ(p.velocityHalf.x, 0.0f);
}

// Pins the boundary tests as strict comparisons. The offset of 0.05 moves the x walls to -0.25 and
// 0.35, while the floor and the z walls at -0.3 and 0.3 stay put. The last four positions sit at y
// = 0.1 so that just one boundary is touched.
TEST_F(IntegratorTest, ParticlesExactlyOnABoundaryGetNoResponse) {
    containerOffset.x = 0.05f;
    const Vec4 onBoundary[] = {{0.0f, 0.0f, 0.0f, 0},
                               {0.0f, 0.1f, -0.3f, 0},
                               {0.0f, 0.1f, 0.3f, 0},
                               {0.05f - 0.3f, 0.1f, 0.0f, 0},
                               {0.05f + 0.3f, 0.1f, 0.0f, 0}};
    for (const Vec4& position : onBoundary) {
        Particle p = particle(position, zeroVector);
        integrator.integrate(p);
        EXPECT_EQ(p.position.x, position.x);
        EXPECT_EQ(p.position.y, position.y);
        EXPECT_EQ(p.position.z, position.z);
        EXPECT_EQ(p.velocityHalf.y, 0.0f);
    }
}

// Both particles end the step beyond three boundaries at once; a reaches about (-0.318, -0.003,
// -0.318). Clamping assigns the wall coordinate itself, hence the exact comparisons, and each
// velocity component must point back inside.
TEST_F(IntegratorTest, CornerAppliesFloorThenZThenX) {
    Particle a = particle({-0.31f, 0.005f, -0.31f, 0}, {-1.0f, -1.0f, -1.0f, 0});
    Particle b = particle({-0.32f, 0.003f, -0.305f, 0}, {-0.5f, -2.0f, -0.7f, 0});
    integrator.integrate(a);
    integrator.integrate(b);
    for (const Particle* p : {&a, &b}) {
        EXPECT_EQ(p->position.x, -0.3f);
        EXPECT_EQ(p->position.y, 0.0f);
        EXPECT_EQ(p->position.z, -0.3f);
        EXPECT_GT(p->velocityHalf.x, 0.0f);
        EXPECT_GT(p->velocityHalf.y, 0.0f);
        EXPECT_GT(p->velocityHalf.z, 0.0f);
    }
}

TEST_F(IntegratorTest, MovingWallPushesARestingParticleWithoutNaN) {
    // A particle at rest that the shaking wall has passed: clamped to the wall, its velocity
    // stays zero instead of dividing by its zero speed.
    containerOffset.x = 0.1f;
    Particle p = particle({-0.25f, 0.1f, 0.0f, 0}, zeroVector);
    integrator.integrate(p);
    EXPECT_EQ(p.position.x, 0.1f - 0.3f);
    EXPECT_EQ(p.velocityHalf.x, 0.0f);
    EXPECT_TRUE(isFinite(p.velocityHalf));
    EXPECT_TRUE(isFinite(p.velocity));
}

// The particle falls about 0.004 to 0.046 above the centre, well within the radius of 0.15. It
// must be moved straight up to the surface at y = 0.25 and leave with an upward velocity.
TEST_F(IntegratorTest, ObstaclePushesAParticleOntoItsSurface) {
    obstacle.active = true;
    obstacle.radius = 0.15f;
    frameCount = 0;  // centre (0.1, 0.1, 0)
    Particle p = particle({0.1f, 0.1f + 0.05f, 0.0f, 0}, {0.0f, -0.5f, 0.0f, 0});
    integrator.integrate(p);
    EXPECT_FLOAT_EQ(obstacle.center.x, 0.1f);
    EXPECT_FLOAT_EQ(obstacle.center.y, 0.1f);
    EXPECT_EQ(obstacle.center.z, 0.0f);
    EXPECT_NEAR(p.position.y - 0.1f, 0.15f, 0.15f * kReciprocalTolerance + 1e-6f);
    EXPECT_GT(p.velocityHalf.y, 0.0f);
}

TEST_F(IntegratorTest, ObstacleCentreFollowsFrameAndContainer) {
    obstacle.active = true;
    // A radius of zero lets the centre be updated without pushing the particle, so its x can be
    // compared exactly.
    obstacle.radius = 0.0f;
    frameCount = 100;
    containerOffset.x = 0.05f;
    Particle p = particle({0.0f, 0.1f, 0.0f, 0}, zeroVector);
    const Particle before = p;
    integrator.integrate(p);
    // Frame 100 gives angles of 7.0 for x and z and 1.0 for the height, that is 0.07 and 0.01 per
    // frame. Only x follows the container.
    EXPECT_NEAR(obstacle.center.x, 0.05f + 0.1f * std::cos(7.0f), 1e-6f);
    EXPECT_NEAR(obstacle.center.y, 0.1f * (std::sin(1.0f) + 1.0f), 1e-6f);
    EXPECT_NEAR(obstacle.center.z, 0.1f * std::sin(7.0f), 1e-6f);
    EXPECT_EQ(p.position.x, before.position.x);

    // Inactive, the centre keeps its last value.
    obstacle.active = false;
    frameCount = 200;
    integrator.integrate(p);
    EXPECT_NEAR(obstacle.center.z, 0.1f * std::sin(7.0f), 1e-6f);
}

// At zero distance from the centre there is no direction to push in, and normalising the offset
// would divide by zero. The particle has to keep its position and a finite velocity.
TEST_F(IntegratorTest, ParticleAtTheObstacleCentreIsLeftAlone) {
    obstacle.active = true;
    obstacle.radius = 0.1f;
    frameCount = 0;
    // Chosen so that after the step it sits exactly on the centre (0.1, 0.1, 0).
    Particle p = particle({0.1f, 0.1f, 0.0f, 0}, zeroVector);
    integrator.integrate(p);
    EXPECT_EQ(p.position.x, 0.1f);
    EXPECT_EQ(p.position.y, 0.1f);
    EXPECT_TRUE(isFinite(p.velocityHalf));
}
