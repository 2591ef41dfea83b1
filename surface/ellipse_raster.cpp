#include "surface/ellipse_raster.h"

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

namespace {
// The walk in the integer type that holds its error terms: 64 bits up to
// boxes of 2^16 a side (the terms stay below 2^53 there), 128 beyond.
template <typename Error>
void walkQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points)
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
    Error xError = Error{4} * (1 - a) * b * b;
    Error yError = Error{4} * (oddB + 1) * a * a;
    Error error = xError + yError + Error{oddB} * a * a;
    const Error xGrowth = Error{8} * b * b;
    const Error yGrowth = Error{8} * a * a;
    std::int64_t ox = a - width / 2;
    std::int64_t oy = 0;
    do {
        points.push_back({static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy)});
        const Error doubled = 2 * error;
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
} // namespace

void walkEllipseQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points)
{
    constexpr std::int64_t NarrowSide = std::int64_t{1} << 16;
    if (width <= NarrowSide && height <= NarrowSide)
        walkQuadrant<std::int64_t>(width, height, points);
    else
        walkQuadrant<Wide>(width, height, points);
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

namespace {
// One quadrant of the outline as pixels: position j (0 <= j < size) in
// counter-clockwise order is the walk's point k = j, or size - 1 - j when
// the copy runs backwards, at (centreX + signX * ox, centreY + signY * oy).
// Along j both coordinates are monotonic, since along the walk ox never
// grows and oy never shrinks.
struct QuadrantView {
    const QuadrantPoint* points = nullptr;
    std::int64_t size = 0;
    std::int64_t centreX = 0;
    std::int64_t centreY = 0;
    int signX = 1;
    int signY = 1;
    bool backwards = false;

    const QuadrantPoint& at(std::int64_t j) const { return points[backwards ? size - 1 - j : j]; }
    std::int64_t xAt(std::int64_t j) const { return centreX + signX * std::int64_t{at(j).ox}; }
    std::int64_t yAt(std::int64_t j) const { return centreY + signY * std::int64_t{at(j).oy}; }
    bool xGrows() const { return (signX > 0) == backwards; }
    bool yGrows() const { return (signY > 0) != backwards; }
};

QuadrantView viewOf(const EllipseOutline& outline, int q)
{
    QuadrantView view;
    view.points = outline.quadrant->data();
    view.size = outline.size;
    view.backwards = q == UpperLeft || q == LowerRight;
    view.signX = q == UpperLeft || q == LowerLeft ? -1 : 1;
    view.signY = q == UpperRight || q == UpperLeft ? -1 : 1;
    view.centreX = view.signX < 0 ? outline.leftColumn : outline.rightColumn;
    view.centreY = view.signY < 0 ? outline.upperRow : outline.lowerRow;
    return view;
}

// Whether every point of the outline lies inside the framebuffer: the walk's
// first point has the largest ox and its last the largest oy.
bool outlineInside(const Framebuffer& frame, const EllipseOutline& outline)
{
    const std::int64_t reachX = outline.quadrant->front().ox;
    const std::int64_t reachY = outline.quadrant->back().oy;
    return outline.leftColumn - reachX >= 0 && outline.rightColumn + reachX < frame.width &&
           outline.upperRow - reachY >= 0 && outline.lowerRow + reachY < frame.height;
}

// Narrows [low, high) to the positions whose coordinate lies in [0, limit),
// the coordinate being monotonic in the position (growing or not).
template <typename Coordinate>
void clipMonotonic(Coordinate coordinate, bool grows, std::int64_t limit, std::int64_t& low, std::int64_t& high)
{
    // The first position in [low, high) where the predicate, false and then
    // true along the range, holds; high when it never does.
    const auto firstWhere = [&](auto holds) {
        std::int64_t a = low;
        std::int64_t b = high;
        while (a < b) {
            const std::int64_t middle = a + (b - a) / 2;
            if (holds(coordinate(middle)))
                b = middle;
            else
                a = middle + 1;
        }
        return a;
    };
    if (grows) {
        const std::int64_t from = firstWhere([](std::int64_t c) { return c >= 0; });
        const std::int64_t to = firstWhere([limit](std::int64_t c) { return c >= limit; });
        low = from;
        high = std::max(from, to);
    } else {
        const std::int64_t from = firstWhere([limit](std::int64_t c) { return c < limit; });
        const std::int64_t to = firstWhere([](std::int64_t c) { return c < 0; });
        low = from;
        high = std::max(from, to);
    }
}

void clipView(const Framebuffer& frame, const QuadrantView& view, std::int64_t& low, std::int64_t& high)
{
    clipMonotonic([&view](std::int64_t j) { return view.xAt(j); }, view.xGrows(), frame.width, low, high);
    if (low < high)
        clipMonotonic([&view](std::int64_t j) { return view.yAt(j); }, view.yGrows(), frame.height, low, high);
}

// Writes count points of the view from position low, all inside the
// framebuffer, keeping them for the damage when kept is given. The drawn
// tiles are marked once per chunk of 16 points: the chunk's points fill a
// staircase between its first and its last, at most 16 pixels across, so in
// two columns of tiles at most, and the rows of tiles between its ends in
// those columns cover it (with a few tiles more where it changes column).
template <bool Keep>
void writePoints(Framebuffer& frame, const QuadrantView& view, std::int64_t low, std::int64_t count,
                 std::uint32_t pixel, DamagePoint* kept)
{
    constexpr std::int64_t ChunkPoints = 16;
    std::uint32_t* const pixels = frame.pixels;
    std::uint8_t* const tiles = frame.drawn.tiles.data();
    const std::ptrdiff_t tileColumns = frame.drawn.columns;
    const std::ptrdiff_t width = frame.width;
    const QuadrantPoint* const points = view.points;
    const int centreX = static_cast<int>(view.centreX);
    const int centreY = static_cast<int>(view.centreY);
    const int signX = view.signX;
    const int signY = view.signY;
    const std::ptrdiff_t step = view.backwards ? -1 : 1;
    std::ptrdiff_t k = view.backwards ? view.size - 1 - low : low;
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t chunk = std::min(ChunkPoints, count - done);
        const int xFirst = centreX + signX * points[k].ox;
        const int yFirst = centreY + signY * points[k].oy;
        int x = xFirst;
        int y = yFirst;
        for (std::int64_t i = 0; i < chunk; ++i, k += step) {
            x = centreX + signX * points[k].ox;
            y = centreY + signY * points[k].oy;
            pixels[y * width + x] = pixel;
            if constexpr (Keep)
                kept[done + i] = DamagePoint{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
        }
        const int columnA = xFirst >> DrawnTileWidthShift;
        const int columnB = x >> DrawnTileWidthShift;
        const int rowHigh = std::max(yFirst, y) >> DrawnTileHeightShift;
        for (int row = std::min(yFirst, y) >> DrawnTileHeightShift; row <= rowHigh; ++row) {
            std::uint8_t* const tileRow = tiles + row * tileColumns;
            tileRow[columnA] = 1;
            tileRow[columnB] = 1;
        }
        done += chunk;
    }
}

// Writes the points low .. high - 1 of the view, all inside the framebuffer,
// and keeps them as one chain of the damage.
void drawPiece(Framebuffer& frame, const QuadrantView& view, std::int64_t low, std::int64_t high, std::uint32_t pixel)
{
    const std::int64_t xFirst = view.xAt(low), xLast = view.xAt(high - 1);
    const std::int64_t yFirst = view.yAt(low), yLast = view.yAt(high - 1);
    const DamageRect box{static_cast<int>(std::min(xFirst, xLast)), static_cast<int>(std::min(yFirst, yLast)),
                         static_cast<int>(std::max(xFirst, xLast)) + 1, static_cast<int>(std::max(yFirst, yLast)) + 1};
    DamagePoint* kept = addChainDamage(frame.damage, static_cast<std::size_t>(high - low), box);
    if (kept != nullptr)
        writePoints<true>(frame, view, low, high - low, pixel, kept);
    else
        writePoints<false>(frame, view, low, high - low, pixel, nullptr);
}
} // namespace

void drawArc(Framebuffer& frame, int left, int top, int right, int bottom, int xStart, int yStart,
             int xEnd, int yEnd, std::uint32_t pixel, ArcQuadrant& quadrant)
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

    if (quadrant.width != width || quadrant.height != height) {
        // Forgotten first, should the walk find no memory.
        quadrant.width = quadrant.height = 0;
        walkEllipseQuadrant(width, height, quadrant.points);
        quadrant.width = width;
        quadrant.height = height;
    }
    EllipseOutline outline;
    outline.quadrant = &quadrant.points;
    outline.size = static_cast<std::int64_t>(quadrant.points.size());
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
    // between equal points draws nothing; the last point is left out. Within
    // a quadrant neighbouring points always differ, so a quadrant's share is
    // one run of points drawn, but for its last point when that repeats the
    // next quadrant's first, or when it ends the polyline.
    const bool allInside = outlineInside(frame, outline);
    const std::int64_t past = first + count;
    for (std::int64_t g = first; g < past - 1;) {
        const std::int64_t reduced = g % total;
        const int q = static_cast<int>(reduced / outline.size);
        const std::int64_t j0 = reduced % outline.size;
        std::int64_t j1 = outline.size;
        std::int64_t drawnEnd = j1;
        if (g + (j1 - j0) >= past) {
            j1 = j0 + (past - g);
            drawnEnd = j1 - 1;
        } else if (outlinePointAt(outline, (g + j1 - j0 - 1) % total) == outlinePointAt(outline, (g + j1 - j0) % total)) {
            drawnEnd = j1 - 1;
        }
        const QuadrantView view = viewOf(outline, q);
        std::int64_t low = j0;
        std::int64_t high = drawnEnd;
        if (!allInside)
            clipView(frame, view, low, high);
        if (low < high)
            drawPiece(frame, view, low, high, pixel);
        g += j1 - j0;
    }
}

} // namespace lumetra
