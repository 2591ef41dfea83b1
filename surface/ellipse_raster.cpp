#include "surface/ellipse_raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>


namespace lumetra {
namespace {

// The walk's error terms grow like width * height^2; 128 bits hold them for
// every box that passes the size limit with room to spare.
using Wide = __int128;

// The four mirrored copies of the quadrant, in counter-clockwise order on
// the screen starting at the right end of the centre row.
enum Quadrant { UpperRight = 0, UpperLeft = 1, LowerLeft = 2, LowerRight = 3 };

// The quadrant an arc is drawn from: the walked points, or a described shape
// whose points are found as they are needed.
struct QuadrantSource {
    const std::vector<QuadrantPoint>* walked = nullptr;
    const QuadrantShape* shape = nullptr;
    std::int64_t size = 0;
    QuadrantPoint first; // the first and last points
    QuadrantPoint last;

    QuadrantPoint at(std::int64_t k) const
    {
        if (walked != nullptr)
            return (*walked)[static_cast<std::size_t>(k)];
        return k == 0 ? first : k == size - 1 ? last : quadrantPointAt(*shape, k);
    }
    // The first point with an oy of at least oy; size when none.
    std::int64_t firstAtRow(std::int64_t oy) const
    {
        if (oy <= first.oy)
            return 0;
        if (oy > last.oy)
            return size;
        if (walked == nullptr)
            return firstPointAtRow(*shape, oy);
        const auto found = std::partition_point(walked->begin(), walked->end(),
                                                [oy](const QuadrantPoint& p) { return p.oy < oy; });
        return found - walked->begin();
    }
    // The first point with an ox of at most ox; size when none.
    std::int64_t firstAtColumn(std::int64_t ox) const
    {
        if (ox >= first.ox)
            return 0;
        if (ox < last.ox)
            return size;
        if (walked == nullptr)
            return firstPointAtColumn(*shape, ox);
        const auto found = std::partition_point(walked->begin(), walked->end(),
                                                [ox](const QuadrantPoint& p) { return p.ox > ox; });
        return found - walked->begin();
    }
};

QuadrantSource walkedSource(const std::vector<QuadrantPoint>& points)
{
    QuadrantSource source;
    source.walked = &points;
    source.size = static_cast<std::int64_t>(points.size());
    source.first = points.front();
    source.last = points.back();
    return source;
}

QuadrantSource describedSource(const QuadrantShape& shape)
{
    QuadrantSource source;
    source.shape = &shape;
    source.size = shape.size;
    source.first = quadrantPointAt(shape, 0);
    source.last = quadrantPointAt(shape, shape.size - 1);
    return source;
}

struct EllipseOutline {
    const QuadrantSource* quadrant = nullptr;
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
bool runsBackwards(int q) { return q == UpperLeft || q == LowerRight; }

QuadrantPoint outlineQuadrantPoint(const EllipseOutline& outline, int q, std::int64_t j)
{
    return outline.quadrant->at(runsBackwards(q) ? outline.size - 1 - j : j);
}

// Point g (0 <= g < 4 * size) of the whole outline, counter-clockwise.
OutlinePoint outlinePointAt(const EllipseOutline& outline, std::int64_t g)
{
    const int q = static_cast<int>(g / outline.size);
    const QuadrantPoint p = outlineQuadrantPoint(outline, q, g % outline.size);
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
    const QuadrantSource& quadrant = *outline.quadrant;
    // Along an axis the test is one of a coordinate (ox and oy are never
    // negative): the circle's radials, at its leftmost point, are.
    if (radial.dx == 0 || radial.dy == 0) {
        std::int64_t at = 0;
        if (q == UpperRight)
            at = radial.dy == 0 ? 0 : quadrant.firstAtColumn(0); // at or past: oy >= 0; ox <= 0
        else if (q == UpperLeft)
            at = outline.size - quadrant.firstAtRow(1); // oy <= 0, backwards
        else // LowerRight, dx == 0: ox > 0, backwards
            at = outline.size - quadrant.firstAtColumn(0);
        return q * outline.size + at;
    }
    std::int64_t low = 0;
    std::int64_t high = outline.size;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (pastRadial(q, outlineQuadrantPoint(outline, q, middle), radial))
            high = middle;
        else
            low = middle + 1;
    }
    return q * outline.size + low;
}

} // namespace

namespace {
// The walk's state at a point, in the integer type that holds its error
// terms: 64 bits up to boxes of 2^16 a side (the terms stay below 2^53
// there), 128 beyond.
//
// The integer midpoint ellipse of the box's diameters a and b, walked from
// (a, centre row) towards the bottom; a step goes down, right or both, chosen
// by the sign of the curve's error at the candidate pixels. The walk ends
// when it passes the centre column. GDI finishes no tip: a box one or two
// pixels wide keeps just the points the walk reached, so a tall thin box
// draws a short stub, and so does this walk.
//
// Each error term is kept exactly and grows by a fixed amount with each step
// of its own kind, so after i steps in and j steps down, in whatever order,
// the terms are a closed form of (i, j); at() sets them there directly.
template <typename Error>
struct WalkState {
    Error xError = 0;
    Error yError = 0;
    Error error = 0;
    Error xGrowth = 0;
    Error yGrowth = 0;
    std::int64_t ox = 0;
    std::int64_t oy = 0;
    std::int64_t b = 0;

