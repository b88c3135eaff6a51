// BMP, PNG, TGA and JPEG through stb_image, after the container checks (CommonImageChecks.h);
// one level, at most kMaxTextureSide on a side.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/formats/Image.h"

namespace gfx {

DecodedTexture decodeCommonImage(std::span<const std::uint8_t> bytes);

}  // namespace gfx
