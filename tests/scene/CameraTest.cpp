// The camera keys with their limits, the automatic turn, and the colour mode chosen per frame.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "fluid/FluidTestSupport.h"
#include "scene/Camera.h"
#include "scene/ColorMode.h"

using testing_support::ScriptedKeys;

namespace {
// One row of the key table: the camera's state before the run, the keys held through it, and the
// state after it. The expected values are compared exactly, so they are written as the same chain
// of float additions that the frames perform: three idle frames give (0.01f + 0.01f) + 0.01f,
// which need not equal 0.03f to the last bit.
struct CameraCase {
    const char* name;
    std::vector<int> keys;  // held for every frame
    int frames;
    float pitch, yaw, distance;  // at the start
    float expectedPitch, expectedYaw, expectedDistance;
    bool expectedTouched;
};

// Replaces the held keys with the given ones and runs that many frames. The camera is not reset,
// so consecutive calls continue from one another, and the keys stay held after the return. Callers
// keep a ScriptedKeys object alive around it.
void runCameraFrames(const std::vector<int>& keys, int frames) {
    // Holding a key adds to those already held, so without this an empty list would not mean that
    // every key is up.
    ScriptedKeys::clear();
    for (int k : keys)
        ScriptedKeys::hold({k});
    for (int i = 0; i < frames; ++i)
        applyCameraKeys();
}
}  // namespace

// The camera's values are read before anything in the test sets them, so it passes only if they
// hold their starting values here.
TEST(Camera, StartsTiltedAtADistanceAndTurnsByItselfFromTheFirstFrame) {
    ScriptedKeys keys;
    EXPECT_EQ(cameraPitch, 0.7853982f);
    EXPECT_EQ(cameraYaw, 0.0f);
    EXPECT_EQ(cameraDistance, 32.0f);
    // With no key held the first frame already turns by 0.01 radian, and that turn must not count
    // as the user touching the camera.
    applyCameraKeys();
    EXPECT_EQ(cameraYaw, 0.01f);
    EXPECT_FALSE(cameraTouched);
}

TEST(Camera, KeysAndLimits) {
    const float quarter = 0.7853982f;
    // The limit rows start less than one step from the limit, so the first frame would overshoot
    // and must be clamped. Page Up moves by 0.125: 4.2 becomes 4.075, then 3.95 is cut to 4, and
    // the third frame stays there. The Down and Up rows expect an unchanged yaw, which shows that
    // an arrow key suppresses the automatic turn within its own frame. Left from 1.0 adds 0.01
    // once, not once for the key and once more for the turn.
    const CameraCase cases[] = {
        {"no key", {}, 3, quarter, 0.0f, 32.0f, quarter, (0.01f + 0.01f) + 0.01f, 32.0f, false},
        {"down stops at 10 degrees",
         {vk::kDown},
         2,
         kCameraPitchMin + 0.005f,
         0.0f,
         32.0f,
         kCameraPitchMin,
         0.0f,
         32.0f,
         true},
        {"up stops at 89 degrees",
         {vk::kUp},
         2,
         kCameraPitchMax - 0.005f,
         0.0f,
         32.0f,
         kCameraPitchMax,
         0.0f,
         32.0f,
         true},
        {"left turns one way",
         {vk::kLeft},
         1,
         quarter,
         1.0f,
         32.0f,
         quarter,
         1.0f + 0.01f,
         32.0f,
         true},
        {"right turns the other",
         {vk::kRight},
         1,
         quarter,
         1.0f,
         32.0f,
         quarter,
         1.0f - 0.01f,
         32.0f,
         true},
        {"page up zooms in to 4",
         {vk::kPageUp},
         3,
         quarter,
         0.0f,
         4.2f,
         quarter,
         (0.01f + 0.01f) + 0.01f,
         4.0f,
         false},
        {"page down zooms out to 48",
         {vk::kPageDown},
         3,
         quarter,
         0.0f,
         47.875f,
         quarter,
         (0.01f + 0.01f) + 0.01f,
         48.0f,
         false},
        {"page down and up cancel",
         {vk::kPageUp, vk::kPageDown},
         1,
         quarter,
         0.0f,
         10.0f,
         quarter,
         0.01f,
         (10.0f - 0.125f) + 0.125f,
         false},
        // The decrease is limited before the increase is applied.
        {"down and up at the lower limit",
         {vk::kDown, vk::kUp},
         1,
         kCameraPitchMin,
         0.0f,
         32.0f,
         kCameraPitchMin + 0.01f,
         0.0f,
         32.0f,
         true},
        {"down and up in the middle",
         {vk::kDown, vk::kUp},
         1,
         quarter,
         0.0f,
         32.0f,
         (quarter - 0.01f) + 0.01f,
         0.0f,
         32.0f,
         true},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeys keys;
        // The camera is global state that outlives a row, so every value is set again. A
        // cameraTouched left true by an arrow row would stop the automatic turn that the Page Up
        // and Page Down rows expect.
        cameraPitch = c.pitch;
        cameraYaw = c.yaw;
        cameraDistance = c.distance;
        cameraTouched = false;
        runCameraFrames(c.keys, c.frames);
        EXPECT_EQ(cameraPitch, c.expectedPitch);
        EXPECT_EQ(cameraYaw, c.expectedYaw);
        EXPECT_EQ(cameraDistance, c.expectedDistance);
        EXPECT_EQ(cameraTouched, c.expectedTouched);
    }
}

