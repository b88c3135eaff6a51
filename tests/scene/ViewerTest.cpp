// The viewer around the scene: the overlay's keys act on the press (a held key toggles once),
// a hidden overlay makes no device call at all, a visible one draws its quads inside the back
// buffer, and the words it shows follow the simulation's state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "SceneTestSupport.h"
#include "scene/FrameClock.h"
#include "scene/KeyHelp.h"
#include "scene/OverlayText.h"
#include "scene/Pause.h"
#include "scene/Version.h"
#include "scene/Viewer.h"

using scene_testing::callTexts;
using scene_testing::RecordedGraphics;

namespace {

class ViewerOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(render.init(nullptr, 640, 480, true));
        graphics.backend.clearCalls();
    }
    // One frame's viewer step; the calls it made.
    std::vector<std::string> frame() {
        graphics.backend.clearCalls();
        viewer.afterScene(render.device);
        return callTexts(graphics.backend);
    }

    RecordedGraphics graphics;
    Viewer viewer;
};

const std::vector<std::string> kOverlayDrawn = {"device.beginScene()", "device.drawScreenQuads(",
                                                "device.endScene()"};

bool drawsOverlay(const std::vector<std::string>& calls) {
    return calls.size() == 3 && calls[0] == kOverlayDrawn[0] &&
           calls[1].rfind(kOverlayDrawn[1], 0) == 0 && calls[2] == kOverlayDrawn[2];
}

TEST_F(ViewerOverlay, HiddenAtStartItMakesNoDeviceCall) {
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(frame().empty());
    EXPECT_FALSE(viewer.overlayVisible());
}

TEST_F(ViewerOverlay, EachOverlayKeyTogglesOnceOnItsPressHoweverLongItIsHeld) {
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {"H", {vk::kH}}, {"F1", {vk::kF1}}, {"H and F1 together", {vk::kH, vk::kF1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key : c.keys)
            graphics.keys.set(key, true);
        // Held for four frames: shown from the first on, not toggled again.
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(drawsOverlay(frame()));
            EXPECT_TRUE(viewer.overlayVisible());
        }
        graphics.keys.clear();
        EXPECT_TRUE(drawsOverlay(frame()));
        // Pressed again: hidden, and nothing is drawn any more.
        for (int key : c.keys)
            graphics.keys.set(key, true);
        EXPECT_TRUE(frame().empty());
        EXPECT_TRUE(frame().empty());
        graphics.keys.clear();
        EXPECT_TRUE(frame().empty());
        EXPECT_FALSE(viewer.overlayVisible());
    }
}

TEST_F(ViewerOverlay, VisibleItsQuadsLieInsideTheBackBufferWithTranslucentPanelAndOpaqueText) {
    graphics.keys.hold({vk::kH});
    frame();
    const gfx::RecordedCall* draw = nullptr;
    for (const gfx::RecordedCall& call : graphics.backend.calls())
        if (call.text.rfind("device.drawScreenQuads(", 0) == 0)
            draw = &call;
    ASSERT_NE(draw, nullptr);
    const std::size_t corners = draw->data.size() / sizeof(gfx::ScreenVertex);
    ASSERT_GT(corners, 4u * 500) << "too few glyph quads for the state and key lines";
    ASSERT_EQ(corners % 4, 0u);
    bool sawPanel = false, sawText = false;
    for (std::size_t i = 0; i < corners; ++i) {
        gfx::ScreenVertex v;
        std::memcpy(&v, draw->data.data() + i * sizeof v, sizeof v);
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 640.0f);
        EXPECT_GE(v.y, 0.0f);
        EXPECT_LE(v.y, 480.0f);
        sawPanel |= v.color[3] > 0 && v.color[3] < 255;
        sawText |= v.color[3] == 255;
    }
    EXPECT_TRUE(sawPanel);
    EXPECT_TRUE(sawText);
}

// The overlay's running / paused word follows the pause keys, read as the frame reads them.
TEST_F(ViewerOverlay, StatusFollowsThePause) {
    resetSimulationPause();
    EXPECT_FALSE(viewer.status().paused);
    simulationPause.frame(true, false);
    EXPECT_TRUE(viewer.status().paused);
    simulationPause.frame(false, false);
    simulationPause.frame(true, false);
    EXPECT_FALSE(viewer.status().paused);
    resetSimulationPause();
}

