// The executable's directory on Linux: from /proc/self/exe, else from SDL2's base path.
#include <cstddef>
#include <string>

#include <unistd.h>

#include <SDL.h>

#include "gfx/platform/ExecutableDirectory.h"

namespace platform {

std::string executableDirectory() {
    std::string path;
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        path.assign(buffer, static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            return path.substr(0, slash + 1);
    }
    if (char* base = SDL_GetBasePath()) {
        path = base;  // ends with a slash
        SDL_free(base);
        return path;
    }
    return {};
}

}  // namespace platform
