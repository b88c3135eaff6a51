// The programs as a user meets them, on a private virtual display: the centred window found by
// its class, the particles in the box and the floor grid on screen, the colour key, the obstacle,
// closing by the window's close request, and the start-up failures reported without a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "E2eSupport.h"
#include "tools/lib/process/Files.h"
#include "tools/lib/process/Poll.h"
#include "tools/lib/process/VirtualDisplay.h"

using namespace std::chrono_literals;

namespace {
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

struct Program {
    const char* name;
    const char* path;
};
const Program kPrograms[] = {{"simd", FLUID_SIMD_PROGRAM}, {"scalar", FLUID_SCALAR_PROGRAM}};

// Mode 0 colours particles in shades of blue, with more green than red; the box's outline is a
// lighter blue with more red, the z axis a blue with as much red as green.
bool isParticleBlue(const e2e::Rgb& p) {
    return p.b >= 150 && p.r <= 110 && p.b >= p.g + 40 && p.g >= p.r + 25;
}
// The floor grid's orange.
bool isGridOrange(const e2e::Rgb& p) {
    return p.r >= 150 && p.r >= p.g + 60 && p.b <= 100 && p.g >= 40;
}
// The box's outline, an opaque light blue.
bool isBoxOutline(const e2e::Rgb& p) {
    return p.r >= 100 && p.r <= 170 && p.g >= 160 && p.g <= 220 && p.b >= 230;
}
// The obstacle's sprite: a white sphere, lit from a bluish grey to white.
bool isObstacleWhite(const e2e::Rgb& p) {
    return p.r >= 100 && p.g + 5 >= p.r && p.b >= p.g && p.b - p.r <= 60 && p.g + 40 >= p.b;
}

struct Bounds {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
Bounds boundsOf(const e2e::Image& image, const std::function<bool(const e2e::Rgb&)>& test) {
    Bounds b;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!test(image.at(x, y)))
                continue;
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

int countPixels(const e2e::Image& image, const std::function<bool(const e2e::Rgb&)>& test) {
    int count = 0;
    for (const e2e::Rgb& p : image.pixels)
        count += test(p) ? 1 : 0;
    return count;
}

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};

WindowGeometry geometryOf(const std::string& display, const std::string& window) {
    WindowGeometry g;
    const std::string info = e2e::runCommand(display, "xwininfo -id " + window).output;
    std::istringstream lines(info);
    std::string line;
    const auto valueAfter = [&](const std::string& label, int& value) {
        const auto at = line.find(label);
        if (at != std::string::npos)
            value = std::atoi(line.c_str() + at + label.size());
    };
    while (std::getline(lines, line)) {
        valueAfter("Absolute upper-left X:", g.x);
        valueAfter("Absolute upper-left Y:", g.y);
        valueAfter("Width:", g.width);
        valueAfter("Height:", g.height);
        if (line.find("Map State: IsViewable") != std::string::npos)
            g.viewable = true;
    }
    return g;
}

// Ids of the windows of class sampleClass; only those on screen when visibleOnly.
std::string findProgramWindow(const std::string& display, bool visibleOnly) {
    std::string ids =
        e2e::runCommand(display, std::string("xdotool search ") +
                                     (visibleOnly ? "--onlyvisible " : "") + "--class sampleClass")
            .output;
    while (!ids.empty() && (ids.back() == '\n' || ids.back() == ' '))
        ids.pop_back();
    return ids;
}

// The visible window of class sampleClass, once it is there; empty when the program ended first
// or none came within 30 s.
std::string waitForProgramWindow(const std::string& display, process::ChildProcess& program) {
    std::string window;
    process::waitUntil(30s, [&] {
        window = findProgramWindow(display, true);
        return !window.empty() || !program.running();
    });
    return window;
}

// Closes every top-level window that is not the program's own (its message boxes) until the
// program has ended, as a user pressing the boxes' close buttons would. With boxes given, each
// box is closed only once it is on screen, and its geometry is added there first.
void dismissMessageBoxes(const std::string& display, process::ChildProcess& program,
                         std::vector<WindowGeometry>* boxes = nullptr) {
    process::waitUntil(20s, [&] {
        if (!program.running())
            return true;
        std::istringstream lines(e2e::runCommand(display, "xwininfo -root -children").output);
        std::string line;
        while (std::getline(lines, line)) {
            const auto id = line.find("0x");
            if (id == std::string::npos || line.find("sampleClass") != std::string::npos)
                continue;
            // The root's own lines ("Root window id:", "Parent window id: 0x0") are no windows;
            // xwininfo on id 0 would wait for a click.
            if (line.find("(the root window)") != std::string::npos ||
                line.find("window id:") != std::string::npos)
                continue;
            const std::string window = line.substr(id, line.find_first_of(" :", id) - id);
            if (boxes) {
                const WindowGeometry g = geometryOf(display, window);
                if (!g.viewable)
                    continue;
                boxes->push_back(g);
            }
            e2e::runCommand(display, std::string(FLUID_CLOSE_WINDOW_HELPER) + " " + window);
        }
        return !program.running();
    });
}

// Each case has a scratch folder of its own (the program's stderr, and its working directory when
// the case prepares one). start() runs the program under test (GetParam()) on a private display;
// closeAndExpectExitCodeZero() asks its window to close as the window manager's close button does.
class ProgramEndToEnd : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch_ = std::filesystem::temp_directory_path() /
                   ("fluid_e2e_" + std::to_string(getpid()) + "_" +
                    std::to_string(std::hash<std::string>{}(name)));
        std::filesystem::create_directories(scratch_);
        programDirectory_ = std::filesystem::path(GetParam().path).parent_path();
    }
    void TearDown() override {
        // The program goes before its display, both before their folder.
        program_.reset();
        display_.reset();
        std::filesystem::remove_all(scratch_);
    }

    // Starts a private display and the program on it (the build's own when program is empty)
    // from workingDirectory, its stderr in stderrPath(). A program and display started before
    // are ended first. Fails the test when Xvfb cannot be started.
    void start(const std::filesystem::path& workingDirectory, const std::string& program = {}) {
        program_.reset();
        display_.reset();
        display_.emplace(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(display_->running()) << "Xvfb could not be started";
        program_.emplace(e2e::programSetup(program.empty() ? GetParam().path : program,
                                           workingDirectory.string(), display_->name(),
                                           stderrPath()));
    }
    const std::string& display() const { return display_->name(); }
    process::ChildProcess& program() { return *program_; }

    // Sends the window the close request and expects the program to end with exit code 0.
    void closeAndExpectExitCodeZero(const std::string& window) {
        ASSERT_EQ(e2e::runCommand(display(), std::string(FLUID_CLOSE_WINDOW_HELPER) + " " + window)
                      .exitCode,
                  0);
        const std::optional<int> status = program_->waitForExit(15s);
        ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
        EXPECT_EQ(*status, 0);
    }

    std::string stderrPath() const { return (scratch_ / "stderr.txt").string(); }

    std::filesystem::path scratch_;
    std::filesystem::path programDirectory_;

private:
    std::optional<process::VirtualDisplay> display_;
    std::optional<process::ChildProcess> program_;
};

