#include "surface/band_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace lumetra {
namespace {

constexpr std::size_t windowBytes = 32768;
constexpr unsigned hashBits = 15;
constexpr int minMatch = 3;
constexpr int maxMatch = 258;
// Greedy, as zlib's fastest levels: the first match as long as niceLength
// ends the search, which looks at no more than chainLength earlier places;
// the places inside a match up to insertUpTo long go into the hash too.
constexpr int chainLength = 8;
constexpr int niceLength = 258;
constexpr int insertUpTo = 4;
// A run of zeros at least this long, after a zero, is written as matches one
// byte back without a search.
constexpr std::size_t zeroRunBytes = 4;
// Symbols a block; each block has its own Huffman codes.
constexpr std::size_t blockSymbols = 16384;

constexpr int litLenCodes = 286;
constexpr int distanceCodes = 30;
constexpr int lengthCodes = 19;
constexpr int endOfBlock = 256;

struct Tables {
    std::array<std::uint16_t, maxMatch + 1> lengthCode{}; // by length, 257 to 285
    std::array<std::uint16_t, 29> lengthBase{};
    std::array<std::uint8_t, 29> lengthExtra{};
    std::array<std::uint16_t, distanceCodes> distanceBase{};
    std::array<std::uint8_t, distanceCodes> distanceExtra{};
    std::array<std::uint8_t, lengthCodes> lengthOrder{};
};

constexpr Tables makeTables()
{
    Tables t;
    constexpr std::uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int i = 0; i < 29; ++i) {
        t.lengthBase[i] = lengthBase[i];
        t.lengthExtra[i] = lengthExtra[i];
    }
    for (int i = 0; i < 28; ++i) {
        for (int length = lengthBase[i]; length < lengthBase[i] + (1 << lengthExtra[i]) && length <= maxMatch; ++length)
            t.lengthCode[length] = static_cast<std::uint16_t>(257 + i);
    }
    t.lengthCode[maxMatch] = 285;
    for (int code = 0; code < distanceCodes; ++code) {
        const int extra = code < 4 ? 0 : code / 2 - 1;
        t.distanceExtra[code] = static_cast<std::uint8_t>(extra);
        t.distanceBase[code] =
            static_cast<std::uint16_t>(code < 4 ? code + 1 : ((2 + (code & 1)) << extra) + 1);
    }
    constexpr std::uint8_t order[lengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < lengthCodes; ++i)
        t.lengthOrder[i] = order[i];
    return t;
}

constexpr Tables tables = makeTables();

int distanceCode(unsigned distance)
{
    const unsigned d = distance - 1;
    if (d < 4)
        return static_cast<int>(d);
    const int width = std::bit_width(d);
    return 2 * (width - 1) + static_cast<int>((d >> (width - 2)) & 1u);
}

std::uint32_t hashAt(const unsigned char* p)
{
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - hashBits);
}

// How many bytes from a and b are the same, up to most; b + most is within
// the bytes.
int matchLength(const unsigned char* a, const unsigned char* b, int most)
{
    int length = 0;
    while (length + 8 <= most) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        // The first byte that differs is the lowest set one of x ^ y where
        // words are loaded from their least significant byte, the highest
        // where they are loaded from their most significant.
        if (x != y) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y)
                                                                       : std::countl_zero(x ^ y);
            return length + bit / 8;
        }
        length += 8;
    }
    while (length < most && a[length] == b[length])
        ++length;
    return length;
}

// The canonical codes of the lengths (RFC 1951, 3.2.2), bit-reversed to be
// written from the least significant bit.
template <int n>
void canonicalCodes(const std::array<std::uint8_t, n>& lengths, std::array<std::uint16_t, n>& codes)
{
    std::array<int, 16> count{};
    for (int i = 0; i < n; ++i)
        ++count[lengths[i]];
    count[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int length = lengths[i];
        if (length == 0) {
            codes[i] = 0;
            continue;
        }
        unsigned value = static_cast<unsigned>(next[length]++);
        unsigned reversed = 0;
        for (int b = 0; b < length; ++b) {
            reversed = (reversed << 1) | (value & 1u);
            value >>= 1;
        }
        codes[i] = static_cast<std::uint16_t>(reversed);
    }
}

} // namespace

void huffmanCodeLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths)
{
    constexpr int most = litLenCodes;
    std::array<std::uint32_t, most> frequency{};
    std::copy(frequencies, frequencies + count, frequency.begin());
    int used = 0;
    for (int i = 0; i < count; ++i)
        used += frequency[static_cast<std::size_t>(i)] != 0;
    for (int i = 0; used < 2 && i < count; ++i) {
        if (frequency[static_cast<std::size_t>(i)] == 0) {
            frequency[static_cast<std::size_t>(i)] = 1;
            ++used;
        }
    }
    std::array<int, most> leaves{};
    int leafCount = 0;
    for (int i = 0; i < count; ++i) {
        if (frequency[static_cast<std::size_t>(i)] != 0)
            leaves[static_cast<std::size_t>(leafCount++)] = i;
    }
    const auto freq = [&](int symbol) { return frequency[static_cast<std::size_t>(symbol)]; };
    for (;;) {
        std::sort(leaves.begin(), leaves.begin() + leafCount,
                  [&](int a, int b) { return freq(a) != freq(b) ? freq(a) < freq(b) : a < b; });
        // Two queues: the leaves in order, then the nodes as they are made,
        // which come in order of weight too.
        std::array<std::uint64_t, 2 * most> weight{};
        std::array<int, 2 * most> parent{};
        for (int k = 0; k < leafCount; ++k)
            weight[static_cast<std::size_t>(k)] = freq(leaves[static_cast<std::size_t>(k)]);
        int nextLeaf = 0;
        int nextNode = leafCount;
        int made = leafCount;
        const auto take = [&] {
            const auto leaf = static_cast<std::size_t>(nextLeaf);
            const auto node = static_cast<std::size_t>(nextNode);
            if (nextLeaf < leafCount && (nextNode >= made || weight[leaf] <= weight[node]))
                return nextLeaf++;
            return nextNode++;
        };
        while (made < 2 * leafCount - 1) {
            const int a = take();
            const int b = take();
            const auto first = static_cast<std::size_t>(a);
            const auto second = static_cast<std::size_t>(b);
            weight[static_cast<std::size_t>(made)] = weight[first] + weight[second];
            parent[first] = made;
            parent[second] = made;
            ++made;
        }
        std::array<int, 2 * most> depth{};
        int deepest = 0;
        for (int k = made - 2; k >= 0; --k) {
            const auto node = static_cast<std::size_t>(k);
            depth[node] = depth[static_cast<std::size_t>(parent[node])] + 1;
            if (k < leafCount)
                deepest = std::max(deepest, depth[static_cast<std::size_t>(k)]);
        }
        if (deepest <= maxBits) {
            std::fill(lengths, lengths + count, std::uint8_t{0});
            for (std::size_t k = 0; k < static_cast<std::size_t>(leafCount); ++k)
                lengths[leaves[k]] = static_cast<std::uint8_t>(depth[k]);
            return;
        }
        for (int k = 0; k < leafCount; ++k) {
            std::uint32_t& f = frequency[static_cast<std::size_t>(leaves[static_cast<std::size_t>(k)])];
            f = std::max<std::uint32_t>(1, f / 2);
        }
    }
}

BandDeflater::BandDeflater() : head(std::size_t{1} << hashBits, -1), chain(windowBytes, -1)
{
    symbols.reserve(blockSymbols);
}

void BandDeflater::flushBits()
{
    while (bitCount > 0) {
        (*out)[used++] = static_cast<unsigned char>(bitBuffer);
        bitBuffer >>= 8;
        bitCount = bitCount >= 8 ? bitCount - 8 : 0;
    }
    bitBuffer = 0;
}

