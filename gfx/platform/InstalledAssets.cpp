#include "gfx/platform/InstalledAssets.h"

#include <cstdio>

namespace platform {
namespace {
bool readable(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}
}  // namespace

std::string assetPath(const std::string& usualPath, const char* name) {
#ifdef FLUID_DATA_DIR
    if (!readable(usualPath)) {
        const std::string installed = std::string(FLUID_DATA_DIR) + "/" + name;
        if (readable(installed))
            return installed;
    }
#else
    (void)name;
    (void)readable;
#endif
    return usualPath;
}

}  // namespace platform
