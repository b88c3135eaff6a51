#include "gfx/platform/InstalledAssets.h"

#include <cstdio>

#include "gfx/platform/ExecutableDirectory.h"

namespace platform {
namespace {
bool readable(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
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
