// The program's directory on the web page: the folder of the page's file system into which
// page.js places the files that ship beside the program (shader.bin). The working directory,
// where the textures are looked for, is the file system's root.
#include <string>

#include "gfx/platform/ExecutableDirectory.h"

namespace platform {

std::string executableDirectory() {
    return "/program/";
}

}  // namespace platform
