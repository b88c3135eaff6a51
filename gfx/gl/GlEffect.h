// Effects on the OpenGL device: the effect file's passes compiled into programs at load;
// parameters are kept and sent to the pass's program at beginPass and commitChanges, as the
// original effect system did.
#pragma once

#include "gfx/GraphicsApi.h"

namespace gfx::gl {

// Reads the effect file at path and compiles every pass of every technique on device (an
// OpenGL device). On failure *errors, when errors is not null, holds the reader's or the
// compiler's text.
Result createEffect(Device* device, const char* path, Effect** effect, Buffer** errors);

}  // namespace gfx::gl
