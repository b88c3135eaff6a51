// Decoded textures: what the texture readers make of a file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

// Largest width or height accepted from any file.
inline constexpr std::uint32_t kMaxTextureSide = 16384;

// Four bytes per pixel, in the order R, G, B, A; rows top to bottom.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

struct DecodedTexture {
    bool ok = false;
    std::vector<Image> levels;  // level 0 is the full size, each next one half as large
    std::string error;
};

// A failed decode with its reason.
inline DecodedTexture decodeFailure(std::string what) {
    DecodedTexture d;
    d.error = std::move(what);
    return d;
}

}  // namespace gfx
