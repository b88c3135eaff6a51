// The water view as the device and the effects see it: W turns it on and off on the press, its
// frame runs the passes in their order on the right targets, with W off no frame touches a
// target, and without its effect file or its targets the particle view goes on with one line
// on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "fluid/FrameCount.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "gfx/platform/ExecutableDirectory.h"
#include "scene/Camera.h"
#include "scene/Game.h"
#include "scene/Pause.h"
#include "scene/ReferenceGeometry.h"
#include "scene/WaterPasses.h"
#include "scene/WaterView.h"

using scene_testing::RecordedGraphics;

namespace {

// The calls that tell the passes apart: targets, clears, techniques, passes and draws.
bool isPassCall(const std::string& text) {
    for (const char* prefix :
         {"device.setRenderTarget(", "device.clear(", "effect.setTechnique(", "effect.beginPass(",
          "device.drawPassOverRects(", "device.drawPrimitiveUP(1,",
          "device.drawIndexedPrimitiveUP(1,", "effect.setTexture("}) {
        if (text.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}
// A target's colour written from the processor, recorded with its bytes' sum.
bool isColorWrite(const std::string& text) {
    return text.rfind("renderTarget", 0) == 0 && text.find(".writeColor(") != std::string::npos;
}
bool isPassOverRects(const std::string& text) {
    return text.rfind("device.drawPassOverRects(", 0) == 0;
}
// The rectangles of a recorded "device.drawPassOverRects(n: l t r b, ...)".
std::vector<gfx::ScreenRect> passRects(const std::string& text) {
    std::vector<gfx::ScreenRect> rects;
    std::size_t at = text.find(':');
    unsigned count = 0;
    std::sscanf(text.c_str(), "device.drawPassOverRects(%u:", &count);
    for (unsigned i = 0; i < count && at != std::string::npos; ++i) {
        gfx::ScreenRect r{};
        EXPECT_EQ(std::sscanf(text.c_str() + at + 1, " %u %u %u %u", &r.left, &r.top, &r.right,
                              &r.bottom),
                  4)
            << text;
        rects.push_back(r);
        at = text.find(',', at + 1);
    }
    EXPECT_EQ(rects.size(), count) << text;
    return rects;
}
// A pass's draw over its rectangles is listed without them.
std::vector<std::string> passCalls(const gfx::RecordingBackend& backend) {
    std::vector<std::string> out;
    for (const gfx::RecordedCall& call : backend.calls()) {
        if (isPassOverRects(call.text)) {
            out.push_back("device.drawPassOverRects(...)");
        } else if (isPassCall(call.text)) {
            out.push_back(call.text);
        } else if (isColorWrite(call.text)) {
            out.push_back(call.text.substr(0, call.text.find('(')) + "(...)");
        }
    }
    return out;
}
bool anyWaterCall(const gfx::RecordingBackend& backend) {
    for (const gfx::RecordedCall& call : backend.calls()) {
        if (call.text.find("RenderTarget") != std::string::npos ||
            call.text.find("drawPassOverRects") != std::string::npos ||
            call.text.find("TWater") != std::string::npos)
            return true;
    }
    return false;
}

std::string waterFilePath() {
    return platform::executableDirectory() + "water.bin";
}

class WaterViewFrame : public ::testing::Test {
protected:
    explicit WaterViewFrame(gfx::RecordingOptions options = {}) : graphics(std::move(options)) {}
    void SetUp() override {
        waterView = WaterView{};
        ASSERT_TRUE(render.init(nullptr, 640, 480, true));
        ASSERT_TRUE(game.init());
        graphics.backend.clearCalls();
    }
    void TearDown() override {
        game.release();
        waterView = WaterView{};
    }
    // One frame with W held or not.
    void frame(bool holdW) {
        graphics.keys.clear();
        if (holdW)
            graphics.keys.hold({vk::kW});
        game.update();
    }

    RecordedGraphics graphics;
    Game game;
};

}  // namespace

TEST_F(WaterViewFrame, WOffIssuesNoneOfTheWaterCalls) {
    for (int i = 0; i < 3; ++i)
        frame(false);
    EXPECT_FALSE(anyWaterCall(graphics.backend));
    EXPECT_FALSE(waterView.shown());

    // On with the press, held on while W stays down, off with the next press: from then on the
    // frames are the particle ones again.
    frame(true);
    EXPECT_TRUE(waterView.shown());
    frame(true);
    EXPECT_TRUE(waterView.shown());
    frame(false);
    EXPECT_TRUE(waterView.shown());
    EXPECT_TRUE(anyWaterCall(graphics.backend));
    frame(true);
    EXPECT_FALSE(waterView.shown());
    graphics.backend.clearCalls();
    frame(false);
    EXPECT_FALSE(anyWaterCall(graphics.backend));
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

TEST_F(WaterViewFrame, AWaterFrameRunsThePassesInOrderOnTheirTargets) {
    obstacleEnabled = true;
    obstacle.active = true;
    frame(true);
    obstacleEnabled = false;
    obstacle.active = false;
    const std::string n = std::to_string(fluid.particleCount);
    // renderTarget1: scene; at half size 2: distances spread from the spheres', 3: the water's
    // colour; at a quarter 4: the spheres' distances, 5: smoothed across, 6: thickness. The
    // spheres are small on screen, so the frame is drawn at the first level (7 to 10 unused).
    const std::vector<std::string> expected = {
        "device.clear(0, null, 3, 0xff404040, 1, 0)",
        // 1. the scene without particles, into the scene target
        "device.setRenderTarget(renderTarget1)",
        "device.clear(0, null, 3, 0xff404040, 1, 0)",
        "effect.setTechnique(\"TStandard\")",
        "effect.setTexture(Texture, \"torvanine.dds\")",
        "effect.beginPass(2)",
        "device.drawPrimitiveUP(1, 1, 20)",
        "effect.beginPass(0)",
        "effect.setTexture(sceneTexture, null)",
        "effect.setTexture(depthTexture, null)",
        "effect.setTexture(thicknessTexture, null)",
        "effect.setTexture(shadedTexture, null)",
        "effect.setTechnique(\"TWater\")",
        // 2. sphere distances, nearest first
        "device.setRenderTarget(renderTarget4)",
        "device.clear(0, null, 3, 0x00000000, 1, 0)",
        "effect.beginPass(0)",
        // every sphere but those nearer ones hide (counted below)
        "device.drawIndexedPrimitiveUP(1, 0, " + n + ", kept, 101, 20)",
        // 3. smoothing across, then down; the thickness is added up on the processor (5) once
        // the spheres are handed to the device
        "device.setRenderTarget(renderTarget5)",
        "device.clear(0, null, 1, 0x00000000, 1, 0)",
        "renderTarget6.writeColor(...)",
        "effect.setTexture(depthTexture, \"renderTarget4\")",
        "effect.beginPass(1)",
        "device.drawPassOverRects(...)",
        "device.setRenderTarget(renderTarget4)",
        "effect.setTexture(depthTexture, \"renderTarget5\")",
        "effect.beginPass(1)",
        "device.drawPassOverRects(...)",
        // 4. spread to half size, marking the water's texels in the depth there
        "device.setRenderTarget(renderTarget2)",
        "device.clear(0, null, 3, 0x00000000, 1, 0)",
        "effect.setTexture(depthTexture, \"renderTarget4\")",
        "effect.beginPass(4)",
        "device.drawPassOverRects(...)",
        // 6. the water's colour, into the second half-size target
        "device.setRenderTarget(renderTarget3)",
        "device.clear(0, null, 1, 0x00000000, 1, 0)",
        "effect.setTexture(sceneTexture, \"renderTarget1\")",
        "effect.setTexture(depthTexture, \"renderTarget2\")",
        "effect.setTexture(thicknessTexture, \"renderTarget6\")",
        "effect.beginPass(2)",
        "device.drawPassOverRects(...)",
        // 7. composite into the back buffer, then the sphere and the geometry over it
        "device.setRenderTarget(null)",
        "effect.setTexture(sceneTexture, null)",
        "effect.setTexture(thicknessTexture, null)",
        "effect.setTexture(shadedTexture, \"renderTarget3\")",
        "effect.beginPass(3)",
        "device.drawPassOverRects(...)",
        "effect.setTechnique(\"TStandard\")",
        "effect.setTexture(Texture, \"torvanine.dds\")",
        "effect.beginPass(2)",
        "device.drawPrimitiveUP(1, 1, 20)",
        "effect.beginPass(0)",
    };
    // The block as it starts is a cube of spheres: those inside it and behind its faces are
    // left out.
    std::vector<std::string> calls = passCalls(graphics.backend);
    const std::string spheres = "device.drawIndexedPrimitiveUP(1, 0, " + n + ", ";
    for (std::string& call : calls) {
        if (call.rfind(spheres, 0) != 0)
            continue;
        const unsigned kept = unsigned(std::stoul(call.substr(spheres.size())));
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, fluid.particleCount / 2);
        call = spheres + "kept, 101, 20)";
    }
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(graphics.backend.misuse().empty());

    // The frame ends as the particle frame does: on the back buffer, depth test on, writes off
    // (the geometry's), point sprites off, and blending source alpha over the target again.
    const std::vector<std::string> texts = graphics.backend.texts();
    const auto last = [&](const std::string& prefix) {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        return std::string();
    };
    EXPECT_EQ(last("device.setRenderState(7,"), "device.setRenderState(7, 1)");
    EXPECT_EQ(last("device.setRenderState(156,"), "device.setRenderState(156, 0)");
    EXPECT_EQ(last("device.setRenderState(14,"), "device.setRenderState(14, 0)");
    EXPECT_EQ(last("device.setRenderState(19,"), "device.setRenderState(19, 5)");
    EXPECT_EQ(last("device.setRenderState(20,"), "device.setRenderState(20, 6)");
    // The passes ran within the water's rectangle, and the frame goes on without the scissor
    // and with the usual depth comparison.
    EXPECT_EQ(last("device.setRenderState(174,"), "device.setRenderState(174, 0)");
    EXPECT_EQ(last("device.setRenderState(23,"), "device.setRenderState(23, 4)");
    // The scene behind the water is drawn over the water's rectangle (the one the spheres are
    // drawn in, twice as large at half size) and as far around it as the refraction reads:
    // 0.035 of the 320 x 240 target, and one texel more.
    const auto scissorAfter = [&](const std::string& target) {
        auto it = std::find(texts.begin(), texts.end(), "device.setRenderTarget(" + target + ")");
        it = std::find_if(it, texts.end(), [](const std::string& t) {
            return t.rfind("device.setScissorRect(", 0) == 0;
        });
        gfx::ScreenRect r{};
        EXPECT_NE(it, texts.end()) << target;
        if (it != texts.end()) {
            EXPECT_EQ(std::sscanf(it->c_str(), "device.setScissorRect(%u, %u, %u, %u)", &r.left,
                                  &r.top, &r.right, &r.bottom),
                      4);
        }
        return r;
    };
    const gfx::ScreenRect behind = scissorAfter("renderTarget1");
    const gfx::ScreenRect water = scissorAfter("renderTarget4");
    ASSERT_GT(water.right, water.left);
    // Every pass after the spheres is one draw over the squares the spheres reach: runs that do
    // not overlap, within the water's rectangle in the spheres' quarter-size texels (twice as
    // large at half size, four times in the back buffer), the full-size ones covering less of it
    // than the rectangle, whose corners the falling block leaves empty. The smoothing and the
    // colour run over the texels marked in their targets' depth alone (by the spheres, by the
    // spread): depth tested with "greater", without writing it; the spread marks them, writing
    // depth wherever it draws.
    const auto stateAt = [&](std::vector<std::string>::const_iterator at,
                             const std::string& prefix) {
        for (auto it = std::make_reverse_iterator(at); it != texts.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        return std::string();
    };
    const auto scaleOf = [](const std::string& target) {
        if (target == "device.setRenderTarget(null)")
            return 4u;
        const bool half = target == "device.setRenderTarget(renderTarget2)" ||
                          target == "device.setRenderTarget(renderTarget3)";
        return half ? 2u : 1u;
    };
    int maskedDraws = 0, spreadDraws = 0;
    unsigned long fullSizePixels = 0;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!isPassOverRects(*it))
            continue;
        const std::string target = stateAt(it, "device.setRenderTarget(");
        const unsigned scale = scaleOf(target);
        const std::vector<gfx::ScreenRect> rects = passRects(*it);
        EXPECT_FALSE(rects.empty()) << *it;
        for (std::size_t a = 0; a < rects.size(); ++a) {
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const gfx::ScreenRect &p = rects[a], &q = rects[b];
                EXPECT_TRUE(p.right <= q.left || q.right <= p.left || p.bottom <= q.top ||
                            q.bottom <= p.top)
                    << "runs " << a << " and " << b << " overlap in " << *it;
            }
        }
        for (const gfx::ScreenRect& r : rects) {
            EXPECT_GE(r.left, water.left * scale);
            EXPECT_GE(r.top, water.top * scale);
            EXPECT_LE(r.right, water.right * scale);
            EXPECT_LE(r.bottom, water.bottom * scale);
            if (scale == 4)
                fullSizePixels += (r.right - r.left) * (r.bottom - r.top);
        }
        if (scale == 4)
            continue;
        EXPECT_EQ(stateAt(it, "device.setRenderState(7,"), "device.setRenderState(7, 1)");
        if (stateAt(it, "effect.beginPass(") == "effect.beginPass(4)") {
            ++spreadDraws;
            EXPECT_EQ(target, "device.setRenderTarget(renderTarget2)");
            EXPECT_EQ(stateAt(it, "device.setRenderState(23,"), "device.setRenderState(23, 8)");
            EXPECT_EQ(stateAt(it, "device.setRenderState(14,"), "device.setRenderState(14, 1)");
            continue;
        }
        ++maskedDraws;
        EXPECT_EQ(stateAt(it, "device.setRenderState(23,"), "device.setRenderState(23, 5)");
        EXPECT_EQ(stateAt(it, "device.setRenderState(14,"), "device.setRenderState(14, 0)");
    }
    EXPECT_EQ(maskedDraws, 3);
    EXPECT_EQ(spreadDraws, 1);
    EXPECT_GT(fullSizePixels, 0ul);
    EXPECT_LT(fullSizePixels, 16ul * (water.right - water.left) * (water.bottom - water.top));

