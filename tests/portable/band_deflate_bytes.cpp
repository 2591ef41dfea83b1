// Writes the deflate streams of a few seeded kinds of data to standard
// output: built for this machine and for a machine of the other byte order,
// the two must write the same bytes (big_endian_deflate.sh).
#include "surface/band_deflate.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main()
{
    std::uint32_t state = 20270103;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    lumetra::BandDeflater deflater;
    std::vector<unsigned char> out;
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<unsigned char> data(150000);
        const std::size_t row = 1 + next() % 3000;
        for (std::size_t i = 0; i < data.size(); ++i) {
            const bool fresh = i < row || next() % 16 == 0;
            switch (kind) {
            case 0: // rows that come again, a byte in 16 new
                data[i] = fresh ? static_cast<unsigned char>(next()) : data[i - row];
                break;
            case 1: // sparse pixels on black
                data[i] = next() % 300 == 0 ? static_cast<unsigned char>(next()) : 0;
                break;
            case 2: // noise
                data[i] = static_cast<unsigned char>(next());
                break;
            default: // the rows again, with runs of one byte
                data[i] = i % 700 < 500 ? 7 : fresh ? static_cast<unsigned char>(next()) : data[i - row];
                break;
            }
        }
        // Two bands, the second primed with a window of the first.
        const std::size_t half = data.size() / 2;
        deflater.deflate(data.data(), 0, half, false, out);
        deflater.deflate(data.data() + half - 32768, 32768, data.size() - half, true, out);
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
