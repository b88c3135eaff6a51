// A whole file read into memory: what a program under test wrote to its captured output, a file
// a test placed, a screenshot. Byte for byte (binary mode), so that text and images alike come
// back unchanged.
#pragma once

#include <filesystem>
#include <string>

namespace process {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace process