    // The state at the point i columns in from the first and on row j.
    static WalkState at(std::int64_t width, std::int64_t height, std::int64_t i, std::int64_t j)
    {
        const std::int64_t a = width - 1;
        const std::int64_t bb = height - 1;
        const std::int64_t oddB = bb & 1;
        WalkState s;
        const Wide a2 = Wide{a} * a;
        const Wide b2 = Wide{bb} * bb;
        // At (0, 0): 4(1 - a)b^2, 4(oddB + 1)a^2 and their sum plus oddB a^2,
        // as the walk has always started.
        s.xError = static_cast<Error>(Wide{4} * b2 * (1 - a + 2 * i));
        s.yError = static_cast<Error>(Wide{4} * a2 * (oddB + 1 + 2 * j));
        const Wide x = 2 * i + 2 - a;
        const Wide y = 2 * j + 2 + oddB;
        s.error = static_cast<Error>(b2 * x * x + a2 * y * y - a2 * b2);
        s.xGrowth = static_cast<Error>(Wide{8} * b2);
        s.yGrowth = static_cast<Error>(Wide{8} * a2);
        s.ox = a - width / 2 - i;
        s.oy = j;
        s.b = bb;
        return s;
    }

    // One step from the current point; false when the walk ends instead.
    // down and in say which way it went.
    bool step(bool& down, bool& in)
    {
        const Error doubled = 2 * error;
        down = in = false;
        if (doubled <= yError) {
            ++oy;
            yError += yGrowth;
            error += yError;
            down = true;
        }
        if (doubled >= xError) {
            --ox;
            xError += xGrowth;
            error += xError;
            in = true;
        }
        // Every box tried takes a step each round; should one not, the walk
        // ends here rather than loop.
        return (down || in) && oy <= b && ox >= 0;
    }
};

template <typename Error>
void walkQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points)
{
    points.clear();
    points.reserve(static_cast<std::size_t>(width / 2 + height / 2 + 2));
    WalkState<Error> state = WalkState<Error>::at(width, height, 0, 0);
    bool down = false, in = false;
    do
        points.push_back({static_cast<std::int32_t>(state.ox), static_cast<std::int32_t>(state.oy)});
    while (state.step(down, in));
}

constexpr std::int64_t NarrowSide = std::int64_t{1} << 16;
} // namespace

