// The DDS reader (our own): uncompressed RGB with 24 or 32 bits per pixel and any channel masks
// (alpha only with an alpha mask), and the block-compressed DXT1, DXT3 and DXT5, decoded in
// software; the mip levels the file holds are kept. 2D textures only: cube maps, volumes and the
// DX10 extended header are refused. Every size and offset taken from the file is checked against
// its length first, so a truncated or lying file is an error.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/formats/Image.h"

namespace gfx {

DecodedTexture decodeDds(std::span<const std::uint8_t> bytes);

}  // namespace gfx