    EXPECT_EQ(behind.left, 2 * water.left > 13 ? 2 * water.left - 13 : 0);
    EXPECT_EQ(behind.right, std::min(2 * water.right + 13, 320u));
    EXPECT_EQ(behind.top, 2 * water.top > 10 ? 2 * water.top - 10 : 0);
    EXPECT_EQ(behind.bottom, std::min(2 * water.bottom + 10, 240u));

    // The grid behind the water, seen only through it, is drawn plain; the grid over it
    // antialiased, as the particle frame draws it.
    const std::string grid = "device.drawPrimitiveUP(2, " + std::to_string(kGridVertexCount / 2);
    std::vector<std::string> gridLines;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (it->rfind(grid, 0) == 0)
            gridLines.push_back(stateAt(it, "device.setRenderTarget(") + " " +
                                stateAt(it, "device.setRenderState(176,"));
    }
    EXPECT_EQ(gridLines, (std::vector<std::string>{
                             "device.setRenderTarget(renderTarget1) device.setRenderState(176, 0)",
                             "device.setRenderTarget(null) device.setRenderState(176, 1)"}));

    // The thickness written holds water: more than the alpha of every texel (255 each).
    const auto written = std::find_if(texts.begin(), texts.end(), isColorWrite);
    ASSERT_NE(written, texts.end());
    const unsigned long long bytes = std::stoull(written->substr(written->find('(') + 1));
    EXPECT_GT(bytes, 255ull * (640 / 4) * (480 / 4)) << *written;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind("device.setScissorRect(", 0) == 0 &&
               t != "device.setScissorRect(0, 0, 0, 0)";
    }));
    EXPECT_EQ(texts.back(), "device.endScene()");
}

