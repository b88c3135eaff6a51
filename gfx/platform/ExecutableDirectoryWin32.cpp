// The executable's directory on Windows: the module's file name cut after its last backslash.
// The path is kept in the ANSI code page, the form the C runtime's file opening takes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "gfx/platform/ExecutableDirectory.h"

namespace platform {

std::string executableDirectory() {
    // MAX_PATH first; a longer path (long-path aware systems) gets a larger buffer.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(GetModuleHandleA(nullptr), path.data(),
                                           static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace platform
