// Process entry. The one argument read is --from-menu, which the desktop entries pass: such a
// program saves its screenshots in the user's pictures folder, as does one started in a folder
// it cannot write (scene/ScreenshotFolder.h); every other argument is ignored.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/AppMain.h"

#ifndef __EMSCRIPTEN__
#include <unistd.h>

#include "scene/ScreenshotFolder.h"
#include "scene/Viewer.h"
#endif

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    bool fromMenu = false;
    for (int i = 1; i < argc; ++i)
        fromMenu = fromMenu || std::strcmp(argv[i], "--from-menu") == 0;
    static const std::string folder = chooseScreenshotFolder(
        fromMenu, ::access(".", W_OK) == 0, std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
    viewer.setScreenshotFolder(folder.c_str());
#else
    (void)argc;
    (void)argv;
#endif
    return appMain();
}
