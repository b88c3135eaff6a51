// The one way the OpenGL backend reaches OpenGL: desktop OpenGL entry points through libepoxy,
// or, in the WebAssembly build, OpenGL ES 3.0 (the browser's WebGL2) from emscripten's headers.
// FLUID_GL_ES tells the backend which of the two it draws with where they differ.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define FLUID_GL_ES 1
// The desktop's packed-colour attribute size (ARB_vertex_array_bgra), which ES lacks: the
// backend keeps it as its mark of such an attribute and draws it as four bytes (GlDevice.cpp).
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#else
#include <epoxy/gl.h>
#define FLUID_GL_ES 0
#endif
