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

// What a clear has cost on this machine, in nanoseconds per 64-byte memory
// line, for the two ways of clearing: one memset of the whole frame (a
// stream the prefetchers run ahead of), and the drawn tiles' lines where they
// lie (each fetched on its own). The least seen of each is kept; 0 until a
// clear of that kind was timed. They say where a frame's clear is cheaper:
// on a machine whose cache holds the frame, scattered lines cost about five
// times a streamed one, on one where the frame comes from memory about three.
struct ClearCosts {
    double wholeLine = 0;
    double tileLine = 0;
};

struct DrawnArea {
    int columns = 0;
    int rows = 0;
    std::vector<std::uint8_t> tiles; // row by row; 1 where something was written
    bool everywhere = true;          // not known: the next clear writes every pixel
    ClearCosts costs;                // kept when the framebuffer changes size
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

// Makes every pixel of the framebuffer black, writing either the tiles drawn
// since the last whole clear or, when the costs seen so far say it is
// cheaper, the whole frame in one memset; nothing is drawn afterwards. Either
// way leaves the same pixels.
void clearDrawn(DrawnArea& area, std::uint32_t* pixels, int width, int height);

} // namespace lumetra
