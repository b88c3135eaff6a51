// The one way the OpenGL backend reaches OpenGL: desktop OpenGL entry points through libepoxy,
// on Windows through the loader glad generates (loaded by WglContextSource.cpp once a context is
// current), or, in the WebAssembly build, OpenGL ES 3.0 (the browser's WebGL2) from emscripten's
// headers. FLUID_GL_ES tells the backend which of the two kinds it draws with where they differ.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define FLUID_GL_ES 1
// The desktop's packed-colour attribute size (ARB_vertex_array_bgra), which ES lacks: the
// backend keeps it as its mark of such an attribute and draws it as four bytes (GlDevice.cpp).
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#elif defined(FLUID_GL_LOADER_GLAD)
#include <glad/gl.h>
#define FLUID_GL_ES 0
#else
#include <epoxy/gl.h>
#define FLUID_GL_ES 0
#endif
