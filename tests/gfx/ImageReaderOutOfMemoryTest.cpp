// The common image reader when memory runs out while it copies the decoded pixels: the
// std::bad_alloc reaches the caller (the texture loader turns it into a failed load) and the
// decoder's own pixel buffer is given back. This program replaces the global operator new, so
// that exactly that copy can be made to fail; the heap's figures (or LeakSanitizer in the
// sanitizer build) show whether the buffer was freed.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "gfx/formats/CommonImageReader.h"

namespace {
// The size of the allocation to refuse; 0 refuses none.
std::size_t refusedSize = 0;
}  // namespace

// The replacement pairs malloc with free on purpose; the warning about mismatched pairs is moot.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (size != 0 && size == refusedSize)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// An uncompressed 24-bit BMP of width x height grey pixels, rows padded to four bytes.
std::vector<std::uint8_t> greyBmp(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t row = (width * 3 + 3) & ~3u;
    const std::uint32_t pixels = row * height;
    std::vector<std::uint8_t> b(54 + pixels, 0x80);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54 + pixels);
    put32(6, 0);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;  // planes
    b[27] = 0;
    b[28] = 24;  // bits per pixel
    b[29] = 0;
    put32(30, 0);  // no compression
    put32(34, pixels);
    put32(38, 2835);
    put32(42, 2835);
    put32(46, 0);
    put32(50, 0);
    return b;
}

// Bytes the C heap holds for the program, small blocks and mapped ones alike.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(CommonImageReaderOutOfMemory, AFailedPixelCopyThrowsAndFreesTheDecodedPixels) {
    constexpr std::uint32_t kSide = 512;  // 1 MiB of RGBA: a leak stands out of the heap's noise
    const std::vector<std::uint8_t> file = greyBmp(kSide, kSide);
    ASSERT_TRUE(gfx::decodeCommonImage(file).ok);

    const std::size_t before = heapInUse();
    refusedSize = std::size_t(kSide) * kSide * 4;
    EXPECT_THROW(gfx::decodeCommonImage(file), std::bad_alloc);
    refusedSize = 0;
    const std::size_t after = heapInUse();
    // The decoder's buffer is 1 MiB; far less than that may stay behind (the heap's own noise).
    EXPECT_LT(after, before + std::size_t(kSide) * kSide)
        << "the decoded pixels were not freed: " << after - before << " bytes more in use";

    // Memory back: the same file decodes again.
    EXPECT_TRUE(gfx::decodeCommonImage(file).ok);
}

}  // namespace
