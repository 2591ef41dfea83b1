#include "surface/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "files/output/output_file.h"
#include "surface/band_deflate.h"

namespace lumetra {
namespace {

// The figures are thin lines on black: no row filter at all gives the
// gallery's figures, docs/lumetra.png and a full-HD render files 2 to 47 %
// smaller than every filter tried on every row (docs/benchmarks.md). The
// bands are compressed by our own deflate (surface/band_deflate.h), which
// writes the runs of black without searching them: against zlib's level 3,
// as this writer used it before, a full-HD figure takes 0.65 of the time and
// 0.87 of the bytes, 8192 x 8192 0.46 and 0.72.

// The most of the bytes before a band that its matches can reach, and the
// rows of them that it is given.
constexpr std::size_t windowBytes = 32768;
constexpr std::size_t primingRowsMost = 2;
// A band is about this many bytes of rows at least: a full-HD figure makes 24
// bands, enough for every core of a common machine to take a share; each band
// costs the file a few bytes where it starts anew, and hashing its window
// (docs/benchmarks.md). A larger image has larger bands, about mostBands of
// them: 8192 x 8192 makes 196 bands of 1 MiB, not 820.
constexpr std::size_t bandBytes = 256 * 1024;
constexpr std::size_t mostBands = 192;

struct Band {
    int firstRow = 0;
    int rows = 0;
    std::vector<unsigned char> deflated; // a raw deflate stream, ended on a byte boundary
    uLong adler = 1;                     // of the band's own bytes
    std::size_t length = 0;              // of the band's own bytes
    bool done = false;
};

// The rows as the file holds them before compression: a filter byte (0, none)
// then R, G, B for each 0x00RRGGBB word. Where words are stored from their
// least significant byte, each pixel but a row's last is one 4-byte store of
// R, G, B and a zero that the next pixel (or row) overwrites.
void packRows(const SoftwareSurface& surface, int firstRow, int rows, unsigned char* out)
{
    const int width = surface.width();
    for (int y = firstRow; y < firstRow + rows; ++y) {
        const std::uint32_t* source = surface.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        *out++ = 0;
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 1 < width; ++x) {
                const std::uint32_t pixel = source[x];
                const std::uint32_t rgb = ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
                std::memcpy(out, &rgb, 4);
                out += 3;
            }
        }
        for (; x < width; ++x) {
            const std::uint32_t pixel = source[x];
            out[0] = static_cast<unsigned char>((pixel >> 16) & 0xFFu);
            out[1] = static_cast<unsigned char>((pixel >> 8) & 0xFFu);
            out[2] = static_cast<unsigned char>(pixel & 0xFFu);
            out += 3;
        }
    }
}

// Adler-32 as zlib defines it (RFC 1950), carried on from adler (1 to
// start), quick over the long runs of zero bytes that black makes: a zero
// leaves the first sum alone and adds it to the second, so a 16-byte group of
// zeros is one multiplication, and any other group is a plain sum and a
// weighted one, which the compiler can do side by side. The sums are kept in
// 64 bits and reduced every 2^20 bytes, far from where they could overflow.
constexpr std::size_t adlerGroup = 16;
std::uint32_t adlerOf(std::uint32_t adler, const unsigned char* bytes, std::size_t count)
{
    constexpr std::uint64_t base = 65521;
    constexpr std::size_t reduceEvery = std::size_t{1} << 20;
    std::uint64_t a = adler & 0xFFFFu;
    std::uint64_t b = adler >> 16;
    while (count > 0) {
        const std::size_t span = std::min(count, reduceEvery);
        std::size_t i = 0;
        for (; i + adlerGroup <= span; i += adlerGroup) {
            std::uint64_t any = 0;
            for (std::size_t k = 0; k < adlerGroup; k += 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + i + k, 8);
                any |= word;
            }
            b += a * adlerGroup;
            if (any == 0)
                continue;
            // Byte k of the group adds to the second sum once for itself and
            // once for each byte after it.
            std::uint32_t sum = 0;
            std::uint32_t weighted = 0;
            for (std::size_t k = 0; k < adlerGroup; ++k) {
                sum += bytes[i + k];
                weighted += static_cast<std::uint32_t>(adlerGroup - k) * bytes[i + k];
            }
            a += sum;
            b += weighted;
        }
        for (; i < span; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= base;
        b %= base;
        bytes += span;
        count -= span;
    }
    return static_cast<std::uint32_t>((b << 16) | a);
}

// What one thread keeps from band to band: the rows of a band and the window
// before it, and the deflater's tables.
struct BandWorker {
    std::vector<unsigned char> rows;
    BandDeflater deflater;
};

