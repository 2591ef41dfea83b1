#pragma once
// The pixels of a TrueColor visual, and the conversion of the software
// surface's words (0x00RRGGBB) into them, row by row. A 24- or 32-bit visual
// whose bytes are the surface's own takes the words as they stand (a 32-bit
// one with its alpha bits set opaque); any other TrueColor visual (15, 16 or
// 30 bits, or its colours in another order) takes each channel's top bits (or
// the byte repeated into more than eight) at its mask's place, through three
// tables of 256 entries.
#include <array>
#include <cstdint>

namespace lumetra {

struct PixelFormat {
    int bitsPerPixel = 32;           // 8, 16, 24 or 32
    std::uint32_t redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    std::uint32_t opaqueBits = 0;    // bits of the depth outside the colours: alpha
    bool surfaceWords = true;        // 32-bit pixels laid out as the surface's words
    std::array<std::uint32_t, 256> red{}, green{}, blue{};

    std::uint32_t pixelOf(std::uint32_t word) const
    {
        return red[(word >> 16) & 0xFF] | green[(word >> 8) & 0xFF] | blue[word & 0xFF] | opaqueBits;
    }
};

// False when the masks or the size of a pixel are not something this can
// write (a mask of no bits or with gaps, overlapping masks, a pixel size other
// than 8, 16, 24 or 32 bits, or masks that do not fit in it).
bool makePixelFormat(int depth, int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                     std::uint32_t blueMask, PixelFormat& format);

// Writes count surface words as pixels of the format at to, in this machine's
// byte order.
void convertRow(const PixelFormat& format, const std::uint32_t* from, int count, unsigned char* to);

// A pixel of the format read back as a surface word, each channel widened to
// eight bits with its low bits zero: what a surface word becomes after a trip
// through the visual.
std::uint32_t surfaceWordOf(const PixelFormat& format, std::uint32_t pixel);

// A surface word with each channel cut to the bits that the format keeps, as
// surfaceWordOf(pixelOf(word)) gives it.
std::uint32_t reducedWord(const PixelFormat& format, std::uint32_t word);

} // namespace lumetra
