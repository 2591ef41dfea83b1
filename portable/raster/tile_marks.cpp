#include "portable/raster/tile_marks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lumetra {
namespace {

std::uint8_t* tileRow(const TileGrid& grid, int row)
{
    return grid.tiles + static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns);
}

// The tiles of one major tile index, from one minor coordinate to another.
void markAcross(const TileGrid& grid, bool xMajor, int majorTile, int minorShift, int minorA, int minorB)
{
    int low = minorA >> minorShift;
    int high = minorB >> minorShift;
    if (low > high)
        std::swap(low, high);
    if (xMajor) {
        for (int row = low; row <= high; ++row)
            tileRow(grid, row)[majorTile] = 1;
    } else {
        std::memset(tileRow(grid, majorTile) + low, 1, static_cast<std::size_t>(high - low + 1));
    }
}

} // namespace

void markRectTiles(const TileGrid& grid, int left, int top, int right, int bottom)
{
    const int firstColumn = left >> grid.shiftX;
    const int lastColumn = (right - 1) >> grid.shiftX;
    for (int row = top >> grid.shiftY; row <= (bottom - 1) >> grid.shiftY; ++row)
        std::memset(tileRow(grid, row) + firstColumn, 1, static_cast<std::size_t>(lastColumn - firstColumn + 1));
}

void markRunTiles(const TileGrid& grid, const LineRun& run)
{
    const int majorShift = run.xMajor ? grid.shiftX : grid.shiftY;
    const int minorShift = run.xMajor ? grid.shiftY : grid.shiftX;
    const int major0 = run.xMajor ? run.x : run.y;
    const int minor0 = run.xMajor ? run.y : run.x;
    const int majorLast = major0 + run.majorStep * (run.count - 1);
    const int minorLast = minor0 + run.minorStep * run.extent;

    // Within one tile along either axis, the pixels' other coordinates are
    // one unbroken range, so the tiles between the ends are exactly those met.
    if ((minor0 >> minorShift) == (minorLast >> minorShift)) {
        const int low = std::min(major0, majorLast);
        const int high = std::max(major0, majorLast) + 1;
        if (run.xMajor)
            markRectTiles(grid, low, minor0, high, minor0 + 1);
        else
            markRectTiles(grid, minor0, low, minor0 + 1, high);
        return;
    }
    if ((major0 >> majorShift) == (majorLast >> majorShift)) {
        markAcross(grid, run.xMajor, major0 >> majorShift, minorShift, minor0, minorLast);
        return;
    }

    // Otherwise a chunk at a time: the pixels of one major tile index, whose
    // minor coordinates run from the chunk's first pixel to its last.
    const int tileMajor = 1 << majorShift;
    const RunStride one = strideOf(run, 1);
    const RunStride wholeChunk = strideOf(run, tileMajor - 1);
    RunPosition at{0, run.accumulator};
    int t = 0;
    for (;;) {
        const int major = major0 + run.majorStep * t;
        const int within = major & (tileMajor - 1);
        const int length = std::min(run.majorStep > 0 ? tileMajor - within : within + 1, run.count - t);
        const std::int64_t firstOffset = at.offset;
        if (length == tileMajor)
            advance(run, at, wholeChunk);
        else if (length > 1)
            advance(run, at, strideOf(run, length - 1));
        markAcross(grid, run.xMajor, major >> majorShift, minorShift,
                   minor0 + run.minorStep * static_cast<int>(firstOffset),
                   minor0 + run.minorStep * static_cast<int>(at.offset));
        t += length;
        if (t >= run.count)
            return;
        advance(run, at, one);
    }
}

} // namespace lumetra
