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
// one. A walked quadrant costs one step per pixel of the curve whatever part of
// it is visible, so a much bigger box would stall a tick (a box of 2^32 would
// take seconds), and a described one is shown exact up to this side. Boxes up
// to it are drawn exactly, clipped pixel by pixel.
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

// The quadrant of a box known without walking it. The walk is in two parts:
// from the first point to the boundary point every step goes down (so point
// k is on row k), after it every step goes in (so each point is one column
// further in). A point of either part is found from its row or its column
// alone, by the sign tests that decide the walk's steps; ellipse_raster.cpp
// sets out why that gives the walk's own point. Columns count inwards from
// the first point: column i has ox = lastColumn - i.
struct QuadrantShape {
    std::int64_t a = 0;          // the box's width and height less one
    std::int64_t b = 0;
    std::int64_t lastColumn = 0; // the first point's ox
    std::int64_t size = 0;       // points
    std::int64_t boundaryRow = 0; // the boundary point: the first whose step does not go down, else the last
    std::int64_t boundaryColumn = 0;
};

// Describes the quadrant of a width x height box (both 1 .. MaxArcBoxSide).
// False for a box that the argument does not cover, or where a check it needs
// fails (no box tried does): such a box is walked.
bool describeQuadrant(std::int64_t width, std::int64_t height, QuadrantShape& shape);

// Point k (0 <= k < size) of a described quadrant, as the walk gives it.
QuadrantPoint quadrantPointAt(const QuadrantShape& shape, std::int64_t k);

// The first point whose oy is at least oy, and the first whose ox is at most
// ox (size when there is none): along the walk oy never falls and ox never
// grows, so the points past either bound are those from there on.
std::int64_t firstPointAtRow(const QuadrantShape& shape, std::int64_t oy);
std::int64_t firstPointAtColumn(const QuadrantShape& shape, std::int64_t ox);

// Points k .. k + count - 1 of a described quadrant, walked from point k.
void walkQuadrantPart(const QuadrantShape& shape, std::int64_t k, std::int64_t count, QuadrantPoint* points);

// The quadrant of the last box drawn, kept by the surface between arcs: the
// saver draws its object at one size for many ticks (for a whole cycle when
// it does not zoom), and a box of the same size is not walked again. A large
// circle mostly off the window then costs the search for its visible points
// and the points themselves, not a walk of its whole outline. A large box of
// a new size (a zooming cycle's every tick) is described instead of walked,
// and only its visible points are walked, from the first of each piece.
struct ArcQuadrant {
    std::int64_t width = 0; // the box kept; 0: none
    std::int64_t height = 0;
    bool described = false; // shape holds it and points the last piece's; else points holds the walk
    QuadrantShape shape;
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
