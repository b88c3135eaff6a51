// One whole frame of the scene as the device and the effect see it: the fixed order of states,
// parameters and passes, the one simulation step inside the particle pass, the colour modes and
// the obstacle pass, the vertex data drawn, and the matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "SceneTestSupport.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "scene/Camera.h"
#include "scene/Game.h"
#include "scene/MouseMotion.h"
#include "scene/ObstacleSprite.h"
#include "scene/ParticleColors.h"
#include "scene/ParticleSprites.h"
#include "scene/Pause.h"
#include "scene/ReferenceGeometry.h"

using scene_testing::callTexts;
using scene_testing::RecordedGraphics;

namespace {
// The calls of one frame, in order, for a particle pass and with or without the obstacle.
std::vector<std::string> expectedFrame(unsigned particlePass, bool obstacleDrawn,
                                       unsigned particles) {
    // Matrices and vertex data do not appear in these texts, so the list fixes only the order and
    // the plain arguments; other tests read the contents from the recorded data. One step runs
    // while the frame is drawn, yet the count passed in fits every draw as long as no restart
    // changes it.
    std::vector<std::string> calls = {
        "device.beginScene()",
        "device.setRenderState(14, 1)",
        "device.setRenderState(27, 0)",
        "device.setRenderState(171, 1)",
        "device.setRenderState(19, 5)",
        "device.setRenderState(20, 6)",
        "device.clear(0, null, 3, 0xff404040, 1, 0)",
        "device.setVertexDeclaration(declaration1)",
        "effect.getParameterByName(null, \"matWorldViewProj\")",
        "effect.setMatrix(matWorldViewProj)",
        "effect.getParameterByName(null, \"matWorldView\")",
        "effect.setMatrix(matWorldView)",
        "effect.getParameterByName(null, \"matProj\")",
        "effect.setMatrix(matProj)",
        "effect.getParameterByName(null, \"eyePosition\")",
        "effect.setVector(eyePosition)",
        "effect.setTechnique(\"TStandard\")",
        "effect.begin(out, 1)",
        "effect.getParameterByName(null, \"Texture\")",
        "effect.setTexture(Texture, \"graph.bmp\")",
        "effect.beginPass(" + std::to_string(particlePass) + ")",
        "device.setRenderState(156, 1)",
        "device.drawIndexedPrimitiveUP(1, 0, " + std::to_string(particles) + ", " +
            std::to_string(particles) + ", 101, 20)",
        "device.setRenderState(156, 0)",
        "effect.endPass()",
    };
    // The obstacle follows the particles inside the same effect.begin and end, with its own
    // texture set before its pass begins. State 156 is switched on for its draw and off again, as
    // for the particles, so that the later draws do not inherit it.
    if (obstacleDrawn) {
        calls.insert(calls.end(), {
                                      "effect.getParameterByName(null, \"Texture\")",
                                      "effect.setTexture(Texture, \"torvanine.dds\")",
                                      "effect.beginPass(2)",
                                      "device.setRenderState(27, 1)",
                                      "device.setRenderState(156, 1)",
                                      "device.drawPrimitiveUP(1, 1, 20)",
                                      "device.setRenderState(156, 0)",
                                      "effect.endPass()",
                                  });
    }
    // The first two draws of pass 0 still use the frame's matrix. The box then gets its own, set
    // while the pass is active, and effect.commitChanges has to follow before the faces are drawn
    // with it.
    calls.insert(calls.end(), {
                                  "device.setRenderState(14, 0)",
                                  "device.setRenderState(27, 1)",
                                  "effect.beginPass(0)",
                                  "device.setRenderState(176, 1)",
                                  "device.drawPrimitiveUP(2, 66, 20)",
                                  "device.drawPrimitiveUP(2, 3, 20)",
                                  "effect.getParameterByName(null, \"matWorldViewProj\")",
                                  "effect.setMatrix(matWorldViewProj)",
                                  "effect.commitChanges()",
                                  "device.setRenderState(176, 0)",
                              });
    // The faces' calls have identical texts, so this list proves their number but not their order;
    // the test of the box faces compares their indices for that.
    for (int face = 0; face < kBoxFaceCount; ++face)
        calls.push_back("device.drawIndexedPrimitiveUP(5, 0, 12, 2, 101, 20)");
    calls.insert(calls.end(), {
                                  "device.setRenderState(176, 1)",
                                  "device.drawIndexedPrimitiveUP(2, 0, 8, 12, 101, 20)",
                                  "device.setRenderState(176, 0)",
                                  "effect.endPass()",
                                  "effect.end()",
                                  "device.endScene()",
                              });
    return calls;
}

// Start-up as the program does it, then the recorded calls cleared for the frame under test.
class GameFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // The size gives the aspect of 4/3 that the projection test expects.
        ASSERT_TRUE(render.init(nullptr, 640, 480, true));
        ASSERT_TRUE(game.init());
        // Start-up makes calls of its own, which would otherwise stand in front of the first
        // frame's.
        graphics.backend.clearCalls();
    }
    void TearDown() override { game.release(); }

    // Finds a call by its text without the payload; occurrence counts from 0. The count goes down
    // only on a matching text, because the comparison in front of it short-circuits: with
    // occurrence 1 the first match lowers it to 0 and the second is returned. The result is null
    // if there are too few matches, and it points into the recorded list, so look the call up
    // again after clearing or running another frame.
    const gfx::RecordedCall* findCall(const std::string& text, int occurrence = 0) const {
        for (const gfx::RecordedCall& call : graphics.backend.calls()) {
            if (scene_testing::withoutPayload(call.text) == text && occurrence-- == 0)
                return &call;
        }
        return nullptr;
    }
    std::vector<const gfx::RecordedCall*> callsStartingWith(const std::string& prefix) const {
        std::vector<const gfx::RecordedCall*> found;
        for (const gfx::RecordedCall& call : graphics.backend.calls()) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. The full text is compared, payload included, which a prefix does not
            // reach.
            if (call.text.rfind(prefix, 0) == 0)
                found.push_back(&call);
        }
        return found;
    }

    // Declared before the game, so it is constructed first and destroyed last.
    RecordedGraphics graphics;
    Game game;
};