TEST_F(WaterViewFrame, TheBodyColourIsTheMeanParticleColourOfTheFrame) {
    frame(true);
    const gfx::RecordedCall* body = nullptr;
    for (const gfx::RecordedCall& call : graphics.backend.calls())
        if (call.text.rfind("effect.setVector(bodyColor", 0) == 0)
            body = &call;
    ASSERT_NE(body, nullptr);
    gfx::Vector4 sent;
    ASSERT_EQ(body->data.size(), sizeof sent);
    std::memcpy(&sent, body->data.data(), sizeof sent);
    const gfx::Vector4 mean = meanParticleColor(fluid.particleCount);
    EXPECT_EQ(sent.x, mean.x);
    EXPECT_EQ(sent.y, mean.y);
    EXPECT_EQ(sent.z, mean.z);
    // The particle colouring is blue: the body is bluer than it is red.
    EXPECT_GT(sent.z, sent.x);
}

// The box is drawn with the container's offset in its transform; the sphere drawn after it in
// a water frame (over the water) must still stand where the frame's transform puts it, as in the
// particle frame. Shaken, the offset is far from zero, and a sphere drawn with the box's
// transform stood beside its place.
TEST_F(WaterViewFrame, TheSphereDrawnAfterTheBoxStandsWhereTheFrameTransformPutsIt) {
    obstacleEnabled = true;
    obstacle.active = true;
    // Strongly shaken, a quarter turn into the shake: the container stands far to one side.
    const std::uint32_t savedMode = shakeMode, savedFrame = frameCount;
    const float savedAmplitude = shakeAmplitude;
    shakeMode = kShakeStrong;
    shakeAmplitude = 0.125f;
    frameCount = 30;
    frame(true);
    shakeMode = savedMode;
    shakeAmplitude = savedAmplitude;
    frameCount = savedFrame;
    obstacleEnabled = false;
    obstacle.active = false;

    const void* scene = render.effect;
    std::string frameTransform, current;
    int sphereDraws = 0;
    bool boxMoved = false;
    for (const gfx::RecordedCall& call : graphics.backend.calls()) {
        if (call.object == scene && call.text.rfind("effect.setMatrix(matWorldViewProj,", 0) == 0) {
            if (frameTransform.empty())
                frameTransform = call.text;
            current = call.text;
            boxMoved = boxMoved || current != frameTransform;
        } else if (call.text == "device.drawPrimitiveUP(1, 1, 20)") {
            ++sphereDraws;
            EXPECT_EQ(current, frameTransform) << "sphere draw " << sphereDraws;
        }
    }
    EXPECT_EQ(sphereDraws, 2) << "behind the water, over the water";
    EXPECT_TRUE(boxMoved) << "the box is drawn with the container's offset";
}

