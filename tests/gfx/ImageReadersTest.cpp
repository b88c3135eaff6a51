// The texture readers: DDS in every handled layout against hand-made files, a table of malformed
// files, truncation and corruption sweeps, the stb formats, the mip chain, and the shipped
// textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "gfx/formats/TextureReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v with its low byte first, so 124 becomes 7C 00 00 00. It overwrites and never grows the
// vector, and nothing checks the range: at + 3 must already lie inside b.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Dds::bytes sets this header flag by itself whenever mipCount is not zero, so a test only has to
// set the count.
constexpr std::uint32_t kFlagsMipCount = 0x20000;
// The pixel format flags. Uncompressed cases use kPfRgb, with kPfAlpha when the alpha channel
// counts; block-compressed cases use kPfFourCC alone.
constexpr std::uint32_t kPfAlpha = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40;

// A DDS header (128 bytes) followed by data.
struct Dds {
    // The defaults describe a valid 2 x 2 picture of 32-bit pixels that lacks only its 16 bytes of
    // data. Nothing ties the fields to each other or to data, which lets the tests below build
    // headers that contradict the file.
    std::uint32_t width = 2, height = 2, mipCount = 0, flags = 0x1007;
    std::uint32_t pfFlags = kPfRgb | kPfAlpha, fourCC = 0, bits = 32;
    // In the order red, green, blue, alpha. With these defaults a pixel reads as 0xAARRGGBB, which
    // is the form argb takes.
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::uint32_t caps2 = 0;
    Bytes data;

    // Lays the fields out as a file: four bytes of magic, a 124-byte header, then data from offset
    // 128. Words that are not written stay zero. The magic and the two size words (124 at offset
    // 4, 32 at offset 76) are fixed here, so a test that wants them wrong must change the finished
    // bytes with patched.
    Bytes bytes() const {
        Bytes b(128, 0);
        std::memcpy(b.data(), "DDS ", 4);
        put32(b, 4, 124);
        // A mipCount of 2 turns the default 0x1007 into 0x21007; a count of 0 leaves the flags as
        // the test set them.
        put32(b, 8, flags | (mipCount ? kFlagsMipCount : 0));
        put32(b, 12, height);
        put32(b, 16, width);
        put32(b, 28, mipCount);
        put32(b, 76, 32);
        put32(b, 80, pfFlags);
        put32(b, 84, fourCC);
        put32(b, 88, bits);
        for (int i = 0; i < 4; ++i)
            put32(b, 92 + 4 * i, masks[i]);
        put32(b, 108, 0x1000);
        put32(b, 112, caps2);
        b.resize(128 + data.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!data.empty())
            std::memcpy(b.data() + 128, data.data(), data.size());
        return b;
    }
};

// Puts the first character in the lowest byte, so that put32 writes the letters to the file in
// reading order: "DXT1" is 0x31545844 and is stored as 44 58 54 31. The string must hold at least
// four characters.
std::uint32_t fourCC(const char* s) {
    return std::uint32_t(s[0]) | s[1] << 8 | s[2] << 16 | std::uint32_t(s[3]) << 24;
}

// Takes pixels as 0xAARRGGBB and stores each low byte first, so 0x40102030 becomes the bytes 30 20
// 10 40: blue, green, red, alpha.
Bytes argb(std::initializer_list<std::uint32_t> pixels) {
    Bytes out;
    for (std::uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
    return out;
}

// Copies the four bytes of one texel, with row 0 at the top and no gap between rows. For x = 1, y
// = 1 in a picture 2 wide the offset is (1 * 2 + 1) * 4 = 12. Coordinates are not checked, so
// callers test the size first or know it from the file they made.
std::vector<std::uint8_t> pixel(const gfx::Image& img, std::uint32_t x, std::uint32_t y) {
    const auto* p = img.rgba.data() + (std::size_t(y) * img.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}
using Px = std::vector<std::uint8_t>;

TEST(DdsReader, Uncompressed32BitWithAlpha) {
    Dds d;
    // The first three pixels each fill one colour channel, so swapped channels show up at once.
    // The third has alpha 0 and must still keep its blue: colour is not cleared or scaled by
    // alpha. The last has four different values.
    d.data = argb({0x80FF0000, 0xFF00FF00, 0x000000FF, 0x40102030});
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(t.levels.size(), 1u);
    const auto& img = t.levels[0];
    EXPECT_EQ(img.width, 2u);
    EXPECT_EQ(pixel(img, 0, 0), (Px{255, 0, 0, 128}));
    EXPECT_EQ(pixel(img, 1, 0), (Px{0, 255, 0, 255}));
    EXPECT_EQ(pixel(img, 0, 1), (Px{0, 0, 255, 0}));
    EXPECT_EQ(pixel(img, 1, 1), (Px{0x10, 0x20, 0x30, 0x40}));
}

TEST(DdsReader, Uncompressed32BitWithoutAlphaIsOpaque) {
    Dds d;
    // The alpha mask stays at its default and the pixel's top byte is 0, so the expected 255 shows
    // that the missing flag decides, not the mask.
    d.pfFlags = kPfRgb;
    d.width = d.height = 1;
    d.data = argb({0x00102030});
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 0, 0), (Px{0x10, 0x20, 0x30, 255}));
}

