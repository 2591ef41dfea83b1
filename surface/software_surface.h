#pragma once
// The Linux build's device context: a framebuffer in memory drawn with
// GDI's pixel rules for a solid one-pixel pen, so that a tick leaves the same
// pixels here as in a window on Windows. A host shows or saves the pixels and
// repaints what takeDamage reports.
#include "engine/platform.h"
#include "surface/ellipse_raster.h"
#include "surface/framebuffer.h"

#include <cstdint>
#include <vector>

namespace lumetra {

class SoftwareSurface : public Surface {
public:
    using DamageRect = lumetra::DamageRect;

    // All black, the whole area damaged. Sides are clamped into
    // 0..MaxFramebufferSide; a side of 0 gives a surface that draws nothing.
    SoftwareSurface(int width, int height);

    // Like a window that changed size: the overlapping top-left part keeps
    // its pixels, the rest is black, and a change damages the whole surface.
    // The pen and the current position stay. The pixels are the surface's
    // own afterwards, even at the same size (resizeFramebuffer).
    void resize(int width, int height);
    // The same, the pixels then drawn into a host's memory of that size in
    // the layout of pixels() (moveFramebuffer): the host keeps it alive until
    // the surface is resized or moved again.
    void drawInto(std::uint32_t* storage, int width, int height);
    bool inHostMemory() const { return lumetra::inHostMemory(frame_); }
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }

    // Rows top-down, width() words each, in a top-down 32-bit DIB section's
    // layout: 0x00RRGGBB (bytes B, G, R, 0 in memory). Null when empty.
    const std::uint32_t* pixels() const { return frame_.pixels; }
    // The pixel as a COLORREF (0x00BBGGRR); 0 (black) outside the surface.
    ColourRef pixelAt(int x, int y) const;

    // The bounding rectangle of the pixels written since the last call
    // (right and bottom exclusive), then forgotten.
    DamageRect takeDamage() { return lumetra::takeDamage(frame_); }
    // The same damage as rectangles that cover every pixel written, pieces of
    // each drawing as tight as rectangleCost makes worth it, or the bounding
    // one when that is cheaper (takeDamageRects in damage_list.h), then
    // forgotten. Rectangles of different drawings may overlap.
    void takeDamageRects(std::vector<DamageRect>& rects, long rectangleCost)
    {
        lumetra::takeDamageRects(frame_, rects, rectangleCost);
    }

    // The selected pen's colour; the default pen, like GDI's, is black.
    ColourRef penColour() const { return penColour_; }
    // The current position that moveTo and lineTo leave.
    int currentX() const { return currentX_; }
    int currentY() const { return currentY_; }

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    // Equal radials (the same direction from the box's centre) draw the whole
    // ellipse; unequal ones draw the part from the start radial
    // counter-clockwise to the end radial.
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    // Black, [left, right) x [top, bottom), clipped; an inverted side
    // covers (right, left] instead, as FillRect does.
    void fillBackground(int left, int top, int right, int bottom) override;

private:
    Framebuffer frame_;
    ColourRef penColour_ = 0;
    ColourRef keptPenColour_ = 0;
    int currentX_ = 0;
    int currentY_ = 0;
    ArcQuadrant arcQuadrant_;
};

} // namespace lumetra
