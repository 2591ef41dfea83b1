/*
 * Turns pen, line, arc and fill calls into writes to one framebuffer, leaving the pixel work to
 * the raster functions. Position and pen colour persist between calls, so a line starts where the
 * last moveTo or lineTo ended. Colours stay ColourRefs until drawn, when they become pixel words.
 */
#include "surface/software_surface.h"

#include "surface/ellipse_raster.h"
#include "surface/line_raster.h"

#include <cstddef>

namespace lumetra {
namespace {

// The scratch quadrant of an outsized arc is given back rather than kept for
// the circles of ordinary ticks.
constexpr std::size_t KeptArcScratch = std::size_t{1} << 16;

} // namespace

SoftwareSurface::SoftwareSurface(int width, int height)
{
    resizeFramebuffer(frame_, width, height);
}

void SoftwareSurface::resize(int width, int height)
{
    resizeFramebuffer(frame_, width, height);
}

void SoftwareSurface::drawInto(std::uint32_t* storage, int width, int height)
{
    moveFramebuffer(frame_, storage, width, height);
}

ColourRef SoftwareSurface::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height)
        return 0;
    // Row-major: at width 10, x 3, y 2 gives 23. The bounds test must come first, as a negative
    // coordinate would wrap to a huge index.
    const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.width) + static_cast<std::size_t>(x);
    return colourOfPixel(frame_.pixels[index]);
}

void SoftwareSurface::selectPen(ColourRef colour)
{
    // Only one earlier colour is kept, so a second select before releasePen loses the first.
    keptPenColour_ = penColour_;
    penColour_ = colour & 0xFFFFFFu;
}

void SoftwareSurface::releasePen()
{
    // Nothing to free: the kept pen's colour is selected again.
    penColour_ = keptPenColour_;
}

void SoftwareSurface::moveTo(int x, int y)
{
    currentX_ = x;
    currentY_ = y;
}

void SoftwareSurface::lineTo(int x, int y)
{
    drawLine(frame_, currentX_, currentY_, x, y, pixelOfColour(penColour_));
    // The end pixel was not drawn; a following lineTo starts on it and draws it.
    currentX_ = x;
    currentY_ = y;
}

void SoftwareSurface::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                          int yEnd)
{
    drawArc(frame_, left, top, right, bottom, xStart, yStart, xEnd, yEnd, pixelOfColour(penColour_),
            arcQuadrant_);
    // Tests capacity, since a vector keeps its storage when its size shrinks.
    if (arcQuadrant_.points.capacity() > KeptArcScratch)
        arcQuadrant_ = ArcQuadrant{};
}

void SoftwareSurface::setPixel(int x, int y, ColourRef colour)
{
    plotPixel(frame_, x, y, pixelOfColour(colour & 0xFFFFFFu));
}

void SoftwareSurface::fillBackground(int left, int top, int right, int bottom)
{
    fillRectangle(frame_, left, top, right, bottom, 0u);
}

} // namespace lumetra
