#include "surface/line_raster.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "surface/line_run.h"

namespace lumetra {
namespace {

// A line seen along its major axis: pixel i (0 <= i < length) stands at
// major0 + majorStep * i on the major axis and at minor0 + minorStep * n(i)
// on the minor one, with
//   n(i) = floor((2 * i * rise + length - 1 + bias) / (2 * length)),
// bias 1 when the minor axis steps negatively. That is the nearest minor
// offset, an exact half rounding towards the smaller coordinate.
struct MajorWalk {
    std::int64_t major0 = 0;
    std::int64_t minor0 = 0;
    std::int64_t majorStep = 1;
    std::int64_t minorStep = 1;
    std::uint64_t length = 0; // pixels drawn, |major difference|, below 2^32
    std::uint64_t rise = 0;   // |minor difference|, at most length
    std::uint64_t bias = 0;
};

// n(i) without overflow: i * rise stays below 2^64, and splitting it into
// quotient and remainder by length keeps the rounding term below 3 * 2^32.
std::uint64_t minorOffset(const MajorWalk& walk, std::uint64_t i)
{
    const std::uint64_t product = i * walk.rise;
    const std::uint64_t quotient = product / walk.length;
    const std::uint64_t remainder = product % walk.length;
    const std::uint64_t carry = (2 * remainder + walk.length - 1 + walk.bias) >= 2 * walk.length ? 1 : 0;
    return quotient + carry;
}

// The indices i in [first, last] whose major coordinate lies in [0, size).
bool clipMajor(const MajorWalk& walk, std::int64_t size, std::int64_t& first, std::int64_t& last)
{
    if (walk.majorStep > 0) {
        first = std::max(first, -walk.major0);
        last = std::min(last, size - 1 - walk.major0);
    } else {
        first = std::max(first, walk.major0 - (size - 1));
        last = std::min(last, walk.major0);
    }
    return first <= last;
}

// The indices i in [first, last] whose minor coordinate lies in [0, size).
// n(i) never decreases with i, so the visible indices are one run; two
// binary searches find its ends exactly.
bool clipMinor(const MajorWalk& walk, std::int64_t size, std::int64_t& first, std::int64_t& last)
{
    // The allowed range of n(i).
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    if (walk.minorStep > 0) {
        lowest = -walk.minor0;
        highest = size - 1 - walk.minor0;
    } else {
        lowest = walk.minor0 - (size - 1);
        highest = walk.minor0;
    }
    const auto offsetAt = [&](std::int64_t i) {
        return static_cast<std::int64_t>(minorOffset(walk, static_cast<std::uint64_t>(i)));
    };
    if (lowest > highest || offsetAt(last) < lowest || offsetAt(first) > highest)
        return false;
    // Smallest i with n(i) >= lowest.
    std::int64_t low = first;
    std::int64_t high = last;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (offsetAt(middle) >= lowest)
            high = middle;
        else
            low = middle + 1;
    }
    const std::int64_t visibleFirst = low;
    // Largest i with n(i) <= highest.
    low = visibleFirst;
    high = last;
    while (low < high) {
        const std::int64_t middle = low + (high - low + 1) / 2;
        if (offsetAt(middle) <= highest)
            low = middle;
        else
            high = middle - 1;
    }
    first = visibleFirst;
    last = low;
    return first <= last;
}

// Writes the run's pixels, marks the drawn tiles they fall in, and returns
// the minor steps from its first pixel to its last. Every pixel is inside the
// framebuffer (the clip made it so), so the loop steps one index through the
// rows and checks nothing. Everything it reads is a local, which the stores
// through the pixel and tile pointers cannot change. The tiles are marked a
// chunk of pixels at a time, the pixels up to the next multiple of 16 of the
// major axis: their box, from the chunk's first pixel to the pixel after its
// last (or the line's last pixel), is at most 16 pixels across, so two tile
// columns at most, and the tiles of the box are those the chunk meets (or,
// for a steep chunk that changes tile column, a few more).
int writeRun(Framebuffer& frame, const LineRun& run, std::uint32_t pixel)
{
    std::uint32_t* const pixels = frame.pixels;
    std::uint8_t* const tiles = frame.drawn.tiles.data();
    const std::ptrdiff_t tileColumns = frame.drawn.columns;
    const std::ptrdiff_t width = frame.width;
    const bool xMajor = run.xMajor;
    const std::ptrdiff_t majorStride = xMajor ? run.majorStep : run.majorStep * width;
    const std::ptrdiff_t minorStride = xMajor ? run.minorStep * width : run.minorStep;
    const int majorStep = run.majorStep;
    const int minorStep = run.minorStep;
    const std::uint64_t growth = run.growth;
    const std::uint64_t modulus = run.modulus;
    int major = xMajor ? run.x : run.y;
    int minor = xMajor ? run.y : run.x;
    const int minorFirst = minor;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(run.y) * width + run.x;
    std::uint64_t accumulator = run.accumulator;
    constexpr int ChunkSide = 16;
    for (int left = run.count; left > 0;) {
        const int chunk = std::min(left, majorStep > 0 ? ChunkSide - (major & (ChunkSide - 1)) : (major & (ChunkSide - 1)) + 1);
        const int minorAtStart = minor;
        for (int k = chunk; k > 0; --k) {
            pixels[at] = pixel;
            at += majorStride;
            accumulator += growth;
            if (accumulator >= modulus) {
                accumulator -= modulus;
                at += minorStride;
                minor += minorStep;
            }
        }
        left -= chunk;
        // After the last chunk the walk has stepped past the line's last
        // pixel, whose minor coordinate is one step back when that step was
        // a minor one too.
        if (left == 0 && accumulator < growth)
            minor -= minorStep;
        const int majorLast = major + majorStep * (chunk - 1);
        const int majorLow = std::min(major, majorLast), majorHigh = std::max(major, majorLast);
        const int minorLow = std::min(minorAtStart, minor), minorHigh = std::max(minorAtStart, minor);
        const int columnLow = (xMajor ? majorLow : minorLow) >> DrawnTileWidthShift;
        const int columnHigh = (xMajor ? majorHigh : minorHigh) >> DrawnTileWidthShift;
        const int rowHigh = (xMajor ? minorHigh : majorHigh) >> DrawnTileHeightShift;
        for (int row = (xMajor ? minorLow : majorLow) >> DrawnTileHeightShift; row <= rowHigh; ++row) {
            std::uint8_t* const tileRow = tiles + row * tileColumns;
            tileRow[columnLow] = 1;
            tileRow[columnHigh] = 1;
        }
        major += majorStep * chunk;
    }
    return minor > minorFirst ? minor - minorFirst : minorFirst - minor;
}

bool inside(const Framebuffer& frame, std::int64_t x, std::int64_t y)
{
    return x >= 0 && y >= 0 && x < frame.width && y < frame.height;
}

} // namespace