TEST_P(ProgramEndToEnd, RunsInACentredWindowDrawsTheSceneReactsToKeysAndClosesWithExitCodeZero) {
    // Started from the folder that holds the assets, as the README says.
    ASSERT_NO_FATAL_FAILURE(start(programDirectory_));
    const std::string& d = display();

    const std::string window = waitForProgramWindow(d, program());
    ASSERT_FALSE(window.empty()) << "no visible window of class sampleClass; stderr:\n"
                                 << process::readFile(stderrPath());
    ASSERT_EQ(window.find('\n'), std::string::npos) << "more than one window: " << window;

    const WindowGeometry g = geometryOf(d, window);
    EXPECT_TRUE(g.viewable);
    EXPECT_EQ(g.width, kClientWidth);
    EXPECT_EQ(g.height, kClientHeight);
    EXPECT_EQ(g.x, (kScreenWidth - kClientWidth) / 2);
    EXPECT_EQ(g.y, (kScreenHeight - kClientHeight) / 2);

    // The block falls and settles into the box; the grid lies around it.
    sleep(3);
    const e2e::Image shot = e2e::captureScreen(d, g.x, g.y, g.width, g.height);
    ASSERT_EQ(shot.width, kClientWidth) << "screen capture failed";
    const Bounds box = boundsOf(shot, isBoxOutline);
    int blueInBox = 0, blueOutside = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (isParticleBlue(shot.at(x, y)))
                ++(box.contains(x, y) ? blueInBox : blueOutside);
        }
    }
    EXPECT_GT(blueInBox, 5000) << "particles not seen inside the box";
    EXPECT_LT(blueOutside, 50) << "particles seen outside the box";
    EXPECT_GT(countPixels(shot, isGridOrange), 2000) << "the floor grid is not drawn";
    const int whiteBefore = countPixels(shot, isObstacleWhite);

    // Focus follows the pointer: there is no window manager.
    e2e::runCommand(
        d, "xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10));

    // Every change below is waited for (up to 30 s), not given a fixed time: on a busy machine
    // frames come slowly. A capture that fails counts as the change not seen yet.
    const auto bluePixels = [&] {
        const e2e::Image image = e2e::captureScreen(d, g.x, g.y, g.width, g.height);
        return image.width == kClientWidth ? countPixels(image, isParticleBlue) : -1;
    };

    // C held: the velocity colouring replaces the blue shades while the key is down.
    e2e::runCommand(d, "xdotool keydown c");
    const bool coloured = process::waitUntil(30s, [&] {
        const int blue = bluePixels();
        return blue >= 0 && blue < blueInBox / 10;
    });
    e2e::runCommand(d, "xdotool keyup c");
    EXPECT_TRUE(coloured) << "holding C did not change the colours";

    EXPECT_TRUE(process::waitUntil(30s, [&] { return bluePixels() > blueInBox / 2; }))
        << "the blue shades did not come back after C was released";

    // Space (a tap is kept until a frame has seen it): the obstacle grows as a large white
    // sprite. The sphere rises and sinks in the water, so any one look that sees it counts.
    e2e::runCommand(d, "xdotool key space");
    EXPECT_TRUE(process::waitUntil(30s, [&] {
        const e2e::Image image = e2e::captureScreen(d, g.x, g.y, g.width, g.height);
        return image.width == kClientWidth &&
               countPixels(image, isObstacleWhite) > whiteBefore + 1000;
    })) << "the obstacle sprite did not appear";

    closeAndExpectExitCodeZero(window);
}

