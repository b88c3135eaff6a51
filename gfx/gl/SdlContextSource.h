// What the OpenGL backend's SDL2 context source needs from the program around it.
//
// Start-up order in the program:
//   SDL_Init(SDL_INIT_VIDEO | ...);
//   gfx::prepareWindowSystem();                       // before the window exists
//   SDL_Window* w = SDL_CreateWindow(..., SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
//   render.init(w, 640, 480, true);                   // WindowHandle is the SDL_Window*
// The OpenGL context attributes (3.3 core, double-buffered RGB window) must be set before the
// window is created, because on X11 they choose the window's visual.
#pragma once

namespace gfx {

// Starts SDL's video subsystem if it is not running yet (SDL_Quit ends it) and sets the OpenGL
// context attributes the device needs. False, with SDL_GetError() telling why, when there is no
// video subsystem (no display).
bool prepareWindowSystem();

}  // namespace gfx
