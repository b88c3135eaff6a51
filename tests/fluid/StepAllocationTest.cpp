// Steps, including steps that restart the block, allocate nothing.
#include <gtest/gtest.h>

#include "FluidTestSupport.h"
#include "math/AlignedAlloc.h"
#include "tools/lib/counting_new/CountingNew.h"

using testing_support::runFrames;
using testing_support::ScriptedKeys;

TEST(StepAllocation, StepsAndRestartsAllocateNothing) {
    ScriptedKeys keys;
    blockSide = 11;
    ASSERT_TRUE(fluid.init());
    // Read after init, which allocates the storage; only what the steps add is counted.
    const std::uint64_t newBefore = globalNewCount();
    const std::uint64_t alignedBefore = alignedAllocCount();

    ScriptedKeys::hold({vk::kS, vk::kSpace});
    runFrames(20);
    ScriptedKeys::clear();
    // A held digit lays the block out again at another size than 11, so the storage taken by init
    // must serve that too.
    ScriptedKeys::hold({vk::k3});
    runFrames(2);
    ScriptedKeys::clear();
    ScriptedKeys::hold({vk::kZ});
    runFrames(2);
    ScriptedKeys::clear();
    runFrames(30);

    EXPECT_EQ(globalNewCount() - newBefore, 0u);
    EXPECT_EQ(alignedAllocCount() - alignedBefore, 0u);
}
