// Mip chains: how many levels a size has, and the levels a file did not hold, made by averaging.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/formats/Image.h"

namespace gfx {

// Number of levels of a full mip chain for a width x height image (down to 1 x 1).
unsigned fullMipCount(std::uint32_t width, std::uint32_t height);
// Extends levels to a full chain, each new level the 2 x 2 box average of the one before
// (a side of 1 stays 1). levels must hold at least one image.
void completeMipChain(std::vector<Image>& levels);

}  // namespace gfx