void walkEllipseQuadrant(std::int64_t width, std::int64_t height, std::vector<QuadrantPoint>& points)
{
    if (width <= NarrowSide && height <= NarrowSide)
        walkQuadrant<std::int64_t>(width, height, points);
    else
        walkQuadrant<Wide>(width, height, points);
}

// ---------------------------------------------------------------- the quadrant without its walk
//
// Why a point of the walk can be found from its row or its column alone.
//
// Write a = width - 1, b = height - 1, p = b & 1, c = lastColumn (= a - width / 2,
// which is a / 2 rounded down), and let point (i, j) be the one i columns in from
// the first point (ox = c - i) and on row j (oy = j). With doubled coordinates
// S = a - 2i and T = 2j + p, measured from the ellipse's true centre, and
// F(S, T) = b^2 S^2 + a^2 T^2 - a^2 b^2, the walk's error at (i, j) is
// F(S - 2, T + 2), and its two tests, error against yError and against xError,
// are sums of F at two neighbouring points; written out they say:
//
//   down from (i, j)  <=>  Y(i, j): b^2 (a - 2 - 2i)^2 + a^2 ((2j + 1 + p)^2 + 1) - a^2 b^2 <= 0
//   in from (i, j)    <=>  X(i, j): b^2 ((a - 1 - 2i)^2 + 1) + a^2 (2j + 2 + p)^2 - a^2 b^2 >= 0
//
// (F below the midpoint of the next column, and F beside the midpoint of the
// next row.) Both depend on (i, j) only, not on the path that led there.
// X grows with j and, over 0 <= i <= c, falls with i (|a - 1 - 2i| never
// grows there); Y grows with j and, over 0 <= i < c, falls with i.
//
// Rows. Let m(r) be the number of columns 0 <= i <= c with X(i, r - 1): the
// columns from which a step down onto row r also goes in. While every step goes
// down, the walk's column on row r is i(r) = i(r-1) + [i(r-1) < m(r)]: it moves in
// by one exactly while it is short of m(r), so it never passes it, and once it
// has reached m(r - 1) (i(r-1) = m(r-1), "caught up") it stays at m(r) on every
// row where m grows by at most one. Where m grows by two or more from a caught-up
// row r - 1, the walk stops going down on row r: with s = a - 2 m(r-1) and
// t = 2r + p, X(m(r-1) + 1, r - 1) says F(s - 3, t) >= -b^2 and not
// X(m(r-1), r - 2) says F(s - 1, t - 2) < -b^2, which subtracted give
// a^2 (t - 1) > b^2 (s - 2). The walk is at column m(r-1) + 1 there, and
// F(s - 4, t + 1) = F(s - 3, t) + a^2 (2t + 1) - b^2 (2s - 7)
// >= a^2 (2t + 1) - b^2 (2s - 6) > -a^2, since a^2 (t + 1) > b^2 (s - 3): Y fails.
// So, once caught up on row 1 (m(1) <= 1, checked), the walk's point on every
// row 1 <= r before the boundary row is (m(r), r), and on the boundary row
// itself it is min(m(r-1) + 1, m(r)).
//
// The boundary row. Where the curve is steep at a caught-up point,
// a^2 (t + 1) <= b^2 (s - 1) with s = a - 2 m(r), not X(m(r), r - 1) gives Y at
// (m(r), r): the walk goes down. That condition holds on the first rows and,
// once it fails, fails on every later row (t grows, m(r) does not fall), and no
// row it holds on can be the boundary row (m cannot jump by two there either).
// So the boundary row is at or after the first row r1 where it fails: the walk is
// started at the caught-up point (m(r1 - 1), r1 - 1) and walked, exactly, to its
// first step that does not go down: some tens of steps at a 5,000-pixel radius,
// a few hundred at 2^20.
//
// Columns. After the boundary point (ib, jb), where Y failed, every step goes in
// and the walk's row at column i is j(i) = max(jb, n(i)), where n(i) is the
// number of rows j with Y(i - 1, j): Y(i - 1, j) says 2j + 1 + p <= T*(S) on the
// curve T*(S)^2 = b^2 - 1 - b^2 S^2 / a^2 at S = a - 2i, so n(i) is
// floor((T* - p + 1) / 2), or 0 below T* = 1 + p, and grows by at most one
// where T* grows by at most 2. T* is concave in S, so from column i - 1 to i it
// grows by at most 2 wherever the slope b^2 S / (a^2 T*) at column i - 1 is at
// most 1; that slope only falls towards the centre column. It is checked at
// column ib + 1, exactly (b^4 S^2 <= a^2 (a^2 b^2 - a^2 - b^2 S^2)): from there
// on n never grows by two. Then, by induction from j(ib + 1) = jb (the step from
// the boundary point went in alone, and Y failing there says jb >= n(ib + 1)):
// where Y holds at (i, j(i)), j(i) < n(i + 1) <= n(i) + 1 puts the walk at n(i),
// where t + 1 > T* (t = 2 n(i) + p) and b^2 S <= a^2 T* give
// a^2 (t + 1) > b^2 (S - 1), and with F(S, t + 1) > -a^2 that is X: the step goes
// in as well. Where Y fails X holds, since F(S - 1, T + 2) - F(S - 2, T + 1) =
// b^2 (2S - 3) + a^2 (2T + 3) > a^2 - b^2 for S >= 2. At the centre column (S of
// 0 or 1) Y fails, as n(c + 1) <= n(c) <= j(c), so the walk ends there: the
// quadrant has jb + (c - ib) + 1 points, none below row b.
//
// The arithmetic is exact in 128 bits for boxes up to MaxArcBoxSide (the
// slope check's terms reach 2^120 there). Checked against the walk itself: every
// point of every box up to 400 x 400, and 23,000 random boxes up to 2^20 a side
// (circles, ellipses, flat and thin ones) at thousands of points each. The
// slope check held on every box tried; the check of row 1 fails only for flat
// boxes, whose walk starts along the centre row (up to 400 wide, those at least
// 12 times wider than tall and at most 24 rows tall; of the random ones, 7,936 x
// 38 the least flat): those are walked.
namespace {

struct Tests {
    std::int64_t a = 0, b = 0, p = 0, c = 0;
    Wide a2 = 0, b2 = 0, a2b2 = 0;

