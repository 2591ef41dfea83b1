#pragma once
// The pixels behind the software surface: rows top-down, one 32-bit word per
// pixel laid out like a top-down 32-bit DIB section (bytes B, G, R, 0 in
// memory, so the word reads 0x00RRGGBB), and what was written since the host
// last looked. The pixels are the framebuffer's own, or memory that a host
// hands it in the same layout (the live saver's shared image, which the X
// server then reads with no copy between).
#include <cstdint>
#include <utility>
#include <vector>

#include "surface/damage_list.h"
#include "surface/drawn_area.h"
#include "surface/line_run.h"

namespace lumetra {

// The largest side a framebuffer takes; a larger (or negative) requested side
// is clamped into 0..MaxFramebufferSide, which keeps one buffer below 1 GiB.
constexpr int MaxFramebufferSide = 16384;

struct Framebuffer {
    Framebuffer() = default;
    // A copy would draw into the pixels of the one it was made from; a move
    // takes the pixels along (their own memory or the host's) and leaves an
    // empty framebuffer behind.
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
    Framebuffer(Framebuffer&& other) noexcept { *this = std::move(other); }
    Framebuffer& operator=(Framebuffer&& other) noexcept;

    int width = 0;
    int height = 0;
    // Rows of exactly width words: ownPixels' own, or the host's memory;
    // null when the framebuffer is empty. Every drawing goes through it.
    std::uint32_t* pixels = nullptr;
    std::vector<std::uint32_t> ownPixels; // empty while the pixels are the host's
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
// A new size in pixels of the framebuffer's own: the overlapping top-left
// part keeps its pixels, the rest is black. A change of size damages the whole
// new area, since a host must repaint a window whose size changed. A
// framebuffer in a host's memory leaves it for its own even at the same size,
// keeping every pixel, after which the host may free that memory.
// Sides are clamped (clampFramebufferSide). Throws std::bad_alloc, the
// framebuffer unchanged, when the memory cannot be had.
void resizeFramebuffer(Framebuffer& frame, int width, int height);
// The same into the host's memory at storage: clampFramebufferSide(width) x
// clampFramebufferSide(height) words in rows of the clamped width, which must
// not overlap the pixels the framebuffer has now (those may be freed once this
// returns). At the same size every pixel is copied and the damage kept. The
// framebuffer draws there until it is resized or moved again; the host keeps
// the memory alive until then. Throws std::bad_alloc, the framebuffer
// unchanged, when its own records of the new size cannot be had.
void moveFramebuffer(Framebuffer& frame, std::uint32_t* storage, int width, int height);
// True while the pixels are a host's memory.
inline bool inHostMemory(const Framebuffer& frame)
{
    return frame.pixels != nullptr && frame.pixels != frame.ownPixels.data();
}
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