TEST(DdsReader, Uncompressed32BitInBgrOrder) {
    Dds d;
    d.width = d.height = 1;
    // Swapping the red and blue masks moves red to the low byte: in 0x80302010 red is 0x10, green
    // 0x20, blue 0x30 and alpha 0x80.
    d.masks[0] = 0x000000FF;
    d.masks[2] = 0x00FF0000;
    d.data = argb({0x80302010});
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 0, 0), (Px{0x10, 0x20, 0x30, 0x80}));
}

// Three pixels of three bytes make a 9-byte row. A reader that padded rows to four bytes, as BMP
// does, would want 12 and find the file too short.
TEST(DdsReader, Uncompressed24BitRowsArePacked) {
    Dds d;
    d.width = 3;
    d.height = 1;
    d.pfFlags = kPfRgb;
    d.bits = 24;
    d.masks[3] = 0;
    d.data = {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23};  // B, G, R per pixel
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 0, 0), (Px{0x03, 0x02, 0x01, 255}));
    EXPECT_EQ(pixel(t.levels[0], 2, 0), (Px{0x23, 0x22, 0x21, 255}));
}

TEST(DdsReader, KeepsTheFileMipLevelsAndCompletesTheChain) {
    Dds d;
    d.width = 4;
    d.height = 2;
    d.mipCount = 2;
    // Level 0 is a filler of 4 x 2 pixels, 32 bytes, that puts level 1 at the right offset. The
    // check on level 1 fails if the reader steps over level 0 by the wrong amount.
    Bytes level0 = argb({1, 1, 1, 1, 1, 1, 1, 1});
    Bytes level1 = argb({0xFF00FF00, 0xFF0000FF});  // 2 x 1
    d.data = level0;
    d.data.insert(d.data.end(), level1.begin(), level1.end());
    auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(t.levels.size(), 2u);
    EXPECT_EQ(t.levels[1].width, 2u);
    EXPECT_EQ(t.levels[1].height, 1u);
    EXPECT_EQ(pixel(t.levels[1], 1, 0), (Px{0, 0, 255, 255}));
    // The decoder returns only the two levels the file holds; the 1 x 1 level is added here, made
    // from level 1. Green and blue average to 127.5 in each of their channels, which rounds up to
    // 128.
    gfx::completeMipChain(t.levels);
    ASSERT_EQ(t.levels.size(), 3u);
    EXPECT_EQ(t.levels[2].width, 1u);
    // Average of green and blue, rounded.
    EXPECT_EQ(pixel(t.levels[2], 0, 0), (Px{0, 128, 128, 255}));
}

// One DXT1 block: colour 0 pure red, colour 1 pure blue, texel indices 0, 1, 2, 3 along the top
// row.
Bytes dxt1Block(std::uint16_t c0, std::uint16_t c1) {
    // Both colours are 5-6-5 values stored low byte first. The index byte 0xE4 is 11 10 01 00 in
    // binary, and the lowest pair belongs to the leftmost texel, hence 0, 1, 2, 3. The three zero
    // bytes give the other rows index 0 throughout.
    return {static_cast<std::uint8_t>(c0),
            static_cast<std::uint8_t>(c0 >> 8),
            static_cast<std::uint8_t>(c1),
            static_cast<std::uint8_t>(c1 >> 8),
            0xE4,
            0,
            0,
            0};
}

