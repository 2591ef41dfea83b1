#include "surface/drawn_area.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace lumetra {

void resetDrawnArea(DrawnArea& area, int width, int height)
{
    area.columns = (width + DrawnTileWidth - 1) >> DrawnTileWidthShift;
    area.rows = (height + DrawnTileHeight - 1) >> DrawnTileHeightShift;
    area.tiles.assign(static_cast<std::size_t>(area.columns) * static_cast<std::size_t>(area.rows), 0);
    area.everywhere = true;
}

void markDrawnRect(DrawnArea& area, int left, int top, int right, int bottom)
{
    const int firstColumn = left >> DrawnTileWidthShift;
    const int lastColumn = (right - 1) >> DrawnTileWidthShift;
    for (int row = top >> DrawnTileHeightShift; row <= (bottom - 1) >> DrawnTileHeightShift; ++row)
        std::memset(area.tiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(area.columns) +
                        firstColumn,
                    1, static_cast<std::size_t>(lastColumn - firstColumn + 1));
}

namespace {
// Black over [left, right) of rows top .. bottom - 1. Most runs of drawn
// tiles are a tile or two: each memory line of those is a store of a known
// size, written in place rather than through a call.
void clearColumns(std::uint32_t* pixels, std::size_t stride, int top, int bottom, int left, int right)
{
    const int lines = (right - left) >> DrawnTileWidthShift;
    if (lines <= 2) {
        const int rest = (right - left) - (lines << DrawnTileWidthShift);
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* const start = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left);
            for (int i = 0; i < lines; ++i)
                std::memset(start + i * DrawnTileWidth, 0, DrawnTileWidth * sizeof *start);
            if (rest > 0)
                std::memset(start + (lines << DrawnTileWidthShift), 0, static_cast<std::size_t>(rest) * sizeof *start);
        }
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof *pixels;
    for (int y = top; y < bottom; ++y)
        std::memset(pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left), 0, bytes);
}
// The drawn tiles, eight marks (each 0 or 1) a word at a time: the product
// with 0x0101... gathers the word's byte sum into its top byte.
std::size_t drawnTiles(const DrawnArea& area)
{
    const std::uint8_t* tiles = area.tiles.data();
    const std::size_t count = area.tiles.size();
    std::size_t drawn = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, tiles + i, 8);
        drawn += static_cast<std::size_t>((eight * 0x0101010101010101u) >> 56);
    }
    for (; i < count; ++i)
        drawn += tiles[i];
    return drawn;
}
} // namespace

namespace {
// A scattered line is taken to cost this many streamed ones until a clear of
// the tiles has been timed: between the two kinds of machine seen.
constexpr double assumedTileLineCost = 4.0;

double nanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void keepLeast(double& kept, double seen)
{
    if (seen > 0 && (kept <= 0 || seen < kept))
        kept = seen;
}

// Whether one memset of the frame's lines costs less than the drawn tiles'
// lines where they lie, by the costs seen so far.
bool wholeIsCheaper(const ClearCosts& costs, std::size_t frameLines, std::size_t tileLines)
{
    if (costs.wholeLine <= 0)
        return tileLines * 4 > frameLines * 3; // nothing timed yet: three quarters drawn
    const double tileLine = costs.tileLine > 0 ? costs.tileLine : costs.wholeLine * assumedTileLineCost;
    return static_cast<double>(frameLines) * costs.wholeLine < static_cast<double>(tileLines) * tileLine;
}

void clearTiles(DrawnArea& area, std::uint32_t* pixels, int width, int height);
} // namespace

void clearDrawn(DrawnArea& area, std::uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t stride = static_cast<std::size_t>(width);
    const std::size_t frameBytes = stride * static_cast<std::size_t>(height) * sizeof *pixels;
    const std::size_t frameLines = (frameBytes + 63) / 64;
    // A tile's rows are a line each.
    const std::size_t tileLines = drawnTiles(area) * DrawnTileHeight;
    const auto start = std::chrono::steady_clock::now();
    if (area.everywhere || wholeIsCheaper(area.costs, frameLines, tileLines)) {
        std::memset(pixels, 0, frameBytes);
        keepLeast(area.costs.wholeLine, nanosecondsSince(start) / static_cast<double>(frameLines));
        std::fill(area.tiles.begin(), area.tiles.end(), 0);
        area.everywhere = false;
        return;
    }
    clearTiles(area, pixels, width, height);
    // A clear of a few tiles says little of a line's cost: the clock's own
    // reading would be much of it.
    if (tileLines >= 1024)
        keepLeast(area.costs.tileLine, nanosecondsSince(start) / static_cast<double>(tileLines));
}

namespace {
void clearTiles(DrawnArea& area, std::uint32_t* pixels, int width, int height)
{
    const std::size_t stride = static_cast<std::size_t>(width);
    const int columns = area.columns;
    for (int row = 0; row < area.rows; ++row) {
        std::uint8_t* tiles = area.tiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
        const int top = row << DrawnTileHeightShift;
        const int bottom = std::min(top + DrawnTileHeight, height);
        // Each run of drawn tiles is cleared as it ends; a run across the
        // whole width clears its rows as one block.
        int runStart = -1; // the run being gathered, from this tile
        int runEnd = -1;   // to this one
        for (int column = 0; column < columns; ++column) {
            // Most tiles are clean: skip them eight at a time.
            std::uint64_t eight = 0;
            while (column + 8 <= columns && (std::memcpy(&eight, tiles + column, 8), eight == 0))
                column += 8;
            if (column >= columns)
                break;
            if (!tiles[column])
                continue;
            tiles[column] = 0;
            if (runStart >= 0 && column == runEnd + 1) {
                runEnd = column;
                continue;
            }
            if (runStart >= 0)
                clearColumns(pixels, stride, top, bottom, runStart << DrawnTileWidthShift,
                             std::min((runEnd + 1) << DrawnTileWidthShift, width));
            runStart = runEnd = column;
        }
        if (runStart < 0)
            continue;
        const int left = runStart << DrawnTileWidthShift;
        const int right = std::min((runEnd + 1) << DrawnTileWidthShift, width);
        if (left == 0 && right == width) // the whole width: the rows are one block
            std::memset(pixels + static_cast<std::size_t>(top) * stride, 0,
                        stride * static_cast<std::size_t>(bottom - top) * sizeof *pixels);
        else
            clearColumns(pixels, stride, top, bottom, left, right);
    }
}
} // namespace

} // namespace lumetra