    explicit Tests(const QuadrantShape& shape)
        : a(shape.a), b(shape.b), p(shape.b & 1), c(shape.lastColumn), a2(Wide{shape.a} * shape.a),
          b2(Wide{shape.b} * shape.b), a2b2(a2 * b2)
    {
    }
    // The walk goes down from (i, j).
    bool down(std::int64_t i, std::int64_t j) const
    {
        const Wide x = a - 2 - 2 * i;
        const Wide y = 2 * j + 1 + p;
        return b2 * x * x + a2 * (y * y + 1) - a2b2 <= 0;
    }
    // The walk goes in from (i, j).
    bool in(std::int64_t i, std::int64_t j) const
    {
        const Wide x = a - 1 - 2 * i;
        const Wide y = 2 * j + 2 + p;
        return b2 * (x * x + 1) + a2 * y * y - a2b2 >= 0;
    }
};

// The least x in [low, high) where holds(x), which is false and then true
// along the range; high when it never holds. The guess only saves probes: the
// search goes out from it in growing strides and then halves, exactly.
template <typename Holds>
std::int64_t firstWhere(std::int64_t low, std::int64_t high, double guess, Holds holds)
{
    if (low >= high)
        return high;
    std::int64_t start = low;
    if (guess > static_cast<double>(low))
        start = guess < static_cast<double>(high - 1) ? static_cast<std::int64_t>(guess) : high - 1;
    std::int64_t no = low - 1; // holds fails here (or it is before the range)
    std::int64_t yes = high;   // holds here (or past the range)
    if (holds(start)) {
        yes = start;
        for (std::int64_t stride = 1;; stride *= 2) {
            const std::int64_t probe = yes - stride;
            if (probe < low)
                break;
            if (!holds(probe)) {
                no = probe;
                break;
            }
            yes = probe;
        }
    } else {
        no = start;
        for (std::int64_t stride = 1;; stride *= 2) {
            const std::int64_t probe = no + stride;
            if (probe >= high)
                break;
            if (holds(probe)) {
                yes = probe;
                break;
            }
            no = probe;
        }
    }
    while (yes - no > 1) {
        const std::int64_t middle = no + (yes - no) / 2;
        if (holds(middle))
            yes = middle;
        else
            no = middle;
    }
    return yes;
}

double rootOrZero(double value) { return value > 0.0 ? std::sqrt(value) : 0.0; }

// m(r): the columns i <= c from which a step down onto row r also goes in.
std::int64_t columnsIn(const Tests& t, std::int64_t r)
{
    const double a = static_cast<double>(t.a), b = static_cast<double>(t.b);
    const double y = static_cast<double>(2 * r + t.p);
    const double u = rootOrZero(a * a - 1.0 - a * a * y * y / (b * b));
    return firstWhere(0, t.c + 1, (a - 1.0 - u) / 2.0, [&t, r](std::int64_t i) { return !t.in(i, r - 1); });
}

// The first row r >= 1 with m(r) > i: X(i, r - 1).
std::int64_t firstRowPast(const Tests& t, std::int64_t i)
{
    const double a = static_cast<double>(t.a), b = static_cast<double>(t.b);
    const double x = static_cast<double>(t.a - 1 - 2 * i);
    const double y = rootOrZero(b * b - b * b * (x * x + 1.0) / (a * a));
    return firstWhere(1, t.b + 2, (y - static_cast<double>(t.p)) / 2.0, [&t, i](std::int64_t r) { return t.in(i, r - 1); });
}

// n(i): the rows j with Y(i - 1, j), for 1 <= i <= c.
std::int64_t rowsDown(const Tests& t, std::int64_t i)
{
    const double a = static_cast<double>(t.a), b = static_cast<double>(t.b);
    const double x = static_cast<double>(t.a - 2 * i);
    const double y = rootOrZero(b * b - 1.0 - b * b * x * x / (a * a));
    return firstWhere(0, t.b + 2, (y - static_cast<double>(t.p) + 1.0) / 2.0,
                      [&t, i](std::int64_t j) { return !t.down(i - 1, j); });
}

// The first column i in [low, c] with n(i) > j: Y(i - 1, j); c + 1 if none.
std::int64_t firstColumnPast(const Tests& t, std::int64_t low, std::int64_t j)
{
    const double a = static_cast<double>(t.a), b = static_cast<double>(t.b);
    const double y = static_cast<double>(2 * j + 1 + t.p);
    const double x = rootOrZero(a * a - a * a * (y * y + 1.0) / (b * b));
    return firstWhere(low, t.c + 1, (static_cast<double>(t.a) - x) / 2.0,
                      [&t, j](std::int64_t i) { return t.down(i - 1, j); });
}

} // namespace

