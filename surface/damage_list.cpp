#include "surface/damage_list.h"

#include <algorithm>
#include <cmath>

namespace lumetra {
namespace {

inline void grow(DamageRect& bounds, const DamageRect& box)
{
    if (bounds.empty()) {
        bounds = box;
        return;
    }
    bounds.left = std::min(bounds.left, box.left);
    bounds.top = std::min(bounds.top, box.top);
    bounds.right = std::max(bounds.right, box.right);
    bounds.bottom = std::max(bounds.bottom, box.bottom);
}

long areaOf(const DamageRect& rect)
{
    return static_cast<long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

void forget(DamageList& list)
{
    list.bounds = DamageRect{};
    list.boundsOnly = false;
    list.boxes.clear();
    list.lines.clear();
    list.chains.clear();
    list.points.size = 0;
}

// Past the limits the records go and the bounds alone stand for them.
void dropRecords(DamageList& list)
{
    list.boxes.clear();
    list.lines.clear();
    list.chains.clear();
    list.points.size = 0;
    list.boundsOnly = true;
}

inline bool keepsRecords(DamageList& list, std::size_t morePoints)
{
    if (list.boundsOnly)
        return false;
    if (list.boxes.size() + list.lines.size() + list.chains.size() < MaxDamageRecords &&
        list.points.size + morePoints <= MaxDamagePoints)
        return true;
    dropRecords(list);
    return false;
}

DamageRect rectOfCorners(int xA, int yA, int xB, int yB)
{
    return DamageRect{std::min(xA, xB), std::min(yA, yB), std::max(xA, xB) + 1, std::max(yA, yB) + 1};
}

// Gathers the rectangles and their area; the caller stops as soon as the
// bounding rectangle is no dearer than what is gathered.
struct Gathering {
    std::vector<DamageRect>& rects;
    long rectangleCost = 0;
    long boundsArea = 0;
    long area = 0;

    void add(const DamageRect& rect)
    {
        rects.push_back(rect);
        area += areaOf(rect);
    }
    bool beaten() const { return area + static_cast<long>(rects.size() - 1) * rectangleCost >= boundsArea; }
};

// The runs of a line (its pixels of one minor offset each, a row or a column)
// taken several at a time. A piece of g runs, where the line has s runs per
// pixel, covers g / s pixels with a rectangle g runs across: it wastes g - 1
// pixels per pixel covered and costs s * rectangleCost / g per pixel more,
// which is least at g = sqrt(s * rectangleCost).
void addLinePieces(const LineDamage& line, Gathering& gathering)
{
    const LineRun& run = line.run;
    // Splitting the rectangle saves no more than the pixels it leaves empty,
    // and costs a rectangle at least.
    if (areaOf(line.bounds) - run.count <= gathering.rectangleCost) {
        gathering.add(line.bounds);
        return;
    }
    const std::int64_t runs = std::int64_t{run.extent} + 1;
    std::int64_t perPiece = runs;
    if (run.extent > 0) {
        const double perPixel = static_cast<double>(runs) / run.count;
        const double best = std::sqrt(perPixel * static_cast<double>(gathering.rectangleCost));
        const auto costOf = [&](double g) { return g - 1 + perPixel * static_cast<double>(gathering.rectangleCost) / g; };
        const double low = std::max(1.0, std::floor(best));
        const double chosen = costOf(low + 1) < costOf(low) ? low + 1 : low;
        perPiece = chosen >= static_cast<double>(runs) ? runs : static_cast<std::int64_t>(chosen);
    }
    if (perPiece >= runs) {
        gathering.add(line.bounds);
        return;
    }

    // Pixel t has the minor offset floor((accumulator + t * growth) / modulus),
    // so the first pixel of offset k is ceil((k * modulus - accumulator) /
    // growth); stepping k by perPiece steps that by a fixed quotient and
    // remainder, with a carry when the remainders pass the divisor.
    const std::uint64_t divisor = run.growth;
    const std::uint64_t stride = static_cast<std::uint64_t>(perPiece) * run.modulus;
    const std::uint64_t strideQuotient = stride / divisor;
    const std::uint64_t strideRemainder = stride % divisor;
    const std::uint64_t numerator = stride - run.accumulator;
    std::uint64_t next = (numerator + divisor - 1) / divisor; // first pixel of offset perPiece
    std::uint64_t slack = next * divisor - numerator;         // below divisor

    const int major0 = run.xMajor ? run.x : run.y;
    const int minor0 = run.xMajor ? run.y : run.x;
    std::uint64_t start = 0;
    for (std::int64_t k = 0; k < runs; k += perPiece) {
        const std::int64_t lastOffset = std::min(k + perPiece, runs) - 1;
        const std::uint64_t end = lastOffset == runs - 1 ? static_cast<std::uint64_t>(run.count) : next;
        const int majorA = major0 + run.majorStep * static_cast<int>(start);
        const int majorB = major0 + run.majorStep * static_cast<int>(end - 1);
        const int minorA = minor0 + run.minorStep * static_cast<int>(k);
        const int minorB = minor0 + run.minorStep * static_cast<int>(lastOffset);
        gathering.add(run.xMajor ? rectOfCorners(majorA, minorA, majorB, minorB)
                                 : rectOfCorners(minorA, majorA, minorB, majorB));
        start = end;
        const std::uint64_t carry = strideRemainder > slack ? 1 : 0;
        next += strideQuotient + carry;
        slack = slack + carry * divisor - strideRemainder;
    }
}

// The pixels of the chain from point a to point b that its rectangle leaves empty.
long wasteOf(const DamagePoint* points, std::size_t a, std::size_t b)
{
    const long width = std::abs(static_cast<long>(points[b].x) - points[a].x) + 1;
    const long height = std::abs(static_cast<long>(points[b].y) - points[a].y) + 1;
    return width * height - static_cast<long>(b - a + 1);
}

// An arc chain in pieces, each as long as its rectangle wastes no more than a
// rectangle costs. The waste only grows as a piece grows, so each piece's end
// is found by doubling and halving.
void addChainPieces(const DamagePoint* points, std::size_t count, Gathering& gathering)
{
    const long allowed = gathering.rectangleCost;
    for (std::size_t a = 0; a < count;) {
        std::size_t fits = a; // the last end known to fit
        std::size_t step = 1;
        while (fits + step < count && wasteOf(points, a, fits + step) <= allowed) {
            fits += step;
            step *= 2;
        }
        std::size_t fails = std::min(fits + step, count); // the first end known not to fit, or count
        while (fails - fits > 1) {
            const std::size_t middle = fits + (fails - fits) / 2;
            if (wasteOf(points, a, middle) <= allowed)
                fits = middle;
            else
                fails = middle;
        }
        gathering.add(rectOfCorners(points[a].x, points[a].y, points[fits].x, points[fits].y));
        a = fits + 1;
    }
}

} // namespace

void addBoxDamage(DamageList& list, const DamageRect& box)
{
    grow(list.bounds, box);
    if (keepsRecords(list, 0))
        list.boxes.push_back(box);
}

void addLineDamage(DamageList& list, const LineRun& run, const DamageRect& bounds)
{
    grow(list.bounds, bounds);
    if (keepsRecords(list, 0))
        list.lines.push_back(LineDamage{run, bounds});
}

DamagePoint* addChainDamage(DamageList& list, std::size_t count, const DamageRect& box)
{
    grow(list.bounds, box);
    if (!keepsRecords(list, count))
        return nullptr;
    DamagePoints& points = list.points;
    const std::size_t first = points.size;
    if (first + count > points.capacity) {
        const std::size_t capacity = std::max(first + count, 2 * points.capacity);
        std::unique_ptr<DamagePoint[]> grown(new DamagePoint[capacity]);
        std::copy(points.data.get(), points.data.get() + first, grown.get());
        points.data = std::move(grown);
        points.capacity = capacity;
    }
    points.size = first + count;
    list.chains.push_back(DamageChain{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)});
    return points.data.get() + first;
}

DamageRect takeDamage(DamageList& list)
{
    const DamageRect bounds = list.bounds;
    forget(list);
    return bounds;
}

void takeDamageRects(DamageList& list, std::vector<DamageRect>& rects, long rectangleCost)
{
    rects.clear();
    const DamageRect bounds = list.bounds;
    if (bounds.empty()) {
        forget(list);
        return;
    }
    Gathering gathering{rects, std::max(rectangleCost, 0L), areaOf(bounds)};
    // Two rectangles or more cost at least one rectangle more than the bounds.
    bool beaten = list.boundsOnly || gathering.boundsArea <= gathering.rectangleCost;
    for (std::size_t i = 0; i < list.boxes.size() && !beaten; ++i) {
        gathering.add(list.boxes[i]);
        beaten = gathering.beaten();
    }
    for (std::size_t i = 0; i < list.lines.size() && !beaten; ++i) {
        addLinePieces(list.lines[i], gathering);
        beaten = gathering.beaten();
    }
    for (std::size_t i = 0; i < list.chains.size() && !beaten; ++i) {
        addChainPieces(list.points.data.get() + list.chains[i].first, list.chains[i].count, gathering);
        beaten = gathering.beaten();
    }
    if (beaten)
        rects.assign(1, bounds);
    forget(list);
}

} // namespace lumetra