// What lies on the box's faces turned towards the eye is in front of all of the water: the
// scene behind it, which the water bends, leaves those faces and their edges out, and the frame
// draws them over the water. The eye looks at a corner: two walls face it, the floor and the
// other two walls do not, and 7 of the 12 edges lie on the two near walls.
TEST_F(WaterViewFrame, TheSceneBehindTheWaterLeavesOutTheBoxSidesInFrontOfIt) {
    const float savedYaw = cameraYaw;
    const bool savedTouched = cameraTouched;
    cameraTouched = true;
    cameraYaw = 0.6f;
    frame(true);
    cameraYaw = savedYaw;
    cameraTouched = savedTouched;

    struct Draws {
        int faces = 0;
        std::string edges;
    };
    Draws behind, frameItself;
    Draws* current = &frameItself;
    for (const gfx::RecordedCall& call : graphics.backend.calls()) {
        if (call.text.rfind("device.setRenderTarget(", 0) == 0)
            current = call.text == "device.setRenderTarget(renderTarget1)" ? &behind
                      : call.text == "device.setRenderTarget(null)"        ? &frameItself
                                                                           : nullptr;
        else if (current && call.text.rfind("device.drawIndexedPrimitiveUP(5, 0, 12, 2,", 0) == 0)
            ++current->faces;
        else if (current && call.text.rfind("device.drawIndexedPrimitiveUP(2, 0, 8,", 0) == 0)
            current->edges = call.text.substr(0, call.text.find(',', 39));
    }
    EXPECT_EQ(behind.faces, 3);
    EXPECT_EQ(behind.edges, "device.drawIndexedPrimitiveUP(2, 0, 8, 5");
    EXPECT_EQ(frameItself.faces, 5);
    EXPECT_EQ(frameItself.edges, "device.drawIndexedPrimitiveUP(2, 0, 8, 12");
}

