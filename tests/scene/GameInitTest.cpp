// Start-up of the scene and its failures: each failure shows its message and leaves what was
// created for release, which is safe in every state.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "SceneTestSupport.h"
#include "gfx/platform/ExecutableDirectory.h"
#include "scene/Game.h"

using scene_testing::callTexts;
using scene_testing::RecordedGraphics;
using scene_testing::shownMessages;

namespace {
// The expected calls are compared as whole strings, so a change in an argument, or in how the
// recording backend writes it, shows up as a mismatch.
const std::string kDeclarationCall =
    "device.createVertexDeclaration([{0, 0, 3, 0, 0, 0}, {0, 16, 4, 0, 10, 0}, end])";
const std::string kLoadObstacle = "gfx.createTextureFromFile(device, \"torvanine.dds\")";
const std::string kLoadParticle = "gfx.createTextureFromFile(device, \"graph.bmp\")";
const std::string kReleaseDeclaration = "declaration1.release()";
const std::string kReleaseObstacle = "texture(\"torvanine.dds\").release()";
const std::string kReleaseParticle = "texture(\"graph.bmp\").release()";

// The water view's set-up after the textures: its effect beside the program, then its targets:
// the scene behind the water at half the back buffer's size; the water's colour and its
// distances at half size, the spheres at a quarter (each pair of targets drawing into one depth
// buffer); the thickness at a quarter, filtered linearly, without depth; then the same pairs at
// a quarter and an eighth, for large spheres.
std::vector<std::string> waterSetUp() {
    // The sizes follow from the 640 by 480 back buffer the tests ask for: 320 by 240 is a half,
    // 160 by 120 a quarter and 80 by 60 an eighth. Targets are numbered from 1 as they are
    // created, so each call that shares depth names the target made just before it: renderTarget3
    // draws into renderTarget2's buffer.
    return {"gfx.createEffectFromFile(device, \"" + platform::executableDirectory() +
                "water.bin\", null, null, 2, null)",
            "device.getBackBufferSize()",
            "device.createRenderTarget(320, 240, 3)",
            "device.createRenderTarget(320, 240, 1)",
            "device.createRenderTargetSharingDepth(renderTarget2, 2)",
            "device.createRenderTarget(160, 120, 1)",
            "device.createRenderTargetSharingDepth(renderTarget4, 0)",
            "device.createRenderTarget(160, 120, 2)",
            "device.createRenderTarget(160, 120, 1)",
            "device.createRenderTargetSharingDepth(renderTarget7, 2)",
            "device.createRenderTarget(80, 60, 1)",
            "device.createRenderTargetSharingDepth(renderTarget9, 0)"};
}
// The reverse of creation: a target that borrows a depth buffer goes before the one that owns it,
// renderTarget10 before renderTarget9, and the effect goes last.
const std::vector<std::string> kWaterRelease = {
    "renderTarget10.release()", "renderTarget9.release()", "renderTarget8.release()",
    "renderTarget7.release()",  "renderTarget6.release()", "renderTarget5.release()",
    "renderTarget4.release()",  "renderTarget3.release()", "renderTarget2.release()",
    "renderTarget1.release()",  "effect.release()"};

// Takes the first list by value, so the shared constants stay unchanged for the other tests.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST(GameInit, CreatesTheDeclarationThenLoadsBothTexturesAndReleasesThemInOrder) {
    RecordedGraphics graphics;
    // The back buffer's size decides the target sizes in waterSetUp(), so the two must change
    // together. The calls made here are cleared below, leaving only the game's own to compare.
    ASSERT_TRUE(render.init(nullptr, 640, 480, true));
    graphics.backend.clearCalls();
    Game game;
    ASSERT_TRUE(game.init());
    EXPECT_EQ(callTexts(graphics.backend),
              joined({kDeclarationCall, kLoadObstacle, kLoadParticle}, waterSetUp()));
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(fluid.particleCount, 2744u);

    graphics.backend.clearCalls();
    game.release();
    // The declaration and the textures are released in the order they were created, unlike the
    // water view's objects, which follow in reverse.
    EXPECT_EQ(callTexts(graphics.backend),
              joined({kReleaseDeclaration, kReleaseObstacle, kReleaseParticle}, kWaterRelease));
    // Release must also reset the pointers: that is how the second release below can tell that
    // nothing is held.
    EXPECT_EQ(game.vertexDeclaration, nullptr);
    EXPECT_EQ(game.obstacleTexture, nullptr);
    EXPECT_EQ(game.particleTexture, nullptr);
    EXPECT_EQ(fluid.particles, nullptr);
    EXPECT_EQ(fluid.integrator, nullptr);

    graphics.backend.clearCalls();
    game.release();  // a second release finds nothing held
    EXPECT_TRUE(graphics.backend.calls().empty());
    EXPECT_TRUE(graphics.backend.misuse().empty());
}

