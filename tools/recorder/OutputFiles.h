// Files that appear whole or not at all: each output is written under a hidden temporary name
// in the same directory and renamed to its final name only when complete, so an interrupted
// or failed run never leaves a truncated picture or video under the name the user asked for.
#pragma once

#include <string>

// "dir/.name.partial-<pid>" beside "dir/name".
std::string temporaryNameFor(const std::string& finalPath);

// Renames temporary to final (replacing an older file of that name). False with a one-line
// message naming the final path on failure; temporary is then removed.
bool commitOutput(const std::string& temporary, const std::string& final, std::string& error);

// Removes path if it exists; errors are ignored (used while cleaning up after a failure).
void removeQuietly(const std::string& path);

// "cannot write \"path\": reason" with reason from errno.
std::string cannotWrite(const std::string& path, int errorNumber);