void drawLine(Framebuffer& frame, int x0, int y0, int x1, int y1, std::uint32_t pixel)
{
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    if (dx == 0 && dy == 0)
        return;
    // A framebuffer with no pixels shows nothing. The minor clip needs one
    // pixel at least: with none, its search ends on a pixel just outside.
    if (frame.width <= 0 || frame.height <= 0)
        return;
    const std::uint64_t adx = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
    const std::uint64_t ady = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
    const bool xMajor = adx > ady;

    MajorWalk walk;
    std::int64_t majorSize = 0;
    std::int64_t minorSize = 0;
    std::int64_t minorDifference = 0;
    if (xMajor) {
        walk.major0 = x0;
        walk.minor0 = y0;
        walk.majorStep = dx > 0 ? 1 : -1;
        walk.length = adx;
        walk.rise = ady;
        minorDifference = dy;
        majorSize = frame.width;
        minorSize = frame.height;
    } else {
        walk.major0 = y0;
        walk.minor0 = x0;
        walk.majorStep = dy > 0 ? 1 : -1;
        walk.length = ady;
        walk.rise = adx;
        minorDifference = dx;
        majorSize = frame.height;
        minorSize = frame.width;
    }
    walk.minorStep = minorDifference < 0 ? -1 : 1;
    walk.bias = minorDifference < 0 ? 1 : 0;

    // A line whose ends are both inside lies inside (its pixels stay within
    // the box of its ends): no clip, and no division to start the walk.
    std::int64_t first = 0;
    std::int64_t last = static_cast<std::int64_t>(walk.length) - 1;
    if (!(inside(frame, x0, y0) && inside(frame, x1, y1)) &&
        (!clipMajor(walk, majorSize, first, last) || !clipMinor(walk, minorSize, first, last)))
        return;

    // The walk's numerator 2 * i * rise + length - 1 + bias at the first
    // visible pixel, as a quotient (the minor offset) and a remainder (the
    // accumulator) by 2 * length, without overflow as in minorOffset.
    const std::uint64_t modulus = 2 * walk.length;
    std::uint64_t offset = 0;
    std::uint64_t accumulator = walk.length - 1 + walk.bias;
    if (first > 0) {
        const std::uint64_t product = static_cast<std::uint64_t>(first) * walk.rise;
        const std::uint64_t numerator = 2 * (product % walk.length) + walk.length - 1 + walk.bias;
        offset = product / walk.length + numerator / modulus;
        accumulator = numerator % modulus;
    }
    const std::int64_t major = walk.major0 + walk.majorStep * first;
    const std::int64_t minor = walk.minor0 + walk.minorStep * static_cast<std::int64_t>(offset);

    LineRun run;
    run.x = static_cast<std::int32_t>(xMajor ? major : minor);
    run.y = static_cast<std::int32_t>(xMajor ? minor : major);
    run.count = static_cast<std::int32_t>(last - first + 1);
    run.xMajor = xMajor;
    run.majorStep = static_cast<std::int8_t>(walk.majorStep);
    run.minorStep = static_cast<std::int8_t>(walk.minorStep);
    run.accumulator = accumulator;
    run.growth = 2 * walk.rise;
    run.modulus = modulus;
    assert(inside(frame, run.x, run.y));
    run.extent = writeRun(frame, run, pixel);
    const int xLast = xMajor ? run.x + run.majorStep * (run.count - 1) : run.x + run.minorStep * run.extent;
    const int yLast = xMajor ? run.y + run.minorStep * run.extent : run.y + run.majorStep * (run.count - 1);
    assert(inside(frame, xLast, yLast));
    addLineDamage(frame, run,
                  DamageRect{std::min(run.x, xLast), std::min(run.y, yLast), std::max(run.x, xLast) + 1,
                             std::max(run.y, yLast) + 1});
}

} // namespace lumetra