// Copies the recorded bytes into a matrix, which avoids assuming anything about their alignment.
gfx::Matrix matrixOf(const gfx::RecordedCall& call) {
    gfx::Matrix m;
    EXPECT_EQ(call.data.size(), sizeof m);
    std::memcpy(&m, call.data.data(), sizeof m);
    return m;
}

// A point as a row vector times a matrix.
glm::vec4 transform(const glm::vec4& p, const gfx::Matrix& m) {
    // Each result component sums over the rows, so a translation sits in the matrix's fourth row
    // and is scaled by p.w: a point with w = 1 is moved, a direction with w = 0 is not.
    glm::vec4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + p.w * m.m[3][c];
    return r;
}

// The tolerance is there because glm reaches the same matrix by different arithmetic, so the last
// bits may differ.
void expectMatrixNear(const gfx::Matrix& actual, const glm::mat4& expected) {
    // glm stores column vectors column by column; the row-vector matrix is their transpose, so
    // element [i][j] of one is element [i][j] of the other.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected[i][j], 1e-5f) << i << "," << j;
    }
}
}  // namespace

TEST_F(GameFrame, EachColourModeAndTheObstacleRunTheirPassesInTheFixedOrder) {
    // The rows are consecutive frames of one game, not independent cases. Space in the fifth row
    // switches the obstacle on, the sixth finds it still there without a key, and the seventh
    // switches it off but must still draw it while it shrinks. Reordering the rows changes what
    // they should expect.
    const struct {
        const char* name;
        std::vector<int> keys;
        unsigned particlePass;
        bool obstacle;
        ColorMode mode;
    } cases[] = {
        {"mode 0", {}, 1, false, kColorDensityTint},
        {"mode 1", {vk::kC}, 1, false, kColorVelocity},
        {"mode 2", {vk::kX}, 3, false, kColorDensityGrey},
        {"C and X", {vk::kC, vk::kX}, 3, false, kColorDensityGrey},
        {"obstacle switched on", {vk::kSpace}, 1, true, kColorDensityTint},
        {"obstacle in mode 2", {vk::kX}, 3, true, kColorDensityGrey},
        {"obstacle switched off, still shrinking", {vk::kSpace}, 1, true, kColorDensityTint},
    };
    std::uint32_t frames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graphics.keys.clear();
        for (int k : c.keys)
            graphics.keys.hold({k});
        graphics.backend.clearCalls();
        ASSERT_TRUE(game.update());
        ++frames;

        EXPECT_EQ(callTexts(graphics.backend),
                  expectedFrame(c.particlePass, c.obstacle, fluid.particleCount));
        for (const gfx::RecordedCall& call : graphics.backend.calls())
            EXPECT_EQ(call.result, gfx::kOk) << call.text;
        // Modes 0 and 1 both use pass 1, so the call list cannot tell them apart and the mode is
        // checked by itself.
        EXPECT_EQ(colorMode, c.mode);
        EXPECT_EQ(obstacle.active, c.obstacle);
        EXPECT_EQ(frameCount, frames);
        // Space acts on its press: release it so that the next case may press it again.
        graphics.keys.clear();
    }
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

