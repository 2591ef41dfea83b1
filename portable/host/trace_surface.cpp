#include "portable/host/trace_surface.h"

#include <cerrno>
#include <charconv>

namespace lumetra {
namespace {
constexpr std::size_t flushThreshold = 1 << 16;
}

void TraceSurface::write(const char* name, std::initializer_list<long long> numbers)
{
    buffer += name;
    char digits[24];
    for (long long number : numbers) {
        auto result = std::to_chars(digits, digits + sizeof digits, number);
        buffer += ' ';
        buffer.append(digits, result.ptr);
    }
    buffer += '\n';
    if (buffer.size() >= flushThreshold)
        flush();
}

void TraceSurface::event(const std::string& line)
{
    buffer += line;
    buffer += '\n';
    if (buffer.size() >= flushThreshold)
        flush();
}

void TraceSurface::flush()
{
    if (!buffer.empty() && writeError_ == 0) {
        errno = 0;
        if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size() || std::fflush(out) != 0)
            writeError_ = errno != 0 ? errno : EIO;
    }
    buffer.clear();
}

void TraceSurface::selectPen(ColourRef colour)
{
    write("pen", {redOf(colour), greenOf(colour), blueOf(colour)});
    if (next)
        next->selectPen(colour);
}

void TraceSurface::releasePen()
{
    if (next)
        next->releasePen();
}

void TraceSurface::moveTo(int x, int y)
{
    write("move", {x, y});
    if (next)
        next->moveTo(x, y);
}

void TraceSurface::lineTo(int x, int y)
{
    write("line", {x, y});
    if (next)
        next->lineTo(x, y);
}

void TraceSurface::arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    write("arc", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    if (next)
        next->arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

void TraceSurface::setPixel(int x, int y, ColourRef colour)
{
    write("pixel", {x, y, redOf(colour), greenOf(colour), blueOf(colour)});
    if (next)
        next->setPixel(x, y, colour);
}

void TraceSurface::fillBackground(int left, int top, int right, int bottom)
{
    write("clear", {left, top, right, bottom});
    if (next)
        next->fillBackground(left, top, right, bottom);
}

} // namespace lumetra
