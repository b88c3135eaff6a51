// The application object: Render then the scene at start-up, a frame then Present per update,
// the scene then the graphics objects at release, and the start-up failures with their messages;
// the graphics alone released and made again (a window whose graphics context was taken away)
// with the simulation kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/Main.h"
#include "fluid/FrameCount.h"
#include "scene/SceneTestSupport.h"

using scene_testing::callTexts;
using scene_testing::RecordedGraphics;
using scene_testing::shownMessages;

namespace {
// An arbitrary value, never dereferenced here. It is recognised again as 0x5a5a0 in the recorded
// createDevice call and as the owner of the message boxes.
void* const kWindow = reinterpret_cast<void*>(0x5A5A0);

// The live particles as bytes, to tell whether the simulation's state changed.
std::vector<std::uint8_t> particleBytes() {
    // The size follows the particle count, so two snapshots also differ when only the count has
    // changed.
    std::vector<std::uint8_t> bytes(std::size_t(fluid.particleCount) * sizeof(Particle));
    // Both tests keep memcpy away from null pointers: the particles are null after a release, and
    // an empty vector's data may be null.
    if (fluid.particles && !bytes.empty())
        std::memcpy(bytes.data(), fluid.particles, bytes.size());
    return bytes;
}

// Position of the first call that starts with prefix, or -1.
int indexOf(const std::vector<std::string>& calls, const std::string& prefix) {
    // Searching backwards from position 0 can match at position 0 alone, which makes rfind a
    // "starts with" test.
    const auto it = std::find_if(calls.begin(), calls.end(),
                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

// What releasing the scene's graphics calls: its declaration and textures, the water view's ten
// targets (made in the order of their numbers, released in reverse) and its effect, then
// Render's effect and device.
std::vector<std::string> sceneGraphicsRelease() {
    // The tests compare this list as a whole, so a missing, extra or misplaced release fails them.
    std::vector<std::string> calls = {"declaration1.release()",
                                      "texture(\"torvanine.dds\").release()",
                                      "texture(\"graph.bmp\").release()"};
    for (int target = 10; target >= 1; --target)
        calls.push_back("renderTarget" + std::to_string(target) + ".release()");
    // Both effects are recorded with the same text, so these entries fix how many are released and
    // where, but cannot tell which of the two went first.
    for (const char* call :
         {"effect.release()", "effect.release()", "device.release()", "graphics.release()"})
        calls.push_back(call);
    return calls;
}
}  // namespace

// Follows one whole life of the application, clearing the recorder before each stage so that the
// calls compared belong to that stage alone.
TEST(Main, StartsRenderThenTheSceneDrawsAndPresentsThenReleasesInOrder) {
    RecordedGraphics graphics;
    mainApp.hwnd = kWindow;
    ASSERT_TRUE(mainApp.init(640, 480, true));
    EXPECT_TRUE(shownMessages().empty());
    const std::vector<std::string> startUp = callTexts(graphics.backend);
    // The prefix stops after the size, which leaves the later device parameters open. The window
    // and 640 x 480 are the values handed over above.
    const int device = indexOf(startUp, "graphics.createDevice(0, 1, 0x5a5a0, 0x40, {640, 480,");
    const int effect = indexOf(startUp, "gfx.createEffectFromFile(device, ");
    const int declaration = indexOf(startUp, "device.createVertexDeclaration(");
    const int textures = indexOf(startUp, "gfx.createTextureFromFile(device, \"torvanine.dds\")");
    // A missing call gives -1, which would pass as "earlier than the effect", so the device needs
    // its own check. The later calls need none: a -1 there fails its comparison with the index
    // before it.
    ASSERT_GE(device, 0);
    EXPECT_LT(device, effect);
    EXPECT_LT(effect, declaration);
    EXPECT_LT(declaration, textures);

    for (int frame = 1; frame <= 2; ++frame) {
        graphics.backend.clearCalls();
        EXPECT_TRUE(mainApp.update());
        const std::vector<std::string> calls = callTexts(graphics.backend);
        // Stops the test before front() and back() are used on an empty list, or size() - 2 wraps
        // round.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), "device.beginScene()");
        // The frame is complete before it is shown.
        EXPECT_EQ(calls[calls.size() - 2], "device.endScene()");
        EXPECT_EQ(calls.back(), "device.present(null, null, null, null)");
        // The counter reads 1 after the first update and 2 after the second: one step per update,
        // counted from zero at init.
        EXPECT_EQ(frameCount, static_cast<std::uint32_t>(frame));
    }

    graphics.backend.clearCalls();
    mainApp.release();
    EXPECT_EQ(callTexts(graphics.backend), sceneGraphicsRelease());
    EXPECT_EQ(graphics.backend.liveObjects(), 0);
    EXPECT_EQ(fluid.particles, nullptr);

    graphics.backend.clearCalls();
    mainApp.release();  // again: nothing is held any more
    EXPECT_TRUE(graphics.backend.calls().empty());
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

// Render fails in three different ways, and each time init must stop before the scene. The release
// afterwards has to cope with whatever part of Render was made.
TEST(Main, RenderFailureShowsItsOwnMessageThenTheStartUpErrorAndSkipsTheScene) {
    const struct {
        const char* name;
        gfx::RecordingOptions options;
        std::string renderMessage;
    } cases[] = {
        {"no graphics object",
         [] {
             // Each lambda is called on the spot, so a case can name the one or two options it
             // changes and leave the rest at their defaults.
             gfx::RecordingOptions o;
             o.noGraphicsObject = true;
             return o;
         }(),
         "Direct3Dの初期化に失敗しました."},
        {"device fails twice",
         [] {
             gfx::RecordingOptions o;
             o.createDeviceFailures = 2;
             return o;
         }(),
         "Direct3Dデバイスを初期化できませんでした."},
        {"effect fails",
         [] {
             gfx::RecordingOptions o;
             o.failEffect = true;
             o.effectErrorText = "line 3: bad";
             return o;
         }(),
         "line 3: bad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedGraphics graphics(c.options);
        mainApp.hwnd = kWindow;
        EXPECT_FALSE(mainApp.init(640, 480, true));

        // An assertion rather than an expectation, because the lines below index both messages.
        ASSERT_EQ(shownMessages().size(), 2u);
        EXPECT_EQ(shownMessages()[0].text, c.renderMessage);
        EXPECT_EQ(shownMessages()[1].text, "Render初期化エラー");
        EXPECT_EQ(shownMessages()[1].owner, kWindow);
        EXPECT_FALSE(shownMessages()[1].hasCaption);
        // Creating the vertex declaration is the scene's first recorded step after Render's
        // effect, so its absence shows that the scene's graphics were not begun.
        EXPECT_EQ(indexOf(callTexts(graphics.backend), "device.createVertexDeclaration("), -1);
        EXPECT_EQ(fluid.particles, nullptr) << "the scene was started after the failure";

        mainApp.release();
        EXPECT_EQ(graphics.backend.liveObjects(), 0) << "something created was not released";
        EXPECT_TRUE(graphics.backend.misuse().empty());
    }
}

// Here Render has succeeded and one of the scene's textures fails, so release must free Render's
// objects as well as the part of the scene already made.
TEST(Main, SceneFailureShowsOnlyTheScenesMessageAndReleaseFreesEverything) {
    gfx::RecordingOptions options;
    options.failingTextures.insert("graph.bmp");
    RecordedGraphics graphics(options);
    mainApp.hwnd = kWindow;
    EXPECT_FALSE(mainApp.init(640, 480, true));
    // Exactly one message: the start-up error that follows a Render failure must not be added to
    // the scene's own.
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].text, "テクスチャがロードできませんでした.");

    mainApp.release();
    EXPECT_EQ(graphics.backend.liveObjects(), 0);
    EXPECT_EQ(fluid.particles, nullptr);
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

TEST(Main, GraphicsReleasedAndMadeAgainTwiceTheSceneGoesOnWhereItStood) {
    RecordedGraphics graphics;
    mainApp.hwnd = kWindow;
    ASSERT_TRUE(mainApp.init(640, 480, true));
    // Taken before any update, so it holds init's calls alone and can be compared whole with those
    // of restoreGraphics.
    const std::vector<std::string> startUp = callTexts(graphics.backend);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(mainApp.update());

    // The second round releases objects that restoreGraphics made, not init, and must behave just
    // as the first did.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::uint32_t frames = frameCount;
        // The address is kept beside the bytes: equal contents in another place would mean the
        // storage had been made anew.
        const Particle* storage = fluid.particles;
        const std::vector<std::uint8_t> particles = particleBytes();

        graphics.backend.clearCalls();
        mainApp.releaseGraphics();
        // The scene's objects, then Render's; nothing of the simulation.
        EXPECT_EQ(callTexts(graphics.backend), sceneGraphicsRelease());
        EXPECT_EQ(graphics.backend.liveObjects(), 0);
        graphics.backend.clearCalls();
        mainApp.releaseGraphics();  // again: nothing is held any more
        EXPECT_TRUE(graphics.backend.calls().empty());

        ASSERT_TRUE(mainApp.restoreGraphics(640, 480, true));
        // Every object is made again by the start-up's own steps, in their order.
        EXPECT_EQ(callTexts(graphics.backend), startUp);
        EXPECT_TRUE(shownMessages().empty());
        EXPECT_EQ(fluid.particles, storage);
        EXPECT_EQ(particleBytes(), particles) << "the simulation changed";
        EXPECT_EQ(frameCount, frames);

        graphics.backend.clearCalls();
        ASSERT_TRUE(mainApp.update());
        EXPECT_EQ(frameCount, frames + 1) << "the next frame takes the next step";
        // The simulation must move again after the restore. It also shows that the byte comparison
        // above is able to notice a change.
        EXPECT_NE(particleBytes(), particles);
        EXPECT_EQ(callTexts(graphics.backend).back(), "device.present(null, null, null, null)");
        // The recorder notes any use of an object released with the old device.
        EXPECT_TRUE(graphics.backend.misuse().empty()) << graphics.backend.misuse().front();
    }

    mainApp.release();
    EXPECT_EQ(graphics.backend.liveObjects(), 0);
    EXPECT_EQ(fluid.particles, nullptr);
}

// Calls restoreGraphics with no releaseGraphics before it, so the objects from init are still
// alive at that moment.
TEST(Main, MakingTheGraphicsAgainWhileStillHeldReleasesTheOldOnesFirst) {
    RecordedGraphics graphics;
    mainApp.hwnd = kWindow;
    ASSERT_TRUE(mainApp.init(640, 480, true));
    // The count after start-up is the yardstick: had the old objects been kept beside the new, the
    // count after the restore would be higher.
    const int live = graphics.backend.liveObjects();
    ASSERT_TRUE(mainApp.restoreGraphics(640, 480, true));
    EXPECT_EQ(graphics.backend.liveObjects(), live) << "the first objects were never released";
    ASSERT_TRUE(mainApp.update());
    mainApp.release();
    EXPECT_EQ(graphics.backend.liveObjects(), 0);
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

// Start-up succeeds first and the failure is switched on afterwards, so it strikes restoreGraphics
// while the simulation already exists.
TEST(Main, MakingTheGraphicsAgainFailsWithTheStartUpMessagesAndReleaseFreesEverything) {
    const struct {
        const char* name;
        // Alters the options of a recorder already in use. The device case asks for 3 failures
        // where the start-up test asks for 2, because one createDevice call has already gone by,
        // leaving the second and third to fail.
        void (*fail)(gfx::RecordingOptions&);
        // Failures in Render bring two messages and failures in the scene one, as at start-up.
        std::vector<std::string> messages;
    } cases[] = {
        {"device fails twice",
         [](gfx::RecordingOptions& o) { o.createDeviceFailures = 3; },
         {"Direct3Dデバイスを初期化できませんでした.", "Render初期化エラー"}},
        {"effect fails",
         [](gfx::RecordingOptions& o) {
             o.failEffect = true;
             o.effectErrorText = "line 3: bad";
         },
         {"line 3: bad", "Render初期化エラー"}},
        {"declaration fails",
         [](gfx::RecordingOptions& o) { o.failVertexDeclaration = true; },
         {"頂点宣言の作成に失敗しました."}},
        {"texture fails",
         [](gfx::RecordingOptions& o) { o.failingTextures.insert("graph.bmp"); },
         {"テクスチャがロードできませんでした."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedGraphics graphics;
        mainApp.hwnd = kWindow;
        ASSERT_TRUE(mainApp.init(640, 480, true));
        mainApp.releaseGraphics();
        // The first createDevice call was start-up's.
        c.fail(graphics.backend.options());
        EXPECT_FALSE(mainApp.restoreGraphics(640, 480, true));
        // Gathering the texts lets a single comparison check their number, wording and order.
        std::vector<std::string> shown;
        for (const auto& m : shownMessages())
            shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages);
        // Unlike a Render failure at start-up, a failed restore leaves the particles in place.
        // They go with the full release below.
        EXPECT_NE(fluid.particles, nullptr) << "the simulation was released with the graphics";

        mainApp.release();
        EXPECT_EQ(graphics.backend.liveObjects(), 0) << "something created was not released";
        EXPECT_EQ(fluid.particles, nullptr);
        EXPECT_TRUE(graphics.backend.misuse().empty());
    }
}