TEST(SphereState, FollowsTheRequestAndTheSphereInTheWater) {
    struct Case {
        bool requested, active;
        float radius;
        SphereState expected;
    };
    const Case cases[] = {
        {false, false, 0.0f, SphereState::kOff},
        {true, true, 0.002f, SphereState::kGrowing},
        {true, true, 0.14f, SphereState::kGrowing},
        {true, true, 0.1499f, SphereState::kOn},
        {true, true, 0.15f, SphereState::kOn},
        {false, true, 0.1499f, SphereState::kShrinking},
        {false, true, 0.001f, SphereState::kShrinking},
        {true, false, 0.0f, SphereState::kGrowing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sphereState(c.requested, c.active, c.radius), c.expected)
            << c.requested << " " << c.active << " " << c.radius;
    }
}

TEST(OverlayStatusText, TellsEveryPartOfTheState) {
    OverlayStatus s;
    s.framesPerSecond = 59.94;
    s.frameMilliseconds = 16.683;
    s.stepMilliseconds = 1.234;
    s.particleCount = 9261;
    s.shakeMode = 2;
    s.sphere = SphereState::kShrinking;
    s.sphereTranslucent = true;
    s.colorMode = 1;
    s.paused = true;
    char text[512];
    formatOverlayStatus(s, text, sizeof text);
    for (const char* part :
         {"59.9 frames/s", "16.68 ms per frame", "step 1.23 ms", "9261 particles",
          "shaking: strong", "sphere: shrinking, translucent", "colours: velocity", "PAUSED"}) {
        EXPECT_NE(std::strstr(text, part), nullptr) << part << " not in:\n" << text;
    }
    s = OverlayStatus{};
    formatOverlayStatus(s, text, sizeof text);
    for (const char* part : {"measuring", "shaking: still", "sphere: off, opaque", "running"})
        EXPECT_NE(std::strstr(text, part), nullptr) << part << " not in:\n" << text;
    // A short buffer is cut, still terminated.
    char shortText[8];
    formatOverlayStatus(s, shortText, sizeof shortText);
    EXPECT_EQ(std::strlen(shortText), 7u);
}

TEST(OverlayText, OnlyCharactersTheFontDrawsAreKept) {
    char out[16];
    copyDrawableText("saved \xe5\x90\x8d.png\n", out, sizeof out);
    EXPECT_STREQ(out, "saved ???.png?");
    copyDrawableText("a very long line of text", out, sizeof out);
    EXPECT_STREQ(out, "a very long lin");
    copyDrawableText(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");
}

// The title line names the program's version: the project's number, and for a build of anything
// but the release commit "-dev." and the commit. A long version is cut, never overrun.
TEST(OverlayHeading, TellsTheProjectVersion) {
    const std::string version = fluidVersion();
    const std::string number = FLUID_PROJECT_VERSION;
    EXPECT_TRUE(version == number || version.rfind(number + "-dev", 0) == 0) << version;
    char text[96];
    formatOverlayHeading(version.c_str(), text, sizeof text);
    EXPECT_EQ(std::string(text), "SPH fluid " + version + " - H or F1 hides this");
    char shortText[12];
    formatOverlayHeading("1.0.0-dev.12.g0123456789ab.dirty", shortText, sizeof shortText);
    EXPECT_STREQ(shortText, "SPH fluid 1");
}

TEST(OverlayKeyList, BothColumnsHaveOneLinePerKey) {
    const auto lines = [](const char* text) {
        int n = 1;
        for (const char* p = text; *p; ++p)
            n += *p == '\n';
        return n;
    };
    EXPECT_EQ(lines(kOverlayKeyColumn), lines(kOverlayActionColumn));
}

TEST(FrameClock, AveragesOverHalfSecondWindows) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    FrameClock clock;
    const FrameClock::Clock::time_point start{};
    // The first frame starts the window; 29 frames of 16 ms reach 464 ms, still no figure.
    for (int i = 0; i < 30; ++i)
        clock.frame(start + milliseconds(16 * i), microseconds(1500));
    EXPECT_EQ(clock.framesPerSecond(), 0.0);
    // Frames 30 to 32 close the window at 512 ms: 32 frames.
    for (int i = 30; i < 33; ++i)
        clock.frame(start + milliseconds(16 * i), microseconds(1500));
    EXPECT_DOUBLE_EQ(clock.framesPerSecond(), 62.5);
    EXPECT_DOUBLE_EQ(clock.frameMilliseconds(), 16.0);
    EXPECT_NEAR(clock.stepMilliseconds(), 1.5, 1e-9);
    // The next window at a slower rate replaces the figures.
    for (int i = 1; i <= 10; ++i)
        clock.frame(start + milliseconds(512 + 50 * i), milliseconds(3));
    EXPECT_DOUBLE_EQ(clock.framesPerSecond(), 20.0);
    EXPECT_DOUBLE_EQ(clock.frameMilliseconds(), 50.0);
    EXPECT_NEAR(clock.stepMilliseconds(), 3.0, 1e-9);
}

}  // namespace
