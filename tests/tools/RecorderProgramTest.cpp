// The recorder program on the headless device, with no display: what a short recording shows,
// the same bytes on every run, the MP4 it writes, and its answers to bad arguments, unwritable
// places, a missing device or missing files, and an interrupt - never leaving a file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "FileContents.h"
#include "VideoProbe.h"
#include "tools/lib/process/ChildProcess.h"
#include "tools/lib/process/Files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace fs = std::filesystem;

namespace {

struct RecorderRun {
    int status = -1;
    std::string err;
};

// The recorder started with the arguments and the extra environment settings, with DISPLAY
// removed (it must need none) and its stderr written to errPath.
process::ChildSetup recorderSetup(const std::vector<std::string>& arguments,
                                  const std::vector<process::EnvironmentChange>& environment,
                                  const std::string& errPath,
                                  const std::string& program = FLUID_RECORD_PROGRAM) {
    process::ChildSetup setup;
    setup.program = program;
    setup.arguments = arguments;
    setup.environment = {{"DISPLAY", std::nullopt}};
    setup.environment.insert(setup.environment.end(), environment.begin(), environment.end());
    setup.stderrPath = errPath;
    return setup;
}

// Waits for the recorder to end: its exit status and what it wrote to stderr.
RecorderRun finish(process::ChildProcess& recorder, const std::string& errPath) {
    RecorderRun run;
    run.status = recorder.wait();
    run.err = process::readFile(errPath);
    return run;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// What a recorded picture holds, by colour: the particles are blue, the floor grid orange, the
// sphere white to light grey, the background dark grey (64, 64, 64). The box's edges and the
// axes are counted as none of these.
struct PictureCensus {
    int width = 0, height = 0;
    int blue = 0, orange = 0, white = 0;
    int blueInBorder = 0;  // blue pixels within 24 pixels of the picture's edge
    double blueCentreX = 0, blueCentreY = 0;
};

PictureCensus census(const fs::path& png) {
    PictureCensus c;
    int channels = 0;
    stbi_uc* p = stbi_load(png.c_str(), &c.width, &c.height, &channels, 3);
    if (!p)
        return c;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const int r = p[(y * c.width + x) * 3], g = p[(y * c.width + x) * 3 + 1],
                      b = p[(y * c.width + x) * 3 + 2];
            // Particle blue is deeper than the light blue of the box's edges and greener
            // than the violet axis.
            if (b > 150 && r < 90 && g > r + 20 && g < 150 && b > g + 50) {
                ++c.blue;
                c.blueCentreX += x;
                c.blueCentreY += y;
                const bool border = x < 24 || y < 24 || x >= c.width - 24 || y >= c.height - 24;
                c.blueInBorder += border;
            } else if (r > 150 && r > g + 40 && g > 50 && b < 100) {
                ++c.orange;
            } else if (r > 150 && g > 150 && b > 150 && b - r < 50) {
                ++c.white;
            }
        }
    }
    stbi_image_free(p);
    if (c.blue > 0) {
        c.blueCentreX /= c.blue;
        c.blueCentreY /= c.blue;
    }
    return c;
}

// An RGB picture read from a PNG (empty when it cannot be read).
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
    int luminance(int x, int y) const {
        const unsigned char* p = at(x, y);
        return (p[0] * 2 + p[1] * 5 + p[2]) / 8;
    }
};
Picture readPicture(const fs::path& png) {
    Picture picture;
    int channels = 0;
    stbi_uc* p = stbi_load(png.c_str(), &picture.width, &picture.height, &channels, 3);
    if (p) {
        picture.rgb.assign(p, p + std::size_t(picture.width) * picture.height * 3);
        stbi_image_free(p);
    }
    return picture;
}
class RecorderProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("recorder_program_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        errPath =
            (fs::temp_directory_path() / ("recorder_err_" + std::to_string(::getpid()))).string();
    }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove(errPath);
    }

    RecorderRun record(const std::vector<std::string>& arguments,
                       const std::vector<process::EnvironmentChange>& environment = {},
                       const std::string& program = FLUID_RECORD_PROGRAM) {
        process::ChildProcess recorder(recorderSetup(arguments, environment, errPath, program));
        return finish(recorder, errPath);
    }
    std::string script(const std::string& text) {
        const fs::path path = dir / ("script" + std::to_string(scripts++) + ".keys");
        std::ofstream(path) << text;
        return path.string();
    }

    // Frame 300 of the same run in both views: recorded with the keys of particleKeys, then
    // with those of waterKeys (the same keys and W). A run that fails is reported, and its
    // picture is empty.
    struct Views {
        Picture particles, water;
    };
    Views recordBothViews(const std::string& particleKeys, const std::string& waterKeys) {
        Views views;
        for (const bool water : {false, true}) {
            const fs::path out = dir / (water ? "water" : "particles");
            const RecorderRun run =
                record({"--frames", "300", "--every", "300", "--keys",
                        script(water ? waterKeys : particleKeys), "--out", out.string() + "/"});
            EXPECT_EQ(run.status, 0) << run.err;
            (water ? views.water : views.particles) = readPicture(out / "00300.png");
        }
        return views;
    }

    fs::path dir;
    std::string errPath;
    int scripts = 0;
};

}  // namespace

