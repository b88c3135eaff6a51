// The assets of an installed program. A build configured with FLUID_DATA_DIR (the Debian
// package's: /usr/share/fluid-sph) keeps its assets there, since neither the program's folder
// (/usr/bin) nor the working directory holds them; the programs still look where they always
// did first (the effect beside the program, the textures in the working directory) and take
// the installed copy only when that file is not there. Any other build has no such folder.
#pragma once

#include <string>

namespace platform {

// The path to open for an asset: usualPath when that file exists or the build has no data
// folder; otherwise the data folder's copy of name when it exists; else usualPath, so that the
// failure names the usual place.
std::string assetPath(const std::string& usualPath, const char* name);

}  // namespace platform
