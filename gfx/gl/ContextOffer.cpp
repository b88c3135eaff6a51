// What a probed context offers, read from OpenGL's own strings.
#include <cstdio>

#include "gfx/gl/ContextSource.h"
#include "gfx/gl/GlApi.h"

namespace gfx::gl {

// Turns the strings of the current context into an offer, so a context must be current on the
// calling thread. A null GL_RENDERER keeps the default name; a null or unparsable GL_VERSION
// leaves 0.0, which gives the lowest offer.
ContextOffer offerOfCurrentContext(bool core33) {
    ContextOffer offer;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer)
        offer.renderer = renderer;
    int major = 0, minor = 0;
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        std::sscanf(version, "%d.%d", &major, &minor);
    // Without core33 even a 4.6 context counts as 2.0.
    if (core33 && (major > 3 || (major == 3 && minor >= 3)))
        offer.vertexShaderVersion = vertexShaderVersion(3, 0);
    else if (major >= 2)
        offer.vertexShaderVersion = vertexShaderVersion(2, 0);
    else
        offer.vertexShaderVersion = vertexShaderVersion(0, 0);
    return offer;
}

}  // namespace gfx::gl