bool describeQuadrant(std::int64_t width, std::int64_t height, QuadrantShape& shape)
{
    if (width < 1 || height < 1 || width > MaxArcBoxSide || height > MaxArcBoxSide)
        return false;
    shape = QuadrantShape{};
    shape.a = width - 1;
    shape.b = height - 1;
    shape.lastColumn = shape.a - width / 2;
    const Tests t(shape);
    const std::int64_t c = t.c;

    std::int64_t ib = 0, jb = 0;
    if (t.down(0, 0)) {
        if (columnsIn(t, 1) > 1)
            return false; // not caught up on row 1
        // The rows stop at the first row whose column is past c, or past b.
        const std::int64_t rowsEnd = std::min(t.b + 1, firstRowPast(t, c));
        // The first row where the curve is no longer steep at the walk's point.
        const double a = static_cast<double>(t.a), b = static_cast<double>(t.b);
        const double slopeOne = b * b / std::sqrt(a * a + b * b);
        const std::int64_t r1 = firstWhere(1, rowsEnd, (slopeOne - static_cast<double>(t.p)) / 2.0, [&t](std::int64_t r) {
            const std::int64_t m = columnsIn(t, r);
            return !(t.a2 * (2 * r + t.p + 1) <= t.b2 * (t.a - 2 * m - 1));
        });
        // Walk from row r1 - 1 to the boundary point, or to the end.
        const std::int64_t startRow = r1 - 1;
        const std::int64_t startColumn = startRow == 0 ? 0 : columnsIn(t, startRow);
        WalkState<Wide> state = WalkState<Wide>::at(width, height, startColumn, startRow);
        for (;;) {
            const std::int64_t i = c - state.ox, j = state.oy;
            bool down = false, in = false;
            const bool more = state.step(down, in);
            if (!down) {
                ib = i;
                jb = j;
                break;
            }
            if (!more) { // the walk ends within the rows
                shape.boundaryColumn = i;
                shape.boundaryRow = j;
                shape.size = j + 1;
                return true;
            }
        }
    }
    shape.boundaryColumn = ib;
    shape.boundaryRow = jb;
    // From the boundary point the walk goes in, or ends; at the centre column
    // it ends either way.
    if (!t.in(ib, jb) || ib == c) {
        shape.size = jb + 1;
        return true;
    }
    const Wide s = t.a - 2 * (ib + 1);
    if (t.b2 * t.b2 * s * s > t.a2 * (t.a2b2 - t.a2 - t.b2 * s * s))
        return false; // the curve still steeper than 1 past the boundary
    shape.size = jb + (c - ib) + 1;
    return true;
}

