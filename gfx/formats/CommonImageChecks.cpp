// Container checks before stb_image; see CommonImageChecks.h.
#include "gfx/formats/CommonImageChecks.h"

#include <cstdlib>
#include <cstring>

#include "gfx/formats/ByteReading.h"
#include "gfx/formats/Image.h"

namespace gfx {

namespace {

// stb_image builds each JPEG Huffman table from the table's 16 code counts into arrays of 256
// symbols without checking that the counts add up to at most 256, so a table with more codes
// writes past those arrays. Every table stb could read starts right after the two bytes
// 0xFF 0xC4 (a marker may follow any run of 0xFF fill bytes, and stb also takes a marker from
// inside entropy-coded data), so every such pair in the file is read as the start of a table
// segment: each table's counts must add up to 256 or less. Bytes past the end count as zero, as
// stb reads them. A table-like pair inside a metadata segment is checked too, which can refuse an
// odd but harmless file; that is the price of never letting a bad table through.
std::string jpegHuffmanProblem(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    auto byte = [&](std::size_t at) -> unsigned { return at < n ? b[at] : 0; };
    for (std::size_t marker = 0; marker + 1 < n; ++marker) {
        if (b[marker] != 0xFF || b[marker + 1] != 0xC4)
            continue;
        std::size_t at = marker + 2;
        long left =
            long(byte(at) << 8 | byte(at + 1)) - 2;  // segment length after its length field
        at += 2;
        while (left > 0 && at < n) {
            unsigned codes = 0;
            for (std::size_t k = 0; k < 16; ++k)
                codes += byte(at + 1 + k);
            if (codes > 256)
                return "JPEG: Huffman table with more than 256 codes";
            at += 17 + codes;
            left -= 17 + long(codes);
        }
    }
    return {};
}

// stb_image decodes a JPEG whose coded data ends early as if zeros followed, so a file of a few
// hundred bytes can claim a picture of thousands of pixels on a side and is decoded in full. Each
// 8 x 8 block of each colour component costs at least one bit of coded data (its first DC code),
// so a file holding fewer bytes after its frame header than an eighth of its block count cannot
// hold the picture it claims. The frame header is found as stb finds it: the first baseline,
// extended or progressive start-of-frame marker, walking the marker segments before it by their
// lengths and skipping stray bytes between them. Headers stb refuses are left to it.
std::string jpegCodedSizeProblem(std::span<const std::uint8_t> b, std::size_t at) {
    const std::size_t n = b.size();
    while (at < n) {
        if (b[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < n && b[at] == 0xFF)
            ++at;
        if (at + 3 > n)
            return {};
        const unsigned marker = b[at++];
        const bool segment = marker == 0xC4 || marker == 0xDB || marker == 0xDD ||
                             (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (segment) {
            at += (std::size_t(b[at]) << 8) | b[at + 1];  // the length counts its own two bytes
            continue;
        }
        if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)
            return {};
        if (at + 8 > n)
            return {};
        const std::uint32_t height = std::uint32_t(b[at + 3]) << 8 | b[at + 4],
                            width = std::uint32_t(b[at + 5]) << 8 | b[at + 6];
        const unsigned count = b[at + 7];
        if (!width || !height || (count != 1 && count != 3 && count != 4) || at + 8 + 3 * count > n)
            return {};
        unsigned h[4], v[4], hMax = 1, vMax = 1;
        for (unsigned c = 0; c < count; ++c) {
            const unsigned factors = b[at + 8 + 3 * c + 1];
            h[c] = factors >> 4;
            v[c] = factors & 15;
            if (h[c] < 1 || h[c] > 4 || v[c] < 1 || v[c] > 4)
                return {};
            hMax = std::max(hMax, h[c]);
            vMax = std::max(vMax, v[c]);
        }
        std::uint64_t blocks = 0;
        for (unsigned c = 0; c < count; ++c) {
            const std::uint64_t x = (std::uint64_t(width) * h[c] + hMax - 1) / hMax,
                                y = (std::uint64_t(height) * v[c] + vMax - 1) / vMax;
            blocks += ((x + 7) / 8) * ((y + 7) / 8);
        }
        if ((blocks + 7) / 8 > n - at)
            return "JPEG: file too short for its picture size";
        return {};
    }
    return {};
}

}  // namespace

// stb_image never reads outside the bytes it is given, but it fills what a truncated BMP, TGA or
// JPEG lacks with zeros and reports success. These checks walk each container's own sizes first,
// so that a file shorter than it says is refused. Empty when the container is whole.
std::string containerProblem(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    // No picture in any of these formats fits in fewer bytes than a TGA header.
    if (n < 18)
        return "image: file too short";
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') {
        if (n < 26)
            return "BMP: file shorter than its headers";
        const std::uint32_t dataOffset = le32(&b[10]), infoSize = le32(&b[14]);
        std::int64_t width, height;
        std::uint32_t bpp, compression = 0;
        if (infoSize == 12) {
            width = le16(&b[18]);
            height = le16(&b[20]);
            bpp = le16(&b[24]);
        } else {
            if (n < 34)
                return "BMP: file shorter than its headers";
            width = static_cast<std::int32_t>(le32(&b[18]));
            height = static_cast<std::int32_t>(le32(&b[22]));
            bpp = le16(&b[28]);
            compression = le32(&b[30]);
        }
        if (width <= 0 || height == 0 || width > kMaxTextureSide ||
            std::abs(height) > kMaxTextureSide)
            return "BMP: size out of range";
        // stb decodes uncompressed rows and bit fields only, at 1, 4, 8, 16, 24 or 32 bits per
        // pixel, but allocates the whole picture before it refuses some of the rest: refuse them
        // here, and the rows of known size must then be in the file.
        if (compression != 0 && compression != 3)
            return "BMP: compression not supported";
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return "BMP: bits per pixel not supported";
        const std::uint64_t row = (std::uint64_t(width) * bpp + 31) / 32 * 4;
        if (std::uint64_t(dataOffset) + row * std::uint64_t(std::abs(height)) > n)
            return "BMP: file ends inside the pixels";
        return {};
    }
    if (n >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        // stb allocates the whole picture its header names before it inflates the data (up to
        // 2 GiB for a file of 89 bytes). Deflate turns a byte into at most 1032, so compressed
        // data shorter than the picture's pixel bits / 8 / 1032 cannot hold it.
        std::uint64_t pictureBytes = 0, compressed = 0;
        std::size_t at = 8;
        while (at + 12 <= n) {
            const std::uint32_t length = be32(&b[at]);
            if (length > n - at - 12)
                return "PNG: file ends inside a chunk";
            const std::uint8_t* type = &b[at + 4];
            if (at == 8 && std::memcmp(type, "IHDR", 4) == 0 && length >= 10) {
                const std::uint32_t width = be32(&b[at + 8]), height = be32(&b[at + 12]);
                const unsigned depth = b[at + 16], colourType = b[at + 17];
                const unsigned channels = colourType == 2   ? 3
                                          : colourType == 4 ? 2
                                          : colourType == 6 ? 4
                                                            : 1;
                if (width <= kMaxTextureSide && height <= kMaxTextureSide && depth <= 16)
                    pictureBytes = std::uint64_t(width) * height * channels * depth / 8;
            }
            if (std::memcmp(type, "IDAT", 4) == 0)
                compressed += length;
            if (std::memcmp(type, "IEND", 4) == 0) {
                if (pictureBytes > compressed * 1032 + 1032)
                    return "PNG: compressed data too short for its picture size";
                return {};
            }
            at += 12 + std::size_t(length);
        }
        return "PNG: file ends before its last chunk";
    }
    // stb takes as JPEG whatever starts with 0xFF, any further 0xFF fill bytes and then 0xD8.
    std::size_t soi = 0;
    while (soi < n && b[soi] == 0xFF)
        ++soi;
    if (soi > 0 && soi < n && b[soi] == 0xD8) {
        if (std::string problem = jpegHuffmanProblem(b); !problem.empty())
            return problem;
        if (std::string problem = jpegCodedSizeProblem(b, soi + 1); !problem.empty())
            return problem;
        // Entropy-coded data escapes 0xFF, so an end-of-image marker after the first scan marks
        // the end of the picture.
        std::size_t at = soi + 1;
        bool scan = false;
        for (; at + 1 < n; ++at) {
            if (b[at] != 0xFF)
                continue;
            if (b[at + 1] == 0xDA)
                scan = true;
            if (scan && b[at + 1] == 0xD9)
                return {};
        }
        return "JPEG: file ends before its end marker";
    }
    // TGA has no magic; stb accepts it last. Check it when the header reads as a TGA stb takes.
    if (n >= 18) {
        const unsigned idLength = b[0], mapType = b[1], type = b[2], mapEntryBits = b[7],
                       bpp = b[16];
        const std::uint32_t mapLength = le16(&b[5]), width = le16(&b[12]), height = le16(&b[14]);
        const bool known = (type >= 1 && type <= 3) || (type >= 9 && type <= 11);
        if (known && mapType <= 1 && width && height &&
            (bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32)) {
            const std::size_t pixelBytes = (bpp + 7) / 8;
            std::uint64_t at = 18 + std::uint64_t(idLength) +
                               (mapType ? std::uint64_t(mapLength) * ((mapEntryBits + 7) / 8) : 0);
            const std::uint64_t pixels = std::uint64_t(width) * height;
            if (type <= 3) {
                if (at + pixels * pixelBytes > n)
                    return "TGA: file ends inside the pixels";
                return {};
            }
            for (std::uint64_t done = 0; done < pixels;) {  // run-length packets
                if (at >= n)
                    return "TGA: file ends inside the pixels";
                const unsigned header = b[at++];
                const unsigned count = (header & 0x7F) + 1;
                at += (header & 0x80) ? pixelBytes : pixelBytes * count;
                done += count;
            }
            if (at > n)
                return "TGA: file ends inside the pixels";
        }
    }
    return {};
}

}  // namespace gfx
