/*
 * Decides which folder screenshots go to. chooseScreenshotFolder returns an empty string for the
 * working directory, or else takes the folder from xdgPicturesFolder, which reads the user's
 * configuration and falls back to a default, and makes sure it exists.
 */
#include "scene/ScreenshotFolder.h"

#include <cerrno>
#include <fstream>

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

namespace {
// The value of XDG_PICTURES_DIR="..." in user-dirs.dirs: a shell assignment, double-quoted,
// either an absolute path or one starting with $HOME/; anything else is ignored, as the
// xdg-user-dirs tools do.
std::string picturesFromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line;
    std::string found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    // A file that cannot be opened ends the loop at once and gives an empty result. A line
    // starting with # fails the key comparison, and when several lines are valid the last one
    // wins, as in a shell.
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        const std::size_t end = line.find('"', start + key.size());
        if (end == std::string::npos)
            continue;
        const std::string value = line.substr(start + key.size(), end - start - key.size());
        // substr(5) drops "$HOME" but keeps the slash: "$HOME/Shots" with home "/home/u" becomes
        // "/home/u/Shots".
        if (value.rfind("$HOME/", 0) == 0)
            found = home + value.substr(5);
        else if (value == "$HOME")
            found = home;
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found;
}

// A path that already exists counts as success. Only the last component is created, so the parent
// folder must exist.
bool makeFolder(const std::string& path) {
#ifdef _WIN32
    return _mkdir(path.c_str()) == 0 || errno == EEXIST;
#else
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
#endif
}
}  // namespace

std::string xdgPicturesFolder(const char* home, const char* configHome) {
    if (!home || !home[0])
        return {};
    const std::string homeDir = home;
    const std::string config =
        (configHome && configHome[0]) ? std::string(configHome) : homeDir + "/.config";
    std::string folder = picturesFromUserDirs(config + "/user-dirs.dirs", homeDir);
    if (folder.empty())
        folder = homeDir + "/Pictures";
    return folder;
}

std::string chooseScreenshotFolder(bool fromMenu, bool workingDirectoryWritable, const char* home,
                                   const char* configHome) {
    if (!fromMenu && workingDirectoryWritable)
        return {};
    const std::string folder = xdgPicturesFolder(home, configHome);
    if (folder.empty() || !makeFolder(folder))
        return {};
    return folder;
}
