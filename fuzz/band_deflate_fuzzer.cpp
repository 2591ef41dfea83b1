// The PNG writer's deflate on any bytes: each input is a recipe for up to
// half a megabyte of data (copied bytes, runs of one byte, noise, repeats from
// any distance, 32 KiB back among them), a prefix of it that the stream is
// primed with, and bands cut from the rest. The bands are compressed one
// after another as the writer joins them, each primed with the bytes before
// it (up to a reach the input chooses), and zlib's raw inflater, given the
// prefix as its dictionary, must give back exactly the bands' bytes and end
// where the stream ends. The same data then makes a small frame that goes
// through writePng and back through libpng, pixel for pixel.
//
// Input: a byte of flags (bit 0: write the frame too; bits 1-2: its jobs
// less one), the prefix's length (two bytes, times 4), the reach (two bytes,
// 0 for the whole window and more), the band count (a byte) and each band's
// share (a byte each), the frame's width (two bytes), then the recipe: steps
// of a kind byte and its numbers until the input ends.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_input.h"
#include "surface/band_deflate.h"
#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "tests/support/png_picture.h"

namespace lumetra {
namespace {

constexpr std::size_t window = 32768;
constexpr std::size_t mostData = std::size_t{1} << 19;
constexpr int mostBands = 12;
constexpr std::size_t mostFramePixels = std::size_t{1} << 17;

// The data from the recipe's steps.
std::vector<unsigned char> makeData(FuzzInput& input)
{
    std::vector<unsigned char> data;
    std::uint32_t noise = 0x9E3779B9u;
    while (!input.atEnd() && data.size() < mostData) {
        const std::uint8_t kind = input.byte();
        switch (kind % 6) {
        case 0: { // the next bytes as they are
            const std::size_t count = std::min<std::size_t>(input.byte() + 1u, input.left());
            for (std::size_t i = 0; i < count; ++i)
                data.push_back(input.byte());
            break;
        }
        case 1: { // a run of one byte, zero most often
            const std::size_t count = input.word() + 1u;
            const std::uint8_t value = (kind & 0x80) != 0 ? input.byte() : 0;
            data.insert(data.end(), count, value);
            break;
        }
        case 2: { // noise that no match shortens
            const std::size_t count = input.word() + 1u;
            noise ^= input.byte();
            for (std::size_t i = 0; i < count; ++i) {
                noise = noise * 1664525u + 1013904223u;
                data.push_back(static_cast<unsigned char>(noise >> 24));
            }
            break;
        }
        case 3: { // a repeat from any distance
            const std::size_t distance = input.word() + 1u;
            const std::size_t count = input.word() + 1u;
            if (distance <= data.size()) {
                for (std::size_t i = 0; i < count; ++i)
                    data.push_back(data[data.size() - distance]);
            }
            break;
        }
        case 4: { // a repeat from around the window's edge
            const std::size_t distance = window - 2 + input.byte() % 5;
            const std::size_t count = input.word() + 1u;
            if (distance <= data.size()) {
                for (std::size_t i = 0; i < count; ++i)
                    data.push_back(data[data.size() - distance]);
            }
            break;
        }
        default: { // a lit pixel or a few on black, as the figures are
            const std::size_t gap = input.word();
            data.insert(data.end(), gap, 0);
            const std::size_t lit = 3u * (1u + input.byte() % 4);
            for (std::size_t i = 0; i < lit; ++i)
                data.push_back(input.byte() | 1u);
            break;
        }
        }
    }
    if (data.size() > mostData)
        data.resize(mostData);
    return data;
}

// Raw inflate with the prefix as the dictionary: true when the stream ends
// exactly at its last byte and gives exactly expected.
bool inflatesTo(const std::vector<unsigned char>& stream, const unsigned char* prefix, std::size_t prefixLength,
                const unsigned char* expected, std::size_t expectedLength)
{
    z_stream z{};
    FUZZ_CHECK(inflateInit2(&z, -15) == Z_OK);
    if (prefixLength > 0)
        FUZZ_CHECK(inflateSetDictionary(&z, prefix, static_cast<uInt>(prefixLength)) == Z_OK);
    std::vector<unsigned char> got(expectedLength + 64);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = got.data();
    z.avail_out = static_cast<uInt>(got.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0 && z.total_out == expectedLength &&
                       std::equal(expected, expected + expectedLength, got.begin());
    if (!whole)
        std::fprintf(stderr, "inflate: %d (%s), %u of %zu bytes left, %lu of %zu out\n", result,
                     z.msg != nullptr ? z.msg : "", z.avail_in, stream.size(), z.total_out, expectedLength);
    inflateEnd(&z);
    return whole;
}

void checkFrame(const std::vector<unsigned char>& data, int width, int jobs)
{
    const std::size_t pixels = std::min(mostFramePixels, std::max<std::size_t>(1, data.size() / 3));
    // The surface takes no side past its largest.
    const int height = static_cast<int>(
        std::min<std::size_t>(MaxFramebufferSide, std::max<std::size_t>(1, pixels / static_cast<std::size_t>(width))));
    SoftwareSurface surface(width, height);
    FUZZ_CHECK(surface.width() == width && surface.height() == height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
            if (at + 2 < data.size())
                surface.setPixel(x, y, makeColour(data[at], data[at + 1], data[at + 2]));
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lumetra_band_deflate_fuzzer-" + std::to_string(getpid()) + ".png"))
            .string();
    std::string error;
    FUZZ_CHECK(writePng(surface, path, error, jobs));
    PngPicture picture;
    const bool read = readPngPicture(path, picture);
    std::filesystem::remove(path);
    FUZZ_CHECK(read);
    FUZZ_CHECK(picture.width == width && picture.height == height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* rgb = &picture.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            FUZZ_CHECK(makeColour(rgb[0], rgb[1], rgb[2]) == surface.pixelAt(x, y));
        }
    }
}

} // namespace
} // namespace lumetra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    using namespace lumetra;
    FuzzInput input(bytes, size);
    const std::uint8_t flags = input.byte();
    const std::size_t prefixWanted = std::size_t{input.word()} * 4;
    const std::size_t reachWord = input.word();
    const int bandCount = 1 + input.byte() % mostBands;
    std::vector<std::uint8_t> shares(static_cast<std::size_t>(bandCount));
    for (std::uint8_t& share : shares)
        share = input.byte();
    const int width = 1 + input.word() % 1024;
    const std::vector<unsigned char> data = makeData(input);