TEST(DdsReader, Dxt1FourColourAndThreeColourBlocks) {
    Dds d;
    d.width = d.height = 4;
    d.pfFlags = kPfFourCC;
    d.fourCC = fourCC("DXT1");
    // The order of the two colours as 16-bit numbers picks the mode. Here index 2 is two thirds
    // red and one third blue, (2 * 255) / 3 = 170 and 255 / 3 = 85, and index 3 is the reverse.
    d.data = dxt1Block(0xF800, 0x001F);  // red > blue: four colours
    auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel(t.levels[0], 1, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(t.levels[0], 2, 0), (Px{170, 0, 85, 255}));
    EXPECT_EQ(pixel(t.levels[0], 3, 0), (Px{85, 0, 170, 255}));
    // A texel of the bottom row, where the index is 0, so it shows colour 0 again.
    EXPECT_EQ(pixel(t.levels[0], 0, 3), (Px{255, 0, 0, 255}));

    // In this mode index 2 is the plain mean of the two colours, 255 / 2 cut down to 127, and
    // index 3 has alpha 0.
    d.data = dxt1Block(0x001F, 0xF800);  // blue < red: three colours and transparent black
    t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 2, 0), (Px{127, 0, 127, 255}));
    EXPECT_EQ(pixel(t.levels[0], 3, 0), (Px{0, 0, 0, 0}));
}

TEST(DdsReader, Dxt3ExplicitAlpha) {
    Dds d;
    d.width = d.height = 4;
    d.pfFlags = kPfFourCC;
    d.fourCC = fourCC("DXT3");
    // Each texel has four bits of alpha, the low half of a byte first: 0x0F gives texel 0 the
    // value 15 and texel 1 the value 0, and 0xF0 gives texel 2 the value 0 and texel 3 the value
    // 15. Widening to eight bits multiplies by 17, so 15 becomes 255.
    d.data = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0};         // texel 0 alpha 15, texel 3 alpha 15 -> 255
    // DXT1 would make texel 3 transparent black with this order. Here it must be (blue + 2 * red)
    // / 3, that is red 170 and blue 85.
    const Bytes colour = dxt1Block(0x001F, 0xF800);  // four-colour mode even though c0 < c1
    d.data.insert(d.data.end(), colour.begin(), colour.end());
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(pixel(t.levels[0], 0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(pixel(t.levels[0], 1, 0)[3], 0);
    EXPECT_EQ(pixel(t.levels[0], 3, 0), (Px{170, 0, 85, 255}));
}

// A 5 x 3 picture needs two blocks side by side, since sizes round up to whole blocks of 4 x 4.
// The texels beyond the edges must be dropped, leaving 5 * 3 * 4 = 60 bytes.
TEST(DdsReader, Dxt5InterpolatedAlphaOnAnOddSize) {
    Dds d;
    d.width = 5;
    d.height = 3;
    d.pfFlags = kPfFourCC;
    d.fourCC = fourCC("DXT5");
    // Two blocks. Alpha 0 = 255, alpha 1 = 0, indices 0, 1, 2, 7 along the first row.
    Bytes block = {255, 0, 0b10001000, 0b00001110, 0, 0, 0, 0};
    // The indices take three bits each from the lowest bit up, so the third one, 2, crosses from
    // the first index byte into the second.
    const Bytes colour = dxt1Block(0xFFFF, 0x0000);
    block.insert(block.end(), colour.begin(), colour.end());
    d.data = block;
    d.data.insert(d.data.end(), block.begin(), block.end());
    const auto t = gfx::decodeDds(d.bytes());
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.levels[0].rgba.size(), 5u * 3 * 4);
    EXPECT_EQ(pixel(t.levels[0], 0, 0)[3], 255);
    EXPECT_EQ(pixel(t.levels[0], 1, 0)[3], 0);
    // With alpha 0 above alpha 1 there are six steps between them. Index 2 is 1530 / 7 = 218 and
    // index 7 is 255 / 7 = 36, both rounded down.
    EXPECT_EQ(pixel(t.levels[0], 2, 0)[3], (6 * 255) / 7);
    EXPECT_EQ(pixel(t.levels[0], 3, 0)[3], (1 * 255) / 7);
    EXPECT_EQ(pixel(t.levels[0], 4, 0)[3], 255);  // first texel of the second block
}

// One malformed file. The name becomes part of the test's name, so it must be unique in its table
// and hold only characters GoogleTest accepts there; error is a piece of the expected message, not
// the whole of it.
struct BadDds {
    const char* name;
    Bytes bytes;
    const char* error;
};

// GoogleTest finds this through the type's namespace and prints the row's name in place of a dump
// of the object's bytes.
void PrintTo(const BadDds& row, std::ostream* out) {
    *out << row.name;
}

