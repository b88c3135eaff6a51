// The OpenGL side of the start-up fault injection of the test-only program variants
// (StartupFaults.h): context creation through -Wl,--wrap=, and, once a
// context exists, the entry points of shader compilation and texture upload replaced in libepoxy's
// dispatch table by ones that can fail as a driver would. A failed compile really fails (the
// shader's text is replaced by one the compiler refuses); a failed upload is really refused (it
// is made with a negative width, which the driver answers with GL_INVALID_VALUE).
#include <SDL.h>

#include "gfx/gl/GlApi.h"
#include "tests/faults/StartupFaults.h"

namespace {

PFNGLCOMPILESHADERPROC realCompileShader = nullptr;
PFNGLTEXIMAGE2DPROC realTexImage2D = nullptr;

void compileShaderOrFail(GLuint shader) {
    if (startup_faults::operationFails(startup_faults::Kind::kCompile)) {
        const char* refused = "#version 330 core\n#error startup fault: shader refused\n";
        glShaderSource(shader, 1, &refused, nullptr);
    }
    realCompileShader(shader);
}

void texImage2DOrFail(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                      GLsizei height, GLint border, GLenum format, GLenum type,
                      const void* pixels) {
    if (startup_faults::operationFails(startup_faults::Kind::kUpload))
        width = -1;
    realTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void replaceEntryPoints() {
    if (realCompileShader)
        return;
    realCompileShader =
        reinterpret_cast<PFNGLCOMPILESHADERPROC>(SDL_GL_GetProcAddress("glCompileShader"));
    realTexImage2D = reinterpret_cast<PFNGLTEXIMAGE2DPROC>(SDL_GL_GetProcAddress("glTexImage2D"));
    if (realCompileShader)
        epoxy_glCompileShader = compileShaderOrFail;
    if (realTexImage2D)
        epoxy_glTexImage2D = texImage2DOrFail;
}

}  // namespace

extern "C" {

SDL_GLContext __real_SDL_GL_CreateContext(SDL_Window* window);

SDL_GLContext __wrap_SDL_GL_CreateContext(SDL_Window* window) {
    if (startup_faults::operationFails(startup_faults::Kind::kContext)) {
        SDL_SetError("startup fault: no OpenGL context");
        return nullptr;
    }
    SDL_GLContext context = __real_SDL_GL_CreateContext(window);
    if (context)
        replaceEntryPoints();
    return context;
}

}  // extern "C"
