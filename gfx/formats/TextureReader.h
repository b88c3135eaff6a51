// The texture loading path: a texture file's bytes to decoded images. DDS goes to our own reader
// (DdsReader.h), BMP, PNG, TGA and JPEG through stb_image (CommonImageReader.h); the caller
// completes the mip chain (MipChain.h). Pure functions: they never read outside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/formats/CommonImageReader.h"
#include "gfx/formats/DdsReader.h"
#include "gfx/formats/Image.h"
#include "gfx/formats/MipChain.h"

namespace gfx {

// Largest texture file read from disk.
inline constexpr std::size_t kMaxTextureFileSize = 256u << 20;

// DDS when the bytes start with "DDS ", else decodeCommonImage.
DecodedTexture decodeTexture(std::span<const std::uint8_t> bytes);

}  // namespace gfx
