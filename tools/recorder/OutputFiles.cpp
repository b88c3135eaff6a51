// The recorder's temporary names, the rename into place and the text of a write failure.
#include "tools/recorder/OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

// Splits the final path at its last slash to form a hidden sibling name, which commitOutput later
// renames into place; "out/a.png" in process 42 gives "out/.a.png.partial-42".
std::string temporaryNameFor(const std::string& finalPath) {
    const std::size_t slash = finalPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + ".partial-" +
           std::to_string(::getpid());
}

bool commitOutput(const std::string& temporary, const std::string& final, std::string& error) {
    if (std::rename(temporary.c_str(), final.c_str()) == 0)
        return true;
    // The message is built before the temporary is removed, because a failing unlink would
    // overwrite errno.
    error = cannotWrite(final, errno);
    removeQuietly(temporary);
    return false;
}

void removeQuietly(const std::string& path) {
    ::unlink(path.c_str());
}

std::string cannotWrite(const std::string& path, int errorNumber) {
    return "cannot write \"" + path + "\": " + std::strerror(errorNumber);
}
