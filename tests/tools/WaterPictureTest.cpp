// The water view's picture on the headless device, with particles placed by hand while the
// simulation is paused: a lone drop far from the rest of the water is drawn as a drop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fluid/Fluid.h"
#include "fluid/KeyState.h"
#include "scene/Camera.h"
#include "scene/FrameMatrices.h"
#include "scene/ParticleSprites.h"
#include "scene/WaterView.h"
#include "tools/lib/harness/ScriptedKeys.h"
#include "tools/recorder/HeadlessProgram.h"

namespace {

constexpr int kWidth = int(HeadlessProgram::kWidth), kHeight = int(HeadlessProgram::kHeight);

// Where a point given in metres appears in the picture (top row 0).
void project(const Vec4& metres, float& x, float& y) {
    const FrameMatrices m = computeFrameMatrices(cameraPitch, cameraYaw, cameraDistance);
    const gfx::Matrix& t = m.worldViewProj;
    const float px = metres.x * kSceneUnitsPerMetre, py = metres.y * kSceneUnitsPerMetre,
                pz = metres.z * kSceneUnitsPerMetre;
    const float cx = px * t.m[0][0] + py * t.m[1][0] + pz * t.m[2][0] + t.m[3][0];
    const float cy = px * t.m[0][1] + py * t.m[1][1] + pz * t.m[2][1] + t.m[3][1];
    const float cw = px * t.m[0][3] + py * t.m[1][3] + pz * t.m[2][3] + t.m[3][3];
    x = (cx / cw * 0.5f + 0.5f) * float(kWidth);
    y = (0.5f - cy / cw * 0.5f) * float(kHeight);
}

class WaterPicture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(program.start(error)) << error;
        // P stops the simulation at once (the particles stay where they are put); an arrow key
        // ends the camera's automatic turn, so that every picture has the same camera.
        harness::ScriptedKeys::hold({vk::kP, vk::kLeft});
        program.frame();
        harness::ScriptedKeys::clear();
        program.frame();
    }

    // The picture of one more (paused) frame.
    std::vector<std::uint8_t> picture() {
        program.frame();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(program.picture(rgba));
        return rgba;
    }

    void pressW() {
        harness::ScriptedKeys::hold({vk::kW});
        program.frame();
        harness::ScriptedKeys::clear();
    }

    harness::ScriptedKeys keys;
    HeadlessProgram program;
};

// The pixels within radius of (cx, cy) where two pictures differ.
int differingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    float cx, float cy, int radius) {
    int count = 0;
    for (int y = int(cy) - radius; y <= int(cy) + radius; ++y) {
        for (int x = int(cx) - radius; x <= int(cx) + radius; ++x) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                continue;
            const std::size_t i = (std::size_t(y) * kWidth + x) * 4;
            const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) +
                          std::abs(a[i + 2] - b[i + 2]);
            count += d > 24;
        }
    }
    return count;
}

TEST_F(WaterPicture, ALoneDropIsDrawnAsADrop) {
    ASSERT_TRUE(waterView.available());
    const std::uint32_t n = fluid.particleCount;
    ASSERT_GT(n, 100u);
    // The block as it starts, and a spot beside it: as far again to the left of its middle as
    // its left side is, at the same height and depth.
    Vec4 low = fluid.particles[0].position, high = low;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vec4& p = fluid.particles[i].position;
        low = Vec4(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 0.0f);
        high = Vec4(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 0.0f);
    }
    const float spacing = (high.x - low.x) / (std::cbrt(float(n)) - 1.0f);
    const Vec4 spot((low.x + high.x) * 0.5f - (high.x - low.x) * 1.2f, (low.y + high.y) * 0.5f,
                    (low.z + high.z) * 0.5f, 0.0f);

    struct Case {
        const char* name;
        std::uint32_t particles;
    };
    for (const Case c : {Case{"one particle", 1}, Case{"four particles", 4}}) {
        SCOPED_TRACE(c.name);
        // The drop: the last particles of the block, moved to the spot side by side; put back
        // afterwards, where they are hidden among the others.
        std::vector<Vec4> saved;
        for (std::uint32_t k = 0; k < c.particles; ++k)
            saved.push_back(fluid.particles[n - 1 - k].position);
        const auto place = [&](bool asDrop) {
            for (std::uint32_t k = 0; k < c.particles; ++k) {
                const Vec4 offset(float(k % 2) * spacing, float(k / 2) * spacing, 0.0f, 0.0f);
                fluid.particles[n - 1 - k].position = asDrop ? spot + offset : saved[k];
            }
        };
        float x = 0, y = 0;
        project(spot, x, y);
        ASSERT_GT(x, 40.0f);
        ASSERT_LT(x, float(kWidth - 40));

        // The particle view: the drop's sprites.
        place(true);
        const std::vector<std::uint8_t> spritesWith = picture();
        place(false);
        const std::vector<std::uint8_t> spritesWithout = picture();
        const int sprite = differingPixels(spritesWith, spritesWithout, x, y, 30);
        ASSERT_GT(sprite, 10) << "the drop's sprites are not in the picture";

        // The water view: a drop of about the sprites' size, not nothing and not a speck.
        pressW();
        ASSERT_TRUE(waterView.shown());
        place(true);
        const std::vector<std::uint8_t> waterWith = picture();
        place(false);
        const std::vector<std::uint8_t> waterWithout = picture();
        pressW();
        const int water = differingPixels(waterWith, waterWithout, x, y, 30);
        std::printf("%s at (%.0f, %.0f): %d pixels as sprites, %d as water\n", c.name, x, y, sprite,
                    water);
        EXPECT_GT(water, sprite / 3);
        EXPECT_LT(water, sprite * 4);
    }
}

}  // namespace
