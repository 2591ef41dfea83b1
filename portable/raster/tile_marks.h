#pragma once
// Tiles of 2^shiftX x 2^shiftY pixels, one byte each, row by row: set to 1 for
// every tile that a drawing touched. A line marks them a chunk of pixels at a
// time (the pixels between two tile boundaries of its major axis), not pixel
// by pixel, and marks exactly the tiles its pixels fall in.
#include <cstdint>

#include "portable/raster/line_run.h"

namespace lumetra {

struct TileGrid {
    std::uint8_t* tiles = nullptr;
    int columns = 0;
    int shiftX = 0;
    int shiftY = 0;
};

// Every tile that meets [left, right) x [top, bottom), already clipped and not empty.
void markRectTiles(const TileGrid& grid, int left, int top, int right, int bottom);
// Every tile that holds a pixel of the run.
void markRunTiles(const TileGrid& grid, const LineRun& run);

} // namespace lumetra
