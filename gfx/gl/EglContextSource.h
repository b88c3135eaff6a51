// The OpenGL backend's headless context source: EGL on Mesa's surfaceless platform
// (EGL_PLATFORM_SURFACELESS_MESA through eglGetPlatformDisplayEXT), an OpenGL 3.3 core context
// with no window, no X server and no DISPLAY. The device draws into its own framebuffer as
// always, so every frame can be read back (ReadBackBuffer.h); there is nothing to show it on.
//
// A library built with EglContextSource.cpp takes its contexts from here. The window handle
// given to Render::init names nothing and is not looked at, but must not be null:
//   std::string missing;
//   if (!gfx::headlessContextAvailable(missing)) { report missing; }
//   render.init(gfx::kHeadlessWindow, 640, 480, true);
#pragma once

#include <string>

#include "gfx/GraphicsApi.h"

namespace gfx {

// The window handle a headless program passes where a window is wanted.
extern const WindowHandle kHeadlessWindow;

// Tries everything a headless device needs (the EGL library, the surfaceless platform, desktop
// OpenGL, a 3.3 core context) and leaves nothing running. False, with missing set to one line
// naming the first thing that is not there, when a device could not start.
bool headlessContextAvailable(std::string& missing);

}  // namespace gfx
