// The texture loading path; see TextureReader.h.
#include "gfx/formats/TextureReader.h"

#include <cstring>

namespace gfx {

DecodedTexture decodeTexture(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0)
        return decodeDds(bytes);
    return decodeCommonImage(bytes);
}

}  // namespace gfx
