#include "portable/raster/framebuffer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "portable/raster/tile_marks.h"

namespace lumetra {

int clampFramebufferSide(int side)
{
    return std::clamp(side, 0, MaxFramebufferSide);
}

void resizeFramebuffer(Framebuffer& frame, int width, int height)
{
    width = clampFramebufferSide(width);
    height = clampFramebufferSide(height);
    if (width == frame.width && height == frame.height)
        return;
    std::vector<std::uint32_t> grown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    const int keptWidth = std::min(width, frame.width);
    const int keptHeight = std::min(height, frame.height);
    for (int y = 0; y < keptHeight; ++y) {
        const auto from = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
        std::copy(from, from + keptWidth, grown.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    frame.pixels.swap(grown);
    frame.width = width;
    frame.height = height;
    frame.damage = DamageRect{};
    frame.tileColumns = (width + DamageTileSide - 1) >> DamageTileShift;
    frame.tileRows = (height + DamageTileSide - 1) >> DamageTileShift;
    frame.dirtyTiles.assign(static_cast<std::size_t>(frame.tileColumns) * static_cast<std::size_t>(frame.tileRows), 0);
    addDamage(frame, 0, 0, width, height);
}

namespace {

void markTiles(Framebuffer& frame, int left, int top, int right, int bottom)
{
    const int firstColumn = left >> DamageTileShift;
    const int lastColumn = (right - 1) >> DamageTileShift;
    for (int row = top >> DamageTileShift; row <= (bottom - 1) >> DamageTileShift; ++row) {
        std::uint8_t* tiles = frame.dirtyTiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.tileColumns);
        std::memset(tiles + firstColumn, 1, static_cast<std::size_t>(lastColumn - firstColumn + 1));
    }
}

} // namespace

void addDamage(Framebuffer& frame, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    markTiles(frame, left, top, right, bottom);
    DamageRect& damage = frame.damage;
    if (damage.empty()) {
        damage = DamageRect{left, top, right, bottom};
        return;
    }
    damage.left = std::min(damage.left, left);
    damage.top = std::min(damage.top, top);
    damage.right = std::max(damage.right, right);
    damage.bottom = std::max(damage.bottom, bottom);
}

void addLineDamage(Framebuffer& frame, const LineRun& run)
{
    markRunTiles(TileGrid{frame.dirtyTiles.data(), frame.tileColumns, DamageTileShift, DamageTileShift}, run);
    const int majorLast = (run.xMajor ? run.x : run.y) + run.majorStep * (run.count - 1);
    const int minorLast = (run.xMajor ? run.y : run.x) + run.minorStep * run.extent;
    const int xLast = run.xMajor ? majorLast : minorLast;
    const int yLast = run.xMajor ? minorLast : majorLast;
    growDamageBounds(frame, DamageRect{std::min(run.x, xLast), std::min(run.y, yLast), std::max(run.x, xLast) + 1,
                                       std::max(run.y, yLast) + 1});
}

void growDamageBounds(Framebuffer& frame, const DamageRect& box)
{
    DamageRect& damage = frame.damage;
    if (damage.empty()) {
        damage = box;
        return;
    }
    damage.left = std::min(damage.left, box.left);
    damage.top = std::min(damage.top, box.top);
    damage.right = std::max(damage.right, box.right);
    damage.bottom = std::max(damage.bottom, box.bottom);
}

void plotPixel(Framebuffer& frame, std::int64_t x, std::int64_t y, std::uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return;
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    frame.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(column)] = pixel;
    // addDamage for one pixel, without its loops: lines and arcs come here for
    // every pixel they draw.
    frame.dirtyTiles[static_cast<std::size_t>(row >> DamageTileShift) * static_cast<std::size_t>(frame.tileColumns) +
                     static_cast<std::size_t>(column >> DamageTileShift)] = 1;
    DamageRect& damage = frame.damage;
    if (damage.empty()) {
        damage = DamageRect{column, row, column + 1, row + 1};
        return;
    }
    damage.left = std::min(damage.left, column);
    damage.top = std::min(damage.top, row);
    damage.right = std::max(damage.right, column + 1);
    damage.bottom = std::max(damage.bottom, row + 1);
}

namespace {

// GDI orders an inverted side into the mirror of the half-open one: from
// high + 1 up to low + 1, exclusive, the sum in 32-bit arithmetic, so that a
// low side of INT32_MAX wraps round and the side is empty.
void orderSide(std::int64_t& low, std::int64_t& high)
{
    if (low <= high)
        return;
    const std::int64_t mirroredHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + 1u);
    low = high + 1;
    high = mirroredHigh;
}

} // namespace

