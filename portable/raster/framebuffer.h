#pragma once
// The pixels behind the software surface: rows top-down, one 32-bit word per
// pixel laid out like a top-down 32-bit DIB section (bytes B, G, R, 0 in
// memory, so the word reads 0x00RRGGBB), and what was written since the host
// last looked.
#include <cstdint>
#include <vector>

#include "portable/raster/damage_list.h"
#include "portable/raster/drawn_area.h"
#include "portable/raster/line_run.h"

namespace lumetra {

// The largest side a framebuffer takes; a larger (or negative) requested side
// is clamped into 0..MaxFramebufferSide, which keeps one buffer below 1 GiB.
constexpr int MaxFramebufferSide = 16384;

struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    DamageList damage; // what was written since the last look
    DrawnArea drawn;   // where it may not be black since the last whole clear
};

// The framebuffer word of a COLORREF (0x00BBGGRR), and back.
constexpr std::uint32_t pixelOfColour(std::uint32_t colour)
{
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
constexpr std::uint32_t colourOfPixel(std::uint32_t pixel)
{
    return pixelOfColour(pixel);
}

int clampFramebufferSide(int side);
// A new size: the overlapping top-left part keeps its pixels, the rest is
// black. A change of size damages the whole new area, since a host must
// repaint a window whose size changed.
void resizeFramebuffer(Framebuffer& frame, int width, int height);
// Writes one pixel; a position outside the framebuffer writes nothing.
void plotPixel(Framebuffer& frame, std::int64_t x, std::int64_t y, std::uint32_t pixel);
// Fills [left, right) x [top, bottom), clipped; an empty rectangle fills
// nothing. An inverted side covers (right, left] instead (the same for top
// and bottom), as GDI's FillRect does, with left + 1 wrapping in 32 bits.
// Black over the whole framebuffer writes only where something was drawn
// since the last such clear (or a change of size), which leaves the same
// pixels as writing them all.
void fillRectangle(Framebuffer& frame, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom, std::uint32_t pixel);
// Records a line's run in the damage (the line loop writes its pixels and
// marks the drawn area itself; the arc walk records its points itself).
void addLineDamage(Framebuffer& frame, const LineRun& run, const DamageRect& bounds);
// The bounding rectangle of the damage, which is then forgotten.
DamageRect takeDamage(Framebuffer& frame);
// The damage as rectangles that together cover every pixel written, which is
// then forgotten (takeDamageRects in damage_list.h). rects is cleared first.
void takeDamageRects(Framebuffer& frame, std::vector<DamageRect>& rects, long rectangleCost);

} // namespace lumetra