// The 16 bytes of data fit the 2 x 2 picture exactly, so one change is enough to spoil the file
// and one byte less is already too few.
Dds goodRgba() {
    Dds d;
    d.data = argb({1, 2, 3, 4});
    return d;
}

// Changes the fields before the header is written. The parameter is a plain function pointer, so
// only lambdas that capture nothing can be passed.
Bytes mutated(void (*change)(Dds&)) {
    Dds d = goodRgba();
    change(d);
    return d.bytes();
}

Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// Overwrites a word of the finished file, which reaches the values that Dds::bytes fixes itself.
Bytes patched(std::size_t at, std::uint32_t value) {
    Bytes b = goodRgba().bytes();
    put32(b, at, value);
    return b;
}

// Several rows sit right at a limit. A width of 16385 is refused for its size, while 16384 x 16384
// passes that check and fails for want of a gigabyte of pixels. A 2 x 2 picture has two levels at
// most: a count of 2 runs out of data in level 1, but a count of 3 must be refused for the count
// itself, so that check has to come before the level 1 data is looked for.
const BadDds kBadDds[] = {
    {"Empty", {}, "shorter than its header"},
    {"HeaderCut", cut(goodRgba().bytes(), 127), "shorter than its header"},
    {"BadMagic", patched(0, fourCC("DDX ")), "bad magic"},
    {"HeaderSize", patched(4, 123), "header size"},
    {"PixelFormatSize", patched(76, 31), "pixel format size"},
    {"ZeroWidth", mutated([](Dds& d) { d.width = 0; }), "zero width"},
    {"ZeroHeight", mutated([](Dds& d) { d.height = 0; }), "zero width or height"},
    {"TooWide", mutated([](Dds& d) { d.width = 16385; }), "16384"},
    {"HugeSizeSmallFile", mutated([](Dds& d) { d.width = d.height = 16384; }),
     "file ends inside mip level 0"},
    {"CubeMap", mutated([](Dds& d) { d.caps2 = 0x200; }), "cube maps"},
    {"Volume", mutated([](Dds& d) { d.caps2 = 0x200000; }), "volume"},
    {"Dx10Header", mutated([](Dds& d) {
         d.pfFlags = kPfFourCC;
         d.fourCC = fourCC("DX10");
     }),
     "unsupported compressed"},
    {"Bits16", mutated([](Dds& d) { d.bits = 16; }), "24- and 32-bit"},
    {"NoRgbFlag", mutated([](Dds& d) { d.pfFlags = 0x20000; }), "unsupported pixel format"},
    {"SplitMask", mutated([](Dds& d) { d.masks[0] = 0x00FF00FF; }), "mask"},
    {"EmptyMask", mutated([](Dds& d) { d.masks[1] = 0; }), "mask"},
    {"MaskWiderThan24Bits", mutated([](Dds& d) {
         // The red mask lies in the top byte, outside a 24-bit pixel. The alpha mask is cleared
         // first because its default lies there too and would be a second fault.
         d.bits = 24;
         d.masks[3] = 0;
         d.masks[0] = 0xFF000000;
     }),
     "mask"},
    {"PixelsCut", mutated([](Dds& d) { d.data.pop_back(); }), "file ends inside mip level 0"},
    {"MipCountLies", mutated([](Dds& d) { d.mipCount = 2; }), "file ends inside mip level 1"},
    {"MipCountBeyondChain", mutated([](Dds& d) { d.mipCount = 3; }), "more mip levels"},
    {"Dxt1Cut", mutated([](Dds& d) {
         d.pfFlags = kPfFourCC;
         d.fourCC = fourCC("DXT1");
         d.width = d.height = 8;
         // An 8 x 8 picture takes four blocks of 8 bytes, 32 in all, so this is one byte short.
         d.data.resize(31);
     }),
     "file ends inside mip level 0"},
    {"Dxt5Cut", mutated([](Dds& d) {
         d.pfFlags = kPfFourCC;
         d.fourCC = fourCC("DXT5");
         d.width = d.height = 4;
         // One 16-byte block less its last byte.
         d.data.resize(15);
     }),
     "file ends inside mip level 0"},
};

class DdsReaderRejects : public ::testing::TestWithParam<BadDds> {};

