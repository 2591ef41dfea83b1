#pragma once
// Where a framebuffer may hold pixels that are not black: the tiles written
// since its last whole clear, so that the clear at the end of a cycle writes
// what the cycle drew rather than the whole window. A tile is 16 pixels by 4
// rows, each of its rows one 64-byte memory line; the drawing marks tiles
// once per 16 pixels of a line and per 4 points of an arc, not per pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumetra {

constexpr int DrawnTileWidthShift = 4;
constexpr int DrawnTileHeightShift = 2;
constexpr int DrawnTileWidth = 1 << DrawnTileWidthShift;
constexpr int DrawnTileHeight = 1 << DrawnTileHeightShift;

struct DrawnArea {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> tiles; // row by row; 1 where something was written
    bool everywhere = true;          // not known: the next clear writes every pixel
};

// A framebuffer of a new size: nothing is known of its pixels until its next
// whole clear, which then writes them all.
void resetDrawnArea(DrawnArea& area, int width, int height);

// The line loop and the arc walk mark their pixels' tiles as they write them.
inline void markDrawnPoint(DrawnArea& area, int x, int y)
{
    area.tiles[static_cast<std::size_t>(y >> DrawnTileHeightShift) * static_cast<std::size_t>(area.columns) +
               static_cast<std::size_t>(x >> DrawnTileWidthShift)] = 1;
}
// [left, right) x [top, bottom), already clipped and not empty.
void markDrawnRect(DrawnArea& area, int left, int top, int right, int bottom);

// Makes every pixel of the framebuffer black, writing only the tiles drawn
// since the last whole clear; nothing is drawn afterwards.
void clearDrawn(DrawnArea& area, std::uint32_t* pixels, int width, int height);

} // namespace lumetra
