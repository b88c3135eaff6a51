// Opt-in count of OpenGL errors for long test runs. With FLUID_GL_ERRORS=1 in the environment the
// SDL context is created with the debug flag, a KHR_debug message callback counts every error the
// driver reports (glGetError after each swap where the extension is missing), swaps are counted,
// and at exit one line goes to stderr:
//   fluid: GL errors 0, frames 5400
// followed by the first few error messages as the driver worded them. Without the variable
// nothing changes: no debug flag, no callback, no line.
#pragma once

#include <cstdint>

namespace gfx::gl {

// True when FLUID_GL_ERRORS=1 is set (read once).
bool glErrorCountingWanted();
// Starts counting on the current context and registers the report at exit. Only when wanted.
void installGlErrorCounter();
// After each buffer swap: counts the frame and, without KHR_debug, drains glGetError.
void noteGlFrame();

// The figures so far, for the report and for tests.
std::uint64_t glErrorCount();
std::uint64_t glFrameCount();

}  // namespace gfx::gl
