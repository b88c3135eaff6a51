#include "app/AppMain.h"

#include <cstdio>
#include <new>
#include <string>

#include <SDL.h>

#include "app/DisplayLoss.h"
#include "app/KeyboardState.h"
#include "app/Main.h"
#include "app/MouseEvents.h"
#include "app/ProgramWindow.h"
#include "fluid/KeyState.h"
#include "gfx/MessageBox.h"
#include "gfx/gl/SdlContextSource.h"

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
// How long the loop sleeps in the event queue at most while the window shows nothing.
constexpr int kHiddenWaitMilliseconds = 250;

// Minimised or hidden (a window manager unmaps an iconified window), the window shows nothing.
bool showsNothing(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// Every waiting event is handled before a frame is drawn; a frame runs only when none waits.
// While the window shows nothing no frame is drawn, so the simulation waits where it is, and the
// loop sleeps until an event comes (the window shown again, a key, a ping of the window manager)
// instead of turning: waking at least four times a second, it never misses a change of state.
void runLoop(SDL_Window* window) {
    SDL_Event event;
    for (;;) {
        const bool hidden = showsNothing(window);
        if (hidden ? SDL_WaitEventTimeout(&event, kHiddenWaitMilliseconds) != 0
                   : SDL_PollEvent(&event) != 0) {
            noteKeyEvent(event);
            gatherMouseMotion(event, window);
            if (windowProc(event, window))
                return;
            continue;
        }
        if (hidden)
            continue;
        if (!mainApp.update())
            closeProgramWindow(window);
        keyboardFrameDone();
    }
}
}  // namespace

int appMain() {
    setKeyStateQuery(&sdlKeyState);
    if (!registerWindowClass()) {
        showMessageBox(nullptr, "ウィンドウクラスの登録に失敗.", nullptr);
        return 0;
    }
    SDL_Window* window = nullptr;
    // Out of memory here is a window that could not be made; SDL_Quit takes one made already.
    try {
        std::string reason;
        if (!startWindowSystem(&reason)) {
            // One line of English on stderr before the message, as the other start-up failures
            // give.
            std::fprintf(stderr, "window: %s\n", reason.c_str());
        } else {
            // The OpenGL attributes choose the window's visual, so they are set before it is
            // created.
            if (gfx::prepareWindowSystem())
                window = createProgramWindow(kClientWidth, kClientHeight);
            if (!window)
                std::fprintf(stderr, "window: cannot create the window: %s\n", SDL_GetError());
        }
    } catch (const std::bad_alloc&) {
        window = nullptr;
        std::fprintf(stderr, "window: cannot create the window: out of memory\n");
    }
    if (!window) {
        stopWindowSystem();
        showMessageBox(nullptr, "ウィンドウの作成に失敗.", nullptr);
        return 0;
    }
    mainApp.hwnd = window;
    endCleanlyWhenTheDisplayIsLost();

    // After a failed start-up the window is never shown.
    if (mainApp.init(kClientWidth, kClientHeight, true)) {
        showProgramWindow(window);
        runLoop(window);
    }

    mainApp.release();
    mainApp.hwnd = nullptr;
    destroyProgramWindow(window);
    stopWindowSystem();
    setKeyStateQuery(nullptr);
    return 0;
}