TEST_F(GameFrame, ParticlesAreDrawnFromTheStepJustTakenInTheFramesColourMode) {
    // Key 0 stands for no key at all, which gives the default colouring.
    for (int key : {0, vk::kC, vk::kX}) {
        SCOPED_TRACE(key);
        graphics.keys.clear();
        if (key)
            graphics.keys.hold({key});
        graphics.backend.clearCalls();
        game.update();

        const auto draws = callsStartingWith("device.drawIndexedPrimitiveUP(1, ");
        ASSERT_EQ(draws.size(), 1u);
        const std::uint32_t n = fluid.particleCount;
        ASSERT_EQ(draws[0]->data.size(), n * sizeof(SceneVertex));
        // Every particle is drawn once, in some order.
        std::vector<std::uint16_t> drawnOnce = draws[0]->indices;
        // The sorted indices must be exactly 0 to n - 1, which rules out both gaps and repeats.
        // With three particles, {2, 0, 1} sorts to {0, 1, 2} and passes, while {2, 0, 2} sorts to
        // {0, 2, 2} and fails at 1.
        std::sort(drawnOnce.begin(), drawnOnce.end());
        ASSERT_EQ(drawnOnce.size(), n);
        for (std::uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(drawnOnce[i], i);
        // The vertices themselves are in particle order; only the indices may be rearranged.
        const auto* drawn = reinterpret_cast<const SceneVertex*>(draws[0]->data.data());
        for (std::uint32_t i = 0; i < n; ++i) {
            const Particle& p = fluid.particles[i];
            // The particles are read after the frame, so exact equality shows that the vertices
            // were filled after the step had moved them. One fluid unit is 24 scene units: x = 0.5
            // is drawn at 12.
            ASSERT_EQ(drawn[i].x, p.position.x * 24.0f) << i;
            ASSERT_EQ(drawn[i].y, p.position.y * 24.0f) << i;
            ASSERT_EQ(drawn[i].z, p.position.z * 24.0f) << i;
            ASSERT_EQ(drawn[i].w, 0.65f) << i;
            ASSERT_EQ(drawn[i].color, particleColor(colorMode, p.density, p.velocity)) << i;
        }
    }
}

TEST_F(GameFrame, ASmallerBlockDrawsOnlyItsOwnParticles) {
    graphics.keys.hold({vk::k1});
    game.update();  // restarts with 11^3 particles at the end of the step, after the draw
    graphics.keys.clear();
    graphics.backend.clearCalls();
    game.update();
    // The restart comes too late for the frame that asked for it, so the second frame is the first
    // to draw the new block.
    ASSERT_EQ(fluid.particleCount, 1331u);
    EXPECT_NE(findCall("device.drawIndexedPrimitiveUP(1, 0, 1331, 1331, 101, 20)"), nullptr);
}

TEST_F(GameFrame, ObstacleSpriteIsTheSphereInSceneUnitsWithTheRequestedOpacity) {
    graphics.keys.hold({vk::kSpace});
    game.update();
    const gfx::RecordedCall* sprite = findCall("device.drawPrimitiveUP(1, 1, 20)");
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->data.size(), sizeof(SceneVertex));
    SceneVertex v;
    std::memcpy(&v, sprite->data.data(), sizeof v);
    EXPECT_EQ(v.x, obstacle.center.x * 24.0f);
    EXPECT_EQ(v.y, obstacle.center.y * 24.0f);
    EXPECT_EQ(v.z, obstacle.center.z * 24.0f);
    // The sprite's size is the sphere's diameter in scene units, 2 * 24 times the radius: a radius
    // of 0.1 would give 4.8.
    EXPECT_EQ(v.w, obstacle.radius * 48.0f);
    // A radius of zero would satisfy the equality above without showing a sphere.
    EXPECT_GT(v.w, 0.0f);
    EXPECT_EQ(v.color, kObstacleColorOpaque);

    graphics.keys.clear();
    graphics.keys.hold({vk::kA});  // translucent from its press on
    graphics.backend.clearCalls();
    game.update();
    // Looked up again because clearing the calls discarded the one found before. Space is no
    // longer held, so the sprite's presence also shows that the obstacle stays on.
    sprite = findCall("device.drawPrimitiveUP(1, 1, 20)");
    ASSERT_NE(sprite, nullptr);
    std::memcpy(&v, sprite->data.data(), sizeof v);
    EXPECT_EQ(v.color, kObstacleColorTranslucent);
}

