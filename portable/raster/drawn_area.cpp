#include "portable/raster/drawn_area.h"

#include <algorithm>
#include <cstring>

namespace lumetra {

void resetDrawnArea(DrawnArea& area, int width, int height)
{
    area.columns = (width + DrawnTileSide - 1) >> DrawnTileShift;
    area.rows = (height + DrawnTileSide - 1) >> DrawnTileShift;
    area.tiles.assign(static_cast<std::size_t>(area.columns) * static_cast<std::size_t>(area.rows), 0);
    area.everywhere = true;
}

void markDrawnRect(DrawnArea& area, int left, int top, int right, int bottom)
{
    const int firstColumn = left >> DrawnTileShift;
    const int lastColumn = (right - 1) >> DrawnTileShift;
    for (int row = top >> DrawnTileShift; row <= (bottom - 1) >> DrawnTileShift; ++row)
        std::memset(area.tiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(area.columns) +
                        firstColumn,
                    1, static_cast<std::size_t>(lastColumn - firstColumn + 1));
}

void clearDrawn(DrawnArea& area, std::uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const std::size_t stride = static_cast<std::size_t>(width);
    if (area.everywhere) {
        std::memset(pixels, 0, stride * static_cast<std::size_t>(height) * sizeof *pixels);
        std::fill(area.tiles.begin(), area.tiles.end(), 0);
        area.everywhere = false;
        return;
    }
    const int columns = area.columns;
    for (int row = 0; row < area.rows; ++row) {
        std::uint8_t* tiles = area.tiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
        const int top = row << DrawnTileShift;
        const int bottom = std::min(top + DrawnTileSide, height);
        for (int column = 0; column < columns; ++column) {
            // Most tiles are clean: skip them eight at a time.
            std::uint64_t eight = 0;
            while (column + 8 <= columns && (std::memcpy(&eight, tiles + column, 8), eight == 0))
                column += 8;
            if (column >= columns)
                break;
            if (!tiles[column])
                continue;
            const int runStart = column;
            while (column + 1 < columns && tiles[column + 1])
                ++column;
            std::memset(tiles + runStart, 0, static_cast<std::size_t>(column - runStart + 1));
            const int left = runStart << DrawnTileShift;
            const int right = std::min((column + 1) << DrawnTileShift, width);
            const std::size_t bytes = static_cast<std::size_t>(right - left) * sizeof *pixels;
            for (int y = top; y < bottom; ++y)
                std::memset(pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(left), 0, bytes);
        }
    }
}

} // namespace lumetra
