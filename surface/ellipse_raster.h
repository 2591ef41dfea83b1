#pragma once
// GDI's Arc for a one-pixel solid pen. The ellipse of the box comes from an
// integer midpoint walk over one quadrant, mirrored into the other three
// about the box's centre lines. Its points are drawn as one open polyline
// with line rules, counter-clockwise on the screen, from the point where the
// start radial meets the curve up to the point where the end radial meets it,
// that point not included; radials that meet the curve at the same point go
// the whole way round, so equal radials draw the whole ellipse. Consecutive
// points are neighbours, so each segment draws just its first point, and the
// polyline's last point is left out unless another segment covers it.
// Radials may be any ints: only their directions count, compared exactly.
#include "surface/framebuffer.h"

#include <cstdint>
#include <vector>

#include "engine/platform.h"

namespace lumetra {

// Boxes wider or taller than this draw nothing, on this surface as on the GDI
// one. The quadrant walk costs one step per pixel of the curve whatever part of
// it is visible, so a much bigger box would stall a tick (a box of 2^32 would
// take seconds). Boxes up to it are drawn exactly, clipped pixel by pixel.
constexpr std::int64_t MaxArcBoxSide = surfaceMaxArcSide;

// One point of the first quadrant's walk, as offsets from the ellipse's
// centre column and centre row (ox >= 0 to the right, oy >= 0 downwards).
struct QuadrantPoint {
    std::int32_t ox = 0;
    std::int32_t oy = 0;
};

// The quadrant of an ellipse whose box is width x height pixels (both at
// least 1 and at most MaxArcBoxSide), from the rightmost point on the centre
// row down towards the bottom, ending where the walk reaches the centre
// column.
void walkEllipseQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points);

// The quadrant of the last box walked, kept by the surface between arcs: the
// saver draws its object at one size for many ticks (for a whole cycle when
// it does not zoom), and a box of the same size is not walked again. A large
// circle mostly off the window then costs the search for its visible points
// and the points themselves, not a walk of its whole outline.
struct ArcQuadrant {
    std::int64_t width = 0; // the box walked; 0: none
    std::int64_t height = 0;
    std::vector<QuadrantPoint> points;
};

// Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd); right and bottom
// are exclusive, an inverted box counts with its sides swapped, and a box of
// no width or height draws nothing. quadrant is walked again only for a box
// of another size, so that drawing a circle each tick neither allocates nor
// walks.
void drawArc(Framebuffer& frame, int left, int top, int right, int bottom, int xStart, int yStart,
             int xEnd, int yEnd, std::uint32_t pixel, ArcQuadrant& quadrant);

} // namespace lumetra