// The overlay's white text; nothing of the scene is that white while the sphere is away.
bool isOverlayText(const e2e::Rgb& p) {
    return p.r >= 235 && p.g >= 235 && p.b >= 235;
}
// Overlay text in the panel's corner of a picture (the top-left 300 x 280 pixels).
int overlayTextPixels(const e2e::Image& image) {
    int count = 0;
    for (int y = 0; y < std::min(image.height, 280); ++y)
        for (int x = 0; x < std::min(image.width, 300); ++x)
            count += isOverlayText(image.at(x, y)) ? 1 : 0;
    return count;
}

void pressKey(const std::string& display, const std::string& key) {
    e2e::runCommand(display, "xdotool keydown " + key);
    usleep(300 * 1000);
    e2e::runCommand(display, "xdotool keyup " + key);
}

std::string localScreenshotName(std::time_t when) {
    char name[64];
    std::strftime(name, sizeof name, "fluid-%Y%m%d-%H%M%S.png", std::localtime(&when));
    return name;
}

// The particles' bright sprite blue, which the water view's darker, continuous body replaces.
int spriteBluePixels(const e2e::Image& image) {
    int count = 0;
    for (const e2e::Rgb& p : image.pixels)
        count += (p.b > 120 && p.b > p.r + 60 && p.b > p.g + 20) ? 1 : 0;
    return count;
}