namespace {
// The column and row of point k.
void columnAndRow(const QuadrantShape& shape, const Tests& t, std::int64_t k, std::int64_t& i, std::int64_t& j)
{
    if (k <= shape.boundaryRow) {
        j = k;
        i = k == 0 ? 0 : k == shape.boundaryRow ? shape.boundaryColumn : columnsIn(t, k);
    } else {
        i = shape.boundaryColumn + (k - shape.boundaryRow);
        j = std::max(shape.boundaryRow, rowsDown(t, i));
    }
}
} // namespace

QuadrantPoint quadrantPointAt(const QuadrantShape& shape, std::int64_t k)
{
    const Tests t(shape);
    std::int64_t i = 0, j = 0;
    columnAndRow(shape, t, k, i, j);
    return {static_cast<std::int32_t>(shape.lastColumn - i), static_cast<std::int32_t>(j)};
}

std::int64_t firstPointAtRow(const QuadrantShape& shape, std::int64_t oy)
{
    if (oy <= 0)
        return 0;
    if (oy <= shape.boundaryRow)
        return oy;
    if (shape.size == shape.boundaryRow + 1)
        return shape.size;
    const Tests t(shape);
    const std::int64_t i = firstColumnPast(t, shape.boundaryColumn + 1, oy - 1);
    return i > t.c ? shape.size : shape.boundaryRow + (i - shape.boundaryColumn);
}

std::int64_t firstPointAtColumn(const QuadrantShape& shape, std::int64_t ox)
{
    const std::int64_t i = shape.lastColumn - ox;
    if (i <= 0)
        return 0;
    if (i > shape.lastColumn)
        return shape.size;
    if (i > shape.boundaryColumn) {
        const std::int64_t k = shape.boundaryRow + (i - shape.boundaryColumn);
        return k < shape.size ? k : shape.size;
    }
    // On the rows: the first row r >= 1 with m(r) >= i, or the boundary row.
    const Tests t(shape);
    return std::min(firstRowPast(t, i - 1), shape.boundaryRow);
}

