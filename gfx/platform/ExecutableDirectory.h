// Where the running program's file lies, for the files that ship beside it.
#pragma once

#include <string>

namespace platform {

// Directory of the running executable with its trailing separator; empty when the platform
// cannot tell.
std::string executableDirectory();

}  // namespace platform