// W in the window: the water view replaces the sprites' blue with the water's, W again brings
// the sprites back; the program says nothing on stderr (its water.bin is there).
TEST_P(ProgramEndToEnd, WTurnsTheWaterViewOnAndOff) {
    for (const char* texture : {"graph.bmp", "torvanine.dds"})
        std::filesystem::copy_file(programDirectory_ / texture, scratch_ / texture);
    ASSERT_NO_FATAL_FAILURE(start(scratch_));
    const std::string& d = display();
    const std::string window = waitForProgramWindow(d, program());
    ASSERT_FALSE(window.empty()) << process::readFile(stderrPath());
    const WindowGeometry g = geometryOf(d, window);
    e2e::runCommand(
        d, "xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10));
    const auto blue = [&] {
        return spriteBluePixels(e2e::captureScreen(d, g.x, g.y, kClientWidth, kClientHeight));
    };
    sleep(4);  // the block falls into the pool
    const int sprites = blue();
    ASSERT_GT(sprites, 20000);

    // Looked for a few times: a loaded machine may be slow to draw the next frame.
    pressKey(d, "w");
    EXPECT_TRUE(process::waitUntil(10s, [&] { return blue() < sprites * 6 / 10; }))
        << "W did not show the water view";
    pressKey(d, "w");
    EXPECT_TRUE(process::waitUntil(10s, [&] { return blue() > sprites * 8 / 10; }))
        << "W again did not bring the sprites back";
    EXPECT_EQ(process::readFile(stderrPath()), "");
}

// The viewer on screen: H shows the overlay over the scene and F1 hides it; F12 writes the
// picture, without the overlay, as a new 640 x 480 PNG in the working directory beside a file of
// the same name, which it keeps; the window can be resized (no largest size is asked of the
// window manager) and then shows the whole picture scaled to its new size.
TEST_P(ProgramEndToEnd, OverlayScreenshotAndResizedWindow) {
    for (const char* texture : {"graph.bmp", "torvanine.dds"})
        std::filesystem::copy_file(programDirectory_ / texture, scratch_ / texture);
    ASSERT_NO_FATAL_FAILURE(start(scratch_));
    const std::string& d = display();

    const std::string window = waitForProgramWindow(d, program());
    ASSERT_FALSE(window.empty()) << process::readFile(stderrPath());
    const WindowGeometry g = geometryOf(d, window);
    e2e::runCommand(
        d, "xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10));
    sleep(1);
    const auto capture = [&](int width, int height) {
        return e2e::captureScreen(d, g.x, g.y, width, height);
    };
    const e2e::Image plain = capture(kClientWidth, kClientHeight);
    ASSERT_EQ(plain.width, kClientWidth);
    EXPECT_LT(overlayTextPixels(plain), 50) << "the overlay is shown before H";

    // Looked for a few times: a loaded machine may be slow to draw the next frame.
    pressKey(d, "h");
    EXPECT_TRUE(process::waitUntil(5s, [&] {
        return overlayTextPixels(capture(kClientWidth, kClientHeight)) > 1000;
    })) << "H did not show the overlay";

    // Files of the names the next seconds would give are there already, and stay as they are.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (int second = -2; second <= 30; ++second) {
        taken.push_back(localScreenshotName(now + second));
        std::ofstream(scratch_ / taken.back()) << "keep";
    }
    pressKey(d, "F12");
    std::string saved;
    ASSERT_TRUE(process::waitUntil(10s, [&] {
        const std::string err = process::readFile(stderrPath());
        const auto at = err.find("saved ");
        if (at == std::string::npos)
            return false;
        saved = err.substr(at + 6, err.find('\n', at) - at - 6);
        return true;
    })) << process::readFile(stderrPath());
    EXPECT_EQ(saved.find('/'), std::string::npos) << saved;
    EXPECT_NE(std::find(taken.begin(), taken.end(), saved.substr(0, saved.size() - 6) + ".png"),
              taken.end())
        << "unexpected name " << saved;
    EXPECT_EQ(saved.substr(saved.size() - 6), "-1.png") << saved;
    for (const std::string& name : taken)
        EXPECT_EQ(process::readFile((scratch_ / name).string()), "keep")
            << name << " was overwritten";

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load((scratch_ / saved).string().c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << saved << " is not a PNG";
    e2e::Image picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i)
        picture.pixels.push_back({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]});
    stbi_image_free(pixels);
    EXPECT_EQ(width, kClientWidth);
    EXPECT_EQ(height, kClientHeight);
    EXPECT_LT(overlayTextPixels(picture), 50) << "the overlay is in the screenshot";
    EXPECT_GT(countPixels(picture, isParticleBlue), 5000) << "the scene is not in the screenshot";

    pressKey(d, "F1");
    EXPECT_TRUE(process::waitUntil(5s, [&] {
        return overlayTextPixels(capture(kClientWidth, kClientHeight)) < 50;
    })) << "F1 did not hide the overlay";

    // Resizable: no largest size among the window's hints.
    const std::string hints = e2e::runCommand(d, "xprop -id " + window + " WM_NORMAL_HINTS").output;
    EXPECT_EQ(hints.find("maximum size"), std::string::npos) << hints;
    constexpr int kLargeWidth = 960, kLargeHeight = 720;
    e2e::runCommand(d, "xdotool windowsize " + window + " " + std::to_string(kLargeWidth) + " " +
                           std::to_string(kLargeHeight));
    sleep(1);
    const WindowGeometry large = geometryOf(d, window);
    ASSERT_EQ(large.width, kLargeWidth);
    ASSERT_EQ(large.height, kLargeHeight);
    const e2e::Image scaled = capture(kLargeWidth, kLargeHeight);
    ASSERT_EQ(scaled.width, kLargeWidth) << "screen capture failed";
    // The floor grid reaches the picture's right and bottom edges: scaled, it reaches the
    // window's. Nothing of the window is left unpainted (black).
    const Bounds grid = boundsOf(scaled, isGridOrange);
    EXPECT_GE(grid.x1, kLargeWidth - 20);
    EXPECT_GE(grid.y1, kLargeHeight - 20);
    const int black =
        countPixels(scaled, [](const e2e::Rgb& p) { return p.r < 8 && p.g < 8 && p.b < 8; });
    EXPECT_LT(black, kLargeWidth * kLargeHeight / 200) << "part of the window is not painted";
    EXPECT_GT(countPixels(scaled, isParticleBlue), 5000 * 2) << "the particles are not scaled up";

    closeAndExpectExitCodeZero(window);
}

