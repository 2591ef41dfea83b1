// The software surface's words as the pixels of each TrueColor layout a
// server may offer, as the live saver puts them: the bytes in memory for each
// pixel size, the colours in any order, wide channels filled to white, alpha
// opaque; and the layouts it cannot write refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hosts/x11/pixel_format.h"

namespace lumetra {
namespace {
struct Layout {
    const char* name;
    int depth, bitsPerPixel;
    std::uint32_t red, green, blue;
};

// Little-endian machines, as every one this is built for: the pixels in memory.
std::vector<unsigned char> converted(const Layout& layout, const std::vector<std::uint32_t>& words)
{
    PixelFormat format;
    EXPECT_TRUE(makePixelFormat(layout.depth, layout.bitsPerPixel, layout.red, layout.green, layout.blue, format));
    std::vector<unsigned char> bytes(words.size() * static_cast<std::size_t>(layout.bitsPerPixel / 8) + 4, 0xEE);
    convertRow(format, words.data(), static_cast<int>(words.size()), bytes.data());
    return bytes;
}
} // namespace

TEST(PixelFormat, EachLayoutGetsItsOwnBytes)
{
    // White, pure red, green and blue, and one colour of every channel's bits.
    const std::vector<std::uint32_t> words{0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x8040C0};
    struct Case {
        Layout layout;
        std::vector<unsigned char> bytes; // then the guard bytes, untouched
    };
    const Case cases[] = {
        {{"24 bits in 32", 24, 32, 0xFF0000, 0xFF00, 0xFF},
         {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xC0, 0x40, 0x80, 0}},
        {{"32 bits, alpha opaque", 32, 32, 0xFF0000, 0xFF00, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xC0, 0x40, 0x80, 0xFF}},
        {{"blue on top, 32 bits", 24, 32, 0xFF, 0xFF00, 0xFF0000},
         {0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0x80, 0x40, 0xC0, 0}},
        {{"24 bits packed in 3 bytes", 24, 24, 0xFF0000, 0xFF00, 0xFF},
         {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xC0, 0x40, 0x80}},
        {{"16 bits, 5-6-5", 16, 16, 0xF800, 0x7E0, 0x1F},
         {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x18, 0x82}},
        {{"15 bits, 5-5-5", 15, 16, 0x7C00, 0x3E0, 0x1F},
         {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x18, 0x41}},
        {{"30 bits, 10 each, white stays white", 30, 32, 0x3FF00000, 0xFFC00, 0x3FF},
         {0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0xF0, 0x3F, 0, 0xFC, 0x0F, 0, 0xFF, 0x03, 0, 0, 0x03, 0x07, 0x24, 0x20}},
        {{"8 bits, 3-3-2 with blue on top", 8, 8, 0x7, 0x38, 0xC0}, {0xFF, 0x07, 0x38, 0xC0, 0xD4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        const std::vector<unsigned char> bytes = converted(c.layout, words);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(c.bytes.size())), c.bytes);
        for (std::size_t i = c.bytes.size(); i < bytes.size(); ++i)
            EXPECT_EQ(bytes[i], 0xEE) << "written past the row at byte " << i;
    }
}

TEST(PixelFormat, ReadBackEachChannelKeepsItsTopBits)
{
    PixelFormat format;
    ASSERT_TRUE(makePixelFormat(16, 16, 0xF800, 0x7E0, 0x1F, format));
    EXPECT_EQ(reducedWord(format, 0xFFFFFF), 0xF8FCF8u);
    EXPECT_EQ(reducedWord(format, 0x8040C7), 0x8040C0u);
    ASSERT_TRUE(makePixelFormat(30, 32, 0x3FF00000, 0xFFC00, 0x3FF, format));
    EXPECT_EQ(reducedWord(format, 0x8040C7), 0x8040C7u) << "ten bits keep all eight";
}

TEST(PixelFormat, LayoutsItCannotWriteAreRefused)
{
    struct Case {
        Layout layout;
    };
    const Case cases[] = {
        {{"a mask with a gap", 24, 32, 0xFF00FF, 0xFF00, 0x0}},
        {{"no blue at all", 24, 32, 0xFF0000, 0xFF00, 0}},
        {{"overlapping masks", 24, 32, 0xFF0000, 0xFFFF00, 0xFF}},
        {{"12-bit pixels", 12, 12, 0xF00, 0xF0, 0xF}},
        {{"masks past the depth", 16, 16, 0xF8000, 0x7E0, 0x1F}},
        {{"a depth larger than the pixel", 24, 16, 0xF800, 0x7E0, 0x1F}},
    };
    for (const Case& c : cases) {
        PixelFormat format;
        EXPECT_FALSE(makePixelFormat(c.layout.depth, c.layout.bitsPerPixel, c.layout.red, c.layout.green,
                                     c.layout.blue, format))
            << c.layout.name;
    }
}

} // namespace lumetra
