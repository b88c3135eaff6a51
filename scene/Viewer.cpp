/*
 * Each frame, turns key presses into overlay and screenshot actions, then draws the overlay last.
 * One clock reading, taken on entry, serves the frame statistics, the notice's expiry and a new
 * notice's deadline. A screenshot leaves its result in the notice buffer, which the same frame's
 * overlay call then receives.
 */
#include "scene/Viewer.h"

#include <cstdio>
#include <ctime>

#include "fluid/Fluid.h"
#include "fluid/Obstacle.h"
#include "fluid/StepControls.h"
#include "scene/ColorMode.h"
#include "scene/Overlay.h"
#include "scene/Pause.h"
#include "scene/Screenshot.h"
#include "scene/StepTime.h"
#include "scene/WaterView.h"

Viewer viewer;

OverlayStatus Viewer::status() const {
    OverlayStatus s;
    s.framesPerSecond = clock_.framesPerSecond();
    s.frameMilliseconds = clock_.frameMilliseconds();
    s.stepMilliseconds = clock_.stepMilliseconds();
    s.particleCount = fluid.particleCount;
    s.shakeMode = shakeMode;
    s.sphere = sphereState(obstacleEnabled, obstacle.active, obstacle.radius);
    s.sphereTranslucent = obstacle.translucent;
    s.colorMode = colorMode;
    s.paused = simulationPaused();
    s.water = waterView.shown();
    s.waterAvailable = waterView.available();
    return s;
}

void Viewer::afterScene(gfx::Device* device) {
    const Clock::time_point now = Clock::now();
    // Both keys are read every frame, so that each keeps its own press edge.
    const bool overlayPress = overlayKey_.pressed();
    const bool helpPress = overlayHelpKey_.pressed();
    // Both keys pressed in the same frame toggle once, not twice.
    if (overlayPress || helpPress)
        overlayVisible_ = !overlayVisible_;
    // Before the overlay is drawn, so that the picture is the scene's alone.
    if (screenshotKey_.pressed())
        takeScreenshot(device, now);
    clock_.frame(now, lastStepDuration);

    // A notice set at 10 s is cleared by the first frame at or after 12 s.
    if (notice_[0] && now >= noticeUntil_)
        notice_[0] = '\0';
    if (overlayVisible_) {
        const OverlayStatus s = status();
        drawOverlay(device, &s, notice_);
    } else {
        // The notice is still passed while the overlay is hidden, so a screenshot's result is
        // reported either way.
        drawOverlay(device, nullptr, notice_);
    }
}

void Viewer::takeScreenshot(gfx::Device* device, Clock::time_point now) {
    const std::time_t wallClock = std::time(nullptr);
    const std::tm* local = std::localtime(&wallClock);
    // Copied because localtime's result is shared storage that later calls may overwrite; a null
    // result becomes an all-zero time.
    const std::tm localTime = local ? *local : std::tm{};
    const ScreenshotResult result = saveScreenshot(device, screenshotFolder_, localTime);
    std::fprintf(stderr, "%s\n", result.message.c_str());
    // Cut to 159 characters and a terminator; stderr gets the full message.
    std::snprintf(notice_, sizeof notice_, "%s", result.message.c_str());
    noticeUntil_ = now + kNoticeTime;
}
