#include "portable/raster/ellipse_raster.h"

#include <algorithm>
#include <cstddef>

namespace lumetra {
namespace {

// The walk's error terms grow like width * height^2; 128 bits hold them for
// every box that passes the size limit with room to spare.
using Wide = __int128;

// The four mirrored copies of the quadrant, in counter-clockwise order on
// the screen starting at the right end of the centre row.
enum Quadrant { UpperRight = 0, UpperLeft = 1, LowerLeft = 2, LowerRight = 3 };

struct EllipseOutline {
    const std::vector<QuadrantPoint>* quadrant = nullptr;
    std::int64_t size = 0;    // points per quadrant
    std::int64_t rightColumn = 0; // centre columns of the right and left halves
    std::int64_t leftColumn = 0;
    std::int64_t lowerRow = 0; // centre rows of the lower and upper halves
    std::int64_t upperRow = 0;
};

struct OutlinePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const OutlinePoint&) const = default;
};

// The quadrant point behind position j (0 <= j < size) of quadrant q in
// counter-clockwise order: the upper-right and lower-left copies run the walk
// forwards, the other two backwards.
const QuadrantPoint& quadrantPointAt(const EllipseOutline& outline, int q, std::int64_t j)
{
    const bool backwards = q == UpperLeft || q == LowerRight;
    const std::int64_t k = backwards ? outline.size - 1 - j : j;
    return (*outline.quadrant)[static_cast<std::size_t>(k)];
}

// Point g (0 <= g < 4 * size) of the whole outline, counter-clockwise.
OutlinePoint outlinePointAt(const EllipseOutline& outline, std::int64_t g)
{
    const int q = static_cast<int>(g / outline.size);
    const QuadrantPoint& p = quadrantPointAt(outline, q, g % outline.size);
    switch (q) {
    case UpperRight:
        return {outline.rightColumn + p.ox, outline.upperRow - p.oy};
    case UpperLeft:
        return {outline.leftColumn - p.ox, outline.upperRow - p.oy};
    case LowerLeft:
        return {outline.leftColumn - p.ox, outline.lowerRow + p.oy};
    default:
        return {outline.rightColumn + p.ox, outline.lowerRow + p.oy};
    }
}

// A radial as its direction from the box's centre point (left + W / 2,
// top + H / 2), which is also where the right and lower halves begin.
struct Radial {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
};

// The quadrant that a radial falls in. A radial along the horizontal axis
// counts with the upper half, one along the vertical axis with the right
// half, and one of no length (the start at the centre) as upper-right.
int quadrantOfRadial(const Radial& radial)
{
    if (radial.dy <= 0)
        return radial.dx >= 0 ? UpperRight : UpperLeft;
    return radial.dx < 0 ? LowerLeft : LowerRight;
}

// Whether a quadrant point lies at or past the radial, counter-clockwise,
// within the radial's own quadrant; along a quadrant the angle grows with
// position, so the answer switches once. A point exactly on the radial
// counts as past it in the upper half and as before it in the lower half.
bool pastRadial(int q, const QuadrantPoint& p, const Radial& radial)
{
    const std::int64_t rx = radial.dx < 0 ? -radial.dx : radial.dx;
    const std::int64_t ry = radial.dy < 0 ? -radial.dy : radial.dy;
    switch (q) {
    case UpperRight:
        return std::int64_t{p.oy} * rx >= ry * std::int64_t{p.ox};
    case UpperLeft:
        return std::int64_t{p.ox} * ry >= std::int64_t{p.oy} * rx;
    case LowerLeft:
        return std::int64_t{p.oy} * rx > ry * std::int64_t{p.ox};
    default:
        return std::int64_t{p.ox} * ry > std::int64_t{p.oy} * rx;
    }
}

// The outline position where the radial meets the curve: the first point of
// the radial's quadrant past it, or else the position just after that
// quadrant. The result is not reduced: a radial past every lower-right point
// gives 4 * size, which differs from 0 when the arc's ends are compared.
std::int64_t indexOfRadial(const EllipseOutline& outline, const Radial& radial)
{
    const int q = quadrantOfRadial(radial);
    std::int64_t low = 0;
    std::int64_t high = outline.size;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (pastRadial(q, quadrantPointAt(outline, q, middle), radial))
            high = middle;
        else
            low = middle + 1;
    }
    return q * outline.size + low;
}

} // namespace

void walkEllipseQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points)
{
    // The integer midpoint ellipse of the box's diameters a and b, walked
    // from (a, centre row) towards the bottom; a step goes down, right or
    // both, chosen by the sign of the curve's error at the candidate pixels.
    // The walk ends when it passes the centre column. GDI finishes no tip:
    // a box one or two pixels wide keeps just the points the walk reached,
    // so a tall thin box draws a short stub, and so does this walk.
    points.clear();
    points.reserve(static_cast<std::size_t>(width / 2 + height / 2 + 2));
    const std::int64_t a = width - 1;
    const std::int64_t b = height - 1;
    const std::int64_t oddB = b & 1;
    Wide xError = Wide{4} * (1 - a) * b * b;
    Wide yError = Wide{4} * (oddB + 1) * a * a;
    Wide error = xError + yError + Wide{oddB} * a * a;
    const Wide xGrowth = Wide{8} * b * b;
    const Wide yGrowth = Wide{8} * a * a;
    std::int64_t ox = a - width / 2;
    std::int64_t oy = 0;
    do {
        points.push_back({static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy)});
        const Wide doubled = 2 * error;
        bool stepped = false;
        if (doubled <= yError) {
            ++oy;
            yError += yGrowth;
            error += yError;
            stepped = true;
        }
        if (doubled >= xError) {
            --ox;
            xError += xGrowth;
            error += xError;
            stepped = true;
        }
        // Every box tried takes a step each round; should one not, the walk
        // ends here rather than loop.
        if (!stepped || oy > b)
            break;
    } while (ox >= 0);
}

namespace {
// Whether no pixel of the box's curve can fall inside the framebuffer. The
// curve lies between two discs about the box's centre: one of half the box's
// smaller side and one of half its larger side. So it misses the framebuffer
// when the framebuffer lies inside the smaller disc, or outside the larger,
// each by a margin wider than the walk's distance from the true curve. The
// walk costs a step per pixel of the curve, so an outsized circle that passes
// by the window would otherwise cost a whole walk for nothing.
bool curveMissesFrame(const Framebuffer& frame, std::int64_t boxLeft, std::int64_t boxTop, std::int64_t width,
                      std::int64_t height)
{
    if (boxLeft + width <= 0 || boxTop + height <= 0 || boxLeft >= frame.width || boxTop >= frame.height)
        return true;
    constexpr double margin = 4.0;
    const double centreX = static_cast<double>(boxLeft) + static_cast<double>(width) / 2.0;
    const double centreY = static_cast<double>(boxTop) + static_cast<double>(height) / 2.0;
    const double frameWidth = frame.width;
    const double frameHeight = frame.height;

    // The framebuffer's nearest point to the centre, outside the larger disc.
    const double nearX = std::clamp(centreX, 0.0, frameWidth) - centreX;
    const double nearY = std::clamp(centreY, 0.0, frameHeight) - centreY;
    const double outside = static_cast<double>(std::max(width, height)) / 2.0 + margin;
    if (nearX * nearX + nearY * nearY > outside * outside)
        return true;

    // Its farthest corner, inside the smaller disc.
    const double inside = static_cast<double>(std::min(width, height)) / 2.0 - margin;
    if (inside <= 0.0)
        return false;
    const double farX = std::max(centreX, frameWidth - centreX);
    const double farY = std::max(centreY, frameHeight - centreY);
    return farX * farX + farY * farY < inside * inside;
}
} // namespace

void drawArc(Framebuffer& frame, int left, int top, int right, int bottom, int xStart, int yStart,
             int xEnd, int yEnd, std::uint32_t pixel, std::vector<QuadrantPoint>& scratch)
{
    // An inverted box is the same box with its sides swapped.
    std::int64_t boxLeft = std::min(left, right);
    std::int64_t boxRight = std::max(left, right);
    std::int64_t boxTop = std::min(top, bottom);
    std::int64_t boxBottom = std::max(top, bottom);
    const std::int64_t width = boxRight - boxLeft;
    const std::int64_t height = boxBottom - boxTop;
    if (width == 0 || height == 0 || width > MaxArcBoxSide || height > MaxArcBoxSide)
        return;
    if (curveMissesFrame(frame, boxLeft, boxTop, width, height))
        return;

    walkEllipseQuadrant(width, height, scratch);
    EllipseOutline outline;
    outline.quadrant = &scratch;
    outline.size = static_cast<std::int64_t>(scratch.size());
    outline.rightColumn = boxLeft + width / 2;
    outline.leftColumn = boxRight - 1 - width / 2;
    outline.lowerRow = boxTop + height / 2;
    outline.upperRow = boxBottom - 1 - height / 2;
    const std::int64_t total = 4 * outline.size;

    const Radial start{xStart - outline.rightColumn, yStart - outline.lowerRow};
    const Radial end{xEnd - outline.rightColumn, yEnd - outline.lowerRow};
    const std::int64_t first = indexOfRadial(outline, start);
    std::int64_t stop = indexOfRadial(outline, end);
    // Ends at the same position go the whole way round.
    if (stop <= first)
        stop += total;
    const std::int64_t count = stop - first;

    // The polyline's points first, first + 1, ..., first + count - 1. Each
    // segment between neighbouring points draws its first point; a segment
    // between equal points draws nothing; the last point is left out.
    OutlinePoint from = outlinePointAt(outline, first % total);
    for (std::int64_t j = 1; j < count; ++j) {
        const OutlinePoint to = outlinePointAt(outline, (first + j) % total);
        if (!(to == from))
            plotPixel(frame, from.x, from.y, pixel);
        from = to;
    }
}

} // namespace lumetra