TEST_P(DdsReaderRejects, WithAReason) {
    const auto t = gfx::decodeDds(GetParam().bytes);
    EXPECT_FALSE(t.ok);
    // A failed decode must not hand back the levels it could read: in the MipCountLies row level 0
    // is complete and still must not appear.
    EXPECT_TRUE(t.levels.empty());
    EXPECT_NE(t.error.find(GetParam().error), std::string::npos) << t.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, DdsReaderRejects, ::testing::ValuesIn(kBadDds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DdsReader, EveryTruncationIsAnError) {
    Dds d;
    d.width = d.height = 8;
    d.mipCount = 4;
    // The full chain of 8 x 8, 4 x 4, 2 x 2 and 1 x 1 is 85 pixels or 340 bytes, with nothing
    // after it. Even the last byte belongs to a level, so no shorter prefix can be a valid file.
    d.data.assign((64 + 16 + 4 + 1) * 4, 0x7F);
    const Bytes whole = d.bytes();
    ASSERT_TRUE(gfx::decodeDds(whole).ok);
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(gfx::decodeDds(std::span(whole.data(), n)).ok) << n;
}

TEST(DdsReader, CorruptHeaderWordsNeverReadPastTheFile) {
    // Every header word set to values that stress the size arithmetic; the reader must either
    // decode within the bytes given or refuse.
    const Bytes good = goodRgba().bytes();
    // Starts after the magic, because a file with a wrong magic would be refused before any size
    // is worked out.
    for (std::size_t at = 4; at < 128; at += 4)
        for (std::uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 16384u, 0x20000u}) {
            Bytes b = good;
            put32(b, at, value);
            const auto t = gfx::decodeDds(b);
            // Either outcome is allowed, since some changes are harmless: writing 0 over the mip
            // count at offset 28 leaves the good file as it was.
            if (!t.ok)
                continue;
            for (const auto& level : t.levels)
                EXPECT_EQ(level.rgba.size(), std::size_t(level.width) * level.height * 4);
        }
}

// Takes tightly packed RGBA rows, top row first, and returns the file's bytes. A format name it
// does not know gives an empty vector, not an error.
Bytes encode(const char* format, int w, int h, const std::vector<std::uint8_t>& rgba) {
    Bytes out;
    // The writer may deliver a file in several pieces, so each call appends. It takes a plain
    // function pointer, so the lambda captures nothing and gets the output vector through context.
    auto sink = [](void* context, void* data, int size) {
        auto* o = static_cast<Bytes*>(context);
        o->insert(o->end(), static_cast<std::uint8_t*>(data),
                  static_cast<std::uint8_t*>(data) + size);
    };
    const std::string f = format;
    if (f == "png") {
        stbi_write_png_to_func(sink, &out, w, h, 4, rgba.data(), w * 4);
    } else if (f == "bmp") {
        stbi_write_bmp_to_func(sink, &out, w, h, 4, rgba.data());
    } else if (f == "tga") {
        stbi_write_tga_to_func(sink, &out, w, h, 4, rgba.data());
    } else if (f == "jpg") {
        stbi_write_jpg_to_func(sink, &out, w, h, 4, rgba.data(), 100);
    }
    return out;
}

TEST(CommonImageReader, DecodesEachFormatTopRowFirst) {
    // 2 x 2: red, green / blue, white, opaque.
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                            0,   0, 255, 255, 255, 255, 255, 255};
    for (const char* format : {"png", "bmp", "tga", "jpg"}) {
        const Bytes file = encode(format, 2, 2, rgba);
        ASSERT_FALSE(file.empty()) << format;
        const auto t = gfx::decodeTexture(file);
        ASSERT_TRUE(t.ok) << format << ": " << t.error;
        ASSERT_EQ(t.levels.size(), 1u);
        EXPECT_EQ(t.levels[0].width, 2u);
        // JPEG is lossy, so its bytes may differ by up to 60, still far too little to confuse 0
        // with 255. The other formats must match exactly. Four different colours in the corners
        // would expose a flipped picture or swapped channels.
        const int tolerance = std::string(format) == "jpg" ? 60 : 0;
        for (std::size_t i = 0; i < rgba.size(); ++i)
            EXPECT_NEAR(t.levels[0].rgba[i], rgba[i], tolerance) << format << " byte " << i;
    }
}

TEST(CommonImageReader, EveryTruncationIsAnError) {
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 7);
    for (const char* format : {"png", "bmp", "tga", "jpg"}) {
        const Bytes file = encode(format, 16, 16, rgba);
        // The whole file must decode first; otherwise the failures below would prove nothing about
        // the missing bytes.
        ASSERT_TRUE(gfx::decodeTexture(file).ok) << format;
        for (std::size_t n = 0; n < file.size(); ++n)
            EXPECT_FALSE(gfx::decodeTexture(std::span(file.data(), n)).ok)
                << format << " cut at " << n;
    }
}