TEST_F(RecorderProgram, ThirtyFramesShowTheFallingBlockInTheBoxOverTheGrid) {
    const RecorderRun run =
        record({"--frames", "30", "--every", "15", "--out", (dir / "png/").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listTree(dir / "png"), (std::set<std::string>{"00015.png", "00030.png"}));
    EXPECT_EQ(lineCount(run.err), 1) << run.err;  // the summary alone: stderr is no terminal
    EXPECT_NE(run.err.find("30 frames"), std::string::npos) << run.err;

    const PictureCensus c = census(dir / "png/00030.png");
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 480);
    // 2744 particles a few pixels wide, falling in the middle of the box.
    EXPECT_GT(c.blue, 20000);
    EXPECT_EQ(c.blueInBorder, 0);
    EXPECT_NEAR(c.blueCentreX, 320, 80);
    EXPECT_NEAR(c.blueCentreY, 240, 100);
    EXPECT_GT(c.orange, 5000);  // the floor grid around the box
    EXPECT_LT(c.white, 500);    // no sphere
}

TEST_F(RecorderProgram, TheSphereAppearsWhenSpaceIsInTheScript) {
    // The sphere grows for 75 frames from where the falling block hides it; by frame 60 it
    // stands out of the water.
    const std::string keys = script("# the obstacle from the first frame\n0 0 SPACE\n");
    const RecorderRun with = record(
        {"--frames", "60", "--every", "60", "--keys", keys, "--out", (dir / "with/").string()});
    const RecorderRun without =
        record({"--frames", "60", "--every", "60", "--out", (dir / "without/").string()});
    ASSERT_EQ(with.status, 0) << with.err;
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_GT(census(dir / "with/00060.png").white, 2000);
    EXPECT_LT(census(dir / "without/00060.png").white, 500);
}

namespace {
// A particle sprite's blue, as the census tells it.
bool isSpriteBlue(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    return b > 150 && r < 90 && g > r + 20 && g < 150 && b > g + 50;
}
// The water's deep colour: blue well above red.
bool isWaterColoured(const unsigned char* p) {
    const int r = p[0], b = p[2];
    return b > r + 40;
}
// What a hole in the water shows: the grey background (64, 64, 64) or the orange floor grid,
// untinted.
bool showsWhatIsBehind(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    const bool background = std::abs(r - 64) <= 8 && std::abs(g - 64) <= 8 && std::abs(b - 64) <= 8;
    const bool grid = r > 150 && r > g + 40 && r > b + 60;
    return background || grid;
}
// How much of the picture's change from pixel to pixel, inside the rectangle [x0, x1) x
// [y0, y1), falls between the even and odd pixels rather than between the odd and even ones, per
// axis: the smaller sum of the two over the larger. A picture spread from half size texel by
// texel (each texel a 2 x 2 block) changes only between blocks, so one sum is near 0; a
// picture as smooth as a full-size one has both alike, near 1.
struct Evenness {
    double across = 0, down = 0;
};
Evenness stepEvenness(const Picture& p, int x0, int y0, int x1, int y1) {
    long across[2] = {0, 0}, down[2] = {0, 0};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (x + 1 < x1)
                across[x % 2] += std::abs(p.luminance(x + 1, y) - p.luminance(x, y));
            if (y + 1 < y1)
                down[y % 2] += std::abs(p.luminance(x, y + 1) - p.luminance(x, y));
        }
    }
    const auto ratio = [](const long* sums) {
        const long larger = std::max(sums[0], sums[1]);
        return larger > 0 ? double(std::min(sums[0], sums[1])) / double(larger) : 1.0;
    };
    return Evenness{ratio(across), ratio(down)};
}
}  // namespace