TEST(Camera, HeldAtALimitStaysExactlyThere) {
    ScriptedKeys keys;
    // At 0.125 a frame, 200 frames cover 25 units, so the distance must start at 23 or more to
    // reach 48; from 32 it takes 128 frames, and the remaining ones press against the limit. The
    // way back from 48 to 4 takes 352 frames, hence the 400 below.
    runCameraFrames({vk::kDown, vk::kPageDown}, 200);
    EXPECT_EQ(cameraPitch, kCameraPitchMin);
    EXPECT_EQ(cameraDistance, kCameraDistanceMax);
    runCameraFrames({vk::kUp, vk::kPageUp}, 400);
    EXPECT_EQ(cameraPitch, kCameraPitchMax);
    EXPECT_EQ(cameraDistance, kCameraDistanceMin);
}

TEST(Camera, AnArrowKeyStopsTheAutomaticTurnForGood) {
    for (int arrow : {vk::kDown, vk::kUp, vk::kLeft, vk::kRight}) {
        SCOPED_TRACE(arrow);
        ScriptedKeys keys;
        cameraYaw = 0.0f;
        cameraTouched = false;
        // Two idle frames show the turn running first, so the arrow key interrupts a camera that
        // is really turning.
        runCameraFrames({}, 2);
        runCameraFrames({arrow}, 1);
        // Read after the arrow frame because Left and Right change the yaw themselves; only later
        // frames must leave it alone.
        const float yawAfterArrow = cameraYaw;
        runCameraFrames({}, 10);
        runCameraFrames({vk::kPageUp}, 5);
        EXPECT_TRUE(cameraTouched);
        EXPECT_EQ(cameraYaw, yawAfterArrow);
    }
}

