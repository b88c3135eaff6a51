// The one way the OpenGL backend reaches OpenGL: desktop OpenGL entry points through libepoxy.
// A build for OpenGL ES 3 (a browser's WebGL2) or with another loader changes this header only.
#pragma once

#include <epoxy/gl.h>