// A file that cannot be opened gives an empty vector without complaint. The tests notice later,
// because empty input does not decode.
Bytes readTestData(const char* name) {
    std::ifstream in(std::string(FLUID_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A 16 x 16 picture with some detail, encoded by stb_image_write.
Bytes encoded(const char* format) {
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 13);
    return encode(format, 16, 16, rgba);
}

// Where pattern starts in b (b.size() if nowhere, which withBytes refuses by throwing).
std::size_t find(const Bytes& b, std::initializer_list<std::uint8_t> pattern) {
    const auto at = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    return static_cast<std::size_t>(at - b.begin());
}

// Overwrites bytes in a copy and keeps the length. The bounds-checked at() throws when a write
// would pass the end. The tables below are built before main runs, so such an exception ends the
// program before any test starts.
Bytes withBytes(Bytes b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t v : bytes)
        b.at(at++) = v;
    return b;
}

// JPEG: the first Huffman table's 16 code counts (after FF C4, length and class byte).
Bytes jpegWithHuffmanCounts(std::uint8_t last2, std::uint8_t last) {
    // The counts begin 5 bytes after the marker's start, and 14 more reach the last two, for codes
    // of 15 and 16 bits. 200 and 100 already add up to 300 codes, whatever the other counts are.
    const Bytes b = encoded("jpg");
    return withBytes(b, find(b, {0xFF, 0xC4}) + 5 + 14, {last2, last});
}

// JPEG: the frame header's height and width (after FF C0, length and precision).
Bytes jpegWithSize(std::uint16_t width, std::uint16_t height) {
    // The file stores height before width, each high byte first, the reverse of the parameter
    // order: a width of 16384 is written as 40 00 after the height.
    const Bytes b = encoded("jpg");
    return withBytes(b, find(b, {0xFF, 0xC0}) + 5,
                     {std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                      std::uint8_t(width)});
}

// Values must be given low byte first. The offsets used below are 10 for the start of the pixels,
// 18 for width, 22 for height, 28 for bits per pixel and 30 for compression; {0x01, 0x40, 0, 0} at
// 18 makes the width 16385.
Bytes bmpWith(std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    return withBytes(encoded("bmp"), at, bytes);
}

// Works like BadDds. Where error is only "image: ", the row checks just that prefix and leaves the
// rest of the reason open.
struct BadImage {
    const char* name;
    Bytes bytes;
    const char* error;
};

void PrintTo(const BadImage& row, std::ostream* out) {
    *out << row.name;
}

// Malformed BMP, PNG, TGA and JPEG files, each refused before stb_image decodes a picture it
// cannot hold or misreads its tables. The "Found" rows are inputs the fuzz targets found
// (tests/gfx/data); the others make the same faults by hand from a good file.
const BadImage kBadImages[] = {
    // A Huffman table of more than 256 codes overran stb's tables (memory corruption).
    {"FoundJpegHuffmanTableOverflow", readTestData("jpeg-huffman-table-overflow.jpg"),
     "more than 256 codes"},
    {"JpegHuffmanTableOverflow", jpegWithHuffmanCounts(200, 100), "more than 256 codes"},
    {"JpegHuffmanTableOverflowInLastCounts", jpegWithHuffmanCounts(255, 255),
     "more than 256 codes"},
    // A picture far larger than the coded data can hold was decoded in full from zero fill.
    {"FoundJpegCodedDataTooShort", readTestData("jpeg-coded-data-too-short.jpg"),
     "too short for its picture size"},
    {"JpegLargestSizeInATinyFile", jpegWithSize(16384, 16384), "too short for its picture size"},
    {"JpegWideInATinyFile", jpegWithSize(16384, 64), "too short for its picture size"},
    // stb takes 0xFF fill bytes before the start marker; the file must still be whole.
    {"JpegFillBytesBeforeStartCut",
     [] {
         // The cut takes away the end marker, and the two fill bytes move the start marker away
         // from offset 0. The check for a whole file must therefore also work when the file does
         // not begin with the start marker.
         Bytes b = encoded("jpg");
         b.resize(b.size() / 2);
         b.insert(b.begin(), {0xFF, 0xFF});
         return b;
     }(),
     "file ends before its end marker"},
    {"JpegZeroWidth", jpegWithSize(0, 16), "image: "},
    {"JpegBeyondSideLimit", jpegWithSize(16385, 1), "image: "},
    // stb allocated the whole picture before refusing the layout: a 1 GiB allocation from 278
    // bytes.
    {"FoundBmpHugeUnsupportedLayout", readTestData("bmp-huge-unsupported-layout.bmp"),
     "compression not supported"},
    {"BmpRunLengthEncoded", bmpWith(30, {1}), "compression not supported"},
    {"BmpNegativeCompression", bmpWith(30, {0xFF, 0xFF, 0xFF, 0xFF}), "compression not supported"},
    {"BmpTwoBitsPerPixel", bmpWith(28, {2}), "bits per pixel not supported"},
    {"BmpOddBitsPerPixel", bmpWith(28, {0xFF, 0xDB}), "bits per pixel not supported"},
    {"BmpBeyondSideLimit", bmpWith(18, {0x01, 0x40, 0, 0}), "size out of range"},
    {"BmpNegativeWidth", bmpWith(18, {0xF0, 0xFF, 0xFF, 0xFF}), "size out of range"},
    {"BmpZeroHeight", bmpWith(22, {0, 0, 0, 0}), "size out of range"},
    {"BmpMostNegativeHeight", bmpWith(22, {0, 0, 0, 0x80}), "size out of range"},
    {"BmpLargestSizeInASmallFile", bmpWith(18, {0, 0x40, 0, 0, 0, 0x40, 0, 0}),
     "file ends inside the pixels"},
    {"BmpPixelsBeyondTheEnd", bmpWith(10, {0xFF, 0xFF, 0, 0}), "file ends inside the pixels"},
    // stb allocated the picture the header names (here 280 MB from 89 bytes) before inflating.
    {"FoundPngCompressedDataTooShort", readTestData("png-compressed-data-too-short.png"),
     "compressed data too short"},
    {"PngLargestSizeInASmallFile", withBytes(encoded("png"), 16, {0, 0, 0x40, 0, 0, 0, 0x40, 0}),
     "compressed data too short"},
    {"PngBeyondSideLimit", withBytes(encoded("png"), 16, {0, 0, 0x40, 0x01}), "image: "},
    {"PngChunkLongerThanTheFile", withBytes(encoded("png"), 33, {0x7F, 0xFF, 0xFF, 0xFF}),
     "file ends inside a chunk"},
    {"TgaLargestSizeInASmallFile", withBytes(encoded("tga"), 12, {0xFF, 0xFF, 0xFF, 0xFF}),
     "TGA: file ends inside the pixels"},
};

class CommonImageReaderRejects : public ::testing::TestWithParam<BadImage> {};

TEST_P(CommonImageReaderRejects, WithAReason) {
    // Goes through decodeTexture, which is given no format, so each row also depends on the bytes
    // still being recognised as the kind of file they spoil.
    const auto t = gfx::decodeTexture(GetParam().bytes);
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(t.levels.empty());
    EXPECT_NE(t.error.find(GetParam().error), std::string::npos) << t.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommonImageReaderRejects, ::testing::ValuesIn(kBadImages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommonImageReader, GoodFilesNextToTheMalformedOnesDecode) {
    // The rows above change one field of these files, so the refusals come from that field.
    for (const char* format : {"png", "bmp", "tga", "jpg"})
        EXPECT_TRUE(gfx::decodeTexture(encoded(format)).ok) << format;
    // The uncut partner of the JpegFillBytesBeforeStartCut row: fill bytes alone must not cause a
    // refusal.
    Bytes filled = encoded("jpg");
    filled.insert(filled.begin(), {0xFF, 0xFF});
    EXPECT_TRUE(gfx::decodeTexture(filled).ok);
}

// Fills and frees blocks of 1 to 96 KiB, so that the decoder's next allocations of such sizes
// find these bytes where they land.
void dirtyTheHeap(std::uint8_t value) {
    // The volatile pointer forces a real call each time. Called directly, memset could be dropped
    // by the compiler, since the blocks are freed without being read.
    static void* (*volatile fill)(void*, int, std::size_t) = std::memset;
    // All 96 blocks, about 4.5 MiB together, are held until the last one is filled. Freeing each
    // at once could hand the same memory back again and again and leave the rest of the heap
    // untouched.
    std::vector<void*> blocks;
    for (std::size_t size = 1024; size <= 96 * 1024; size += 1024)
        blocks.push_back(fill(std::malloc(size), value, size));
    for (void* block : blocks)
        std::free(block);
}

TEST(CommonImageReader, JpegTablesTheFileNeverDefinesDoNotReadStaleMemory) {
    // Found by the fuzz target: scans that use Huffman tables the file never defined. stb read
    // them from its freshly allocated state and indexed far outside its tables with what was
    // there. Whatever the heap held before, the picture decodes, and always to the same pixels.
    const Bytes file = readTestData("jpeg-undefined-huffman-table.jpg");
    // The two decodes differ only in what the heap held before them, zeros and then 0xA5, so a
    // pixel that depends on memory the decoder never set is likely to differ between them.
    dirtyTheHeap(0x00);
    const auto clean = gfx::decodeTexture(file);
    dirtyTheHeap(0xA5);
    const auto dirty = gfx::decodeTexture(file);
    ASSERT_TRUE(clean.ok) << clean.error;
    ASSERT_TRUE(dirty.ok) << dirty.error;
    EXPECT_EQ(clean.levels[0].width, 16u);
    EXPECT_EQ(clean.levels[0].rgba, dirty.levels[0].rgba);
}

// Covers bytes that match no format and an empty input, which must be refused and not read.
TEST(CommonImageReader, RejectsForeignBytes) {
    const Bytes noise = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    EXPECT_FALSE(gfx::decodeTexture(noise).ok);
    EXPECT_FALSE(gfx::decodeTexture({}).ok);
}

TEST(MipChain, GoesDownToOnePixelOnTheLongerSide) {
    EXPECT_EQ(gfx::fullMipCount(1, 1), 1u);
    EXPECT_EQ(gfx::fullMipCount(64, 64), 7u);
    EXPECT_EQ(gfx::fullMipCount(128, 2), 8u);
    // The count follows the longer side, halved and rounded down until it is 1: 5, 2, 1 gives
    // three levels. The shorter side stays at 1 once it gets there, as 128 x 2 shows with its
    // eight levels.
    EXPECT_EQ(gfx::fullMipCount(5, 3), 3u);
    std::vector<gfx::Image> levels(1);
    levels[0].width = 5;
    levels[0].height = 3;
    // Every byte is 10, so any proper average is 10 as well, and the check on the last level does
    // not depend on how the odd row and column are weighted.
    levels[0].rgba.assign(5 * 3 * 4, 10);
    gfx::completeMipChain(levels);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].width, 2u);
    EXPECT_EQ(levels[1].height, 1u);
    EXPECT_EQ(levels[2].width, 1u);
    EXPECT_EQ(levels[2].height, 1u);
    EXPECT_EQ(levels[2].rgba[0], 10);
}

