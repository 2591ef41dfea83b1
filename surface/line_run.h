#pragma once
// The visible pixels of one drawn line, as the line loop walked them: count
// pixels from the first, one step along the major axis each, and one step
// along the minor axis whenever the accumulator reaches the modulus. Kept in
// the damage so that the rectangles that cover what a line wrote can be found
// again from a few numbers rather than from a mark per pixel: pixel t has the
// minor offset floor((accumulator + t * growth) / modulus).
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

} // namespace lumetra
