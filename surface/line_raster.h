#pragma once
// One-pixel solid lines with GDI's pixel rules: the start pixel is drawn and
// the end pixel is not; Bresenham along the major axis (a 45-degree line
// counts as y-major) with exact ties going to the smaller minor coordinate,
// whichever way the line runs. Clipping never changes which pixels a line
// covers: only the visible part of the unclipped line is walked, so any
// 32-bit end points cost at most one step per visible pixel.
#include "surface/framebuffer.h"

#include <cstdint>

namespace lumetra {

void drawLine(Framebuffer& frame, int x0, int y0, int x1, int y1, std::uint32_t pixel);

} // namespace lumetra