TEST(CameraMouse, DragTurnsAndTiltsAndTheWheelZoomsWithinTheKeysLimits) {
    struct View {
        float pitch, yaw, distance;
    };
    const float q = 0.7853982f;  // the starting tilt
    const float kMin = kCameraPitchMin, kMax = kCameraPitchMax;
    // The rows fix the rates: 100 units of drag turn by 0.5, so one unit is 0.005 radian, and one
    // wheel notch is 2 units of distance. Keys and mouse add up within a frame: Page Up and one
    // notch give 32 - 0.125 - 2 = 29.875, and Left with a drag of 2 gives 0.01 + 0.01 = 0.02.
    const struct {
        const char* name;
        std::vector<int> keys;  // held in the one frame
        MouseMotion mouse;
        View start, expected;
        bool expectedTouched;
    } cases[] = {
        // A drag to the right turns the front of the scene rightwards, as the Left key does.
        {"drag right", {}, {100, 0, 0}, {q, 0, 32}, {q, 0.5f, 32}, true},
        {"drag left", {}, {-2, 0, 0}, {q, 0, 32}, {q, -0.01f, 32}, true},
        // Downwards tilts the top towards the eye, as the Up key does.
        {"drag down", {}, {0, 20, 0}, {q, 0, 32}, {q + 0.1f, 0, 32}, true},
        {"drag up", {}, {0, -20, 0}, {q, 0, 32}, {q - 0.1f, 0, 32}, true},
        {"tilt stops at 89 degrees", {}, {0, 1000, 0}, {q, 0, 32}, {kMax, 0, 32}, true},
        {"tilt stops at 10 degrees", {}, {0, -1000, 0}, {q, 0, 32}, {kMin, 0, 32}, true},
        {"turning has no limit", {}, {4000, 0, 0}, {q, 0, 32}, {q, 20.0f, 32}, true},
        // The wheel, like the Page keys, leaves the automatic turn on.
        {"wheel away: closer", {}, {0, 0, 1}, {q, 0, 32}, {q, 0.01f, 30}, false},
        {"wheel towards: farther", {}, {0, 0, -1.5f}, {q, 0, 32}, {q, 0.01f, 35}, false},
        {"zoom stops at 4", {}, {0, 0, 40}, {q, 0, 32}, {q, 0.01f, 4}, false},
        {"zoom stops at 48", {}, {0, 0, -40}, {q, 0, 32}, {q, 0.01f, 48}, false},
        {"no motion: the automatic turn", {}, {}, {q, 0, 32}, {q, 0.01f, 32}, false},
        // The keys act first, then the mouse within the same limits.
        {"Up at the limit, then a drag down",
         {vk::kUp},
         {0, 10, 0},
         {kMax, 0, 32},
         {kMax, 0, 32},
         true},
        {"Page Up, then the wheel",
         {vk::kPageUp},
         {0, 0, 1},
         {q, 0, 32},
         {q, 0.01f, 29.875f},
         false},
        {"Left, then a drag right", {vk::kLeft}, {2, 0, 0}, {q, 0, 32}, {q, 0.02f, 32}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedKeys keys;
        for (int k : c.keys)
            ScriptedKeys::hold({k});
        cameraPitch = c.start.pitch;
        cameraYaw = c.start.yaw;
        cameraDistance = c.start.distance;
        cameraTouched = false;
        // The motion is passed in directly, so these rows do not depend on what addMouseDrag and
        // addMouseWheel have gathered.
        applyCameraInput(c.mouse);
        // Unlike the key table, the expected values are written as plain totals, so a few units in
        // the last place are allowed.
        EXPECT_FLOAT_EQ(cameraPitch, c.expected.pitch);
        EXPECT_FLOAT_EQ(cameraYaw, c.expected.yaw);
        EXPECT_FLOAT_EQ(cameraDistance, c.expected.distance);
        EXPECT_EQ(cameraTouched, c.expectedTouched);
    }
}

TEST(CameraMouse, ADragStopsTheAutomaticTurnForGoodAndTheWheelDoesNot) {
    ScriptedKeys keys;
    cameraYaw = 0.0f;
    cameraTouched = false;
    // The wheel has to come before the drag: once cameraTouched is set, a later wheel frame could
    // not show that the wheel leaves it alone.
    applyCameraInput({0, 0, 2});
    EXPECT_FALSE(cameraTouched);
    EXPECT_EQ(cameraYaw, 0.01f);
    applyCameraInput({0, 1, 0});  // a drag straight down is a drag too
    EXPECT_TRUE(cameraTouched);
    const float yawAfterDrag = cameraYaw;
    for (int i = 0; i < 10; ++i)
        applyCameraInput({});
    EXPECT_EQ(cameraYaw, yawAfterDrag);
}

TEST(CameraMouse, MotionIsGatheredBetweenFramesAndTakenOnce) {
    // Discards motion left over from earlier tests, which would otherwise be added to the sums
    // below.
    takeMouseMotion();
    addMouseDrag(3, -1);
    addMouseDrag(2, 4);
    addMouseWheel(0.5f);
    addMouseWheel(1.0f);
    const MouseMotion first = takeMouseMotion();
    EXPECT_EQ(first.dragX, 5.0f);
    EXPECT_EQ(first.dragY, 3.0f);
    EXPECT_EQ(first.wheelNotches, 1.5f);
    // Taking the motion empties it, so a drag moves the camera in one frame and is not applied
    // again in the next.
    const MouseMotion second = takeMouseMotion();
    EXPECT_EQ(second.dragX, 0.0f);
    EXPECT_EQ(second.dragY, 0.0f);
    EXPECT_EQ(second.wheelNotches, 0.0f);
}

TEST(ColorModeKeys, HeldKeyChoosesTheModeForThisFrameOnly) {
    struct Case {
        std::vector<int> keys;
        ColorMode expected;
    };
    // The order of the rows matters: the last one repeats the first after a key was held, and
    // would fail if the mode were kept from frame to frame. With C and X together, X wins.
    const Case cases[] = {
        {{}, kColorDensityTint},       {{vk::kC}, kColorVelocity},
        {{vk::kX}, kColorDensityGrey}, {{vk::kC, vk::kX}, kColorDensityGrey},
        {{}, kColorDensityTint},  // released: back to mode 0
    };
    ScriptedKeys keys;
    for (const Case& c : cases) {
        ScriptedKeys::clear();
        for (int k : c.keys)
            ScriptedKeys::hold({k});
        chooseColorModeFromKeys();
        EXPECT_EQ(colorMode, c.expected) << c.keys.size() << " keys";
    }
}