namespace {
// Both texture failures show this same text, so only the recorded calls tell which of the two was
// being loaded.
const std::string kTextureMessage = "テクスチャがロードできませんでした.";

// One start-up failure and what it should leave behind. The call lists hold only what reaches the
// graphics backend; the fluid's storage makes no such call and is followed through fluidHeld.
struct InitFailure {
    const char* name;
    bool failDeclaration;
    // Null when no texture is to fail.
    const char* failingTexture;
    std::string message;
    std::vector<std::string> initCalls;
    std::vector<std::string> releaseCalls;
    // Whether the fluid's particles exist after the failed start. False for the declaration and
    // true for the first texture, which places the fluid's set-up between those two steps.
    bool fluidHeld;
};

// One process per case: the fluid is initialised once in a program's life.
class GameInitFailure : public ::testing::TestWithParam<InitFailure> {};
}  // namespace

TEST_P(GameInitFailure, ShowsItsMessageAndReleaseFreesWhatWasMade) {
    const InitFailure& c = GetParam();
    gfx::RecordingOptions options;
    options.failVertexDeclaration = c.failDeclaration;
    if (c.failingTexture)
        options.failingTextures.insert(c.failingTexture);
    RecordedGraphics graphics(options);
    ASSERT_TRUE(render.init(nullptr, 640, 480, true));
    graphics.backend.clearCalls();

    Game game;
    EXPECT_FALSE(game.init());
    // The list ends with the call that failed, so this also checks that no later step was tried.
    EXPECT_EQ(callTexts(graphics.backend), c.initCalls);
    // Asserted, not just expected, because the lines below index the first message.
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].text, c.message);
    EXPECT_EQ(shownMessages()[0].owner, nullptr);
    EXPECT_FALSE(shownMessages()[0].hasCaption);
    EXPECT_EQ(fluid.particles != nullptr, c.fluidHeld);

    graphics.backend.clearCalls();
    game.release();
    EXPECT_EQ(callTexts(graphics.backend), c.releaseCalls);
    EXPECT_EQ(fluid.particles, nullptr);
    EXPECT_TRUE(graphics.backend.misuse().empty());
    // The renderer lets go of its own objects before the count is taken, so zero means that
    // neither it nor the half-started game left one behind.
    render.release();
    EXPECT_EQ(graphics.backend.liveObjects(), 0);
}

// A failed call creates nothing to release: the ParticleTexture case makes three calls and
// releases two objects. The last argument names each test after its case; googletest needs those
// names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Steps, GameInitFailure,
    ::testing::Values(InitFailure{"VertexDeclaration",
                                  true,
                                  nullptr,
                                  "頂点宣言の作成に失敗しました.",
                                  {kDeclarationCall},
                                  {},
                                  false},
                      InitFailure{"ObstacleTexture",
                                  false,
                                  "torvanine.dds",
                                  kTextureMessage,
                                  {kDeclarationCall, kLoadObstacle},
                                  {kReleaseDeclaration},
                                  true},
                      InitFailure{"ParticleTexture",
                                  false,
                                  "graph.bmp",
                                  kTextureMessage,
                                  {kDeclarationCall, kLoadObstacle, kLoadParticle},
                                  {kReleaseDeclaration, kReleaseObstacle},
                                  true}),
    [](const ::testing::TestParamInfo<InitFailure>& info) { return std::string(info.param.name); });

// The renderer is not initialised here either, so release has to manage without a device.
TEST(GameInit, ReleaseWithoutInitTouchesNothing) {
    RecordedGraphics graphics;
    Game game;
    game.release();
    EXPECT_TRUE(graphics.backend.calls().empty());
}

namespace {
// Bytes of address space the process uses now.
rlim_t addressSpaceInUse() {
    // The first field of statm is the process's total virtual size in pages, the quantity
    // RLIMIT_AS limits. 1000 pages of 4096 bytes give 4096000.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define FLUID_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The question has an #if of its own because a preprocessor
// without __has_feature could not parse it, even after a failed defined() in the same condition.
#define FLUID_ADDRESS_SANITIZER 1
#endif
#endif

TEST(GameInit, FluidStorageThatCannotBeAllocatedStopsStartUpWithAMessage) {
#ifdef FLUID_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's allocator aborts instead of failing an allocation";
#endif
    RecordedGraphics graphics;
    ASSERT_TRUE(render.init(nullptr, 640, 480, true));
    Game game;
    // Room for the messages is made before the limit is set, so that recording one does not have
    // to grow the list while memory is short.
    shownMessages().reserve(4);

    // Leave too little address space for the fluid's particle and cell arrays (megabytes).
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
    rlimit tight = original;
    // Leaves 256 KiB above present use. Only the soft limit is lowered: a process may raise that
    // again up to its hard limit, so the original can be restored without privileges.
    tight.rlim_cur = addressSpaceInUse() + 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // The result is kept and checked later. An assertion that failed here would return with the
    // tight limit still in force, and googletest needs memory of its own to report a failure.
    const bool started = game.init();
    ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);

    EXPECT_FALSE(started);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].text, "パーティクル用のメモリを確保できませんでした.");
    EXPECT_EQ(game.obstacleTexture, nullptr) << "textures were loaded after the failure";
    // Some of the fluid's arrays may have been allocated before the one that failed; release must
    // leave both pointers null either way.
    game.release();
    EXPECT_EQ(fluid.integrator, nullptr);
    EXPECT_EQ(fluid.particles, nullptr);
}