int differingPixels(const e2e::Image& a, const e2e::Image& b) {
    if (a.width != b.width || a.height != b.height)
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const e2e::Rgb& p = a.pixels[i];
        const e2e::Rgb& q = b.pixels[i];
        count += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
    }
    return count;
}

// Taps as a fast typist or a remote desktop sends them: press and release at once, so both
// usually arrive between two frames. Each one still counts: H toggles the overlay every time, S
// cycles the shaking (after one tap the box shakes, after two more it is still again) and Space
// brings the sphere.
TEST_P(ProgramEndToEnd, InstantTapsAreNeverLost) {
    ASSERT_NO_FATAL_FAILURE(start(programDirectory_));
    const std::string& d = display();
    const std::string window = waitForProgramWindow(d, program());
    ASSERT_FALSE(window.empty()) << process::readFile(stderrPath());
    const WindowGeometry g = geometryOf(d, window);
    const auto capture = [&] { return e2e::captureScreen(d, g.x, g.y, g.width, g.height); };
    e2e::runCommand(
        d, "xdotool mousemove " + std::to_string(g.x + 10) + " " + std::to_string(g.y + 10));
    sleep(3);
    // An arrow key stops the automatic turn, so that the box stands still unless it is shaken.
    pressKey(d, "Left");
    usleep(500 * 1000);

    int toggles = 0;
    bool shown = false;
    for (int tap = 0; tap < 8; ++tap) {
        e2e::runCommand(d, "xdotool key h");
        const bool toggled = process::waitUntil(3s, [&] {
            const int text = overlayTextPixels(capture());
            return shown ? text < 50 : text > 1000;
        });
        if (toggled) {
            ++toggles;
            shown = !shown;
        }
    }
    EXPECT_EQ(toggles, 8) << "taps of H toggled the overlay " << toggles << " times out of 8";

    // The box's outline in four pictures 150 ms apart: the same place in all while still.
    const auto boxStill = [&] {
        const Bounds first = boundsOf(capture(), isBoxOutline);
        for (int look = 0; look < 3; ++look) {
            usleep(150 * 1000);
            const Bounds next = boundsOf(capture(), isBoxOutline);
            if (next.x0 != first.x0 || next.y0 != first.y0 || next.x1 != first.x1 ||
                next.y1 != first.y1)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(boxStill()) << "the box moves before S";
    // Each state is waited for, not a fixed time: on a busy machine frames come slowly.
    e2e::runCommand(d, "xdotool key s");
    EXPECT_TRUE(process::waitUntil(30s, [&] { return !boxStill(); }))
        << "a tap of S did not start the shaking";
    e2e::runCommand(d, "xdotool key s");
    usleep(500 * 1000);
    e2e::runCommand(d, "xdotool key s");
    EXPECT_TRUE(process::waitUntil(30s, boxStill))
        << "two more taps of S did not bring the box to rest";

    const int whiteBefore = countPixels(capture(), isObstacleWhite);
    e2e::runCommand(d, "xdotool key space");
    // The sphere rises and sinks in the water: any one look that sees it counts.
    EXPECT_TRUE(process::waitUntil(30s, [&] {
        return countPixels(capture(), isObstacleWhite) > whiteBefore + 1000;
    })) << "a tap of Space did not bring the sphere";

    closeAndExpectExitCodeZero(window);
}

// The viewer's controls: a drag turns the scene and stops the automatic turn, P pauses (the
// picture then stands still), the wheel zooms while paused, N steps, P resumes, and the window
// still closes with exit code 0.
TEST_P(ProgramEndToEnd, PauseSingleStepsDragAndWheelKeepTheProgramRunning) {
    ASSERT_NO_FATAL_FAILURE(start(programDirectory_));
    const std::string& d = display();
    const std::string window = waitForProgramWindow(d, program());
    ASSERT_FALSE(window.empty()) << process::readFile(stderrPath());
    // The legacy X11 name carries the Japanese title in a type X tools decode, not as STRING.
    const std::string name =
        e2e::runCommand(d, "LC_ALL=C.UTF-8 xprop -id " + window + " WM_NAME").output;
    EXPECT_NE(name.find("WM_NAME(COMPOUND_TEXT) = \"SPH法による流体シミュレーション\""),
              std::string::npos)
        << name;

    const WindowGeometry g = geometryOf(d, window);
    const auto shot = [&] { return e2e::captureScreen(d, g.x, g.y, g.width, g.height); };
    const auto press = [&](const std::string& key) {
        e2e::runCommand(d, "xdotool keydown " + key);
        usleep(300 * 1000);  // long enough for a frame to see it
        e2e::runCommand(d, "xdotool keyup " + key);
    };
    // Focus follows the pointer: there is no window manager.
    e2e::runCommand(d, "xdotool mousemove " + std::to_string(g.x + g.width / 2) + " " +
                           std::to_string(g.y + g.height / 2));
    sleep(1);

    // A drag to the right with the left button held turns the scene.
    const e2e::Image beforeDrag = shot();
    e2e::runCommand(d, "xdotool mousedown 1");
    for (int i = 0; i < 6; ++i) {
        e2e::runCommand(d, "xdotool mousemove_relative -- 20 5");
        usleep(50 * 1000);
    }
    e2e::runCommand(d, "xdotool mouseup 1");
    // Each change is waited for (up to 30 s), not given a fixed time: frames come slowly on a
    // busy machine.
    EXPECT_TRUE(process::waitUntil(30s, [&] { return differingPixels(beforeDrag, shot()) > 1000; }))
        << "the drag did not turn the scene";

    // Paused, with the automatic turn stopped by the drag: once two looks agree, the picture
    // stands still for good.
    press("p");
    e2e::Image paused;
    ASSERT_TRUE(process::waitUntil(30s, [&] {
        paused = shot();
        usleep(300 * 1000);
        return paused.width == kClientWidth && differingPixels(paused, shot()) == 0;
    })) << "the scene did not stop after P";
    usleep(800 * 1000);
    const e2e::Image stillPaused = shot();
    ASSERT_EQ(stillPaused.width, kClientWidth) << "screen capture failed";
    EXPECT_EQ(differingPixels(paused, stillPaused), 0) << "the scene moved while paused";

    // The wheel zooms while paused; N steps once; the program keeps running throughout.
    e2e::runCommand(d, "xdotool click 4 click 4 click 4");
    EXPECT_TRUE(process::waitUntil(30s, [&] {
        return differingPixels(stillPaused, shot()) > 1000;
    })) << "the wheel did not zoom";
    press("n");
    press("n");
    EXPECT_TRUE(program().running());

    // Resumed and shaken strongly: the box swings, so the pictures change again.
    press("p");
    press("s");
    press("s");
    EXPECT_TRUE(process::waitUntil(30s, [&] {
        const e2e::Image running = shot();
        usleep(500 * 1000);
        return differingPixels(running, shot()) > 500;
    })) << "the simulation did not resume";

    closeAndExpectExitCodeZero(window);
}

TEST_P(ProgramEndToEnd, MissingParticleTextureIsReportedAndTheWindowIsNeverShown) {
    // A working directory with the obstacle's texture but without "graph.bmp".
    std::filesystem::copy_file(programDirectory_ / "torvanine.dds", scratch_ / "torvanine.dds");
    ASSERT_NO_FATAL_FAILURE(start(scratch_));
    const std::string& d = display();

    const std::string message = "テクスチャがロードできませんでした.";
    EXPECT_TRUE(process::waitUntil(30s, [&] {
        return process::readFile(stderrPath()).find(message) != std::string::npos ||
               !program().running();
    }));
    EXPECT_NE(process::readFile(stderrPath()).find(message), std::string::npos)
        << process::readFile(stderrPath());
    EXPECT_TRUE(findProgramWindow(d, true).empty()) << "the program's window was shown";

    dismissMessageBoxes(d, program());
    const std::optional<int> status = program().waitForExit(15s);
    ASSERT_TRUE(status.has_value()) << "the program did not end after its message";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(findProgramWindow(d, false).empty());
}

// Damaged asset files: each is reported with its start-up message, the window is never shown,
// and the program ends with exit code 0 once the boxes are closed. The program runs from a copy
// of its folder, so that its effect file can be damaged too.
TEST_P(ProgramEndToEnd, DamagedAssetsAreReportedAndTheWindowIsNeverShown) {
    struct Damage {
        const char* name;
        const char* file;
        std::function<void(std::string&)> damage;
        std::vector<std::string> messages;
    };
    const std::string textureMessage = "テクスチャがロードできませんでした.";
    const std::vector<Damage> cases = {
        {"truncated particle texture",
         "graph.bmp",
         [](std::string& b) { b.resize(100); },
         {textureMessage}},
        {"obstacle texture with a wrong magic",
         "torvanine.dds",
         [](std::string& b) { b[0] = 'X'; },
         {textureMessage}},
        {"obstacle texture claiming a huge size",
         "torvanine.dds",
         [](std::string& b) {
             // Height and width of the header, at offsets 12 and 16: 0x7FFFFFFF each.
             for (int at : {12, 16})
                 b.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
         },
         {textureMessage}},
        {"binary effect file",
         "shader.bin",
         [](std::string& b) { b.assign(4096, '\x01'); },
         {"シェーダーコンパイルエラー", "Render初期化エラー"}},
        {"effect file cut in the middle",
         "shader.bin",
         [](std::string& b) { b.resize(b.size() / 2); },
         {"シェーダーコンパイルエラー", "Render初期化エラー"}},
    };
    const std::filesystem::path programCopy =
        scratch_ / std::filesystem::path(GetParam().path).filename();
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"shader.bin", "graph.bmp", "torvanine.dds"})
            std::filesystem::copy_file(programDirectory_ / file, scratch_ / file,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(GetParam().path, programCopy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::string bytes = process::readFile((scratch_ / c.file).string());
        c.damage(bytes);
        std::ofstream((scratch_ / c.file).string(), std::ios::binary | std::ios::trunc) << bytes;
        std::filesystem::remove(stderrPath());

        // Each run on a display of its own.
        ASSERT_NO_FATAL_FAILURE(start(scratch_, programCopy.string()));
        const std::string& d = display();
        process::ChildProcess& run = program();
        EXPECT_TRUE(process::waitUntil(30s, [&] {
            return process::readFile(stderrPath()).find(c.messages.front()) != std::string::npos ||
                   !run.running();
        }));
        EXPECT_TRUE(findProgramWindow(d, true).empty()) << "the program's window was shown";
        std::vector<WindowGeometry> boxes;
        dismissMessageBoxes(d, run, &boxes);
        const std::optional<int> status = run.waitForExit(15s);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its messages";
        EXPECT_EQ(*status, 0);
        const std::string err = process::readFile(stderrPath());
        for (const std::string& message : c.messages)
            EXPECT_NE(err.find(message), std::string::npos) << err;
        // Every box, with or without the hidden window as its owner, sits where SDL puts a box
        // of its own: centred across the screen, a third of the way down.
        EXPECT_EQ(boxes.size(), c.messages.size());
        for (const WindowGeometry& box : boxes) {
            EXPECT_NEAR(box.x, (kScreenWidth - box.width) / 2, 1) << box.x << "," << box.y;
            EXPECT_NEAR(box.y, (kScreenHeight - box.height) / 3, 1) << box.x << "," << box.y;
        }
    }
}

TEST_P(ProgramEndToEnd, WithoutADisplayTheWindowFailureIsReported) {
    process::ChildProcess program(
        e2e::programSetup(GetParam().path, programDirectory_.string(), "", stderrPath()));
    const std::optional<int> status = program.waitForExit(15s);
    ASSERT_TRUE(status.has_value()) << "the program kept running without a display";
    EXPECT_EQ(*status, 0);
    // One line of English saying why, then the message; nothing of the drivers SDL would try.
    EXPECT_EQ(process::readFile(stderrPath()),
              "window: no display: DISPLAY is not set\n[エラー] ウィンドウの作成に失敗.\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, ProgramEndToEnd, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