TEST_F(GameFrame, FirstFrameMatricesAreTheTurnedSceneSeenFromTheCamera) {
    game.update();
    // The first frame is already turned by the automatic 0.01 radian.
    const glm::mat4 world = glm::rotate(glm::mat4(1.0f), 0.7853982f, glm::vec3(1, 0, 0)) *
                            glm::rotate(glm::mat4(1.0f), 0.01f, glm::vec3(0, 1, 0));
    const glm::mat4 view =
        glm::lookAtRH(glm::vec3(0, 0, 32), glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));
    // The ZO variant maps depth to the range 0 to 1 instead of glm's default of -1 to 1.
    const glm::mat4 projection = glm::perspectiveRH_ZO(0.7853982f, 4.0f / 3.0f, 1.0f, 1000.0f);

    // The first occurrence is the frame's matrix; the second one in the same frame belongs to the
    // box.
    const gfx::RecordedCall* wvp = findCall("effect.setMatrix(matWorldViewProj)");
    const gfx::RecordedCall* wv = findCall("effect.setMatrix(matWorldView)");
    const gfx::RecordedCall* proj = findCall("effect.setMatrix(matProj)");
    const gfx::RecordedCall* eye = findCall("effect.setVector(eyePosition)");
    ASSERT_TRUE(wvp && wv && proj && eye);
    {
        SCOPED_TRACE("worldViewProj");
        // With column vectors the transform applied first stands on the right, so the scene is
        // turned by world, then seen through view, then projected.
        expectMatrixNear(matrixOf(*wvp), projection * view * world);
    }
    {
        SCOPED_TRACE("worldView");
        expectMatrixNear(matrixOf(*wv), view * world);
    }
    {
        SCOPED_TRACE("projection");
        expectMatrixNear(matrixOf(*proj), projection);
    }
    gfx::Vector4 eyePosition;
    ASSERT_EQ(eye->data.size(), sizeof eyePosition);
    std::memcpy(&eyePosition, eye->data.data(), sizeof eyePosition);
    // The tilt and turn belong to the world matrix, so the eye itself stays on the z axis at the
    // camera's distance.
    EXPECT_EQ(eyePosition.x, 0.0f);
    EXPECT_EQ(eyePosition.y, 0.0f);
    EXPECT_EQ(eyePosition.z, 32.0f);
}

TEST_F(GameFrame, BoxMatrixIsTheFrameTransformAfterTheContainersShift) {
    graphics.keys.hold({vk::kS});
    for (int i = 0; i < 40; ++i)
        game.update();  // strong enough shaking to move the box
    graphics.keys.clear();
    graphics.backend.clearCalls();
    game.update();
    // Read after the frame under test, since the container still moves in that frame's step and
    // the box is drawn with the new offset.
    const float shift = 24.0f * containerOffset.x;
    // With hardly any shift the two matrices would agree anyway and the comparison below would
    // prove nothing.
    ASSERT_GT(std::fabs(shift), 0.05f);

    const gfx::RecordedCall* frameMatrix = findCall("effect.setMatrix(matWorldViewProj)", 0);
    const gfx::RecordedCall* boxMatrix = findCall("effect.setMatrix(matWorldViewProj)", 1);
    ASSERT_TRUE(frameMatrix && boxMatrix);
    for (const glm::vec4& p :
         {glm::vec4(0, 0, 0, 1), glm::vec4(8, 12, -8, 1), glm::vec4(-3, 5, 7, 1)}) {
        const glm::vec4 viaBox = transform(p, matrixOf(*boxMatrix));
        // Moving the point first and then using the frame's matrix must equal the box's matrix on
        // the unmoved point. With a shift of 0.5, (8, 12, -8) goes in as (8.5, 12, -8). The added
        // vector has w = 0, so the point's w stays 1.
        const glm::vec4 shifted = transform(p + glm::vec4(shift, 0, 0, 0), matrixOf(*frameMatrix));
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(viaBox[c], shifted[c], 1e-4f);
    }
}

