#include "gfx/platform/InstalledAssets.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "gfx/platform/ExecutableDirectory.h"

namespace platform {
namespace {
// Asked of the file system without opening the file: the lookup is no file operation of its
// own, only the load that follows is.
bool readable(const std::string& path) {
#ifdef _WIN32
    return _access(path.c_str(), 4) == 0;  // 4: read permission
#else
    return access(path.c_str(), R_OK) == 0;
#endif
}

// The installed copy of name when it can be read, else usualPath.
std::string installedOr(const std::string& usualPath, const char* name,
                        const std::string& programDirectory) {
    if (programDirectory.empty())
        return usualPath;
    std::string installed = programDirectory + kInstalledAssetFolder + name;
    return readable(installed) ? installed : usualPath;
}
}  // namespace

std::string assetPath(const std::string& usualPath, const char* name,
                      const std::string& programDirectory) {
    return readable(usualPath) ? usualPath : installedOr(usualPath, name, programDirectory);
}

std::string assetPath(const std::string& usualPath, const char* name) {
    // The program's folder is asked for only when the usual place fails.
    return readable(usualPath) ? usualPath : installedOr(usualPath, name, executableDirectory());
}

}  // namespace platform