void walkQuadrantPart(const QuadrantShape& shape, std::int64_t k, std::int64_t count, QuadrantPoint* points)
{
    if (count <= 0)
        return;
    const Tests t(shape);
    std::int64_t i = 0, j = 0;
    columnAndRow(shape, t, k, i, j);
    const auto walk = [&](auto state) {
        bool down = false, in = false;
        for (std::int64_t n = 0;;) {
            points[n] = {static_cast<std::int32_t>(state.ox), static_cast<std::int32_t>(state.oy)};
            if (++n == count)
                break;
            state.step(down, in);
        }
    };
    const std::int64_t width = shape.a + 1, height = shape.b + 1;
    if (width <= NarrowSide && height <= NarrowSide)
        walk(WalkState<std::int64_t>::at(width, height, i, j));
    else
        walk(WalkState<Wide>::at(width, height, i, j));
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
    const QuadrantSource* quadrant = nullptr;
    std::int64_t size = 0;
    std::int64_t centreX = 0;
    std::int64_t centreY = 0;
    int signX = 1;
    int signY = 1;
    bool backwards = false;

    std::int64_t pointOf(std::int64_t j) const { return backwards ? size - 1 - j : j; }
};

QuadrantView viewOf(const EllipseOutline& outline, int q)
{
    QuadrantView view;
    view.quadrant = outline.quadrant;
    view.size = outline.size;
    view.backwards = runsBackwards(q);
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
    const std::int64_t reachX = outline.quadrant->first.ox;
    const std::int64_t reachY = outline.quadrant->last.oy;
    return outline.leftColumn - reachX >= 0 && outline.rightColumn + reachX < frame.width &&
           outline.upperRow - reachY >= 0 && outline.lowerRow + reachY < frame.height;
}

// Narrows [low, high) to the positions whose point lies in the framebuffer.
// Those are one run of the walk's points, found from the least and greatest
// ox and oy that the framebuffer allows.
void clipView(const Framebuffer& frame, const QuadrantView& view, std::int64_t& low, std::int64_t& high)
{
    const std::int64_t lastX = frame.width - 1, lastY = frame.height - 1;
    const std::int64_t oxLeast = view.signX > 0 ? -view.centreX : view.centreX - lastX;
    const std::int64_t oxMost = view.signX > 0 ? lastX - view.centreX : view.centreX;
    const std::int64_t oyLeast = view.signY > 0 ? -view.centreY : view.centreY - lastY;
    const std::int64_t oyMost = view.signY > 0 ? lastY - view.centreY : view.centreY;
    const QuadrantSource& quadrant = *view.quadrant;
    std::int64_t kLow = 0, kHigh = 0;
    if (oxLeast <= oxMost && oyLeast <= oyMost) {
        kLow = std::max(quadrant.firstAtColumn(oxMost), quadrant.firstAtRow(oyLeast));
        kHigh = std::min(quadrant.firstAtColumn(oxLeast - 1), quadrant.firstAtRow(oyMost + 1));
    }
    if (kLow >= kHigh) {
        high = low;
        return;
    }
    const std::int64_t jLow = view.backwards ? view.size - kHigh : kLow;
    const std::int64_t jHigh = view.backwards ? view.size - kLow : kHigh;
    low = std::max(low, jLow);
    high = std::max(low, std::min(high, jHigh));
}

