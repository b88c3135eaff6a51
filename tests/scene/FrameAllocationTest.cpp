// A frame allocates nothing: every vertex lives in static storage and is drawn from there. The
// device and effect here do nothing, so that every allocation counted is the scene's own.
#include <gtest/gtest.h>

#include "SilentGraphics.h"
#include "fluid/FluidTestSupport.h"
#include "gfx/Render.h"
#include "math/AlignedAlloc.h"
#include "scene/Game.h"
#include "scene/Viewer.h"
#include "tools/CountingNew.h"

namespace {

using scene_testing::SilentDevice;
using scene_testing::SilentEffect;
}  // namespace

TEST(FrameAllocation, FramesInEveryModeWithTheObstacleAndRestartsAllocateNothing) {
    testing_support::ScriptedKeys keys;
    SilentDevice device;
    SilentEffect effect;
    render.device = &device;
    render.effect = &effect;
    ASSERT_TRUE(fluid.init());
    Game game;
    const std::uint64_t newBefore = globalNewCount();
    const std::uint64_t alignedBefore = alignedAllocCount();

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

    EXPECT_EQ(globalNewCount() - newBefore, 0u);
    EXPECT_EQ(alignedAllocCount() - alignedBefore, 0u);
    EXPECT_EQ(frameCount, 22u);
    render.device = nullptr;
    render.effect = nullptr;
}

TEST(FrameAllocation, FramesWithTheOverlayShownAllocateNothing) {
    testing_support::ScriptedKeys keys;
    SilentDevice device;
    SilentEffect effect;
    render.device = &device;
    render.effect = &effect;
    ASSERT_TRUE(fluid.init());
    Game game;
    Viewer viewer;
    const std::uint64_t newBefore = globalNewCount();
    const std::uint64_t alignedBefore = alignedAllocCount();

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
    EXPECT_EQ(globalNewCount() - newBefore, 0u);
    EXPECT_EQ(alignedAllocCount() - alignedBefore, 0u);
    render.device = nullptr;
    render.effect = nullptr;
}