// Like readTestData, but for the program's own assets; a missing file again shows up as a failed
// decode.
Bytes readAsset(const char* name) {
    std::ifstream in(std::string(FLUID_ASSET_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ShippedTextures, ParticleSpriteIsABrightRoundBlob) {
    const auto t = gfx::decodeTexture(readAsset("graph.bmp"));
    ASSERT_TRUE(t.ok) << t.error;
    const auto& img = t.levels[0];
    // Only the square shape is required, not a certain size, so the centre and the far corner are
    // worked out from the picture itself.
    EXPECT_EQ(img.width, img.height);
    EXPECT_GE(pixel(img, img.width / 2, img.height / 2)[0], 240);
    EXPECT_EQ(pixel(img, 0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(pixel(img, img.width - 1, img.height - 1), (Px{0, 0, 0, 255}));
}

TEST(ShippedTextures, ObstacleSpriteIsAnOpaqueSphereWithTransparentCorners) {
    const auto t = gfx::decodeTexture(readAsset("torvanine.dds"));
    ASSERT_TRUE(t.ok) << t.error;
    const auto& img = t.levels[0];
    EXPECT_EQ(img.width, 128u);
    EXPECT_EQ(img.height, 128u);
    // The centre must be fully opaque and the corners fully transparent, so this also shows that
    // the file's alpha channel survives the decoding.
    EXPECT_EQ(pixel(img, 64, 64)[3], 255);
    EXPECT_EQ(pixel(img, 0, 0)[3], 0);
    EXPECT_EQ(pixel(img, 127, 127)[3], 0);
    EXPECT_EQ(pixel(img, 127, 0)[3], 0);
}

}  // namespace
