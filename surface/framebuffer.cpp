#include "surface/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace lumetra {

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept
{
    if (this == &other)
        return *this;
    width = std::exchange(other.width, 0);
    height = std::exchange(other.height, 0);
    // A vector's buffer moves with it, so a pointer into it stays good.
    pixels = std::exchange(other.pixels, nullptr);
    ownPixels = std::exchange(other.ownPixels, {});
    damage = std::exchange(other.damage, {});
    drawn = std::exchange(other.drawn, {});
    return *this;
}

int clampFramebufferSide(int side)
{
    return std::clamp(side, 0, MaxFramebufferSide);
}

namespace {

// The framebuffer's pixels written into target, rows of width words: the
// overlapping top-left part kept, and the rest made black unless target is
// black already.
void keepTopLeft(const Framebuffer& frame, std::uint32_t* target, int width, int height, bool targetIsBlack)
{
    const int keptWidth = std::min(width, frame.width);
    const int keptHeight = std::min(height, frame.height);
    const std::size_t stride = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* const row = target + static_cast<std::size_t>(y) * stride;
        int kept = 0;
        if (y < keptHeight) {
            std::copy_n(frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width), keptWidth,
                        row);
            kept = keptWidth;
        }
        if (!targetIsBlack)
            std::fill(row + kept, row + width, 0u);
    }
}

// The framebuffer takes its new pixels, already written, and the records of
// their size, made beforehand so that nothing here can fail half way.
void adopt(Framebuffer& frame, std::uint32_t* pixels, std::vector<std::uint32_t>& own, DrawnArea& drawn, int width,
           int height)
{
    const bool sized = width != frame.width || height != frame.height;
    frame.ownPixels.swap(own);
    frame.pixels = width > 0 && height > 0 ? pixels : nullptr;
    frame.width = width;
    frame.height = height;
    if (!sized)
        return;
    frame.drawn = std::move(drawn);
    takeDamage(frame.damage);
    if (width > 0 && height > 0)
        addBoxDamage(frame.damage, DamageRect{0, 0, width, height});
}

// The drawn area of a new size (nothing at the same size, where the
// framebuffer keeps its own), and room for the damage of the whole new area.
DrawnArea recordsFor(Framebuffer& frame, int width, int height)
{
    DrawnArea drawn;
    if (width == frame.width && height == frame.height)
        return drawn;
    resetDrawnArea(drawn, width, height);
    drawn.costs = frame.drawn.costs; // the machine's, whatever the size
    if (width > 0 && height > 0)
        frame.damage.boxes.reserve(std::max<std::size_t>(frame.damage.boxes.capacity(), 1));
    return drawn;
}

} // namespace

void resizeFramebuffer(Framebuffer& frame, int width, int height)
{
    width = clampFramebufferSide(width);
    height = clampFramebufferSide(height);
    if (width == frame.width && height == frame.height && !inHostMemory(frame))
        return;
    std::vector<std::uint32_t> own(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    DrawnArea drawn = recordsFor(frame, width, height);
    keepTopLeft(frame, own.data(), width, height, true);
    adopt(frame, own.data(), own, drawn, width, height);
}

void moveFramebuffer(Framebuffer& frame, std::uint32_t* storage, int width, int height)
{
    width = clampFramebufferSide(width);
    height = clampFramebufferSide(height);
    if (storage == frame.pixels && width == frame.width && height == frame.height)
        return;
    DrawnArea drawn = recordsFor(frame, width, height);
    if (width > 0 && height > 0)
        keepTopLeft(frame, storage, width, height, false);
    // The own pixels, if any, go once the framebuffer is in the host's memory.
    std::vector<std::uint32_t> none;
    adopt(frame, storage, none, drawn, width, height);
}

void addLineDamage(Framebuffer& frame, const LineRun& run, const DamageRect& bounds)
{
    addLineDamage(frame.damage, run, bounds);
}

void plotPixel(Framebuffer& frame, std::int64_t x, std::int64_t y, std::uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return;
    const int column = static_cast<int>(x);
    const int row = static_cast<int>(y);
    frame.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(column)] = pixel;
    addBoxDamage(frame.damage, DamageRect{column, row, column + 1, row + 1});
    markDrawnPoint(frame.drawn, column, row);
}

namespace {

// GDI orders an inverted side into the mirror of the half-open one: from
// high + 1 up to low + 1, exclusive, the sum in 32-bit arithmetic, so that a
// low side of INT32_MAX wraps round and the side is empty.
void orderSide(std::int64_t& low, std::int64_t& high)
{
    if (low <= high)
        return;
    const std::int64_t mirroredHigh = static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + 1u);
    low = high + 1;
    high = mirroredHigh;
}

} // namespace

void fillRectangle(Framebuffer& frame, std::int64_t left, std::int64_t top, std::int64_t right,
                   std::int64_t bottom, std::uint32_t pixel)
{
    orderSide(left, right);
    orderSide(top, bottom);
    const int x0 = static_cast<int>(std::clamp<std::int64_t>(left, 0, frame.width));
    const int x1 = static_cast<int>(std::clamp<std::int64_t>(right, 0, frame.width));
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(top, 0, frame.height));
    const int y1 = static_cast<int>(std::clamp<std::int64_t>(bottom, 0, frame.height));
    if (x1 <= x0 || y1 <= y0)
        return;
    addBoxDamage(frame.damage, DamageRect{x0, y0, x1, y1});
    if (pixel == 0 && x0 == 0 && y0 == 0 && x1 == frame.width && y1 == frame.height) {
        clearDrawn(frame.drawn, frame.pixels, frame.width, frame.height);
        return;
    }
    if (pixel != 0)
        markDrawnRect(frame.drawn, x0, y0, x1, y1);
    // Black (the background, and the only fill the saver makes) goes through
    // memset, which clears a full-HD window several times faster than a word
    // loop; the loop cannot tell that its stores leave the frame's width alone.
    const std::size_t width = static_cast<std::size_t>(frame.width);
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    std::uint32_t* row = frame.pixels + static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x0);
    for (int y = y0; y < y1; ++y, row += width) {
        if (pixel == 0)
            std::memset(row, 0, count * sizeof *row);
        else
            std::fill_n(row, count, pixel);
    }
}

DamageRect takeDamage(Framebuffer& frame)
{
    return takeDamage(frame.damage);
}

void takeDamageRects(Framebuffer& frame, std::vector<DamageRect>& rects, long rectangleCost)
{
    takeDamageRects(frame.damage, rects, rectangleCost);
}

} // namespace lumetra
