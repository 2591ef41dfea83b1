/*
 * Converts the surface's 0xRRGGBB words into the pixels of an X visual, and back. makePixelFormat
 * checks the visual's masks and fills a 256-entry table for each channel; convertRow then writes
 * rows in that format, copying directly where the layouts agree. surfaceWordOf goes the other way,
 * and reducedWord chains both directions to give the colour that is left after a visual with fewer
 * bits.
 */
#include "hosts/x11/pixel_format.h"

#include <bit>
#include <cstring>

namespace lumetra {
namespace {
struct Channel {
    int shift = 0;
    int bits = 0;
};

// Accepts one unbroken run of at most 16 bits. Mask 0x7E0 gives shift 5 and 6 bits, and 0x7E0 >> 5
// is 63, as it must be; 0x50 has 2 bits but shifts down to 5, not 3, and is refused.
bool channelOf(std::uint32_t mask, Channel& channel)
{
    if (mask == 0)
        return false;
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    // One run of bits: shifted down, the mask is 2^bits - 1.
    const std::uint64_t run = (std::uint64_t{1} << channel.bits) - 1;
    return (std::uint64_t{mask} >> channel.shift) == run && channel.bits <= 16;
}

// The channel's value for a byte: its top bits, or the byte repeated into the
// low bits when the channel is wider, so that white stays white.
std::uint32_t channelValue(std::uint32_t byte, const Channel& channel)
{
    std::uint32_t value = 0;
    if (channel.bits <= 8) {
        value = byte >> (8 - channel.bits);
    } else {
        // For 10 bits, byte 0xFF first gives 0xFF << 2 = 0x3FC, then left is -6 and 0xFF >> 6 = 3
        // fills the rest: 0x3FF.
        for (int filled = 0; filled < channel.bits; filled += 8) {
            const int left = channel.bits - filled - 8;
            value |= left >= 0 ? byte << left : byte >> -left;
        }
    }
    return value << channel.shift;
}

// Scales a channel back to 8 bits. The low bits a narrow channel lacks become 0, so a full 5-bit
// channel gives 31 << 3 = 248. An unusable mask gives 0.
std::uint32_t widened(std::uint32_t pixel, std::uint32_t mask)
{
    Channel channel;
    if (!channelOf(mask, channel))
        return 0;
    const std::uint32_t value = (pixel & mask) >> channel.shift;
    return channel.bits >= 8 ? value >> (channel.bits - 8) : value << (8 - channel.bits);
}
} // namespace

// Every check comes before the first write, so a refused visual leaves format as it was.
bool makePixelFormat(int depth, int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
                     std::uint32_t blueMask, PixelFormat& format)
{
    Channel red, green, blue;
    if (!channelOf(redMask, red) || !channelOf(greenMask, green) || !channelOf(blueMask, blue))
        return false;
    if ((redMask & greenMask) || (redMask & blueMask) || (greenMask & blueMask))
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    if (depth < 1 || depth > bitsPerPixel)
        return false;
    // Shifting a 32-bit value by 32 is undefined, so depth 32 gets its full mask directly.
    const std::uint32_t depthMask = depth >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << depth) - 1;
    const std::uint32_t colours = redMask | greenMask | blueMask;
    if ((colours & ~depthMask) != 0)
        return false;
    format.bitsPerPixel = bitsPerPixel;
    format.redMask = redMask;
    format.greenMask = greenMask;
    format.blueMask = blueMask;
    // A 32-bit visual's alpha must say opaque, or a compositor shows nothing.
    format.opaqueBits = depthMask & ~colours;
    format.surfaceWords = bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        format.red[byte] = channelValue(byte, red);
        format.green[byte] = channelValue(byte, green);
        format.blue[byte] = channelValue(byte, blue);
    }
    return true;
}

// The buffer at to must hold count pixels of bitsPerPixel bits, aligned for 16-bit or 32-bit words
// where those are written. A negative count writes nothing.
void convertRow(const PixelFormat& f, const std::uint32_t* from, int count, unsigned char* to)
{
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (f.surfaceWords) {
        if (f.opaqueBits == 0) {
            std::memcpy(to, from, n * 4);
            return;
        }
        auto* words = reinterpret_cast<std::uint32_t*>(to);
        for (std::size_t i = 0; i < n; ++i)
            words[i] = from[i] | f.opaqueBits;
        return;
    }
    switch (f.bitsPerPixel) {
    case 32: {
        auto* pixels = reinterpret_cast<std::uint32_t*>(to);
        for (std::size_t i = 0; i < n; ++i)
            pixels[i] = f.pixelOf(from[i]);
        break;
    }
    case 16: {
        auto* pixels = reinterpret_cast<std::uint16_t*>(to);
        for (std::size_t i = 0; i < n; ++i)
            pixels[i] = static_cast<std::uint16_t>(f.pixelOf(from[i]));
        break;
    }
    case 24:
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t pixel = f.pixelOf(from[i]);
            // The three bytes follow the host's byte order: pixel 0x112233 is stored as 33 22 11
            // on a little-endian machine and as 11 22 33 on a big-endian one.
            if constexpr (std::endian::native == std::endian::little) {
                to[3 * i] = static_cast<unsigned char>(pixel);
                to[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
                to[3 * i + 2] = static_cast<unsigned char>(pixel >> 16);
            } else {
                to[3 * i] = static_cast<unsigned char>(pixel >> 16);
                to[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
                to[3 * i + 2] = static_cast<unsigned char>(pixel);
            }
        }
        break;
    case 8:
        for (std::size_t i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(f.pixelOf(from[i]));
        break;
    // Not reached with a format that makePixelFormat filled, since it admits only the four sizes
    // above.
    default:
        break;
    }
}

std::uint32_t surfaceWordOf(const PixelFormat& f, std::uint32_t pixel)
{
    // In a 5-6-5 format, pixel 0xFFFF comes back as 0xF8FCF8.
    return (widened(pixel, f.redMask) << 16) | (widened(pixel, f.greenMask) << 8) | widened(pixel, f.blueMask);
}

std::uint32_t reducedWord(const PixelFormat& f, std::uint32_t word) { return surfaceWordOf(f, f.pixelOf(word)); }

} // namespace lumetra
