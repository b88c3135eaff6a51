// The pause rule (P stops and restarts, N while stopped lets one step run, presses are edges) and
// the headless frame that follows it: a stopped and restarted run computes what an unstopped one
// does.
#include <gtest/gtest.h>

#include <vector>

#include "fluid/FrameCount.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "scene/Pause.h"
#include "tools/lib/harness/Simulation.h"

namespace {
struct PauseFrame {
    bool p, n;           // keys down in this drawn frame
    bool steps, paused;  // expected: the frame runs the step; paused afterwards
};
}  // namespace

TEST(Pause, PressesOfPAndNDecideWhichFramesStep) {
    const struct {
        const char* name;
        std::vector<PauseFrame> frames;
    } cases[] = {
        {"no key: every frame steps", {{0, 0, 1, 0}, {0, 0, 1, 0}}},
        {"P stops from its own frame on; held, it stops once",
         {{0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}}},
        {"P again starts in its own frame",
         {{1, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 1, 0}, {0, 0, 1, 0}}},
        {"P down at the first frame counts as a press", {{1, 0, 0, 1}}},
        {"N while stopped: one step per press, none while held",
         {{1, 0, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {0, 1, 1, 1}}},
        {"N while running does nothing, and still held it is no press after P",
         {{0, 1, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {0, 1, 1, 1}}},
        {"P and N pressed together while running: this frame steps, then stopped",
         {{1, 1, 1, 1}, {0, 0, 0, 1}}},
        {"P and N pressed together while stopped: running again",
         {{1, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}, {0, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationPause pause;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const PauseFrame& f = c.frames[i];
            EXPECT_EQ(pause.frame(f.p, f.n), f.steps) << "frame " << i;
            EXPECT_EQ(pause.paused(), f.paused) << "frame " << i;
        }
    }
}

TEST(Pause, HeadlessFramesReadPAndNThroughTheKeyQuery) {
    ASSERT_TRUE(harness::startSimulation());
    EXPECT_FALSE(simulationPaused());
    EXPECT_TRUE(harness::runFrame());
    harness::ScriptedKeys::hold({vk::kP});
    EXPECT_FALSE(harness::runFrame());
    EXPECT_TRUE(simulationPaused());
    EXPECT_EQ(frameCount, 1u);
    harness::ScriptedKeys::clear();
    harness::ScriptedKeys::hold({vk::kN});
    EXPECT_TRUE(harness::runFrame());
    EXPECT_EQ(frameCount, 2u);
    EXPECT_FALSE(harness::runFrame());
    // A new start runs again, whatever the last run left.
    resetSimulationPause();
    EXPECT_FALSE(simulationPaused());
}

TEST(Pause, KeysPressedWhileStoppedActWhenTheStepRunsAgain) {
    // Stopped at frame 3: Space pressed and released while stopped is never seen; S held over
    // the restart counts as pressed in the first step after it. (That a stopped and restarted run
    // gives the same bits as an unstopped one is shown on the trace program's output.)
    ASSERT_TRUE(harness::startSimulation());
    harness::runFrames(3);
    harness::ScriptedKeys::hold({vk::kP});
    harness::runFrame();
    harness::ScriptedKeys::clear();
    harness::ScriptedKeys::hold({vk::kSpace});
    harness::runFrames(5);
    harness::ScriptedKeys::clear();
    harness::ScriptedKeys::hold({vk::kS});
    harness::runFrames(4);
    EXPECT_EQ(frameCount, 3u);
    EXPECT_EQ(shakeMode, 0u);
    harness::ScriptedKeys::hold({vk::kP});
    EXPECT_TRUE(harness::runFrame());  // running again: this frame steps, with S down
    EXPECT_EQ(shakeMode, 1u);
    harness::ScriptedKeys::clear();
    harness::runFrames(6);
    EXPECT_EQ(frameCount, 10u);
    EXPECT_EQ(shakeMode, 1u);
    EXPECT_FALSE(obstacle.active);
    EXPECT_EQ(obstacle.radius, 0.0f);
}
