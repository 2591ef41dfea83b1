#pragma once
// A raw deflate compressor (RFC 1951) for the PNG writer's bands: greedy
// matches found through a hash of three bytes, a run of zeros written as
// matches one byte back without being searched, and a Huffman code of its
// own for each block of symbols.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumetra {

// Huffman code lengths of at most maxBits bits (up to 286 symbols) for the
// symbols' frequencies; a symbol of no frequency gets none. With fewer than
// two used symbols the first unused ones are taken too, so that every code
// is complete, as inflaters want. Where the best tree is too deep, the
// frequencies are halved (none below one) until it fits.
void huffmanCodeLengths(const std::uint32_t* frequencies, int count, int maxBits, std::uint8_t* lengths);

class BandDeflater {
public:
    BandDeflater();

    // Compresses bytes[primed, primed + count) as a deflate stream whose
    // matches may reach back into the primed bytes before it (at most a
    // window, 32 KiB, of them count). A last band ends the stream; any other
    // ends with an empty stored block, on a byte boundary, where the next
    // carries on. Appends to out.
    void deflate(const unsigned char* bytes, std::size_t primed, std::size_t count, bool last,
                 std::vector<unsigned char>& out);

private:
    // A byte, or a match by its codes and the values of their extra bits.
    struct Symbol {
        std::uint16_t litLen;        // the byte, or 257 to 285 for a length
        std::uint8_t lengthExtra;    // the length's extra bits
        std::uint8_t distance;       // its code, 0 to 29, or noDistance for a byte
        std::uint16_t distanceExtra; // the distance's extra bits
    };
    static constexpr std::uint8_t noDistance = 0xFF;
    static Symbol literal(unsigned char byte) { return {byte, 0, noDistance, 0}; }
    static Symbol match(int length, unsigned distance);

    void insert(const unsigned char* bytes, std::size_t at);
    void writeBlock(bool final);
    // Into out, which has room: bits from the least significant.
    void putBits(std::uint32_t value, unsigned count)
    {
        bitBuffer |= static_cast<std::uint64_t>(value) << bitCount;
        bitCount += count;
        if (bitCount >= 32) {
            unsigned char* at = out->data() + used;
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<unsigned char>(bitBuffer >> (8 * i));
            used += 4;
            bitBuffer >>= 32;
            bitCount -= 32;
        }
    }
    void flushBits();

    std::vector<std::int32_t> head;  // the last place of each hash, or -1
    std::vector<std::int32_t> chain; // the place before with the same hash, by place modulo the window
    std::vector<Symbol> symbols;
    std::vector<unsigned char>* out = nullptr;
    std::size_t used = 0; // of out
    std::uint64_t bitBuffer = 0;
    unsigned bitCount = 0;
};

} // namespace lumetra
