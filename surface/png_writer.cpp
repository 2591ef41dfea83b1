#include "surface/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "files/output/output_file.h"

namespace lumetra {
namespace {

// The figures are thin lines on black: no row filter at all, and zlib at
// level 3, gives the gallery's figures, docs/lumetra.png and a full-HD render
// files 2 to 47 % smaller than every filter tried on every row at level 6, in
// a quarter of the time (docs/benchmarks.md). Level 2 is larger than that on
// a full-HD figure; higher levels cost more than they save.
constexpr int compressionLevel = 3;
// Level 3's match search, tuned to these figures (deflateTune), chunk by
// chunk of rows by how much of it is black: a chunk whose bytes lie mostly in
// 8-byte groups of zeros looks at 4 earlier places for a match instead of 32,
// and every chunk takes the first match of 258 bytes instead of 32. A
// full-HD figure is 0.8 of the time and 4 % smaller; a dense one (many cycles
// in many colours) would lose 3 to 8 % of its size with 4, and looks at 6 or
// 12. A quarter of zlib's usual hash table (memory level 6) is quicker to keep
// and as good on these bytes (docs/benchmarks.md).
constexpr int memoryLevel = 6;
struct MatchSearch {
    int goodLength; // a match this long makes zlib look less far (unused by level 3's greedy search)
    int insertUpTo; // the longest match whose every place goes into the hash table
    int niceLength; // a match this long ends the search
    int chain;      // the most earlier places looked at
};
// A chunk takes the first of these whose share of busy bytes (those not in an
// all-zero 16-byte group) its own exceeds; the last takes any chunk.
struct ChunkSearch {
    std::size_t busyOneIn; // more than 1 busy byte in this many, or 0 for any chunk
    MatchSearch search;
};
constexpr ChunkSearch chunkSearches[] = {
    {2, {4, 6, 258, 12}},
    {5, {4, 4, 258, 6}},
    {0, {4, 4, 258, 4}},
};

// zlib's window, and so the most of the bytes before a band that its matches
// can reach.
constexpr std::size_t windowBytes = 32768;
// A band is about this many bytes of rows at least: a full-HD figure makes 24
// bands, enough for every core of a common machine to take a share; each band
// costs the file a few bytes where it starts anew, and its priming the time
// of hashing a window (docs/benchmarks.md). A larger image has larger bands,
// about mostBands of them: 8192 x 8192 makes 196 bands of 1 MiB, not 820.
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
// then R, G, B for each 0x00RRGGBB word.
void packRows(const SoftwareSurface& surface, int firstRow, int rows, unsigned char* out)
{
    const int width = surface.width();
    for (int y = firstRow; y < firstRow + rows; ++y) {
        const std::uint32_t* source = surface.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        *out++ = 0;
        for (int x = 0; x < width; ++x) {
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
// Adds to busy the bytes of the groups that are not all zero.
constexpr std::size_t adlerGroup = 16;
std::uint32_t adlerOf(std::uint32_t adler, const unsigned char* bytes, std::size_t count, std::size_t& busy)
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
            busy += adlerGroup;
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
        busy += span - i;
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

// What one thread keeps from band to band: the rows go through a chunk of
// about 64 KiB, and the window's worth before the next band stays at hand
// when the thread takes that band too. A thread needs this and zlib's state,
// not a band's rows or their deflate bound.
struct BandWorker {
    std::vector<unsigned char> rows; // windowBytes of the bytes before, then the chunk
    int rowsEnd = -1;                // the row after the bytes before the chunk, or -1
    unsigned char out[16384];
    // One deflate state for all the thread's bands, reset between them: its
    // quarter of a megabyte is allocated (and its pages touched) once.
    z_stream z{};
    bool started = false;
    BandWorker() = default;
    BandWorker(const BandWorker&) = delete;
    BandWorker& operator=(const BandWorker&) = delete;
    ~BandWorker()
    {
        if (started)
            deflateEnd(&z);
    }
};

constexpr std::size_t chunkBytes = 64 * 1024;

// Compresses one band: the rows before it, up to a window's worth, go in as
// the dictionary, so that the band's matches reach back across its start as
// one stream's would. The last band ends the deflate stream; every other ends
// with a full flush, on a byte boundary, where the next one carries on. The
// chunks are the band's own, whatever thread takes it, and deflate's output
// does not depend on how its input comes: every jobs writes the same bytes.
void deflateBand(const SoftwareSurface& surface, Band& band, bool last, BandWorker& worker)
{
    const std::size_t rowBytes = static_cast<std::size_t>(surface.width()) * 3 + 1;
    const std::size_t primingBytes = std::min(windowBytes, static_cast<std::size_t>(band.firstRow) * rowBytes);
    const int chunkRows = static_cast<int>(std::max<std::size_t>(1, chunkBytes / rowBytes));
    // A chunk holds the rows that reach a window back, whatever their width.
    worker.rows.resize(windowBytes + static_cast<std::size_t>(chunkRows) * rowBytes);
    unsigned char* const window = worker.rows.data();
    unsigned char* const chunk = window + windowBytes;
    if (worker.rowsEnd != band.firstRow && primingBytes > 0) {
        const int primingRows = static_cast<int>((primingBytes + rowBytes - 1) / rowBytes);
        packRows(surface, band.firstRow - primingRows, primingRows, chunk);
        std::memcpy(window + windowBytes - primingBytes,
                    chunk + static_cast<std::size_t>(primingRows) * rowBytes - primingBytes, primingBytes);
    }
    worker.rowsEnd = -1;

    z_stream& z = worker.z;
    if (!worker.started) {
        if (deflateInit2(&z, compressionLevel, Z_DEFLATED, -15, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        worker.started = true;
    } else if (deflateReset(&z) != Z_OK) {
        return;
    }
    if (primingBytes > 0 &&
        deflateSetDictionary(&z, window + windowBytes - primingBytes, static_cast<uInt>(primingBytes)) != Z_OK)
        return;

    band.length = static_cast<std::size_t>(band.rows) * rowBytes;
    band.deflated.clear();
    std::uint32_t adler = 1;
    const int end = band.firstRow + band.rows;
    for (int row = band.firstRow; row < end;) {
        const int count = std::min(chunkRows, end - row);
        const std::size_t bytes = static_cast<std::size_t>(count) * rowBytes;
        packRows(surface, row, count, chunk);
        std::size_t busy = 0;
        adler = adlerOf(adler, chunk, bytes, busy);
        // The search suits the chunk's own bytes: the same whatever thread
        // takes the band. A reset leaves level 3's, so the first chunk sets it too.
        const ChunkSearch* chosen = chunkSearches;
        while (chosen->busyOneIn != 0 && busy * chosen->busyOneIn <= bytes)
            ++chosen;
        const MatchSearch& search = chosen->search;
        if (deflateTune(&z, search.goodLength, search.insertUpTo, search.niceLength, search.chain) != Z_OK)
            return;
        row += count;
        const int flush = row < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
        z.next_in = chunk;
        z.avail_in = static_cast<uInt>(bytes);
        int status = Z_OK;
        do {
            z.next_out = worker.out;
            z.avail_out = sizeof worker.out;
            status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR)
                return;
            band.deflated.insert(band.deflated.end(), worker.out, worker.out + (sizeof worker.out - z.avail_out));
        } while (z.avail_out == 0);
        if (z.avail_in != 0 || (flush == Z_FINISH && status != Z_STREAM_END))
            return;
        // The last window's worth of the band, for the band after it.
        const std::size_t after = static_cast<std::size_t>(end - row) * rowBytes;
        if (after < windowBytes) {
            const std::size_t kept = std::min(bytes, windowBytes - after);
            std::memmove(window, window + kept, windowBytes - kept);
            std::memcpy(window + windowBytes - kept, chunk + bytes - kept, kept);
        }
    }
    worker.rowsEnd = end;
    band.adler = adler;
    band.done = true;
}

// Compresses every band on up to jobs threads, the caller's among them. A
// thread that cannot be started leaves its share to the others.
void deflateBands(const SoftwareSurface& surface, std::vector<Band>& bands, int jobs)
{
    std::atomic<std::size_t> next{0};
    // A band that finds no memory stays undone, and the write fails.
    auto work = [&] {
        BandWorker worker;
        for (std::size_t i = next.fetch_add(1); i < bands.size(); i = next.fetch_add(1)) {
            try {
                deflateBand(surface, bands[i], i + 1 == bands.size(), worker);
            } catch (const std::bad_alloc&) {
                worker.rows = {};
                worker.rowsEnd = -1;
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

    // One IDAT a band: the zlib header (32 KiB window, level 3's "fast" flag)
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
