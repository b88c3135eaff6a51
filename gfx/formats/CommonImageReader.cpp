// BMP, PNG, TGA and JPEG through stb_image, compiled here with the settings the reader needs.
#include "gfx/formats/CommonImageReader.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
// stb's JPEG decoder uses Huffman and quantization tables that a file never defined as they lie
// in its freshly allocated state, and indexes arrays with what it finds there. Zeroed memory makes
// such a table decode every code as symbol 0 without consuming bits, instead of reading stale
// heap contents (and far outside the table).
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "gfx/formats/CommonImageChecks.h"

namespace gfx {

DecodedTexture decodeCommonImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return decodeFailure("image: empty file");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return decodeFailure("image: file too large");
    if (const std::string problem = containerProblem(bytes); !problem.empty())
        return decodeFailure(problem);
    int w = 0, h = 0, channels = 0;
    // Owned from here on: the copy below may throw std::bad_alloc, and the pixels are freed then
    // too.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4),
        stbi_image_free);
    if (!pixels)
        return decodeFailure(std::string("image: ") + stbi_failure_reason());
    if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxTextureSide ||
        std::uint32_t(h) > kMaxTextureSide)
        return decodeFailure("image: size out of range");
    DecodedTexture out;
    Image img;
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    img.rgba.assign(pixels.get(), pixels.get() + std::size_t(w) * std::size_t(h) * 4);
    out.levels.push_back(std::move(img));
    out.ok = true;
    return out;
}

}  // namespace gfx
