// The viewer around the scene: after each frame's scene it reads its keys as presses (H or F1
// shows or hides the overlay, F12 saves a screenshot), saves the screenshot from the picture as
// the scene left it, counts the frame for the frame rate and draws the overlay. It never touches
// the simulation, and a frame allocates nothing (a screenshot does, when F12 is pressed).
#pragma once

#include <chrono>

#include "fluid/KeyState.h"
#include "gfx/GraphicsApi.h"
#include "scene/FrameClock.h"
#include "scene/KeyPress.h"
#include "scene/OverlayText.h"

class Viewer {
public:
    using Clock = std::chrono::steady_clock;
    // How long a notice (a saved screenshot, or why it was not saved) stays on screen.
    static constexpr Clock::duration kNoticeTime = std::chrono::seconds(2);

    // Runs after the scene is drawn and before the frame is presented.
    void afterScene(gfx::Device* device);
    bool overlayVisible() const { return overlayVisible_; }
    // The state the overlay shows, read from the simulation's and the scene's globals.
    OverlayStatus status() const;
    // Where screenshots are written; empty (the default) for the working directory.
    void setScreenshotFolder(const char* folder) { screenshotFolder_ = folder; }

private:
    void takeScreenshot(gfx::Device* device, Clock::time_point now);

    KeyPress overlayKey_{vk::kH};
    KeyPress overlayHelpKey_{vk::kF1};
    KeyPress screenshotKey_{vk::kF12};
    bool overlayVisible_ = false;
    FrameClock clock_;
    char notice_[160] = {};
    Clock::time_point noticeUntil_{};
    const char* screenshotFolder_ = "";
};

extern Viewer viewer;