void BandDeflater::insert(const unsigned char* bytes, std::size_t at)
{
    const std::uint32_t h = hashAt(bytes + at);
    chain[at & (windowBytes - 1)] = head[h];
    head[h] = static_cast<std::int32_t>(at);
}

inline BandDeflater::Symbol BandDeflater::match(int length, unsigned distance)
{
    const std::uint16_t code = tables.lengthCode[static_cast<std::size_t>(length)];
    const int d = distanceCode(distance);
    return {code, static_cast<std::uint8_t>(length - tables.lengthBase[code - 257u]), static_cast<std::uint8_t>(d),
            static_cast<std::uint16_t>(distance - tables.distanceBase[static_cast<std::size_t>(d)])};
}

void BandDeflater::writeBlock(bool final)
{
    // Room for the codes' description and the longest symbols: 15 bits for
    // a length, 5 more of it, 15 for a distance and 13 more. The description
    // is at most its counts, the code lengths' code and each of the 316 code
    // lengths as a code of 7 bits and 7 more; with up to 31 bits not yet
    // written before it, the end of the block after it, and then the empty
    // stored block that may end the band (3 bits, the rest of a byte, 4
    // bytes), it fits in the room beside the symbols'.
    constexpr std::size_t room = 1024 + 16;
    constexpr std::size_t descriptionBits = 3 + 5 + 5 + 4 + 3 * lengthCodes + 14 * (litLenCodes + distanceCodes);
    static_assert((31 + descriptionBits + 15 + 3 + 7) / 8 + 4 <= room);
    out->resize(used + room + symbols.size() * 6);
    std::array<std::uint32_t, litLenCodes> litLenFrequency{};
    std::array<std::uint32_t, distanceCodes> distanceFrequency{};
    for (const Symbol& s : symbols) {
        ++litLenFrequency[s.litLen];
        if (s.distance != noDistance)
            ++distanceFrequency[s.distance];
    }
    litLenFrequency[endOfBlock] = 1;
    std::array<std::uint8_t, litLenCodes> litLenLengths{};
    std::array<std::uint8_t, distanceCodes> distanceLengths{};
    huffmanCodeLengths(litLenFrequency.data(), litLenCodes, 15, litLenLengths.data());
    huffmanCodeLengths(distanceFrequency.data(), distanceCodes, 15, distanceLengths.data());
    int litLenCount = litLenCodes;
    while (litLenCount > 257 && litLenLengths[static_cast<std::size_t>(litLenCount - 1)] == 0)
        --litLenCount;
    int distanceCount = distanceCodes;
    while (distanceCount > 1 && distanceLengths[static_cast<std::size_t>(distanceCount - 1)] == 0)
        --distanceCount;

    // The lengths of both codes as one sequence, its runs shortened
    // (16: the last length 3 to 6 times more, 17 and 18: 3 to 10 and 11 to
    // 138 zeros).
    std::array<std::uint8_t, litLenCodes + distanceCodes> all{};
    int allCount = 0;
    for (int i = 0; i < litLenCount; ++i)
        all[static_cast<std::size_t>(allCount++)] = litLenLengths[static_cast<std::size_t>(i)];
    for (int i = 0; i < distanceCount; ++i)
        all[static_cast<std::size_t>(allCount++)] = distanceLengths[static_cast<std::size_t>(i)];
    struct Run {
        std::uint8_t symbol;
        std::uint8_t extra;
    };
    std::array<Run, litLenCodes + distanceCodes> runs{};
    int runCount = 0;
    for (int i = 0; i < allCount;) {
        const std::uint8_t length = all[static_cast<std::size_t>(i)];
        int same = 1;
        while (i + same < allCount && all[static_cast<std::size_t>(i + same)] == length)
            ++same;
        i += same;
        if (length == 0) {
            while (same >= 11) {
                const int take = std::min(same, 138);
                runs[static_cast<std::size_t>(runCount++)] = {18, static_cast<std::uint8_t>(take - 11)};
                same -= take;
            }
            if (same >= 3) {
                runs[static_cast<std::size_t>(runCount++)] = {17, static_cast<std::uint8_t>(same - 3)};
                same = 0;
            }
        } else {
            runs[static_cast<std::size_t>(runCount++)] = {length, 0};
            --same;
            while (same >= 3) {
                const int take = std::min(same, 6);
                runs[static_cast<std::size_t>(runCount++)] = {16, static_cast<std::uint8_t>(take - 3)};
                same -= take;
            }
        }
        for (; same > 0; --same)
            runs[static_cast<std::size_t>(runCount++)] = {length, 0};
    }
    std::array<std::uint32_t, lengthCodes> lengthFrequency{};
    for (int i = 0; i < runCount; ++i)
        ++lengthFrequency[runs[static_cast<std::size_t>(i)].symbol];
    std::array<std::uint8_t, lengthCodes> lengthLengths{};
    huffmanCodeLengths(lengthFrequency.data(), lengthCodes, 7, lengthLengths.data());
    int lengthCount = lengthCodes;
    while (lengthCount > 4 && lengthLengths[tables.lengthOrder[static_cast<std::size_t>(lengthCount - 1)]] == 0)
        --lengthCount;

    std::array<std::uint16_t, litLenCodes> litLenBits{};
    std::array<std::uint16_t, distanceCodes> distanceBits{};
    std::array<std::uint16_t, lengthCodes> lengthBits{};
    canonicalCodes<litLenCodes>(litLenLengths, litLenBits);
    canonicalCodes<distanceCodes>(distanceLengths, distanceBits);
    canonicalCodes<lengthCodes>(lengthLengths, lengthBits);

    putBits(final ? 1u : 0u, 1);
    putBits(2, 2); // dynamic Huffman codes
    putBits(static_cast<std::uint32_t>(litLenCount - 257), 5);
    putBits(static_cast<std::uint32_t>(distanceCount - 1), 5);
    putBits(static_cast<std::uint32_t>(lengthCount - 4), 4);
    for (int i = 0; i < lengthCount; ++i)
        putBits(lengthLengths[tables.lengthOrder[static_cast<std::size_t>(i)]], 3);
    static constexpr std::uint8_t runExtraBits[3] = {2, 3, 7};
    for (int i = 0; i < runCount; ++i) {
        const Run& run = runs[static_cast<std::size_t>(i)];
        putBits(lengthBits[run.symbol], lengthLengths[run.symbol]);
        if (run.symbol >= 16)
            putBits(run.extra, runExtraBits[run.symbol - 16]);
    }

    // A code and its extra bits go out together: at most 15 + 5 bits for a
    // length, 15 + 13 for a distance.
    for (const Symbol& s : symbols) {
        const unsigned codeBits = litLenLengths[s.litLen];
        if (s.distance == noDistance) {
            putBits(litLenBits[s.litLen], codeBits);
            continue;
        }
        putBits(litLenBits[s.litLen] | (std::uint32_t{s.lengthExtra} << codeBits),
                codeBits + tables.lengthExtra[s.litLen - 257u]);
        const unsigned distanceCodeBits = distanceLengths[s.distance];
        putBits(distanceBits[s.distance] | (std::uint32_t{s.distanceExtra} << distanceCodeBits),
                distanceCodeBits + tables.distanceExtra[s.distance]);
    }
    putBits(litLenBits[endOfBlock], litLenLengths[endOfBlock]);
    symbols.clear();
}