// The scene behind the water (the scene target, renderTarget1) is kept while what it shows
// stays: paused, with the automatic turn stopped, a frame draws nothing there until the eye, the
// box, the sphere or the water's reach on screen changes, or the targets are made again.
TEST_F(WaterViewFrame, TheSceneBehindTheWaterIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    const float savedYaw = cameraYaw;
    const bool savedTouched = cameraTouched;
    cameraTouched = true;
    simulationPause.frame(true, false);
    ASSERT_TRUE(simulationPause.paused());
    frame(true);
    // The scene behind is the one target drawn with the scene's own technique.
    const auto sceneDraws = [&] {
        int draws = 0;
        std::string target;
        for (const gfx::RecordedCall& call : graphics.backend.calls()) {
            if (call.text.rfind("device.setRenderTarget(", 0) == 0)
                target = call.text;
            else if (call.text == "effect.setTechnique(\"TStandard\")")
                draws += !target.empty() && target != "device.setRenderTarget(null)";
        }
        return draws;
    };
    ASSERT_EQ(sceneDraws(), 1);

    const std::uint32_t last = fluid.particleCount - 1;
    const Vec4 savedPosition = fluid.particles[last].position;
    struct Case {
        const char* change;
        void (*apply)();
        int draws;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the eye turned", [] { cameraYaw += 0.01f; }, 1},
        {"the box moved", [] { containerOffset.x += 0.01f; }, 1},
        {"the sphere came in",
         [] {
             obstacleEnabled = true;
             obstacle.active = true;
         },
         1},
        {"the sphere moved", [] { obstacle.center.x += 0.01f; }, 1},
        {"the sphere turned translucent", [] { obstacle.translucent = true; }, 1},
        {"the sphere went out",
         [] {
             obstacleEnabled = false;
             obstacle.active = false;
             obstacle.translucent = false;
         },
         1},
        {"a particle moved beyond the water's rectangle",
         [] { fluid.particles[fluid.particleCount - 1].position.x -= 0.5f; }, 1},
        {"that particle back among the others (a smaller rectangle)",
         [] { fluid.particles[fluid.particleCount - 1].position.x += 0.5f; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        graphics.backend.clearCalls();
        c.apply();
        frame(false);
        EXPECT_EQ(sceneDraws(), c.draws);
        graphics.backend.clearCalls();
        frame(false);
        EXPECT_EQ(sceneDraws(), 0) << "the frame after it";
    }
    fluid.particles[last].position = savedPosition;
    containerOffset.x = 0.0f;

    game.releaseGraphics();
    ASSERT_TRUE(game.restoreGraphics());
    graphics.backend.clearCalls();
    frame(false);
    EXPECT_EQ(sceneDraws(), 1) << "targets made again";

    simulationPause = SimulationPause{};
    cameraYaw = savedYaw;
    cameraTouched = savedTouched;
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

TEST_F(WaterViewFrame, ReleasedAndRestoredWithTheScenesGraphics) {
    frame(true);
    game.releaseGraphics();
    EXPECT_FALSE(waterView.available());
    graphics.backend.clearCalls();
    ASSERT_TRUE(game.restoreGraphics());
    EXPECT_TRUE(waterView.available());
    frame(false);
    EXPECT_TRUE(anyWaterCall(graphics.backend)) << "the view stays on across a lost context";
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

namespace {
// Start-up where the water view cannot be had: W does nothing and one line on stderr says why,
// once, however often the graphics are made again.
struct Unavailable {
    const char* name;
    bool effectFails;
    std::set<unsigned> failingTargets;  // createRenderTarget calls, from 1
    const char* reason;
};
class WaterViewUnavailable : public ::testing::TestWithParam<Unavailable> {};
}  // namespace

TEST_P(WaterViewUnavailable, WDoesNothingAndStderrSaysWhyOnce) {
    const Unavailable& c = GetParam();
    gfx::RecordingOptions options;
    if (c.effectFails) {
        options.failingEffects.insert(waterFilePath());
        options.effectErrorText = "water.bin:3: no such file\nsecond line";
    }
    options.failingRenderTargets = c.failingTargets;
    RecordedGraphics graphics(options);
    waterView = WaterView{};
    ASSERT_TRUE(render.init(nullptr, 640, 480, true));
    Game game;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(game.init());
    game.releaseGraphics();
    ASSERT_TRUE(game.restoreGraphics());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_TRUE(scene_testing::shownMessages().empty()) << "no message box for an addition";

    graphics.backend.clearCalls();
    graphics.keys.hold({vk::kW});
    game.update();
    EXPECT_FALSE(waterView.shown());
    EXPECT_FALSE(anyWaterCall(graphics.backend));
    game.release();
    render.release();
    EXPECT_EQ(graphics.backend.liveObjects(), 0) << "what was made before the failure is freed";
    EXPECT_TRUE(graphics.backend.misuse().empty());
    waterView = WaterView{};
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WaterViewUnavailable,
    ::testing::Values(Unavailable{"MissingOrBrokenEffect", true, {}, "water.bin:3: no such file"},
                      Unavailable{"NoFirstTarget", false, {1, 2}, "off-screen targets"},
                      Unavailable{"NoLastTarget", false, {4, 8}, "off-screen targets"}),
    [](const auto& info) { return std::string(info.param.name); });
