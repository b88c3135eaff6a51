// Reads a file through an ifstream in binary mode.
#include "tools/lib/process/Files.h"

#include <fstream>
#include <sstream>

namespace process {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace process
