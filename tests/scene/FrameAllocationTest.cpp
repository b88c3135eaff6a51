// A frame allocates nothing: every vertex lives in static storage and is drawn from there. The
// device and effect here do nothing, so that every allocation counted is the scene's own.
#include <gtest/gtest.h>

#include "SilentGraphics.h"
#include "fluid/FluidTestSupport.h"
#include "gfx/Render.h"
#include "math/AlignedAlloc.h"
#include "scene/Game.h"
#include "scene/Viewer.h"
#include "scene/WaterView.h"
#include "tools/lib/counting_new/CountingNew.h"

namespace {

// The scene drawn on the silent device and effect, with the fluid initialised and the scripted
// keyboard installed; the allocation counts are taken once the set-up has allocated.
class FrameAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        render.device = &device;
        render.effect = &effect;
        ASSERT_TRUE(fluid.init());
    }
    void TearDown() override {
        render.device = nullptr;
        render.effect = nullptr;
    }
    void startCounting() {
        newBefore = globalNewCount();
        alignedBefore = alignedAllocCount();
    }
    void expectNothingAllocated() const {
        EXPECT_EQ(globalNewCount() - newBefore, 0u);
        EXPECT_EQ(alignedAllocCount() - alignedBefore, 0u);
    }

    testing_support::ScriptedKeys keys;
    scene_testing::SilentDevice device;
    scene_testing::SilentEffect effect;
    std::uint64_t newBefore = 0;
    std::uint64_t alignedBefore = 0;
};
}  // namespace

TEST_F(FrameAllocation, FramesInEveryModeWithTheObstacleAndRestartsAllocateNothing) {
    Game game;
    startCounting();

    // Obstacle on, shaking, colour modes 1 and 2, a restart with the largest block, camera keys.
    keys.hold({vk::kSpace, vk::kS, vk::kC, vk::kLeft, vk::kPageUp});
    for (int i = 0; i < 10; ++i)
        game.update();
    keys.clear();
    keys.hold({vk::kX, vk::k5});
    for (int i = 0; i < 2; ++i)
        game.update();
    keys.clear();
    for (int i = 0; i < 10; ++i)
        game.update();

    expectNothingAllocated();
    EXPECT_EQ(frameCount, 22u);
}

TEST_F(FrameAllocation, FramesWithTheOverlayShownAllocateNothing) {
    Game game;
    Viewer viewer;
    startCounting();

    // H shows the overlay; the sphere, shaking and a colour key change what it says.
    keys.hold({vk::kH, vk::kSpace, vk::kS, vk::kC});
    for (int i = 0; i < 10; ++i) {
        game.update();
        viewer.afterScene(&device);
    }
    keys.clear();
    for (int i = 0; i < 10; ++i) {
        game.update();
        viewer.afterScene(&device);
    }

    EXPECT_TRUE(viewer.overlayVisible());
    EXPECT_GT(device.screenQuads, 20u * 500u) << "the overlay was not drawn in every frame";
    expectNothingAllocated();
}

TEST_F(FrameAllocation, WaterFramesAllocateNothing) {
    Game game;
    scene_testing::SilentBackend backend;
    gfx::Backend* previous = gfx::installBackend(&backend);
    waterView = WaterView{};
    ASSERT_TRUE(waterView.createGraphics());
    startCounting();

    // W turns the view on; the sphere, shaking, the colourings and a restart in it; W again off.
    keys.hold({vk::kW, vk::kSpace, vk::kS, vk::kC});
    for (int i = 0; i < 10; ++i)
        game.update();
    EXPECT_TRUE(waterView.shown());
    keys.clear();
    keys.hold({vk::kX, vk::k5});
    for (int i = 0; i < 3; ++i)
        game.update();
    keys.clear();
    keys.hold({vk::kW});
    game.update();
    EXPECT_FALSE(waterView.shown());

    expectNothingAllocated();
    EXPECT_GE(device.passDraws, 13u * 5u)
        << "five passes over the water's squares a water frame, a draw each";
    waterView.releaseGraphics();
    waterView = WaterView{};
    gfx::installBackend(previous);
}