// Writes count points, all inside the framebuffer, from points[first] on in
// steps of step, keeping them for the damage when kept is given. The drawn
// tiles are marked once per chunk of 16 points: the chunk's points fill a
// staircase between its first and its last, at most 16 pixels across, so in
// two columns of tiles at most, and the rows of tiles between its ends in
// those columns cover it (with a few tiles more where it changes column).
template <bool Keep>
void writePoints(Framebuffer& frame, const QuadrantView& view, const QuadrantPoint* points, std::ptrdiff_t first,
                 std::ptrdiff_t step, std::int64_t count, std::uint32_t pixel, DamagePoint* kept)
{
    constexpr std::int64_t ChunkPoints = 16;
    std::uint32_t* const pixels = frame.pixels;
    std::uint8_t* const tiles = frame.drawn.tiles.data();
    const std::ptrdiff_t tileColumns = frame.drawn.columns;
    const std::ptrdiff_t width = frame.width;
    const int centreX = static_cast<int>(view.centreX);
    const int centreY = static_cast<int>(view.centreY);
    const int signX = view.signX;
    const int signY = view.signY;
    std::ptrdiff_t k = first;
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
// and keeps them as one chain of the damage. A described quadrant's points
// are walked into scratch first, from the first of them.
void drawPiece(Framebuffer& frame, const QuadrantView& view, std::int64_t low, std::int64_t high, std::uint32_t pixel,
               std::vector<QuadrantPoint>& scratch)
{
    const std::int64_t kA = view.pointOf(low), kB = view.pointOf(high - 1);
    const std::int64_t kLeast = std::min(kA, kB);
    const std::int64_t count = high - low;
    const QuadrantPoint* points = nullptr;
    if (view.quadrant->walked != nullptr) {
        points = view.quadrant->walked->data() + kLeast;
    } else {
        scratch.resize(static_cast<std::size_t>(count));
        walkQuadrantPart(*view.quadrant->shape, kLeast, count, scratch.data());
        points = scratch.data();
    }
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(kA - kLeast);
    const std::ptrdiff_t step = view.backwards ? -1 : 1;
    const QuadrantPoint& pointA = points[kA - kLeast];
    const QuadrantPoint& pointB = points[kB - kLeast];
    const std::int64_t xFirst = view.centreX + view.signX * std::int64_t{pointA.ox};
    const std::int64_t xLast = view.centreX + view.signX * std::int64_t{pointB.ox};
    const std::int64_t yFirst = view.centreY + view.signY * std::int64_t{pointA.oy};
    const std::int64_t yLast = view.centreY + view.signY * std::int64_t{pointB.oy};
    const DamageRect box{static_cast<int>(std::min(xFirst, xLast)), static_cast<int>(std::min(yFirst, yLast)),
                         static_cast<int>(std::max(xFirst, xLast)) + 1, static_cast<int>(std::max(yFirst, yLast)) + 1};
    DamagePoint* kept = addChainDamage(frame.damage, static_cast<std::size_t>(count), box);
    if (kept != nullptr)
        writePoints<true>(frame, view, points, first, step, count, pixel, kept);
    else
        writePoints<false>(frame, view, points, first, step, count, pixel, nullptr);
}

// Boxes up to this side are walked whole; a larger box of a new size is
// described, and only its visible points walked. A box that fits the screen
// costs about as much either way, and is most often drawn whole.
constexpr std::int64_t DescribedBoxSide = 2048;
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

    // A box of a new size is described when it is large; drawn again at the
    // same size (a cycle that does not zoom) it is walked once and kept, and
    // its pieces are then found in the walked points.
    const bool sameSize = quadrant.width == width && quadrant.height == height;
    if (!sameSize || quadrant.described) {
        // Forgotten first, should the walk find no memory.
        quadrant.width = quadrant.height = 0;
        quadrant.described = !sameSize && std::max(width, height) > DescribedBoxSide &&
                             describeQuadrant(width, height, quadrant.shape);
        if (!quadrant.described)
            walkEllipseQuadrant(width, height, quadrant.points);
        quadrant.width = width;
        quadrant.height = height;
    }
    const QuadrantSource source =
        quadrant.described ? describedSource(quadrant.shape) : walkedSource(quadrant.points);
    EllipseOutline outline;
    outline.quadrant = &source;
    outline.size = source.size;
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
            drawPiece(frame, view, low, high, pixel, quadrant.points);
        g += j1 - j0;
    }
}

} // namespace lumetra
