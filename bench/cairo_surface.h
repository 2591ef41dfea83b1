#pragma once
// The peer for our drawing: the Surface calls drawn with Cairo on an image
// surface, antialiasing off and lines one pixel wide through pixel centres,
// as a program would draw the saver's figure with a general 2-D library.
// Each tick's lines and circles go into one path, stroked when the tick
// releases its pen.
#include <cairo.h>

#include <cstdint>

#include "engine/platform.h"

namespace lumetra {

class CairoSurface final : public Surface {
public:
    CairoSurface(int width, int height);
    ~CairoSurface() override;
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;

    // Rows top-down, 0x00RRGGBB words like the software surface's, once
    // everything drawn so far is on the image.
    const std::uint32_t* pixels();
    int stride() const; // in words

    void selectPen(ColourRef colour) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    // The saver only draws whole ellipses (equal radials); so does this.
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override;
    void fillBackground(int left, int top, int right, int bottom) override;

private:
    void setColour(ColourRef colour);
    void strokePending();

    cairo_surface_t* image_ = nullptr;
    cairo_t* cr_ = nullptr;
    ColourRef pen_ = 0;
    ColourRef keptPen_ = 0;
    int currentX_ = 0;
    int currentY_ = 0;
    bool pathOpen_ = false; // the path holds lines or circles not yet stroked
};

} // namespace lumetra
