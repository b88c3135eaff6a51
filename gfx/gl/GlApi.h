// The one way the OpenGL backend reaches OpenGL: desktop OpenGL entry points through libepoxy, or
// on Windows through the loader glad generates (loaded by WglContextSource.cpp once a context is
// current). A build for OpenGL ES 3 (a browser's WebGL2) or with another loader changes this
// header only.
#pragma once

#if defined(FLUID_GL_LOADER_GLAD)
#include <glad/gl.h>
#else
#include <epoxy/gl.h>
#endif