TEST_F(RecorderProgram, TheWaterViewCoversTheSettledPoolWithoutHolesOrParticleBumps) {
    // The same simulation drawn both ways: W changes the drawing only.
    const Views views =
        recordBothViews("# no key\n", "# the water view from the first frame\n0 0 W\n");
    const Picture& sprites = views.particles;
    const Picture& surface = views.water;
    ASSERT_EQ(sprites.width, 640);
    ASSERT_EQ(surface.width, 640);
    ASSERT_EQ(surface.height, sprites.height);

    // The pool's region in the sprite frame: in each row that crosses the pool, from its
    // leftmost to its rightmost sprite pixel, and in the rows from its top to its bottom, kept
    // 8 pixels inside its edges (the water's outline is the spheres' and may fall a pixel or
    // two from the sprites').
    constexpr int kMargin = 8;
    std::vector<int> left(sprites.height, -1), right(sprites.height, -1);
    int top = -1, bottom = -1;
    for (int y = 0; y < sprites.height; ++y) {
        int count = 0;
        for (int x = 0; x < sprites.width; ++x) {
            if (!isSpriteBlue(sprites.at(x, y)))
                continue;
            ++count;
            if (left[y] < 0)
                left[y] = x;
            right[y] = x;
        }
        if (count >= 50) {
            if (top < 0)
                top = y;
            bottom = y;
        } else {
            left[y] = right[y] = -1;
        }
    }
    ASSERT_GE(bottom - top, 100) << "no settled pool in the sprite frame";
    long inside = 0, holes = 0, blue = 0;
    for (int y = top + kMargin; y <= bottom - kMargin; ++y) {
        if (left[y] < 0)
            continue;
        for (int x = left[y] + kMargin; x <= right[y] - kMargin; ++x) {
            ++inside;
            holes += showsWhatIsBehind(surface.at(x, y));
            blue += isWaterColoured(surface.at(x, y));
        }
    }
    ASSERT_GT(inside, 30000);
    EXPECT_EQ(holes, 0) << "of " << inside << " pixels of the pool";
    // Mostly deep blue: the thin rim at the far wall is only tinted, and the sky's reflection
    // and the highlight are pale.
    EXPECT_GT(blue, inside * 95 / 100);

    // No single-particle bumps: along the scan line through the middle of the pool the
    // surface's shading, which follows its normal, changes little from one pixel to the next,
    // where the sprites' round shading changes with every particle. Measured on this frame:
    // sprites about 10 levels per pixel on average, water about 0.5 (the bound below allows
    // for drivers), without the smoothing of distances the water measures about 4.6.
    const int y = (top + bottom) / 2;
    long spriteSteps = 0, waterSteps = 0, largestWaterStep = 0;
    int steps = 0;
    for (int x = left[y] + kMargin; x < right[y] - kMargin; ++x, ++steps) {
        spriteSteps += std::abs(sprites.luminance(x + 1, y) - sprites.luminance(x, y));
        const long step = std::abs(surface.luminance(x + 1, y) - surface.luminance(x, y));
        waterSteps += step;
        largestWaterStep = std::max(largestWaterStep, step);
    }
    ASSERT_GT(steps, 100);
    const double spriteMean = double(spriteSteps) / steps, waterMean = double(waterSteps) / steps;
    std::printf("scan line %d: %d pixels, mean step sprites %.2f, water %.2f, largest %ld\n", y,
                steps, spriteMean, waterMean, largestWaterStep);
    EXPECT_LT(waterMean, 3.0);
    EXPECT_LT(waterMean, spriteMean / 3.0);

    // No half-size texel steps: over the pool's bounding rectangle (its outline, the far rim
    // and the surface), the changes between even and odd pixels match those between odd and
    // even ones. Measured on this frame: the water about 0.85 on both axes (sprites 0.99); drawn
    // from the half-size distances texel by texel it measured 0.42 across and 0.17 down.
    int x0 = sprites.width, x1 = 0;
    for (int row = top; row <= bottom; ++row) {
        if (left[row] >= 0) {
            x0 = std::min(x0, left[row]);
            x1 = std::max(x1, right[row] + 1);
        }
    }
    const Evenness even = stepEvenness(surface, x0, top, x1, bottom + 1);
    std::printf("pool %d..%d x %d..%d: evenness across %.2f, down %.2f\n", x0, x1, top, bottom,
                even.across, even.down);
    EXPECT_GT(even.across, 0.6);
    EXPECT_GT(even.down, 0.6);
}