TEST_F(GameFrame, BoxFacesTurnedAwayAreDrawnBeforeTheNearOnes) {
    const struct {
        float yawBeforeFrame;  // the frame adds its automatic 0.01
        int expectedOrder[kBoxFaceCount];
    } cases[] = {
        {0.0f, {0, 1, 2, 3, 4}},                // first frame: 0, 1, 2 far, then 3, 4
        {3.9269908f - 0.01f, {0, 3, 4, 1, 2}},  // turned by 225 degrees: walls 1 and 2 face the eye
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yawBeforeFrame);
        // Set before every frame because the previous one has already turned the camera on. The
        // extra 0.01 is added only while cameraTouched is false, so no arrow key or drag may come
        // before this.
        cameraYaw = c.yawBeforeFrame;
        graphics.backend.clearCalls();
        game.update();
        const auto faces = callsStartingWith("device.drawIndexedPrimitiveUP(5, ");
        ASSERT_EQ(faces.size(), static_cast<std::size_t>(kBoxFaceCount));
        for (int i = 0; i < kBoxFaceCount; ++i) {
            // Each face is four indices, drawn as two triangles, and they identify the face behind
            // each draw.
            const auto& face = boxFaceIndices[c.expectedOrder[i]];
            EXPECT_EQ(faces[i]->indices, std::vector<std::uint16_t>(face, face + 4))
                << "draw " << i;
        }
    }
}

TEST_F(GameFrame, APausedFrameDrawsTheSceneAsItStandsAndTheCameraStillMoves) {
    ASSERT_TRUE(game.update());
    // A copy is needed because the particles live in an array that a step would change in place.
    const std::vector<Particle> before(fluid.particles, fluid.particles + fluid.particleCount);
    const float yawBefore = cameraYaw;

    // P stops the simulation from its own frame on; Space pressed meanwhile waits with it.
    graphics.keys.hold({vk::kP, vk::kX, vk::kSpace});
    // Goes through the gathered motion, which the next game.update takes, so the pause must not
    // keep it from reaching the camera.
    addMouseWheel(1.0f);
    graphics.backend.clearCalls();
    ASSERT_TRUE(game.update());
    EXPECT_TRUE(simulationPaused());
    EXPECT_EQ(frameCount, 1u);
    EXPECT_FALSE(obstacle.active);
    // The whole frame is drawn, in the colouring of the held X, from the unchanged particles.
    EXPECT_EQ(callTexts(graphics.backend), expectedFrame(3, false, fluid.particleCount));
    // Compares every byte, so even a change in a field that is not drawn would be noticed.
    for (std::uint32_t i = 0; i < fluid.particleCount; ++i)
        ASSERT_EQ(std::memcmp(&fluid.particles[i], &before[i], sizeof(Particle)), 0) << i;
    EXPECT_EQ(cameraYaw, yawBefore + 0.01f);
    // One notch from the starting distance: 32 - 2 = 30.
    EXPECT_EQ(cameraDistance, 30.0f);

    graphics.keys.clear();
    addMouseDrag(10.0f, 0.0f);
    game.update();
    // P has been released by now and the count still stands, so the pause lasts beyond the key
    // being held.
    EXPECT_EQ(frameCount, 1u);
    EXPECT_TRUE(cameraTouched);

    // N: exactly one step, in which the Space held since the pause is seen as pressed.
    graphics.keys.hold({vk::kN, vk::kSpace});
    game.update();
    EXPECT_EQ(frameCount, 2u);
    EXPECT_TRUE(obstacle.active);
    // N is still held here but gives no second step: it acts on its press, not for as long as it
    // is down.
    game.update();
    EXPECT_EQ(frameCount, 2u);

    graphics.keys.clear();
    graphics.keys.hold({vk::kP});
    game.update();
    EXPECT_FALSE(simulationPaused());
    // The frame in which P ends the pause already takes a step, so the count goes from 2 to 3 at
    // once.
    EXPECT_EQ(frameCount, 3u);
}