void fillRectangle(Framebuffer& frame, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom, std::uint32_t pixel)
{
    orderSide(left, right);
    orderSide(top, bottom);
    const int x0 = static_cast<int>(std::clamp<std::int64_t>(left, 0, frame.width));
    const int x1 = static_cast<int>(std::clamp<std::int64_t>(right, 0, frame.width));
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(top, 0, frame.height));
    const int y1 = static_cast<int>(std::clamp<std::int64_t>(bottom, 0, frame.height));
    if (x1 <= x0 || y1 <= y0)
        return;
    // Black (the background, and the only fill the saver makes) goes through
    // memset, which clears a full-HD window several times faster than a word
    // loop; the loop cannot tell that its stores leave the frame's width alone.
    const std::size_t width = static_cast<std::size_t>(frame.width);
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x0);
    for (int y = y0; y < y1; ++y, row += width) {
        if (pixel == 0)
            std::memset(row, 0, count * sizeof *row);
        else
            std::fill_n(row, count, pixel);
    }
    addDamage(frame, x0, y0, x1, y1);
}

DamageRect takeDamage(Framebuffer& frame)
{
    const DamageRect damage = frame.damage;
    frame.damage = DamageRect{};
    // Every written tile lies inside the bounding rectangle.
    if (!damage.empty()) {
        const int firstColumn = damage.left >> DamageTileShift;
        const int lastColumn = (damage.right - 1) >> DamageTileShift;
        for (int row = damage.top >> DamageTileShift; row <= (damage.bottom - 1) >> DamageTileShift; ++row)
            std::memset(frame.dirtyTiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.tileColumns) + firstColumn,
                        0, static_cast<std::size_t>(lastColumn - firstColumn + 1));
    }
    return damage;
}

void takeDamageRects(Framebuffer& frame, std::vector<DamageRect>& rects, long rectangleCost)
{
    rects.clear();
    const DamageRect bounds = frame.damage;
    if (bounds.empty())
        return;
    // The rectangles that end on the row of tiles above, left to right; a
    // row holds at most one run per two tiles.
    constexpr int MostRuns = (MaxFramebufferSide / DamageTileSide + 1) / 2 + 1;
    std::array<std::size_t, MostRuns> open{}, opening{};
    int openCount = 0;
    const int firstColumn = bounds.left >> DamageTileShift;
    const int lastColumn = (bounds.right - 1) >> DamageTileShift;
    long covered = 0;
    for (int row = bounds.top >> DamageTileShift; row <= (bounds.bottom - 1) >> DamageTileShift; ++row) {
        const std::uint8_t* tiles = frame.dirtyTiles.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.tileColumns);
        const int top = row << DamageTileShift;
        const int bottom = std::min(top + DamageTileSide, frame.height);
        int openingCount = 0;
        int above = 0;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Most tiles of the rectangle are clean: skip them eight at a time.
            std::uint64_t eight = 0;
            while (column + 8 <= lastColumn + 1 && (std::memcpy(&eight, tiles + column, 8), eight == 0))
                column += 8;
            if (column > lastColumn)
                break;
            if (!tiles[column])
                continue;
            const int runStart = column;
            while (column < lastColumn && tiles[column + 1])
                ++column;
            const int left = runStart << DamageTileShift;
            const int right = std::min((column + 1) << DamageTileShift, frame.width);
            covered += static_cast<long>(right - left) * (bottom - top);
            // A run exactly as wide as one of the row above makes that one taller.
            while (above < openCount && rects[open[above]].left < left)
                ++above;
            if (above < openCount && rects[open[above]].left == left && rects[open[above]].right == right) {
                rects[open[above]].bottom = bottom;
                opening[openingCount++] = open[above];
            } else {
                opening[openingCount++] = rects.size();
                rects.push_back(DamageRect{left, top, right, bottom});
            }
        }
        std::copy(opening.begin(), opening.begin() + openingCount, open.begin());
        openCount = openingCount;
    }
    takeDamage(frame);
    const long boundsArea = static_cast<long>(bounds.right - bounds.left) * (bounds.bottom - bounds.top);
    if (rects.empty() || covered + static_cast<long>(rects.size() - 1) * rectangleCost >= boundsArea)
        rects.assign(1, bounds);
}

} // namespace lumetra
