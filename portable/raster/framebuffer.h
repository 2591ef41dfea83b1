#pragma once
// The pixels behind the software surface: rows top-down, one 32-bit word per
// pixel laid out like a top-down 32-bit DIB section (bytes B, G, R, 0 in
// memory, so the word reads 0x00RRGGBB), and the rectangle written since the
// host last looked.
#include <cstdint>
#include <vector>

#include "portable/raster/line_run.h"

namespace lumetra {

// The largest side a framebuffer takes; a larger (or negative) requested side
// is clamped into 0..MaxFramebufferSide, which keeps one buffer below 1 GiB.
constexpr int MaxFramebufferSide = 16384;

// Pixels written since the last look: [left, right) x [top, bottom).
struct DamageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The damage is also kept per tile of DamageTileSide x DamageTileSide pixels,
// so that a host can repaint the tiles that were written rather than their
// bounding rectangle: a large circle's outline, or the corners' short trails
// of a large star, touch a few thousand pixels spread over a million.
constexpr int DamageTileShift = 4;
constexpr int DamageTileSide = 1 << DamageTileShift;

struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    DamageRect damage;               // the bounding rectangle of the written pixels
    int tileColumns = 0;
    int tileRows = 0;
    std::vector<std::uint8_t> dirtyTiles; // row by row; 1 for a tile written since the last look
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
void fillRectangle(Framebuffer& frame, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom, std::uint32_t pixel);
// Grows the damage to cover [left, right) x [top, bottom), already clipped.
void addDamage(Framebuffer& frame, int left, int top, int right, int bottom);
// Grows the bounding rectangle of the damage alone (the caller marks the tiles).
void growDamageBounds(Framebuffer& frame, const DamageRect& rect);
// Grows the damage to cover the pixels a line wrote.
void addLineDamage(Framebuffer& frame, const LineRun& run);
// The bounding rectangle of the damage, which is then forgotten.
DamageRect takeDamage(Framebuffer& frame);
// The damage as rectangles that together cover every pixel written, which is
// then forgotten: the written tiles, a run of neighbours in a row of tiles
// making one rectangle and equal runs in consecutive rows one taller one; or
// the bounding rectangle alone when that is cheaper to repaint, each further
// rectangle counting as rectangleCost pixels. rects is cleared first.
void takeDamageRects(Framebuffer& frame, std::vector<DamageRect>& rects, long rectangleCost);

} // namespace lumetra
