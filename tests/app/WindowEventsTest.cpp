// What the window does with events, and how the virtual-key codes reach SDL's keyboard state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

#include "app/KeyboardState.h"
#include "app/MouseEvents.h"
#include "app/ProgramWindow.h"
#include "fluid/KeyState.h"
#include "scene/MouseMotion.h"

namespace {
// SDL's video without a display, so that windows, events and key maps exist in tests.
class HeadlessVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its video driver while the subsystem starts, so the hint has to come before
        // the call below. If that call fails, the fatal assertion makes gtest skip the test's
        // body.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    // gtest runs this even after a failed SetUp or an assertion that left a test early; SDL_Quit
    // then also destroys the windows such a test did not reach.
    void TearDown() override { SDL_Quit(); }
};

// Events name their window by its id, not by pointer. The result is handed straight to windowProc
// and never passes through SDL's queue.
SDL_Event windowEvent(SDL_Window* window, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(window);
    return e;
}
}  // namespace

// windowProc returns true when the loop is to end. The second window is there to show that a close
// event counts only when it carries the id of the program's own window.
TEST_F(HeadlessVideo, OnlyClosingTheWindowOrQuittingEndsTheLoop) {
    SDL_Window* window = SDL_CreateWindow("w", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Escape stands for the key presses here, being the key most likely to be expected to close a
    // window.
    key.key.keysym.sym = SDLK_ESCAPE;

    EXPECT_TRUE(windowProc(quit, window));
    EXPECT_TRUE(windowProc(windowEvent(window, SDL_WINDOWEVENT_CLOSE), window));
    EXPECT_FALSE(windowProc(windowEvent(other, SDL_WINDOWEVENT_CLOSE), window));
    // Moving, resizing, minimising and key presses change nothing in the program.
    for (SDL_WindowEventID id :
         {SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_FOCUS_LOST}) {
        EXPECT_FALSE(windowProc(windowEvent(window, id), window)) << id;
    }
    EXPECT_FALSE(windowProc(key, window));
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(window);
}

TEST_F(HeadlessVideo, ClosingFromTheProgramHidesTheWindowAndQuitsOnALaterTurn) {
    SDL_Window* window = SDL_CreateWindow("w", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr);
    // Creating a shown window may queue events of its own; they are dropped so that the loop below
    // sees only what closeProgramWindow causes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    closeProgramWindow(window);
    // The window is hidden as soon as the call returns, while the end of the program is found only
    // by polling the queue afterwards.
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    bool quitSeen = false;
    SDL_Event e;
    // Once quitSeen is true, windowProc is no longer called and the loop only empties the queue.
    while (SDL_PollEvent(&e))
        quitSeen = quitSeen || windowProc(e, window);
    EXPECT_TRUE(quitSeen);
    SDL_DestroyWindow(window);
}

// Checks the path in two steps: keycodeForVirtualKey gives an SDL keycode, and SDL looks up the
// scancode that produces it in the current layout.
TEST_F(HeadlessVideo, EveryKeyTheProgramReadsHasAKeyOnTheKeyboard) {
    const struct {
        int virtualKey;
        SDL_Scancode scancode;  // with the default layout
    } cases[] = {
        {vk::kSpace, SDL_SCANCODE_SPACE},
        {vk::kPageUp, SDL_SCANCODE_PAGEUP},
        {vk::kPageDown, SDL_SCANCODE_PAGEDOWN},
        {vk::kLeft, SDL_SCANCODE_LEFT},
        {vk::kUp, SDL_SCANCODE_UP},
        {vk::kRight, SDL_SCANCODE_RIGHT},
        {vk::kDown, SDL_SCANCODE_DOWN},
        {vk::k1, SDL_SCANCODE_1},
        {vk::k5, SDL_SCANCODE_5},
        {vk::kA, SDL_SCANCODE_A},
        {vk::kC, SDL_SCANCODE_C},
        {vk::kS, SDL_SCANCODE_S},
        {vk::kX, SDL_SCANCODE_X},
        {vk::kZ, SDL_SCANCODE_Z},
        {vk::kH, SDL_SCANCODE_H},
        {vk::kN, SDL_SCANCODE_N},
        {vk::kP, SDL_SCANCODE_P},
        {vk::kF1, SDL_SCANCODE_F1},
        {vk::kF12, SDL_SCANCODE_F12},
    };
    for (const auto& c : cases) {
        // A code without a mapping would give SDLK_UNKNOWN, whose scancode is in no row of the
        // table, so a forgotten key fails here.
        EXPECT_EQ(SDL_GetScancodeFromKey(keycodeForVirtualKey(c.virtualKey)), c.scancode)
            << c.virtualKey;
    }
    // Codes the program never reads, and values outside the code range, are never down.
    for (int code : {-1, 0, 0x10, 0x71, 0xFF, 0x10000}) {
        EXPECT_EQ(keycodeForVirtualKey(code), SDLK_UNKNOWN) << code;
        EXPECT_EQ(sdlKeyState(code), 0) << code;
    }
    // Nothing is held on a keyboard no one touched.
    for (const auto& c : cases)
        EXPECT_EQ(sdlKeyState(c.virtualKey), 0) << c.virtualKey;
}

// A plain TEST and not the fixture, whose SetUp would already have started video with the dummy
// driver.
TEST(ProgramWindow, WithoutADisplayVideoIsRefusedUnlessADriverThatShowsNothingIsAskedFor) {
    ASSERT_TRUE(registerWindowClass());
    // Clears each variable that could offer SDL a display or a driver, so that the outcome does
    // not depend on the machine running the test.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string reason;
    EXPECT_FALSE(startWindowSystem(&reason));
    EXPECT_EQ(reason, "no display: DISPLAY is not set");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video left running after the failure";
    // An empty DISPLAY is no display either.
    setenv("DISPLAY", "", 1);
    EXPECT_FALSE(startWindowSystem(&reason));
    EXPECT_EQ(reason, "no display: DISPLAY is not set");
    unsetenv("DISPLAY");

    for (const char* driver : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        EXPECT_TRUE(startWindowSystem()) << driver << ": " << SDL_GetError();
        // Starting is not enough: the driver in use must be the one asked for, not another that
        // SDL found.
        EXPECT_STREQ(SDL_GetCurrentVideoDriver(), driver);
        // The driver is chosen only when video starts, so it has to stop before the next name can
        // take effect.
        stopWindowSystem();
    }
}

TEST_F(HeadlessVideo, DraggingWithTheLeftButtonAndTheWheelMoveTheCameraOnly) {
    SDL_Window* window = SDL_CreateWindow("w", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(other, nullptr);
    // state holds the buttons that are down during the motion, and xrel and yrel the distance
    // since the last one; no separate press event is needed for a drag.
    auto motion = [](SDL_Window* on, Uint32 buttons, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(on);
        e.motion.state = buttons;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    };
    auto wheel = [](SDL_Window* on, float notches, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(on);
        // The cast drops the fraction: -0.25 gives y = 0 while preciseY keeps -0.25, so the smooth
        // wheel case passes only if preciseY is read.
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = direction;
        return e;
    };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(window);
    click.button.button = SDL_BUTTON_LEFT;

    // Each row is one event and the motion it alone must add. A flipped wheel reports the opposite
    // sign, so 2 notches are expected as -2.
    const struct {
        const char* name;
        SDL_Event event;
        MouseMotion expected;
    } cases[] = {
        {"left button drag", motion(window, SDL_BUTTON_LMASK, 7, -3), {7, -3, 0}},
        {"left and right buttons",
         motion(window, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 1, 1),
         {1, 1, 0}},
        {"no button: the pointer only moves", motion(window, 0, 7, -3), {}},
        {"right button only", motion(window, SDL_BUTTON_RMASK, 7, -3), {}},
        {"another window", motion(other, SDL_BUTTON_LMASK, 7, -3), {}},
        {"wheel away", wheel(window, 1.0f, SDL_MOUSEWHEEL_NORMAL), {0, 0, 1}},
        {"smooth wheel towards", wheel(window, -0.25f, SDL_MOUSEWHEEL_NORMAL), {0, 0, -0.25f}},
        {"flipped wheel", wheel(window, 2.0f, SDL_MOUSEWHEEL_FLIPPED), {0, 0, -2}},
        {"wheel over another window", wheel(other, 1.0f, SDL_MOUSEWHEEL_NORMAL), {}},
        {"a click alone", click, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Discards whatever an earlier case or test gathered, so that got holds this event's
        // motion alone.
        takeMouseMotion();
        gatherMouseMotion(c.event, window);
        const MouseMotion got = takeMouseMotion();
        EXPECT_EQ(got.dragX, c.expected.dragX);
        EXPECT_EQ(got.dragY, c.expected.dragY);
        EXPECT_EQ(got.wheelNotches, c.expected.wheelNotches);
        EXPECT_FALSE(windowProc(c.event, window));  // the mouse never ends the loop
    }
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(window);
}