// Compresses one band: the two rows before it, or a window's worth where
// that is less, are packed before its own, so that the band's matches reach
// back across its start to the rows above as one stream's would (further
// back they gain these figures little: a window's worth made the bench's
// full-HD figure 0.04 % smaller, a dense one 0.6 %, and took 6 % longer).
// The last band ends the deflate stream; every other ends on a byte
// boundary, where the next one carries on. A band's bytes are the same
// whatever thread takes it: every jobs writes the same.
void deflateBand(const SoftwareSurface& surface, Band& band, bool last, BandWorker& worker)
{
    const std::size_t rowBytes = static_cast<std::size_t>(surface.width()) * 3 + 1;
    const std::size_t primingBytes =
        std::min({windowBytes, primingRowsMost * rowBytes, static_cast<std::size_t>(band.firstRow) * rowBytes});
    const int primingRows = static_cast<int>((primingBytes + rowBytes - 1) / rowBytes);
    const std::size_t before = static_cast<std::size_t>(primingRows) * rowBytes;
    band.length = static_cast<std::size_t>(band.rows) * rowBytes;
    worker.rows.resize(before + band.length);
    packRows(surface, band.firstRow - primingRows, primingRows + band.rows, worker.rows.data());
    const unsigned char* const own = worker.rows.data() + before;
    band.adler = adlerOf(1, own, band.length);
    band.deflated.clear();
    worker.deflater.deflate(own - primingBytes, primingBytes, band.length, last, band.deflated);
    band.done = true;
}

// Compresses every band on up to jobs threads, the caller's among them. A
// thread that cannot be started leaves its share to the others.
void deflateBands(const SoftwareSurface& surface, std::vector<Band>& bands, int jobs)
{
    std::atomic<std::size_t> next{0};
    // A band that finds no memory stays undone, and the write fails.
    auto work = [&] {
        // A thread whose tables find no memory leaves its share to the others.
        std::optional<BandWorker> made;
        try {
            made.emplace();
        } catch (const std::bad_alloc&) {
            return;
        }
        BandWorker& worker = *made;
        for (std::size_t i = next.fetch_add(1); i < bands.size(); i = next.fetch_add(1)) {
            try {
                deflateBand(surface, bands[i], i + 1 == bands.size(), worker);
            } catch (const std::bad_alloc&) {
                worker.rows = {};
            }
        }
    };
    const std::size_t helpers =
        static_cast<std::size_t>(std::clamp(jobs, 1, static_cast<int>(bands.size()))) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (...) {
            break;
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
}

void putUint32(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// A chunk of the file from pieces of its data: length, type, data, CRC.
struct ChunkPiece {
    const unsigned char* bytes;
    std::size_t count;
};

bool writeChunk(OutputFile& output, const char* type, std::initializer_list<ChunkPiece> pieces)
{
    std::size_t length = 0;
    for (const ChunkPiece& piece : pieces)
        length += piece.count;
    unsigned char head[8];
    putUint32(head, static_cast<std::uint32_t>(length));
    std::copy(type, type + 4, head + 4);
    uLong crc = crc32(0, head + 4, 4);
    bool ok = output.write(head, sizeof head);
    for (const ChunkPiece& piece : pieces) {
        if (piece.count == 0)
            continue;
        crc = crc32(crc, piece.bytes, static_cast<uInt>(piece.count));
        ok = ok && output.write(piece.bytes, piece.count);
    }
    unsigned char tail[4];
    putUint32(tail, static_cast<std::uint32_t>(crc));
    return ok && output.write(tail, sizeof tail);
}

bool encode(const SoftwareSurface& surface, int jobs, OutputFile& output, std::string& error)
{
    const int width = surface.width();
    const int height = surface.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);
    const std::size_t bandTarget = std::max(bandBytes, imageBytes / mostBands);
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, bandTarget / rowBytes));
    std::vector<Band> bands(static_cast<std::size_t>((height + bandRows - 1) / bandRows));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i].firstRow = static_cast<int>(i) * bandRows;
        bands[i].rows = std::min(bandRows, height - bands[i].firstRow);
    }
    deflateBands(surface, bands, jobs);
    for (const Band& band : bands) {
        if (!band.done) {
            error = "the PNG encoder ran out of memory";
            return false;
        }
    }

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    putUint32(header, static_cast<std::uint32_t>(width));
    putUint32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits a sample
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // the adaptive filters (each row says its own)
    header[12] = 0; // not interlaced
    bool ok = output.write(signature, sizeof signature) && writeChunk(output, "IHDR", {{header, sizeof header}});

    // One IDAT a band: the zlib header (32 KiB window, the "fast" flag)
    // before the first, the Adler-32 of all the bytes after the last.
    static const unsigned char zlibHeader[2] = {0x78, 0x5E};
    uLong adler = 1;
    for (std::size_t i = 0; ok && i < bands.size(); ++i) {
        const Band& band = bands[i];
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
        unsigned char trailer[4];
        putUint32(trailer, static_cast<std::uint32_t>(adler));
        const bool first = i == 0;
        const bool last = i + 1 == bands.size();
        ok = writeChunk(output, "IDAT",
                        {{zlibHeader, first ? sizeof zlibHeader : 0},
                         {band.deflated.data(), band.deflated.size()},
                         {trailer, last ? sizeof trailer : 0}});
    }
    ok = ok && writeChunk(output, "IEND", {});
    if (!ok)
        error = output.problem();
    return ok;
}

} // namespace

bool writePng(const SoftwareSurface& surface, const std::string& path, std::string& error, int jobs)
{
    if (surface.width() <= 0 || surface.height() <= 0) {
        error = "the surface has no pixels";
        return false;
    }
    OutputFile output(findOutputPlace(path, StandardOutputName::Allowed));
    if (!output.problem().empty() || !encode(surface, jobs, output, error) || !output.finish()) {
        if (!output.problem().empty())
            error = output.problem();
        return false;
    }
    return true;
}

} // namespace lumetra
