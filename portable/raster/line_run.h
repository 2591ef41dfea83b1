#pragma once
// The visible pixels of one drawn line, as the line loop walked them: count
// pixels from the first, one step along the major axis each, and one step
// along the minor axis whenever the accumulator reaches the modulus. Kept so
// that what a line wrote can be found again from a few numbers rather than
// from a mark per pixel: the tiles it touched, or the rectangles that cover it.
#include <cstdint>

namespace lumetra {

struct LineRun {
    std::int32_t x = 0; // the first pixel, inside the framebuffer
    std::int32_t y = 0;
    std::int32_t count = 0;  // pixels written, at least 1
    std::int32_t extent = 0; // minor steps from the first pixel to the last
    bool xMajor = true;
    std::int8_t majorStep = 1; // +1 or -1
    std::int8_t minorStep = 1;
    std::uint64_t accumulator = 0; // at the first pixel, below modulus
    std::uint64_t growth = 0;      // added at each step: twice the minor difference
    std::uint64_t modulus = 1;     // twice the major difference
};

// The minor offset of pixel t of the run (0 <= t < count) is
// floor((accumulator + t * growth) / modulus); these step that quotient and its
// remainder along the run without dividing at every pixel.
struct RunPosition {
    std::int64_t offset = 0;       // minor steps so far
    std::uint64_t remainder = 0;   // accumulator, below modulus
};

// A stride of the run, worked out once: stride * growth as quotient and
// remainder by the modulus.
struct RunStride {
    std::int64_t quotient = 0;
    std::uint64_t remainder = 0;
};

inline RunStride strideOf(const LineRun& run, std::int64_t pixels)
{
    const std::uint64_t total = static_cast<std::uint64_t>(pixels) * run.growth;
    return {static_cast<std::int64_t>(total / run.modulus), total % run.modulus};
}

inline void advance(const LineRun& run, RunPosition& at, const RunStride& stride)
{
    at.offset += stride.quotient;
    at.remainder += stride.remainder;
    if (at.remainder >= run.modulus) {
        at.remainder -= run.modulus;
        ++at.offset;
    }
}

} // namespace lumetra