    // The prefix, then the bands cut from the rest by their shares (a share
    // of 0 makes an empty band).
    const std::size_t prefix = std::min(prefixWanted, data.size());
    const std::size_t rest = data.size() - prefix;
    std::vector<std::size_t> cuts = {prefix};
    unsigned total = 0;
    for (const std::uint8_t share : shares)
        total += share;
    unsigned sum = 0;
    for (int i = 0; i < bandCount; ++i) {
        sum += shares[static_cast<std::size_t>(i)];
        const std::size_t end = i + 1 == bandCount ? data.size()
                                : total == 0       ? prefix
                                                   : prefix + rest * sum / total;
        cuts.push_back(end);
    }
    // How far back a band's matches may reach: 0 is the whole window, more
    // than the window is allowed too (only its last window counts).
    const std::size_t reach = reachWord == 0 ? window + 1000 : reachWord;

    BandDeflater deflater;
    std::vector<unsigned char> stream;
    for (int i = 0; i < bandCount; ++i) {
        const std::size_t from = cuts[static_cast<std::size_t>(i)];
        const std::size_t to = cuts[static_cast<std::size_t>(i) + 1];
        const std::size_t primed = std::min(reach, from);
        std::vector<unsigned char> band;
        // Something already in the sink stays as it is.
        band.push_back(0xA5);
        deflater.deflate(data.data() + from - primed, primed, to - from, i + 1 == bandCount, band);
        FUZZ_CHECK(band.front() == 0xA5);
        stream.insert(stream.end(), band.begin() + 1, band.end());
    }
    FUZZ_CHECK(inflatesTo(stream, data.data(), prefix, data.data() + prefix, rest));

    if ((flags & 1u) != 0)
        checkFrame(data, width, 1 + ((flags >> 1) & 3));
    return 0;
}