void BandDeflater::deflate(const unsigned char* bytes, std::size_t primed, std::size_t count, bool last,
                           std::vector<unsigned char>& sink)
{
    out = &sink;
    used = sink.size();
    bitBuffer = 0;
    bitCount = 0;
    symbols.clear();
    std::fill(head.begin(), head.end(), -1);
    const std::size_t start = primed > windowBytes ? primed - windowBytes : 0;
    const std::size_t end = primed + count;
    // The bytes before, but for the places in runs of zeros, which the runs'
    // own matches cover.
    for (std::size_t at = start; at < primed && at + minMatch <= end; ++at) {
        if (at == 0 || (bytes[at - 1] | bytes[at] | bytes[at + 1] | bytes[at + 2]) != 0)
            insert(bytes, at);
    }

    const auto emit = [&](Symbol symbol) {
        symbols.push_back(symbol);
        if (symbols.size() == blockSymbols)
            writeBlock(false);
    };
    std::size_t at = primed;
    while (at < end) {
        // A run of zeros after a zero: matches one byte back.
        if (at > 0 && bytes[at - 1] == 0 && bytes[at] == 0) {
            std::size_t run = 1;
            const std::size_t most = end - at;
            while (run + 8 <= most) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes + at + run, 8);
                if (word != 0)
                    break;
                run += 8;
            }
            while (run < most && bytes[at + run] == 0)
                ++run;
            if (run >= zeroRunBytes) {
                std::size_t left = run;
                while (left >= minMatch) {
                    const std::size_t take = std::min<std::size_t>(left, maxMatch);
                    // Never leave less than a match behind.
                    const std::size_t length = left - take != 0 && left - take < minMatch ? take - minMatch : take;
                    emit(match(static_cast<int>(length), 1));
                    left -= length;
                }
                for (; left > 0; --left)
                    emit(literal(0));
                at += run;
                // The places just before what follows, for its matches.
                for (std::size_t back = std::min<std::size_t>(2, run); back > 0; --back) {
                    if (at - back + minMatch <= end)
                        insert(bytes, at - back);
                }
                continue;
            }
        }
        int bestLength = 0;
        std::size_t bestDistance = 0;
        if (at + minMatch <= end) {
            const std::uint32_t h = hashAt(bytes + at);
            std::int32_t candidate = head[h];
            chain[at & (windowBytes - 1)] = candidate;
            head[h] = static_cast<std::int32_t>(at);
            const int most = static_cast<int>(std::min<std::size_t>(maxMatch, end - at));
            for (int looked = 0; candidate >= 0 && looked < chainLength; ++looked) {
                const auto from = static_cast<std::size_t>(candidate);
                if (at - from > windowBytes)
                    break;
                const auto best = static_cast<std::size_t>(bestLength);
                if (bestLength == 0 || bytes[from + best] == bytes[at + best]) {
                    const int length = matchLength(bytes + from, bytes + at, most);
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = at - from;
                        if (length >= niceLength || length == most)
                            break;
                    }
                }
                const std::int32_t before = chain[from & (windowBytes - 1)];
                if (before >= candidate)
                    break;
                candidate = before;
            }
        }
        if (bestLength >= minMatch) {
            emit(match(bestLength, static_cast<unsigned>(bestDistance)));
            const std::size_t next = at + static_cast<std::size_t>(bestLength);
            if (bestLength <= insertUpTo) {
                for (std::size_t p = at + 1; p < next && p + minMatch <= end; ++p)
                    insert(bytes, p);
            }
            at = next;
        } else {
            emit(literal(bytes[at]));
            ++at;
        }
    }
    writeBlock(last);
    if (!last) {
        // An empty stored block ends the band on a byte boundary.
        putBits(0, 3);
        flushBits();
        static constexpr unsigned char emptyStored[4] = {0, 0, 0xFF, 0xFF};
        std::memcpy(sink.data() + used, emptyStored, sizeof emptyStored);
        used += sizeof emptyStored;
    } else {
        flushBits();
    }
    sink.resize(used);
    out = nullptr;
}

} // namespace lumetra
