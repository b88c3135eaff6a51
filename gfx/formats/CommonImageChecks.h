// Checks of BMP, PNG, TGA and JPEG files before stb_image decodes them. stb_image never reads
// outside the bytes it is given, but it fills what a truncated BMP, TGA or JPEG lacks with zeros
// and reports success, and some malformed JPEG tables overrun its own arrays. These checks walk
// each container's own sizes and tables first, so that such a file is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gfx {

// What is wrong with the container, or empty when it is whole.
std::string containerProblem(std::span<const std::uint8_t> bytes);

}  // namespace gfx