TEST_F(RecorderProgram, TheSphereMeetsTheWaterAlongASmoothLine) {
    // The sphere in from the first frame: by frame 300 the pool has settled around it, and it
    // stands half out of the water. Where the water meets the sphere the line is as smooth as
    // the rest of the picture: no half-size texel steps. The particle view of the same run
    // tells where the sphere is (its white to light grey pixels; the water's highlights are
    // white too).
    const Views views = recordBothViews("0 0 SPACE\n", "0 0 SPACE W\n");
    const Picture& sprites = views.particles;
    const Picture& surface = views.water;
    ASSERT_EQ(sprites.width, 640);
    ASSERT_EQ(surface.width, 640);
    // The sphere's rows are those with a run of at least 20 such pixels side by side (the
    // sprites' highlights and the box's edges are a few pixels wide).
    int x0 = sprites.width, x1 = 0, y0 = sprites.height, y1 = 0;
    for (int y = 0; y < sprites.height; ++y) {
        int run = 0;
        for (int x = 0; x < sprites.width; ++x) {
            const unsigned char* c = sprites.at(x, y);
            run = c[0] > 150 && c[1] > 150 && c[2] > 150 && c[2] - c[0] < 50 ? run + 1 : 0;
            if (run >= 20) {
                x0 = std::min(x0, x + 1 - run);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    ASSERT_GT(y1 - y0, 40) << "no sphere in the picture";
    // Those rows are its lit upper part; below them, as far again as they are wide, runs the
    // water line across its lower part. Measured there: about 0.85; the water drawn from its
    // half-size distances texel by texel measured 0.34 around the sphere of a shaken pool.
    const int below = std::min(sprites.height, y1 + (x1 - x0));
    const int left = std::max(0, x0 - 20), right = std::min(sprites.width, x1 + 20);
    const Evenness even = stepEvenness(surface, left, y1, right, below);
    std::printf("below the sphere's top %d..%d x %d..%d: evenness across %.2f, down %.2f\n", left,
                right, y1, below, even.across, even.down);
    EXPECT_GT(even.across, 0.6);
    EXPECT_GT(even.down, 0.6);
}

TEST_F(RecorderProgram, TheNearestEyeSeesOneSurfaceWithoutTexelSteps) {
    // The eye at its nearest and lowest while the block falls and settles: every sphere is tens
    // of pixels across, so the water is drawn at its coarser level, the colour at a quarter of
    // the picture's size. It still covers the pool without holes, and the picture shows no
    // steps of its texels: measured on this frame about 0.95 across and 0.9 down (a picture
    // spread from its texels as blocks of 4 x 4 pixels changes only between blocks: 0).
    const Views views = recordBothViews("0 299 PGUP DOWN\n", "0 0 W\n0 299 PGUP DOWN\n");
    const Picture& sprites = views.particles;
    const Picture& surface = views.water;
    ASSERT_EQ(surface.width, 640);
    ASSERT_EQ(surface.height, 480);
    // The lower half of the picture is the pool seen from within the box (the sprites' dark
    // rims are not counted as their blue).
    long pool = 0, holes = 0;
    for (int y = 240; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            pool += isSpriteBlue(sprites.at(x, y));
            holes += showsWhatIsBehind(surface.at(x, y));
        }
    }
    ASSERT_GT(pool, 640 * 240 * 2 / 3) << "the pool does not fill the lower half";
    EXPECT_EQ(holes, 0);
    const Evenness even = stepEvenness(surface, 0, 240, 640, 480);
    std::printf("nearest eye, lower half: evenness across %.2f, down %.2f\n", even.across,
                even.down);
    EXPECT_GT(even.across, 0.6);
    EXPECT_GT(even.down, 0.6);
}

TEST_F(RecorderProgram, WithoutAWorkingWaterEffectWDoesNothingAndOneLineSaysWhy) {
    // The particle frame, then copies of the program with the other assets beside them and
    // water.bin missing or broken, pressing W: the same picture, and one line on stderr.
    const std::string water = script("0 0 W\n");
    const RecorderRun particles =
        record({"--frames", "20", "--every", "20", "--out", (dir / "particles/").string()});
    ASSERT_EQ(particles.status, 0) << particles.err;
    const std::string expected = process::readFile((dir / "particles/00020.png").string());
    ASSERT_FALSE(expected.empty());

    const struct {
        const char* name;
        const char* waterFile;  // null: none
        const char* reason;
    } cases[] = {
        {"missing", nullptr, "water.bin"},
        {"not an effect file", "not an effect\n", "water.bin:1"},
        {"a shader that does not compile",
         "gfx-effect 1\nsource vs\nvoid main() { nonsense; }\nend\ntechnique TWater\npass 0 vs "
         "vs\n",
         "TWater"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bin = dir / "bin" / c.name;
        fs::create_directories(bin);
        fs::copy_file(FLUID_RECORD_PROGRAM, bin / "fluid_record");
        for (const char* asset : {"shader.bin", "graph.bmp", "torvanine.dds"})
            fs::copy_file(fs::path(FLUID_RECORD_PROGRAM).parent_path() / asset, bin / asset);
        if (c.waterFile)
            std::ofstream(bin / "water.bin") << c.waterFile;
        const fs::path out = dir / "out" / c.name;
        const RecorderRun run = record(
            {"--frames", "20", "--every", "20", "--keys", water, "--out", out.string() + "/"}, {},
            (bin / "fluid_record").string());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lineCount(run.err), 2) << run.err;  // the reason, then the summary
        EXPECT_EQ(run.err.rfind("water view unavailable (W does nothing): ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_TRUE(process::readFile((out / "00020.png").string()) == expected)
            << "the frame is not the particle one";
    }
}

TEST_F(RecorderProgram, TheSameCommandWritesTheSamePngBytes) {
    const std::string keys = script("0 0 S\n5 5 SPACE\n");
    for (const char* out : {"a/", "b/"}) {
        const RecorderRun run = record({"--frames", "20", "--every", "10", "--keys", keys, "--size",
                                        "320x240", "--out", (dir / out).string()});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    for (const char* name : {"00010.png", "00020.png"}) {
        const std::string first = readBytes(dir / "a" / name);
        EXPECT_GT(first.size(), 1000u);
        EXPECT_TRUE(first == readBytes(dir / "b" / name)) << name;
    }
    EXPECT_EQ(census(dir / "a/00020.png").width, 320);
}

TEST_F(RecorderProgram, Mp4HoldsEveryFrameAsH264) {
    const std::string path = (dir / "clip.mp4").string();
    const RecorderRun run = record({"--frames", "30", "--out", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(listTree(dir), std::set<std::string>{"clip.mp4"});
    const VideoProbe probe = probeVideo(path, 29, {{320, 240}, {4, 4}});
    ASSERT_TRUE(probe.opened) << probe.error;
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.width, 640);
    EXPECT_EQ(probe.height, 480);
    EXPECT_EQ(probe.decodedFrames, 30);
    EXPECT_DOUBLE_EQ(probe.framesPerSecond, 60.0);
    // The corner shows the background (64, 64, 64).
    ASSERT_EQ(probe.sampledRgb.size(), 6u);
    for (int i = 3; i < 6; ++i)
        EXPECT_NEAR(probe.sampledRgb[i], 64, 6);
}

TEST_F(RecorderProgram, RefusalsSayWhyInOneLineAndLeaveNothingBehind) {
    std::ofstream(dir / "plain-file") << "not a directory";
    const std::string underFile = (dir / "plain-file").string();
    const struct {
        std::vector<std::string> arguments;
        std::string scriptText;  // written to a file that replaces "SCRIPT"
        const char* messagePart;
    } cases[] = {
        {{}, "", "--frames N is required"},
        {{"--frames", "0", "--out", "OUT/x.mp4"}, "", "--frames needs"},
        {{"--frames", "3", "--out", "OUT/x.avi"}, "", "cannot tell what to write"},
        {{"--frames", "3", "--out", "OUT/x%s.png"}, "", "a PNG pattern"},
        {{"--frames", "3", "--out", "OUT/x.mp4", "--size", "99x99"}, "", "even width"},
        {{"--frames", "3", "--out", "OUT/x.mp4", "--fast"}, "", "unknown argument"},
        {{"--frames", "3", "--out", underFile + "/x.mp4"}, "", "cannot write"},
        {{"--frames", "3", "--out", underFile + "/shots/"}, "", "cannot write"},
        {{"--frames", "3", "--keys", "OUT/none.keys", "--out", "OUT/x.mp4"}, "", "cannot read"},
        {{"--frames", "3", "--keys", dir.string(), "--out", "OUT/x.mp4"},
         "",
         "cannot read key file"},
        {{"--frames", "3", "--keys", "SCRIPT", "--out", "OUT/x.mp4"}, "0 1 S\n2 1 A\n", "line 2"},
        {{"--frames", "3", "--keys", "SCRIPT", "--out", "OUT/"}, "0 1 Q\n", "unknown key"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        for (std::string& a : arguments) {
            if (a == "SCRIPT")
                a = script(c.scriptText);
            if (a.rfind("OUT/", 0) == 0)
                a = (dir / "out").string() + a.substr(3);
        }
        const std::set<std::string> before = listTree(dir);
        const RecorderRun run = record(arguments);
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind("fluid_record: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.messagePart), std::string::npos) << run.err;
        EXPECT_EQ(listTree(dir), before);
    }
}

TEST_F(RecorderProgram, ADeviceThatCannotStartIsNamedWithExitStatusOne) {
    // Without a vendor library the EGL loader offers no surfaceless platform.
    const RecorderRun noDriver =
        record({"--frames", "3", "--out", (dir / "x.mp4").string()},
               {{"__EGL_VENDOR_LIBRARY_FILENAMES", (dir / "none.json").string()}});
    EXPECT_EQ(noDriver.status, 1);
    EXPECT_NE(noDriver.err.find("no headless OpenGL device: EGL has no surfaceless platform"),
              std::string::npos)
        << noDriver.err;
    EXPECT_EQ(lineCount(noDriver.err), 1) << noDriver.err;

    // A copy of the program without the effect and textures that ship beside it.
    const fs::path lonely = dir / "bin" / "fluid_record";
    fs::create_directories(lonely.parent_path());
    fs::copy_file(FLUID_RECORD_PROGRAM, lonely);
    const RecorderRun noAssets =
        record({"--frames", "3", "--out", (dir / "y.mp4").string()}, {}, lonely.string());
    EXPECT_EQ(noAssets.status, 1);
    EXPECT_NE(noAssets.err.find("start-up failed:"), std::string::npos) << noAssets.err;
    EXPECT_NE(noAssets.err.find("shader.bin"), std::string::npos) << noAssets.err;

    EXPECT_EQ(listTree(dir), (std::set<std::string>{"bin", "bin/fluid_record"}));
}

// The device failing after some frames (its context lost, as in a reset): the frames it can no
// longer draw are not written as pictures; the recorder ends with exit status 1, one line, and
// leaves nothing. With the same stand-in loaded but no failure asked for, it records as usual.
TEST_F(RecorderProgram, ADeviceFailingMidRunEndsWithStatusOneAndLeavesNothing) {
    const process::EnvironmentChange shim{"LD_PRELOAD", FLUID_DEVICE_LOSS_SHIM};
    for (const std::string out : {"x.mp4", "frames/"}) {
        SCOPED_TRACE(out);
        const RecorderRun run = record({"--frames", "12", "--out", (dir / out).string()},
                                       {shim, {"FLUID_FAIL_DEVICE_AT", "5"}});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("cannot be read back"), std::string::npos) << run.err;
        EXPECT_TRUE(listTree(dir).empty());
    }
    const RecorderRun healthy =
        record({"--frames", "12", "--out", (dir / "y.mp4").string()}, {shim});
    EXPECT_EQ(healthy.status, 0) << healthy.err;
    EXPECT_EQ(listTree(dir), (std::set<std::string>{"y.mp4"}));
}

TEST_F(RecorderProgram, AnInterruptedRecordingLeavesNoFile) {
    const std::string path = (dir / "long.mp4").string();
    process::ChildProcess recorder(
        recorderSetup({"--frames", "100000", "--out", path}, {}, errPath));
    // Wait until frames are being written (the temporary file has grown), then interrupt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        std::uintmax_t size = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            size += entry.is_regular_file() ? entry.file_size() : 0;
        if (size > 4096 || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    recorder.signal(SIGINT);
    const RecorderRun run = finish(recorder, errPath);
    EXPECT_EQ(run.status, 130);
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_TRUE(listTree(dir).empty());
}
