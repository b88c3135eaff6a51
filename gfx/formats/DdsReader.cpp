// The DDS reader; see DdsReader.h.
#include "gfx/formats/DdsReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "gfx/formats/ByteReading.h"
#include "gfx/formats/MipChain.h"

namespace gfx {

namespace {

// Packs four characters with the first in the lowest byte, matching how le32 reads them from the
// file: 'D','X','T','1' gives 0x31545844. The detour through uint8_t keeps a negative char from
// spreading its sign into the higher bytes.
constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// Header layout: offsets from the start of the file (after the 4-byte magic comes a 124-byte
// header whose pixel format block starts at header offset 72).
constexpr std::size_t kDdsHeaderEnd = 4 + 124;
// Tested against the header's flags field; the three kDdpf bits below belong to the pixel format's
// own flags, and the two kCaps2 bits to caps2.
constexpr std::uint32_t kDdsdMipMapCount = 0x20000;
constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
constexpr std::uint32_t kDdpfFourCC = 0x4;
constexpr std::uint32_t kDdpfRgb = 0x40;
constexpr std::uint32_t kCaps2Cubemap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// kRgb stores whole pixels; the other three store 4 x 4 blocks, 8 bytes each for kDxt1 and 16 for
// kDxt3 and kDxt5.
enum class DdsKind { kRgb, kDxt1, kDxt3, kDxt5 };

// One channel of an uncompressed pixel, scaled to 0..255. mask is non-zero.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint32_t max = 0;
    // A zero mask leaves max at 0, so the call operator has to return early before it divides by
    // max.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (m) {
            shift = static_cast<unsigned>(std::countr_zero(m));
            max = m >> shift;
        }
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (!mask)
            return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        // Adding max / 2 rounds to nearest. Mask 0xF8 has shift 3 and max 31, so a field of 16
        // becomes (4080 + 15) / 31 = 132. The product needs 64 bits because a mask may cover up to
        // 32 bits.
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// True when the set bits form one unbroken run. 0xFF00 shifts down to 0xFF, and 0xFF & 0x100 is 0;
// 0xF0F0 shifts to 0xF0F, and 0xF0F & 0xF10 leaves bits. For a full 32-bit mask the addition wraps
// to 0, which also passes.
bool contiguous(std::uint32_t mask) {
    if (!mask)
        return false;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Expects src to hold w * h * bytesPerPixel bytes and out.rgba to be sized already; decodeDds
// ensures both. Rows are packed without padding, so pitch must stay in step with the size computed
// there. A null a makes every pixel opaque.
void decodeRgbLevel(const std::uint8_t* src, std::uint32_t w, std::uint32_t h,
                    unsigned bytesPerPixel, const Channel& r, const Channel& g, const Channel& b,
                    const Channel* a, Image& out) {
    const std::size_t pitch = std::size_t(w) * bytesPerPixel;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = src + pitch * y;
        std::uint8_t* dst = out.rgba.data() + std::size_t(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * bytesPerPixel;
            // A 24-bit pixel is assembled from exactly three bytes, since a four-byte read would
            // run past the data at the last pixel.
            const std::uint32_t pixel =
                bytesPerPixel == 4
                    ? le32(p)
                    : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
            dst[4 * x + 0] = r(pixel);
            dst[4 * x + 1] = g(pixel);
            dst[4 * x + 2] = b(pixel);
            dst[4 * x + 3] = a ? (*a)(pixel) : 255;
        }
    }
}

// Widens 5, 6 and 5 bits to 8 by repeating the top bits at the bottom, so that full scale reaches
// 255: red 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
void expand565(std::uint16_t c, int out[3]) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

// The 16 colours of a colour block; fourColour forces the opaque four-colour mode (DXT3, DXT5).
void decodeColourBlock(const std::uint8_t* block, bool fourColour, std::uint8_t texels[16][4]) {
    const std::uint16_t c0 = le16(block), c1 = le16(block + 2);
    int palette[4][4];
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // The order of the two raw 16-bit values selects the mode. Equal values take the else branch,
    // where index 2 is the midpoint and index 3 is transparent black. In four-colour mode, ends of
    // 255 and 0 give 170 and 85 between them.
    if (fourColour || c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
            palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) {
            palette[2][k] = (palette[0][k] + palette[1][k]) / 2;
            palette[3][k] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    // Two bits per texel, row by row from the lowest bit: texel 5, at column 1 of row 1, uses bits
    // 10 and 11.
    const std::uint32_t bits = le32(block + 4);
    for (int i = 0; i < 16; ++i) {
        const int idx = (bits >> (2 * i)) & 3;
        for (int k = 0; k < 4; ++k)
            texels[i][k] = static_cast<std::uint8_t>(palette[idx][k]);
    }
}

// Overwrites only the alpha byte, so it must run after decodeColourBlock, which sets all four
// channels.
void decodeDxt5Alpha(const std::uint8_t* block, std::uint8_t texels[16][4]) {
    const int a0 = block[0], a1 = block[1];
    int alpha[8] = {a0, a1};
    // With a0 > a1 six values lie between the ends: 200 and 60 give (6 * 200 + 60) / 7 = 180 at
    // index 2. Otherwise there are four, and indices 6 and 7 are fixed at 0 and 255: 60 and 200
    // give (4 * 60 + 200) / 5 = 88 at index 2.
    if (a0 > a1) {
        for (int k = 1; k < 7; ++k)
            alpha[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    } else {
        for (int k = 1; k < 5; ++k)
            alpha[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // The 48 index bits are gathered into one integer because a 3-bit index can straddle two
    // bytes.
    std::uint64_t bits = 0;
    for (int k = 0; k < 6; ++k)
        bits |= std::uint64_t(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i)
        texels[i][3] = static_cast<std::uint8_t>(alpha[(bits >> (3 * i)) & 7]);
}

void decodeBlockLevel(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, DdsKind kind,
                      Image& out) {
    // Partly filled blocks are stored whole, so the counts round up: a width of 5 needs two
    // blocks.
    const std::uint32_t bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
    const std::size_t blockSize = kind == DdsKind::kDxt1 ? 8 : 16;
    for (std::uint32_t by = 0; by < bh; ++by)
        for (std::uint32_t bx = 0; bx < bw; ++bx) {
            const std::uint8_t* block = src + (std::size_t(by) * bw + bx) * blockSize;
            std::uint8_t texels[16][4];
            if (kind == DdsKind::kDxt1) {
                decodeColourBlock(block, false, texels);
            } else {
                // The 16-byte kinds hold alpha in the first 8 bytes and colour in the last 8.
                // Colour is decoded first because it writes 255 into every alpha, which the steps
                // below replace.
                decodeColourBlock(block + 8, true, texels);
                if (kind == DdsKind::kDxt3) {
                    for (int i = 0; i < 16; ++i) {
                        // Each byte holds two texels, the lower nibble first. Multiplying by 17
                        // maps 0..15 onto 0..255: 8 becomes 136.
                        const int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
                        texels[i][3] = static_cast<std::uint8_t>(nibble * 17);
                    }
                } else {
                    decodeDxt5Alpha(block, texels);
                }
            }
            for (int i = 0; i < 16; ++i) {
                const std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Drops the padding texels of edge blocks; at width 5 the second block supplies
                // only column 4. Without this they would land in the next row or past the buffer.
                if (x >= w || y >= h)
                    continue;
                std::memcpy(out.rgba.data() + (std::size_t(y) * w + x) * 4, texels[i], 4);
            }
        }
}

}  // namespace

DecodedTexture decodeDds(std::span<const std::uint8_t> bytes) {
    // This one check covers every fixed header read below, the furthest being caps2, which ends at
    // byte 116.
    if (bytes.size() < kDdsHeaderEnd)
        return decodeFailure("DDS: file shorter than its header");
    const std::uint8_t* p = bytes.data();
    if (le32(p) != fourCC('D', 'D', 'S', ' '))
        return decodeFailure("DDS: bad magic");
    const std::uint8_t* h = p + 4;
    if (le32(h) != 124)
        return decodeFailure("DDS: header size is not 124");
    const std::uint32_t flags = le32(h + 4);
    const std::uint32_t height = le32(h + 8);
    const std::uint32_t width = le32(h + 12);
    const std::uint32_t mipCountField = le32(h + 24);
    const std::uint8_t* pf = h + 72;
    if (le32(pf) != 32)
        return decodeFailure("DDS: pixel format size is not 32");
    const std::uint32_t pfFlags = le32(pf + 4);
    const std::uint32_t pfFourCC = le32(pf + 8);
    const std::uint32_t bitCount = le32(pf + 12);
    const std::uint32_t caps2 = le32(h + 108);

    if (width == 0 || height == 0)
        return decodeFailure("DDS: zero width or height");
    // The limit also bounds the arithmetic that follows: the largest level takes 16384 * 16384 * 4
    // = 2^30 bytes once decoded.
    if (width > kMaxTextureSide || height > kMaxTextureSide)
        return decodeFailure("DDS: larger than 16384 pixels on a side");
    if (caps2 & (kCaps2Cubemap | kCaps2Volume))
        return decodeFailure("DDS: cube maps and volume textures are not supported");

    DdsKind kind;
    unsigned bytesPerPixel = 0;
    // The four-character code is tested first, so it decides when both format flags are set.
    if (pfFlags & kDdpfFourCC) {
        if (pfFourCC == fourCC('D', 'X', 'T', '1'))
            kind = DdsKind::kDxt1;
        else if (pfFourCC == fourCC('D', 'X', 'T', '3'))
            kind = DdsKind::kDxt3;
        else if (pfFourCC == fourCC('D', 'X', 'T', '5'))
            kind = DdsKind::kDxt5;
        else
            return decodeFailure("DDS: unsupported compressed format");
    } else if (pfFlags & kDdpfRgb) {
        if (bitCount != 24 && bitCount != 32)
            return decodeFailure("DDS: only 24- and 32-bit RGB is supported");
        kind = DdsKind::kRgb;
        bytesPerPixel = bitCount / 8;
    } else {
        return decodeFailure("DDS: unsupported pixel format");
    }

    std::uint32_t masks[4] = {le32(pf + 16), le32(pf + 20), le32(pf + 24), le32(pf + 28)};
    // Masks mean something only for kRgb. An alpha flag with a zero mask counts as no alpha, and
    // the pixels come out opaque.
    const bool hasAlpha = kind == DdsKind::kRgb && (pfFlags & kDdpfAlphaPixels) && masks[3] != 0;
    if (kind == DdsKind::kRgb) {
        const std::uint64_t limit = bitCount == 32 ? 0xFFFFFFFFull : 0xFFFFFFull;
        for (int k = 0; k < (hasAlpha ? 4 : 3); ++k)
            if (!contiguous(masks[k]) || masks[k] > limit)
                return decodeFailure("DDS: channel mask is empty, split or too wide");
    }

    unsigned levels = 1;
    if ((flags & kDdsdMipMapCount) && mipCountField > 1) {
        // The bound keeps the shifts by level small as well: 16384 allows 15 levels, so the
        // largest shift is 14.
        if (mipCountField > fullMipCount(width, height))
            return decodeFailure("DDS: more mip levels than the size allows");
        levels = mipCountField;
    }

    DecodedTexture out;
    std::size_t offset = kDdsHeaderEnd;
    const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    for (unsigned level = 0; level < levels; ++level) {
        // Each side stops at 1 on its own: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        const std::uint32_t w = std::max(1u, width >> level), hgt = std::max(1u, height >> level);
        std::uint64_t size;
        if (kind == DdsKind::kRgb)
            size = std::uint64_t(w) * bytesPerPixel * hgt;
        else
            size = std::uint64_t(std::max(1u, (w + 3) / 4)) * std::max(1u, (hgt + 3) / 4) *
                   (kind == DdsKind::kDxt1 ? 8 : 16);
        // The subtraction can't wrap, because offset only advances by sizes that passed this test.
        // It comes before the resize below, so a short file is refused before memory is taken for
        // the level.
        if (size > bytes.size() - offset)
            return decodeFailure("DDS: file ends inside mip level " + std::to_string(level));
        Image img;
        img.width = w;
        img.height = hgt;
        img.rgba.resize(std::size_t(w) * hgt * 4);
        if (kind == DdsKind::kRgb)
            decodeRgbLevel(p + offset, w, hgt, bytesPerPixel, r, g, b, hasAlpha ? &a : nullptr,
                           img);
        else
            decodeBlockLevel(p + offset, w, hgt, kind, img);
        out.levels.push_back(std::move(img));
        // Levels lie back to back, largest first, so each one starts where the last ended.
        offset += static_cast<std::size_t>(size);
    }
    out.ok = true;
    return out;
}

}  // namespace gfx
