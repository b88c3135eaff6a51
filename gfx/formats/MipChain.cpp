// Mip chains; see MipChain.h.
#include "gfx/formats/MipChain.h"

#include <algorithm>

namespace gfx {

// Works out how long a mip chain must be and builds the levels that are absent. The length follows
// the larger side, halved with rounding down until it is 1, so 5 x 2 goes 5, 2, 1 and gives three
// levels. completeMipChain takes that as its target and makes each new level from the last one in
// the vector.
unsigned fullMipCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t side = std::max(width, height);
    unsigned n = 1;
    while (side > 1) {
        side >>= 1;
        ++n;
    }
    return n;
}

void completeMipChain(std::vector<Image>& levels) {
    if (levels.empty())
        return;
    const unsigned total = fullMipCount(levels[0].width, levels[0].height);
    while (levels.size() < total) {
        // src points into levels, so it is valid only until the push_back below, which may
        // reallocate.
        const Image& src = levels.back();
        Image dst;
        dst.width = std::max(1u, src.width / 2);
        dst.height = std::max(1u, src.height / 2);
        dst.rgba.resize(std::size_t(dst.width) * dst.height * 4);
        for (std::uint32_t y = 0; y < dst.height; ++y)
            for (std::uint32_t x = 0; x < dst.width; ++x) {
                // The clamp matters for a side of 1, where 2 * x + 1 would be 1 and is pulled back
                // to 0.
                const std::uint32_t x0 = std::min(src.width - 1, 2 * x),
                                    x1 = std::min(src.width - 1, 2 * x + 1);
                const std::uint32_t y0 = std::min(src.height - 1, 2 * y),
                                    y1 = std::min(src.height - 1, 2 * y + 1);
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](std::uint32_t sx, std::uint32_t sy) {
                        return unsigned(src.rgba[(std::size_t(sy) * src.width + sx) * 4 + k]);
                    };
                    // Adding 2 rounds to nearest: samples 0, 0, 1, 1 give 4 / 4 = 1, not 0.
                    dst.rgba[(std::size_t(y) * dst.width + x) * 4 + k] = static_cast<std::uint8_t>(
                        (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        levels.push_back(std::move(dst));
    }
}

}  // namespace gfx
