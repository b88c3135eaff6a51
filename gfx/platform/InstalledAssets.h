// The assets of an installed program. The programs look where they always did first (the
// effects beside the program, the textures in the working directory); when a file is not there
// they take the copy of an installed tree, ../share/fluid-sph/ beside the program's folder (the
// layout `cmake --install` writes and the Debian package ships: /usr/bin and
// /usr/share/fluid-sph). A tree moved as a whole still finds its assets, and a program started
// from its build folder never looks there.
#pragma once

#include <string>

namespace platform {

// The folder, relative to the program's own folder, of an installed tree's assets.
inline constexpr const char* kInstalledAssetFolder = "../share/fluid-sph/";

// The path to open for an asset: usualPath when that file can be read; otherwise the installed
// copy of name beside the program (programDirectory, with its trailing separator) when that can
// be read; else usualPath, so that the failure names the usual place.
std::string assetPath(const std::string& usualPath, const char* name,
                      const std::string& programDirectory);

// The same, beside the running program.
std::string assetPath(const std::string& usualPath, const char* name);

}  // namespace platform
