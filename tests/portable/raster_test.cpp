// The software surface against GDI's pixel rules for a solid one-pixel pen.
// The small pictures below are the pixels that GDI draws for the same calls
// (as checked against Wine's GDI); the larger checks are properties that the
// rules imply: reversal, clipping, symmetry, and bounded work for any int.
#include "surface/band_deflate.h"
#include "surface/ellipse_raster.h"
#include "surface/framebuffer.h"
#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "tests/support/png_picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lumetra {
namespace {

constexpr ColourRef White = 0xFFFFFF;

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;
using Picture = std::vector<std::string>;

PointSet litPixels(const SoftwareSurface& surface)
{
    PointSet lit;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixelAt(x, y) != 0)
                lit.insert({x, y});
    return lit;
}

// '#' for a lit pixel, '.' for black.
Picture pictureOf(const SoftwareSurface& surface)
{
    Picture rows;
    for (int y = 0; y < surface.height(); ++y) {
        std::string row;
        for (int x = 0; x < surface.width(); ++x)
            row += surface.pixelAt(x, y) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

PointSet lineOn(int width, int height, int x0, int y0, int x1, int y1)
{
    SoftwareSurface surface(width, height);
    surface.selectPen(White);
    surface.moveTo(x0, y0);
    surface.lineTo(x1, y1);
    return litPixels(surface);
}

struct ArcCall {
    int left, top, right, bottom, xStart, yStart, xEnd, yEnd;
};

SoftwareSurface arcOn(int width, int height, const ArcCall& c)
{
    SoftwareSurface surface(width, height);
    surface.selectPen(White);
    surface.arc(c.left, c.top, c.right, c.bottom, c.xStart, c.yStart, c.xEnd, c.yEnd);
    return surface;
}

// ---------------------------------------------------------------- lines

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    std::vector<Point> pixels;
};

// Drawn on a 16 x 16 surface from (8, 8). Ties (the exact middle between two
// minor coordinates) go to the smaller coordinate in both directions.
const LineCase lineCases[] = {
    {"east, tie at half", 8, 8, 12, 10, {{8, 8}, {9, 8}, {10, 9}, {11, 9}}},
    {"west, tie at half", 8, 8, 4, 10, {{8, 8}, {7, 8}, {6, 9}, {5, 9}}},
    {"east up, tie goes up", 8, 8, 12, 6, {{8, 8}, {9, 7}, {10, 7}, {11, 6}}},
    {"west up, tie goes up", 8, 8, 4, 6, {{8, 8}, {7, 7}, {6, 7}, {5, 6}}},
    {"south, tie at half", 8, 8, 10, 12, {{8, 8}, {8, 9}, {9, 10}, {9, 11}}},
    {"south west", 8, 8, 6, 12, {{8, 8}, {7, 9}, {7, 10}, {6, 11}}},
    {"north east", 8, 8, 10, 4, {{8, 8}, {8, 7}, {9, 6}, {9, 5}}},
    {"north west", 8, 8, 6, 4, {{8, 8}, {7, 7}, {7, 6}, {6, 5}}},
    {"shallow, no tie", 8, 8, 13, 10, {{8, 8}, {9, 8}, {10, 9}, {11, 9}, {12, 10}}},
    {"diagonal counts as y-major", 8, 8, 11, 11, {{8, 8}, {9, 9}, {10, 10}}},
    {"anti-diagonal", 8, 8, 5, 11, {{8, 8}, {7, 9}, {6, 10}}},
    {"horizontal right: [x0, x1)", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    {"horizontal left: (x1, x0]", 6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
    {"vertical down", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
    {"vertical up", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
    {"one step draws the start only", 8, 8, 9, 9, {{8, 8}}},
    {"zero length draws nothing", 8, 8, 8, 8, {}},
};

TEST(SoftwareSurfaceLine, DrawsGdiPixelsInEveryOctant)
{
    for (const LineCase& c : lineCases) {
        const PointSet expected(c.pixels.begin(), c.pixels.end());
        EXPECT_EQ(lineOn(16, 16, c.x0, c.y0, c.x1, c.y1), expected) << c.name;
    }
}

// A small deterministic spread of end points, ties included.
std::vector<ArcCall> lineTable()
{
    std::vector<ArcCall> lines;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 300; ++i)
        lines.push_back({next(40) - 5, next(40) - 5, next(40) - 5, next(40) - 5, 0, 0, 0, 0});
    for (int dx = -6; dx <= 6; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            lines.push_back({15, 15, 15 + dx, 15 + dy, 0, 0, 0, 0});
    return lines;
}

TEST(SoftwareSurfaceLine, ReversedLineCoversTheSamePixelsButItsEnds)
{
    for (const ArcCall& l : lineTable()) {
        PointSet forward = lineOn(30, 30, l.left, l.top, l.right, l.bottom);
        PointSet backward = lineOn(30, 30, l.right, l.bottom, l.left, l.top);
        const auto addVisible = [](PointSet& set, int x, int y) {
            if (x >= 0 && y >= 0 && x < 30 && y < 30)
                set.insert({x, y});
        };
        if (l.left != l.right || l.top != l.bottom) {
            addVisible(forward, l.right, l.bottom);
            addVisible(backward, l.left, l.top);
        }
        EXPECT_EQ(forward, backward) << l.left << "," << l.top << " -> " << l.right << "," << l.bottom;
    }
}

TEST(SoftwareSurfaceLine, ClippingKeepsTheUnclippedPixels)
{
    // The same line on a surface large enough to hold it whole (shifted by
    // 100) and on a small one: the small one shows exactly the overlap.
    constexpr int Shift = 100;
    for (const ArcCall& l : lineTable()) {
        for (const int scale : {1, 3}) {
            const int x0 = l.left * scale, y0 = l.top * scale, x1 = l.right * scale, y1 = l.bottom * scale;
            const PointSet whole = lineOn(300, 300, x0 + Shift, y0 + Shift, x1 + Shift, y1 + Shift);
            PointSet cropped;
            for (const auto& [x, y] : whole)
                if (x - Shift >= 0 && x - Shift < 23 && y - Shift >= 0 && y - Shift < 17)
                    cropped.insert({x - Shift, y - Shift});
            EXPECT_EQ(lineOn(23, 17, x0, y0, x1, y1), cropped)
                << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
    }
}

// The rule evaluated directly at every visible major coordinate, in 128-bit
// arithmetic: what a clipped huge line must show.
PointSet directLine(int width, int height, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
{
    PointSet lit;
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = (dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy);
    const std::int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const std::int64_t majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
    const __int128 length = majorDelta < 0 ? -majorDelta : majorDelta;
    const __int128 rise = minorDelta < 0 ? -minorDelta : minorDelta;
    const int bias = minorDelta < 0 ? 1 : 0;
    const int majorSize = xMajor ? width : height;
    for (std::int64_t major = 0; major < majorSize; ++major) {
        const __int128 i = majorDelta > 0 ? major - major0 : major0 - major;
        if (i < 0 || i >= length)
            continue;
        const __int128 n = (2 * i * rise + length - 1 + bias) / (2 * length);
        const __int128 minor = minorDelta < 0 ? minor0 - n : minor0 + n;
        const __int128 x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x >= 0 && y >= 0 && x < width && y < height)
            lit.insert({static_cast<int>(x), static_cast<int>(y)});
    }
    return lit;
}

TEST(SoftwareSurfaceLine, HugeCoordinatesAreClippedExactlyAndQuickly)
{
    const ArcCall huge[] = {
        {-2000000000, 5, 2000000000, 7, 0, 0, 0, 0},
        {2000000000, 7, -2000000000, 5, 0, 0, 0, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, 0, 0},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX, 0, 0, 0, 0},
        {INT_MIN, 0, INT_MAX, 1, 0, 0, 0, 0},
        {7, INT_MIN, 9, INT_MAX, 0, 0, 0, 0},
        {-1073741824, -1000000000, 1073741823, 1000000003, 0, 0, 0, 0},
        {20, 10, -2147483000, 2147480000, 0, 0, 0, 0},
        {5, 5, 5, INT_MIN, 0, 0, 0, 0},
        {INT_MIN, 3, 4, 3, 0, 0, 0, 0},
    };
    for (const ArcCall& l : huge) {
        const PointSet expected = directLine(40, 30, l.left, l.top, l.right, l.bottom);
        EXPECT_EQ(lineOn(40, 30, l.left, l.top, l.right, l.bottom), expected)
            << l.left << "," << l.top << " -> " << l.right << "," << l.bottom;
    }
    // Spot checks that do not lean on the direct rule.
    const PointSet row6 = lineOn(40, 30, -2000000000, 5, 2000000000, 7);
    EXPECT_EQ(row6.size(), 40u);
    EXPECT_TRUE(std::all_of(row6.begin(), row6.end(), [](const Point& p) { return p.second == 6; }));
    const PointSet diagonal = lineOn(40, 30, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(diagonal.size(), 30u);
    EXPECT_TRUE(std::all_of(diagonal.begin(), diagonal.end(), [](const Point& p) { return p.first == p.second; }));
}

TEST(SoftwareSurfaceLine, CurrentPositionCarriesFromCallToCall)
{
    SoftwareSurface surface(10, 10);
    surface.selectPen(White);
    surface.moveTo(1, 1);
    surface.lineTo(4, 1);
    surface.lineTo(4, 4); // from where the last line ended
    surface.lineTo(4, 4); // zero length: nothing, position unchanged
    EXPECT_EQ(surface.currentX(), 4);
    EXPECT_EQ(surface.currentY(), 4);
    const PointSet expected{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}};
    EXPECT_EQ(litPixels(surface), expected);
}

// ---------------------------------------------------------------- arcs

struct ArcPictureCase {
    const char* name;
    ArcCall call;
    Picture picture;
};

const ArcPictureCase arcPictures[] = {
    {"the circle of radius 4 around (6, 6), radials at its left",
     {2, 2, 10, 10, 2, 6, 2, 6},
     {"............",
      "............",
      "....####....",
      "...#....#...",
      ".........#..", // the polyline's last point, (2, 4), is left out
      "..#......#..",
      "..#......#..",
      "..#......#..",
      "...#....#...",
      "....####....",
      "............",
      "............"}},
    {"an odd 7 x 5 box",
     {1, 2, 8, 7, 1, 4, 1, 4},
     {"............",
      "............",
      "...###......",
      "..#...##....",
      ".#.....#....",
      ".##...##....",
      "...###......",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"a box two wide ends where the walk crosses the centre column",
     {1, 1, 3, 11, 1, 6, 1, 6},
     {"............",
      "............",
      "............",
      "............",
      "............",
      ".#..........",
      ".##.........",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"a box two high",
     {0, 4, 12, 6, 0, 5, 0, 5},
     {"............",
      "............",
      "............",
      "............",
      "######.#####",
      "############",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"a one-pixel box draws nothing",
     {5, 5, 6, 6, 5, 5, 5, 5},
     Picture(12, "............")},
    {"upper-right quarter, from the right to the top",
     {1, 1, 11, 11, 11, 6, 6, 0},
     {"............",
      "............",
      "........#...",
      ".........#..",
      "..........#.",
      "..........#.",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"lower half, from the left to the right",
     {1, 1, 11, 11, 0, 6, 11, 6},
     {"............",
      "............",
      "............",
      "............",
      "............",
      ".#..........",
      ".#..........",
      ".#........#.",
      "..#......#..",
      "...#....#...",
      "....####....",
      "............"}},
    {"three quarters from the top, in an inverted box",
     {11, 11, 1, 1, 6, 0, 11, 6},
     {"............",
      "....###.....",
      "...#........",
      "..#.........",
      ".#..........",
      ".#..........",
      ".#..........",
      ".#........#.",
      "..#......#..",
      "...#....#...",
      "....####....",
      "............"}},
    {"a start radial past every lower-right point meets an end at the right: nothing",
     {5, 2, 7, 8, 9, 6, 8, 3},
     Picture(12, "............")},
};

TEST(SoftwareSurfaceArc, DrawsGdiPixels)
{
    for (const ArcPictureCase& c : arcPictures)
        EXPECT_EQ(pictureOf(arcOn(12, 12, c.call)), c.picture) << c.name;
}

// The surface keeps the last box's quadrant: boxes of one size at other
// places, of the size with its sides swapped, and a size again after another
// draw what a new surface draws for each.
TEST(SoftwareSurfaceArc, AKeptQuadrantDrawsWhatANewWalkDraws)
{
    std::vector<ArcCall> calls;
    for (const ArcPictureCase& c : arcPictures)
        calls.push_back(c.call);
    calls.push_back({0, 0, 10, 10, 0, 5, 0, 5});
    calls.push_back({-3, 4, 7, 14, 9, 1, 9, 1});
    calls.push_back({0, 0, 10, 9, 0, 5, 0, 5});
    calls.push_back({0, 0, 9, 10, 0, 5, 0, 5});
    calls.push_back({10, 10, 0, 0, 0, 5, 10, 5});
    calls.push_back({-40, -40, 60, 60, 0, 5, 0, 5});
    calls.push_back({0, 0, 10, 10, 5, 0, 0, 5});
    SoftwareSurface kept(12, 12);
    kept.selectPen(White);
    for (int round = 0; round < 2; ++round) {
        for (const ArcCall& c : calls) {
            kept.fillBackground(0, 0, 12, 12);
            kept.arc(c.left, c.top, c.right, c.bottom, c.xStart, c.yStart, c.xEnd, c.yEnd);
            EXPECT_EQ(pictureOf(kept), pictureOf(arcOn(12, 12, c))) << c.left << "," << c.top << "," << c.right
                                                                    << "," << c.bottom << " round " << round;
        }
    }
}

TEST(SoftwareSurfaceArc, WholeEllipsesStayInTheBoxAndAreSymmetricButForOnePixel)
{
    // Every box 0..12 by 0..12, radials at the left as the circle drawer
    // passes them. The outline is symmetric about the box's centre lines;
    // the open polyline leaves out at most its last point.
    for (int width = 0; width <= 12; ++width) {
        for (int height = 0; height <= 12; ++height) {
            const int left = 3, top = 4, right = left + width, bottom = top + height;
            const int row = (top + bottom) / 2;
            const PointSet lit = litPixels(arcOn(20, 20, {left, top, right, bottom, left, row, left, row}));
            PointSet mirrored;
            for (const auto& [x, y] : lit) {
                EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << width << "x" << height;
                const int mx = left + right - 1 - x, my = top + bottom - 1 - y;
                mirrored.insert({{x, y}, {mx, y}, {x, my}, {mx, my}});
            }
            EXPECT_LE(mirrored.size() - lit.size(), 1u) << width << "x" << height;
            if (width >= 5 && height > 0) {
                // Each side of the box is touched. Narrower boxes end their
                // walk before the tip, as GDI's do, and show a stub.
                const auto touches = [&](auto test) { return std::any_of(lit.begin(), lit.end(), test); };
                EXPECT_TRUE(touches([&](const Point& p) { return p.first == left; })) << width << "x" << height;
                EXPECT_TRUE(touches([&](const Point& p) { return p.first == right - 1; })) << width << "x" << height;
                EXPECT_TRUE(touches([&](const Point& p) { return p.second == top; })) << width << "x" << height;
                EXPECT_TRUE(touches([&](const Point& p) { return p.second == bottom - 1; })) << width << "x" << height;
            }
            if (width == 0 || height == 0) {
                EXPECT_TRUE(lit.empty()) << width << "x" << height;
            }
        }
    }
}

TEST(SoftwareSurfaceArc, RadialsInTheSameDirectionDrawTheWholeEllipse)
{
    const SoftwareSurface near = arcOn(20, 20, {2, 2, 14, 12, 3, 7, 3, 7});
    const SoftwareSurface far = arcOn(20, 20, {2, 2, 14, 12, -40, 7, -9, 7});
    EXPECT_EQ(pictureOf(near), pictureOf(far));
    EXPECT_GT(litPixels(near).size(), 20u);
}

TEST(SoftwareSurfaceArc, ClippingKeepsTheUnclippedPixels)
{
    for (int radius : {1, 2, 5, 13, 40}) {
        for (int cx = -45; cx <= 60; cx += 7) {
            for (int cy = -45; cy <= 50; cy += 9) {
                const ArcCall call{cx - radius, cy - radius, cx + radius, cy + radius, cx - radius, cy, cx - radius, cy};
                constexpr int Shift = 100;
                const ArcCall shifted{call.left + Shift, call.top + Shift, call.right + Shift, call.bottom + Shift,
                                      call.xStart + Shift, call.yStart + Shift, call.xEnd + Shift, call.yEnd + Shift};
                PointSet cropped;
                for (const auto& [x, y] : litPixels(arcOn(250, 250, shifted)))
                    if (x - Shift >= 0 && x - Shift < 21 && y - Shift >= 0 && y - Shift < 15)
                        cropped.insert({x - Shift, y - Shift});
                EXPECT_EQ(litPixels(arcOn(21, 15, call)), cropped) << radius << " at " << cx << "," << cy;
            }
        }
    }
}

TEST(SoftwareSurfaceArc, ClippingKeepsThePixelsOfPartialArcs)
{
    // Open arcs of ellipses, each end in any quadrant or on an axis, across
    // every edge of a small surface: it shows exactly the overlap with the
    // same arc drawn whole on a large one.
    struct Box {
        int width, height;
    };
    const int directions[][2] = {{1, 0}, {3, -2}, {0, -1}, {-2, -5}, {-1, 0}, {-4, 3}, {0, 1}, {5, 1}, {1, 1}};
    for (const Box box : {Box{9, 9}, Box{12, 7}, Box{7, 16}, Box{31, 23}, Box{30, 30}}) {
        for (int cx = -12; cx <= 34; cx += 6) {
            for (int cy = -10; cy <= 26; cy += 6) {
                for (const auto& from : directions) {
                    for (const auto& to : directions) {
                        const int left = cx - box.width / 2, top = cy - box.height / 2;
                        const ArcCall call{left, top, left + box.width, top + box.height,
                                           cx + from[0] * 7, cy + from[1] * 7, cx + to[0] * 7, cy + to[1] * 7};
                        constexpr int Shift = 40;
                        const ArcCall shifted{call.left + Shift, call.top + Shift, call.right + Shift,
                                              call.bottom + Shift, call.xStart + Shift, call.yStart + Shift,
                                              call.xEnd + Shift, call.yEnd + Shift};
                        const SoftwareSurface whole = arcOn(110, 110, shifted);
                        const SoftwareSurface clipped = arcOn(21, 15, call);
                        Picture expected, shown;
                        for (int y = 0; y < 15; ++y) {
                            expected.emplace_back();
                            for (int x = 0; x < 21; ++x)
                                expected.back() += whole.pixelAt(x + Shift, y + Shift) != 0 ? '#' : '.';
                        }
                        ASSERT_EQ(pictureOf(clipped), expected)
                            << box.width << "x" << box.height << " at " << cx << "," << cy << " from " << from[0]
                            << "," << from[1] << " to " << to[0] << "," << to[1];
                    }
                }
            }
        }
    }
}

TEST(SoftwareSurfaceArc, CurvesAroundTheWholeSurfaceLeaveItAsTheCropDoes)
{
    // Circles and ellipses whose inside holds the surface, or nearly does, and
    // ones that pass just by it: what the surface shows is what a larger
    // surface shows of the same curve.
    struct Box {
        int width, height;
    };
    for (const Box box : {Box{20, 20}, Box{26, 26}, Box{27, 27}, Box{30, 30}, Box{33, 33}, Box{34, 34}, Box{40, 40},
                          Box{80, 80}, Box{81, 81}, Box{200, 34}, Box{34, 200}, Box{120, 40}}) {
        for (int dx : {-3, 0, 3, -40, 44, -70}) {
            for (int dy : {-2, 0, 2, -37, 40}) {
                const int left = 10 + dx - box.width / 2;
                const int top = 7 + dy - box.height / 2;
                const ArcCall call{left, top, left + box.width, top + box.height, left, top + box.height / 2, left,
                                   top + box.height / 2};
                constexpr int Shift = 150;
                const ArcCall shifted{call.left + Shift, call.top + Shift, call.right + Shift, call.bottom + Shift,
                                      call.xStart + Shift, call.yStart + Shift, call.xEnd + Shift, call.yEnd + Shift};
                PointSet cropped;
                for (const auto& [x, y] : litPixels(arcOn(400, 400, shifted)))
                    if (x - Shift >= 0 && x - Shift < 21 && y - Shift >= 0 && y - Shift < 15)
                        cropped.insert({x - Shift, y - Shift});
                EXPECT_EQ(litPixels(arcOn(21, 15, call)), cropped)
                    << box.width << "x" << box.height << " moved " << dx << "," << dy;
            }
        }
    }
}

TEST(SoftwareSurfaceArc, HugeBoxesFinishAndDrawTheirVisiblePart)
{
    // A circle as wide as the limit whose left edge runs down column 5: near
    // its leftmost point the curve is a long vertical run, so every visible
    // row of that column is lit and nothing else.
    constexpr int Side = static_cast<int>(MaxArcBoxSide);
    const SoftwareSurface edge = arcOn(20, 20, {5, -Side / 2, 5 + Side, Side / 2, 5, 0, 5, 0});
    PointSet column;
    for (int y = 0; y < 20; ++y)
        column.insert({5, y});
    EXPECT_EQ(litPixels(edge), column);

    // Past the size limit, and for any int box, an arc draws nothing.
    const ArcCall outsized[] = {
        {5, -Side / 2, 6 + Side, Side / 2, 5, 0, 5, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0},
        {INT_MIN, 0, INT_MAX, 10, INT_MIN, 5, INT_MAX, 5},
        {0, INT_MAX, 10, INT_MIN, 0, 0, 10, 10},
    };
    for (const ArcCall& call : outsized)
        EXPECT_TRUE(litPixels(arcOn(20, 20, call)).empty()) << call.left << "," << call.top;

    // Radials far away only give directions.
    const SoftwareSurface farRadials = arcOn(20, 20, {2, 2, 12, 12, INT_MIN, 7, INT_MIN, 7});
    EXPECT_EQ(pictureOf(farRadials), pictureOf(arcOn(20, 20, {2, 2, 12, 12, 2, 7, 2, 7})));
}

TEST(EllipseQuadrant, WalksFromTheCentreRowToTheCentreColumn)
{
    std::vector<QuadrantPoint> points;
    walkEllipseQuadrant(7, 5, points);
    const std::vector<std::pair<int, int>> expected{{3, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}};
    std::vector<std::pair<int, int>> walked;
    for (const QuadrantPoint& p : points)
        walked.push_back({p.ox, p.oy});
    EXPECT_EQ(walked, expected);

    // Every step moves to a neighbour, right and down never back.
    for (int width = 1; width <= 40; ++width) {
        for (int height = 1; height <= 40; ++height) {
            walkEllipseQuadrant(width, height, points);
            ASSERT_FALSE(points.empty());
            EXPECT_EQ(points.front().ox, (width - 1) / 2);
            EXPECT_EQ(points.front().oy, 0);
            EXPECT_EQ(points.back().ox, 0);
            for (std::size_t i = 1; i < points.size(); ++i) {
                const int stepX = points[i - 1].ox - points[i].ox, stepY = points[i].oy - points[i - 1].oy;
                EXPECT_TRUE(stepX >= 0 && stepX <= 1 && stepY >= 0 && stepY <= 1 && stepX + stepY >= 1)
                    << width << "x" << height << " at " << i;
            }
        }
    }
}

namespace {
// A described quadrant against the walk: its size, points k (every stride-th,
// the first and last, and those about the boundary), the first point at each
// of their rows and columns and the next, and short walks from each.
void expectDescriptionIsTheWalk(std::int64_t width, std::int64_t height, std::int64_t stride, bool mustDescribe)
{
    QuadrantShape shape;
    const bool described = describeQuadrant(width, height, shape);
    EXPECT_TRUE(described || !mustDescribe) << width << "x" << height;
    if (!described)
        return;
    std::vector<QuadrantPoint> walked;
    walkEllipseQuadrant(width, height, walked);
    const std::int64_t size = static_cast<std::int64_t>(walked.size());
    ASSERT_EQ(shape.size, size) << width << "x" << height;
    std::vector<std::int64_t> probes;
    for (std::int64_t k = 0; k < size; k += stride)
        probes.push_back(k);
    for (std::int64_t k = shape.boundaryRow - 2; k <= shape.boundaryRow + 2; ++k)
        probes.push_back(k);
    probes.push_back(size - 1);
    const auto firstWhere = [&walked](auto holds) {
        return std::find_if(walked.begin(), walked.end(), holds) - walked.begin();
    };
    QuadrantPoint part[3];
    for (const std::int64_t k : probes) {
        if (k < 0 || k >= size)
            continue;
        const QuadrantPoint p = walked[static_cast<std::size_t>(k)];
        const QuadrantPoint found = quadrantPointAt(shape, k);
        ASSERT_TRUE(found.ox == p.ox && found.oy == p.oy) << width << "x" << height << " point " << k;
        for (int next = 0; next <= 1; ++next) {
            EXPECT_EQ(firstPointAtRow(shape, p.oy + next),
                      firstWhere([&](const QuadrantPoint& q) { return q.oy >= p.oy + next; }))
                << width << "x" << height << " row " << p.oy + next;
            EXPECT_EQ(firstPointAtColumn(shape, p.ox - next),
                      firstWhere([&](const QuadrantPoint& q) { return q.ox <= p.ox - next; }))
                << width << "x" << height << " column " << p.ox - next;
        }
        const std::int64_t count = std::min<std::int64_t>(3, size - k);
        walkQuadrantPart(shape, k, count, part);
        for (std::int64_t i = 0; i < count; ++i) {
            const QuadrantPoint& w = walked[static_cast<std::size_t>(k + i)];
            ASSERT_TRUE(part[i].ox == w.ox && part[i].oy == w.oy) << width << "x" << height << " from " << k;
        }
    }
}
} // namespace

TEST(EllipseQuadrant, ADescriptionGivesTheWalksPoints)
{
    // Every box up to 48 a side, every point. Circles are always described;
    // flat boxes whose walk starts off its rows are walked.
    for (std::int64_t width = 1; width <= 48; ++width)
        for (std::int64_t height = 1; height <= 48; ++height)
            expectDescriptionIsTheWalk(width, height, 1, width == height && width >= 8);

    // Large boxes, sampled: the saver's circles at 500 % and about the
    // described size, ellipses both ways, a flat and a thin one, the largest.
    const std::int64_t large[][3] = {
        {10781, 10781, 1}, {10780, 10780, 1}, {2049, 2049, 1},        {2050, 2049, 1},
        {9001, 3000, 1},   {3000, 9001, 1},   {100000, 20, 0},        {20, 100000, 1},
        {1048576, 1048576, 1}, {1048575, 700001, 1}, {333333, 1048576, 1},
    };
    for (const auto& [width, height, mustDescribe] : large)
        expectDescriptionIsTheWalk(width, height, std::max<std::int64_t>(1, (width + height) / 4000), mustDescribe != 0);

    // Past the size limit nothing is described (nor drawn).
    QuadrantShape shape;
    EXPECT_FALSE(describeQuadrant(MaxArcBoxSide + 1, 100, shape));
    EXPECT_FALSE(describeQuadrant(0, 100, shape));
}

TEST(SoftwareSurfaceArc, ADescribedQuadrantDrawsWhatTheWalkDraws)
{
    // Large boxes of a new size are drawn from their description; the same
    // arcs drawn from the walked quadrant (kept as if the box had been drawn
    // before) light the same pixels. The window shows the right tip (and its
    // rows crossing the left edge), the top,
    // the upper-left diagonal (where the walk turns from rows to columns) and
    // the bottom-right diagonal; the arcs are whole, between the axes, and
    // between oblique radials.
    struct Box {
        int width, height;
    };
    const Box boxes[] = {{10780, 10780}, {10781, 10781}, {9001, 3001}, {3000, 7001}};
    for (const Box& box : boxes) {
        const int rx = box.width / 2, ry = box.height / 2;
        const int placements[][2] = {
            {80 - rx + 3, 60},                                   // the right tip
            {2 - rx, 2},                                         // the tip's rows across the left edge
            {80, 60 + ry - 5},                                   // the top
            {80 + rx * 707 / 1000, 60 + ry * 707 / 1000},        // the upper-left diagonal
            {80 - rx * 707 / 1000, 60 - ry * 707 / 1000},        // the lower-right diagonal
        };
        for (const auto& [cx, cy] : placements) {
            const int left = cx - rx, top = cy - ry, right = left + box.width, bottom = top + box.height;
            const int radials[][4] = {
                {left, cy, left, cy},              // whole, from the leftmost point
                {cx, top, cx, bottom},             // the left half, top to bottom
                {cx, bottom, cx, top},             // the right half
                {cx + 3, cy - 7, cx - 5, cy + 2},  // oblique
                {cx - 9, cy - 1, cx + 4, cy + 11}, // oblique, the other way
            };
            for (const auto& r : radials) {
                const bool whole = &r == &radials[0];
                Framebuffer described, walked;
                resizeFramebuffer(described, 160, 120);
                resizeFramebuffer(walked, 160, 120);
                ArcQuadrant fresh;
                drawArc(described, left, top, right, bottom, r[0], r[1], r[2], r[3], 0xFFFFFFu, fresh);
                ArcQuadrant kept;
                walkEllipseQuadrant(box.width, box.height, kept.points);
                kept.width = box.width;
                kept.height = box.height;
                drawArc(walked, left, top, right, bottom, r[0], r[1], r[2], r[3], 0xFFFFFFu, kept);
                EXPECT_TRUE(fresh.described);
                EXPECT_EQ(described.ownPixels, walked.ownPixels)
                    << box.width << "x" << box.height << " at " << cx << "," << cy << " radials " << r[0] << ","
                    << r[1] << " " << r[2] << "," << r[3];
                if (whole) // the window shows part of every curve
                    EXPECT_NE(std::count(walked.ownPixels.begin(), walked.ownPixels.end(), 0xFFFFFFu), 0)
                        << box.width << "x" << box.height << " at " << cx << "," << cy << " draws nothing";
            }
        }
    }
}

// ---------------------------------------------------------------- pixels, fills, damage

TEST(SoftwareSurfacePixels, ColoursAreColorrefOutsideAndDibInside)
{
    SoftwareSurface surface(4, 3);
    surface.setPixel(1, 2, makeColour(0x12, 0x34, 0x56));
    EXPECT_EQ(surface.pixelAt(1, 2), makeColour(0x12, 0x34, 0x56));
    EXPECT_EQ(surface.pixels()[2 * 4 + 1], 0x00123456u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(surface.pixels() + 2 * 4 + 1);
    if (bytes[0] == 0x56) { // little-endian: the DIB section's B, G, R, 0
        EXPECT_EQ(bytes[1], 0x34);
        EXPECT_EQ(bytes[2], 0x12);
        EXPECT_EQ(bytes[3], 0x00);
    }
    surface.selectPen(makeColour(0xAA, 0xBB, 0xCC));
    surface.moveTo(0, 0);
    surface.lineTo(2, 0);
    EXPECT_EQ(surface.pixelAt(1, 0), makeColour(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(surface.pixelAt(2, 0), 0u);
    EXPECT_EQ(surface.pixelAt(-1, 0), 0u);
    EXPECT_EQ(surface.pixelAt(4, 0), 0u);
}

TEST(SoftwareSurfacePixels, ReleasedPenGivesBackTheKeptOne)
{
    SoftwareSurface surface(4, 4);
    EXPECT_EQ(surface.penColour(), 0u);
    surface.selectPen(makeColour(1, 2, 3));
    EXPECT_EQ(surface.penColour(), makeColour(1, 2, 3));
    surface.releasePen();
    EXPECT_EQ(surface.penColour(), 0u);
}

TEST(SoftwareSurfacePixels, OffSurfaceWritesDoNothing)
{
    SoftwareSurface surface(5, 5);
    surface.takeDamage();
    for (const Point& p : std::vector<Point>{{-1, 0}, {0, -1}, {5, 0}, {0, 5}, {INT_MIN, INT_MAX}})
        surface.setPixel(p.first, p.second, White);
    surface.fillBackground(5, 0, 9, 5);
    EXPECT_TRUE(litPixels(surface).empty());
    EXPECT_TRUE(surface.takeDamage().empty());
}

TEST(SoftwareSurfacePixels, FillBackgroundCoversHalfOpenRectangles)
{
    struct FillCase {
        int left, top, right, bottom;
        std::vector<Point> cleared;
    };
    const FillCase fills[] = {
        {1, 1, 3, 2, {{1, 1}, {2, 1}}},
        {2, 2, 2, 4, {}},           // empty
        // An inverted side covers (right, left], as FillRect's does; its
        // left + 1 wraps in 32 bits, so a left of INT_MAX fills nothing.
        {3, 3, 1, 1, {{2, 2}, {2, 3}}},
        {2, 1, 0, 2, {{1, 1}, {2, 1}}},
        {1, 3, 2, 1, {{1, 2}, {1, 3}}},
        {2, 3, INT_MIN, 2, {{0, 3}, {1, 3}, {2, 3}}},
        {INT_MAX, 0, 0, 4, {}},
        {0, INT_MAX, 3, 0, {}},
        {-5, 3, 1, 100, {{0, 3}}},  // clipped at the left and the bottom
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}}},
    };
    for (const FillCase& f : fills) {
        SoftwareSurface surface(3, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                surface.setPixel(x, y, White);
        surface.fillBackground(f.left, f.top, f.right, f.bottom);
        PointSet dark;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                if (surface.pixelAt(x, y) == 0)
                    dark.insert({x, y});
        EXPECT_EQ(dark, PointSet(f.cleared.begin(), f.cleared.end())) << f.left << "," << f.top << "," << f.right << "," << f.bottom;
    }
}

TEST(SoftwareSurfacePixels, DamageBoundsWhatWasWritten)
{
    SoftwareSurface surface(20, 10);
    SoftwareSurface::DamageRect damage = surface.takeDamage();
    EXPECT_EQ(std::vector<int>({damage.left, damage.top, damage.right, damage.bottom}), std::vector<int>({0, 0, 20, 10}));
    EXPECT_TRUE(surface.takeDamage().empty());

    surface.selectPen(White);
    surface.moveTo(3, 2);
    surface.lineTo(8, 4); // lights (3,2) .. (7,4)
    surface.setPixel(12, 1, White);
    surface.moveTo(-30, 9);
    surface.lineTo(-1, 9); // wholly off the surface: no damage
    damage = surface.takeDamage();
    EXPECT_EQ(std::vector<int>({damage.left, damage.top, damage.right, damage.bottom}), std::vector<int>({3, 1, 13, 5}));

    surface.fillBackground(15, 8, 40, 40);
    damage = surface.takeDamage();
    EXPECT_EQ(std::vector<int>({damage.left, damage.top, damage.right, damage.bottom}), std::vector<int>({15, 8, 20, 10}));

    surface.resize(20, 10); // same size: nothing changes
    EXPECT_TRUE(surface.takeDamage().empty());
}

// The rectangles a live host repaints: they cover every written pixel, lie
// inside the surface without overlapping (for these drawings), and are pieces
// of what was drawn only when those are much less than the bounding rectangle.
TEST(SoftwareSurfacePixels, DamageRectsCoverTheWrittenPixels)
{
    struct Case {
        const char* name;
        void (*draw)(SoftwareSurface&);
        bool tiles; // pieces of the drawing rather than the bounding rectangle
    };
    const Case cases[] = {
        {"a large circle", [](SoftwareSurface& s) { s.arc(5, 3, 295, 197, 5, 100, 5, 100); }, true},
        {"two short trails far apart, one at the ragged right edge",
         [](SoftwareSurface& s) {
             s.moveTo(2, 2);
             s.lineTo(9, 6);
             s.moveTo(299, 190);
             s.lineTo(292, 199);
         },
         true},
        {"a small circle", [](SoftwareSurface& s) { s.arc(100, 100, 130, 130, 100, 115, 100, 115); }, false},
        {"one pixel", [](SoftwareSurface& s) { s.setPixel(150, 77, White); }, false},
        {"a line across", [](SoftwareSurface& s) { s.moveTo(-50, -20); s.lineTo(400, 260); }, true},
    };
    std::vector<SoftwareSurface::DamageRect> rects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareSurface surface(300, 200); // sides that are no multiple of the tile
        surface.takeDamage();
        surface.selectPen(White);
        c.draw(surface);
        const PointSet lit = litPixels(surface);
        ASSERT_FALSE(lit.empty());
        surface.takeDamageRects(rects, 1024);
        ASSERT_FALSE(rects.empty());

        long area = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const auto& r = rects[i];
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 300 && r.bottom <= 200 && !r.empty());
            area += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
            for (std::size_t j = 0; j < i; ++j) {
                const auto& q = rects[j];
                EXPECT_TRUE(r.right <= q.left || q.right <= r.left || r.bottom <= q.top || q.bottom <= r.top)
                    << "rectangles " << j << " and " << i << " overlap";
            }
        }
        for (const Point& p : lit) {
            EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const auto& r) {
                return p.first >= r.left && p.first < r.right && p.second >= r.top && p.second < r.bottom;
            })) << "pixel " << p.first << "," << p.second << " is in no rectangle";
        }
        int left = 300, top = 200, right = 0, bottom = 0;
        for (const Point& p : lit) {
            left = std::min(left, p.first);
            top = std::min(top, p.second);
            right = std::max(right, p.first + 1);
            bottom = std::max(bottom, p.second + 1);
        }
        const long boundsArea = static_cast<long>(right - left) * (bottom - top);
        if (c.tiles) {
            EXPECT_LT(area, boundsArea / 2);
        } else {
            ASSERT_EQ(rects.size(), 1u);
            EXPECT_EQ(std::vector<int>({rects[0].left, rects[0].top, rects[0].right, rects[0].bottom}),
                      std::vector<int>({left, top, right, bottom}));
        }

        // Taken once: nothing is left, in either form.
        EXPECT_TRUE(surface.takeDamage().empty());
        surface.takeDamageRects(rects, 1024);
        EXPECT_TRUE(rects.empty());
    }

    // The bounding rectangle's take forgets the tiles too.
    SoftwareSurface surface(300, 200);
    surface.takeDamage();
    surface.selectPen(White);
    surface.arc(5, 3, 295, 197, 5, 100, 5, 100);
    surface.takeDamage();
    surface.takeDamageRects(rects, 1024);
    EXPECT_TRUE(rects.empty());
}

// How tight the rectangles are follows the cost of a rectangle: at no cost
// they are the drawing's own rows and columns of pixels, each one wholly
// written and none written twice; as the cost grows they become fewer and
// larger, and always cover what was written.
TEST(SoftwareSurfacePixels, DamageRectsTightenAsRectanglesCostLess)
{
    struct Case {
        const char* name;
        void (*draw)(SoftwareSurface&);
    };
    const Case cases[] = {
        {"shallow line", [](SoftwareSurface& s) { s.moveTo(3, 5); s.lineTo(290, 77); }},
        {"steep line upwards", [](SoftwareSurface& s) { s.moveTo(250, 195); s.lineTo(201, 2); }},
        {"diagonal", [](SoftwareSurface& s) { s.moveTo(10, 10); s.lineTo(190, 190); }},
        {"line clipped at both ends", [](SoftwareSurface& s) { s.moveTo(-70, 230); s.lineTo(370, -41); }},
        {"horizontal", [](SoftwareSurface& s) { s.moveTo(299, 7); s.lineTo(-5, 7); }},
        {"vertical", [](SoftwareSurface& s) { s.moveTo(7, 0); s.lineTo(7, 200); }},
        {"large circle", [](SoftwareSurface& s) { s.arc(5, 3, 295, 197, 5, 100, 5, 100); }},
        {"clipped ellipse", [](SoftwareSurface& s) { s.arc(-100, 20, 250, 400, 0, 0, 0, 0); }},
        {"open arc", [](SoftwareSurface& s) { s.arc(20, 20, 180, 140, 200, 0, 0, 200); }},
    };
    std::vector<SoftwareSurface::DamageRect> rects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t fewest = SIZE_MAX;
        for (const long cost : {0L, 2L, 16L, 256L, 4096L, 100000L}) {
            SoftwareSurface surface(300, 200);
            surface.takeDamage();
            surface.selectPen(White);
            c.draw(surface);
            const PointSet lit = litPixels(surface);
            ASSERT_FALSE(lit.empty());
            surface.takeDamageRects(rects, cost);
            PointSet covered;
            long area = 0;
            for (const auto& r : rects) {
                area += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
                for (int y = r.top; y < r.bottom; ++y) {
                    for (int x = r.left; x < r.right; ++x) {
                        covered.insert({x, y});
                        if (cost == 0) {
                            EXPECT_NE(surface.pixelAt(x, y), 0u) << "unwritten " << x << "," << y;
                        }
                    }
                }
            }
            for (const Point& p : lit)
                EXPECT_TRUE(covered.count(p)) << "pixel " << p.first << "," << p.second << " at cost " << cost;
            if (cost == 0) {
                EXPECT_EQ(area, static_cast<long>(lit.size()));
            }
            EXPECT_LE(rects.size(), fewest) << "cost " << cost;
            fewest = rects.size();
        }
        EXPECT_EQ(fewest, 1u);
    }
}

// The clear at a cycle's end writes only where the cycle drew; what it leaves
// must be what writing every pixel leaves, whatever drew there: lines, arcs,
// pixels, fills of any colour, the part kept by a change of size, on sides
// that are no multiple of a tile.
TEST(SoftwareSurfacePixels, WholeClearLeavesEveryPixelBlack)
{
    struct Case {
        const char* name;
        void (*draw)(SoftwareSurface&);
    };
    const Case cases[] = {
        {"lines", [](SoftwareSurface& s) {
             s.moveTo(-40, 3); s.lineTo(250, 190); s.lineTo(1, 1); s.lineTo(241, 0); s.lineTo(240, 186);
         }},
        {"arcs", [](SoftwareSurface& s) {
             s.arc(-30, -30, 300, 250, 0, 0, 0, 0); s.arc(100, 50, 140, 90, 100, 70, 140, 70);
         }},
        {"pixels", [](SoftwareSurface& s) {
             s.setPixel(0, 0, White); s.setPixel(240, 186, White); s.setPixel(17, 3, makeColour(0, 0, 1));
         }},
        {"fills", [](SoftwareSurface& s) {
             s.fillBackground(3, 3, 50, 50);  // black first, then colours through the pen's pixels
             s.setPixel(60, 60, White);
             s.fillBackground(0, 0, 10, 10);
         }},
        {"kept by a change of size", [](SoftwareSurface& s) {
             s.moveTo(0, 100); s.lineTo(200, 100);
             s.resize(180, 120);
             s.resize(241, 187);
             s.arc(5, 5, 60, 60, 5, 30, 5, 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareSurface surface(241, 187);
        surface.selectPen(White);
        // Twice: the first clear after a size writes everything, the next only what was drawn.
        for (int round = 0; round < 2; ++round) {
            c.draw(surface);
            ASSERT_FALSE(litPixels(surface).empty());
            surface.fillBackground(0, 0, surface.width(), surface.height());
            EXPECT_TRUE(litPixels(surface).empty()) << "round " << round;
            const SoftwareSurface::DamageRect damage = surface.takeDamage();
            EXPECT_EQ(std::vector<int>({damage.left, damage.top, damage.right, damage.bottom}),
                      std::vector<int>({0, 0, surface.width(), surface.height()}));
        }
    }
    // A fill of a colour is drawing too.
    Framebuffer frame;
    resizeFramebuffer(frame, 50, 30);
    fillRectangle(frame, 0, 0, 50, 30, 0);
    fillRectangle(frame, 10, 5, 33, 29, 0x123456);
    fillRectangle(frame, 0, 0, 50, 30, 0);
    EXPECT_TRUE(std::all_of(frame.pixels, frame.pixels + 50 * 30, [](std::uint32_t p) { return p == 0; }));
}

TEST(SoftwareSurfacePixels, ResizeKeepsTheTopLeftAndClampsSides)
{
    SoftwareSurface surface(4, 3);
    surface.setPixel(1, 1, White);
    surface.setPixel(3, 2, White);
    surface.resize(6, 2);
    EXPECT_EQ(surface.width(), 6);
    EXPECT_EQ(surface.height(), 2);
    EXPECT_EQ(litPixels(surface), PointSet({{1, 1}}));
    const SoftwareSurface::DamageRect damage = surface.takeDamage();
    EXPECT_EQ(std::vector<int>({damage.left, damage.top, damage.right, damage.bottom}), std::vector<int>({0, 0, 6, 2}));

    surface.resize(-3, 100000);
    EXPECT_EQ(surface.width(), 0);
    EXPECT_EQ(surface.height(), MaxFramebufferSide);
    EXPECT_EQ(surface.pixels(), nullptr);
}

TEST(SoftwareSurfacePixels, TinySurfacesClipEverything)
{
    for (const auto& [width, height] : std::vector<Point>{{0, 0}, {1, 1}, {0, 5}, {-4, -4}}) {
        SoftwareSurface surface(width, height);
        surface.selectPen(White);
        surface.moveTo(-10, -10);
        surface.lineTo(10, 10);
        surface.lineTo(INT_MAX, INT_MIN);
        surface.arc(-5, -5, 5, 5, -5, 0, -5, 0);
        surface.arc(0, 0, 3, 3, 0, 1, 0, 1);
        surface.setPixel(0, 0, White);
        surface.fillBackground(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        surface.setPixel(0, 0, White);
        if (surface.width() == 1 && surface.height() == 1) {
            EXPECT_EQ(surface.pixelAt(0, 0), White);
        } else {
            EXPECT_TRUE(litPixels(surface).empty());
        }
    }
}

// With no width (or no height) the clip across the empty side can end on the
// one pixel just beside the surface; a line that crosses that side in either
// direction, steep or shallow, must still write nothing and damage nothing.
TEST(SoftwareSurfacePixels, LinesAcrossAnEmptySideWriteNothing)
{
    struct Case {
        int width, height, x0, y0, x1, y1;
    };
    const Case cases[] = {
        {0, 20, -3, 0, 3, 10},   {0, 20, 3, 10, -3, 0},  {0, 20, -1, 2, 1, 19}, {0, 20, -5, -5, 5, 25},
        {20, 0, 0, -3, 10, 3},   {20, 0, 10, 3, 0, -3},  {20, 0, 2, -1, 19, 1}, {20, 0, -5, -5, 25, 5},
        {0, 0, -3, -3, 3, 3},    {0, 16384, -1, 0, 1, 16383},
    };
    for (const Case& c : cases) {
        SoftwareSurface surface(c.width, c.height);
        surface.takeDamage();
        surface.selectPen(White);
        surface.moveTo(c.x0, c.y0);
        surface.lineTo(c.x1, c.y1);
        std::vector<SoftwareSurface::DamageRect> rects;
        surface.takeDamageRects(rects, 0);
        EXPECT_TRUE(rects.empty()) << c.width << "x" << c.height << ": " << c.x0 << "," << c.y0 << " -> " << c.x1
                                   << "," << c.y1;
    }
}

// ---------------------------------------------------------------- PNG

TEST(PngWriter, WritesWhatItReadsBack)
{
    SoftwareSurface surface(7, 5);
    surface.setPixel(0, 0, makeColour(255, 0, 0));
    surface.setPixel(6, 0, makeColour(0, 255, 0));
    surface.setPixel(0, 4, makeColour(0, 0, 255));
    surface.setPixel(3, 2, makeColour(12, 34, 56));
    const std::string path = (std::filesystem::temp_directory_path() / "lumetra_raster_test_roundtrip.png").string();
    std::string error;
    ASSERT_TRUE(writePng(surface, path, error)) << error;
    PngPicture image;
    const bool read = readPngPicture(path, image);
    std::remove(path.c_str());
    ASSERT_TRUE(read);
    ASSERT_EQ(image.width, 7);
    ASSERT_EQ(image.height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const ColourRef colour = surface.pixelAt(x, y);
            const unsigned char* rgb = &image.rgb[static_cast<std::size_t>((y * 7 + x) * 3)];
            EXPECT_EQ(makeColour(rgb[0], rgb[1], rgb[2]), colour) << x << "," << y;
        }
    }
}

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's chunks in order, each CRC checked, and its IDAT data joined.
bool readChunks(const std::vector<unsigned char>& file, std::vector<std::string>& types,
                std::vector<unsigned char>& idat)
{
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) |
               (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
    };
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = be32(at);
        if (at + 12 + length > file.size())
            return false;
        const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
        if (crc32(0, &file[at + 4], length + 4) != be32(at + 8 + length))
            return false;
        if (type == "IDAT")
            idat.insert(idat.end(), file.begin() + static_cast<long>(at) + 8,
                        file.begin() + static_cast<long>(at + 8 + length));
        types.push_back(type);
        at += 12 + length;
    }
    return true;
}

// Writes the surface with each jobs: every jobs writes the same bytes, and
// the one zlib stream inflates whole, its Adler-32 and every chunk's CRC
// right, to the rows of the picture, which libpng reads back too. The number
// of IDAT chunks (one a band) is returned through idatChunks.
void expectOneStream(const SoftwareSurface& surface, const std::string& name, std::size_t& idatChunks)
{
    SCOPED_TRACE(name);
    const int width = surface.width();
    const int height = surface.height();
    const auto path = [&](int jobs) {
        return (std::filesystem::temp_directory_path() /
                ("lumetra_raster_test_bands-" + name + "-" + std::to_string(jobs) + ".png"))
            .string();
    };
    std::vector<unsigned char> first;
    for (const int jobs : {1, 3, 8, 64}) {
        SCOPED_TRACE(jobs);
        std::string error;
        ASSERT_TRUE(writePng(surface, path(jobs), error, jobs)) << error;
        const std::vector<unsigned char> bytes = fileBytes(path(jobs));
        PngPicture image;
        ASSERT_TRUE(readPngPicture(path(jobs), image));
        std::remove(path(jobs).c_str());
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << "the bytes depend on the threads";

        std::vector<std::string> types;
        std::vector<unsigned char> idat;
        ASSERT_TRUE(readChunks(bytes, types, idat));
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types.front(), "IHDR");
        EXPECT_EQ(types.back(), "IEND");
        idatChunks = static_cast<std::size_t>(std::count(types.begin(), types.end(), "IDAT"));
        const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);
        std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(height) + 1);
        uLongf rawLength = static_cast<uLongf>(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &rawLength, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
        ASSERT_EQ(rawLength, rowBytes * static_cast<std::size_t>(height));
        std::size_t wrong = 0;
        for (int y = 0; y < height; ++y) {
            wrong += raw[static_cast<std::size_t>(y) * rowBytes] != 0;
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &raw[static_cast<std::size_t>(y) * rowBytes + 1 + static_cast<std::size_t>(x) * 3];
                wrong += makeColour(p[0], p[1], p[2]) != surface.pixelAt(x, y);
                const unsigned char* q = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                wrong += makeColour(q[0], q[1], q[2]) != surface.pixelAt(x, y);
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Large enough for many bands (rows of 1 + 3 x 700 bytes, a band about a
// quarter of a megabyte): black with lines, a block of noise that compresses
// badly (many Huffman blocks in a band), and a few rows of colour that
// repeat, so that a band's matches reach back into the band before.
TEST(PngWriter, BandsMakeOneStreamWhateverTheThreads)
{
    constexpr int width = 700, height = 1400;
    SoftwareSurface surface(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y > 300 && y < 420 && x < 500) {
                noise = noise * 1664525u + 1013904223u;
                surface.setPixel(x, y, static_cast<ColourRef>(noise >> 8));
            } else if (y % 97 == 0 || x == y % width) {
                surface.setPixel(x, y, makeColour(static_cast<std::uint8_t>(x), 200, static_cast<std::uint8_t>(y)));
            }
        }
    }
    std::size_t idatChunks = 0;
    expectOneStream(surface, "lines-and-noise", idatChunks);
    EXPECT_GT(idatChunks, 4u) << "one band";
}

// The shapes where the runs of black, the matches and the bands meet their
// edges: a band of 124 rows of 2,101 bytes at width 700, rows shorter and
// longer than the longest match (258 bytes), a run of black that is a whole
// band and more, the one pixel that starts or ends a band, a row of one
// colour (matches 3 bytes back), and the smallest image.
TEST(PngWriter, EveryEdgeOfTheRunsAndBandsMakesOneStream)
{
    struct Case {
        const char* name;
        int width;
        int height;
        void (*paint)(SoftwareSurface&);
    };
    const Case cases[] = {
        {"1x1-black", 1, 1, [](SoftwareSurface&) {}},
        {"1x1-lit", 1, 1, [](SoftwareSurface& s) { s.setPixel(0, 0, makeColour(1, 2, 3)); }},
        {"all-black", 700, 400, [](SoftwareSurface&) {}},
        {"lit-at-band-edges", 700, 400,
         [](SoftwareSurface& s) {
             s.setPixel(699, 123, makeColour(255, 255, 255));
             s.setPixel(0, 124, makeColour(9, 0, 0));
             s.setPixel(0, 0, makeColour(0, 0, 7));
             s.setPixel(699, 399, makeColour(0, 8, 0));
         }},
        {"full-width-row", 700, 400,
         [](SoftwareSurface& s) {
             for (int x = 0; x < 700; ++x)
                 s.setPixel(x, 200, makeColour(40, 50, 60));
         }},
        {"rows-shorter-than-a-match", 50, 3000,
         [](SoftwareSurface& s) {
             for (int y = 0; y < 3000; y += 7)
                 s.setPixel((y * 13) % 50, y, makeColour(static_cast<std::uint8_t>(y), 1, 200));
         }},
        {"rows-longer-than-a-match", 100, 3000,
         [](SoftwareSurface& s) {
             for (int y = 0; y < 3000; y += 5)
                 s.setPixel((y * 7) % 100, y, makeColour(3, static_cast<std::uint8_t>(y), 0));
         }},
        {"all-lit", 300, 1000,
         [](SoftwareSurface& s) {
             for (int y = 0; y < 1000; ++y)
                 for (int x = 0; x < 300; ++x)
                     s.setPixel(x, y, makeColour(static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(x + 1),
                                                 static_cast<std::uint8_t>(y | 1)));
         }},
    };
    for (const Case& c : cases) {
        SoftwareSurface surface(c.width, c.height);
        c.paint(surface);
        std::size_t idatChunks = 0;
        expectOneStream(surface, c.name, idatChunks);
    }
}

// The code lengths of each block's Huffman codes: never longer than the
// format allows, and complete (the inflater refuses any other), however the
// frequencies lean; more frequent symbols never get longer codes.
TEST(PngWriter, HuffmanCodesFitAndAreComplete)
{
    std::vector<std::uint32_t> fibonacci = {1, 1};
    while (fibonacci.size() < 30)
        fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> frequencies;
        int maxBits;
    };
    const Case cases[] = {
        {"fibonacci, distances", fibonacci, 15},
        {"fibonacci, code lengths", std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19), 7},
        {"none used", std::vector<std::uint32_t>(30, 0), 15},
        {"one used", {0, 0, 5, 0}, 15},
        {"even", std::vector<std::uint32_t>(286, 7), 15},
        {"one and the rest rare", {100000, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.frequencies.size());
        std::vector<std::uint8_t> lengths(c.frequencies.size(), 99);
        huffmanCodeLengths(c.frequencies.data(), count, c.maxBits, lengths.data());
        std::uint64_t kraft = 0;
        int used = 0;
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(lengths[static_cast<std::size_t>(i)], c.maxBits) << i;
            if (c.frequencies[static_cast<std::size_t>(i)] != 0) {
                EXPECT_NE(lengths[static_cast<std::size_t>(i)], 0) << i;
            }
            if (lengths[static_cast<std::size_t>(i)] != 0) {
                kraft += std::uint64_t{1} << (c.maxBits - lengths[static_cast<std::size_t>(i)]);
                ++used;
            }
            for (int j = 0; j < count; ++j) {
                if (c.frequencies[static_cast<std::size_t>(j)] != 0 &&
                    c.frequencies[static_cast<std::size_t>(i)] > c.frequencies[static_cast<std::size_t>(j)]) {
                    EXPECT_LE(lengths[static_cast<std::size_t>(i)], lengths[static_cast<std::size_t>(j)]) << i << " " << j;
                }
            }
        }
        EXPECT_GE(used, 2);
        EXPECT_EQ(kraft, std::uint64_t{1} << c.maxBits);
    }
}

// ---------------------------------------------------------------- deflate

// Raw inflate with the bytes before as the dictionary: the bytes, or nothing
// with ok false when the stream is refused or does not end at its last byte.
std::vector<unsigned char> inflateRaw(const std::vector<unsigned char>& stream, const unsigned char* before,
                                      std::size_t beforeCount, std::size_t expected, bool& ok)
{
    z_stream z{};
    ok = false;
    if (inflateInit2(&z, -15) != Z_OK)
        return {};
    if (beforeCount > 0 && inflateSetDictionary(&z, before, static_cast<uInt>(beforeCount)) != Z_OK) {
        inflateEnd(&z);
        return {};
    }
    std::vector<unsigned char> bytes(expected + 64);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = bytes.data();
    z.avail_out = static_cast<uInt>(bytes.size());
    ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    bytes.resize(z.total_out);
    inflateEnd(&z);
    return bytes;
}

// Compresses data[prefix, end) in bands cut at cuts (each primed with up to
// reach bytes before it) as the PNG writer joins them; true when zlib gives
// back exactly those bytes.
::testing::AssertionResult roundTrips(const std::vector<unsigned char>& data, std::size_t prefix,
                                      const std::vector<std::size_t>& cuts, std::size_t reach)
{
    BandDeflater deflater;
    std::vector<unsigned char> stream;
    std::size_t from = prefix;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : data.size();
        const std::size_t primed = std::min(reach, from);
        deflater.deflate(data.data() + from - primed, primed, to - from, i == cuts.size(), stream);
        from = to;
    }
    bool ok = false;
    const std::vector<unsigned char> back = inflateRaw(stream, data.data(), prefix, data.size() - prefix, ok);
    if (!ok)
        return ::testing::AssertionFailure() << "zlib refuses the stream";
    if (!std::equal(back.begin(), back.end(), data.begin() + static_cast<long>(prefix), data.end()))
        return ::testing::AssertionFailure() << back.size() << " bytes back of " << data.size() - prefix
                                             << ", or different ones";
    return ::testing::AssertionSuccess();
}

// Bytes in which no three in a row come twice: each is one literal, so that
// a count of bytes is a count of symbols.
std::vector<unsigned char> unmatchable(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(i % 2 == 0 ? (i / 2) & 0xFF : (i / 2) >> 8);
    return bytes;
}

// Seeded random data of the kinds the figures make and worse (noise that
// comes again just within, at or just past the window among them), at sizes
// around a block of symbols (16384), the longest match (258) and the window
// (32 KiB), cut into up to four bands, primed with none, two rows', a
// window's or more than a window's bytes before them.
TEST(BandDeflate, SeededRandomDataRoundTripsThroughZlib)
{
    std::uint32_t state = 20270103;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    enum Kind { Noise, SparsePixels, RepeatedRows, RunOfOneByte, Alternating, WindowRepeat, Kinds };
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 257, 258, 259, 260, 16383, 16384, 16385, 32767, 32768, 32769, 70000, 100000};
    for (int kind = 0; kind < Kinds; ++kind) {
        for (const std::size_t size : sizes) {
            std::vector<unsigned char> data(size);
            const std::size_t row = 1 + next() % 3000;
            const unsigned char value = static_cast<unsigned char>(1 + next() % 255);
            const std::size_t period = 32766 + next() % 5;
            for (std::size_t i = 0; i < size; ++i) {
                switch (kind) {
                case Noise:
                    data[i] = static_cast<unsigned char>(next());
                    break;
                case SparsePixels:
                    data[i] = next() % 500 == 0 ? static_cast<unsigned char>(next()) : 0;
                    break;
                case RepeatedRows:
                    data[i] = i < row ? static_cast<unsigned char>(next() % 4 == 0 ? next() : 0) : data[i - row];
                    break;
                case RunOfOneByte:
                    data[i] = i % 1000 < 990 ? value : static_cast<unsigned char>(next());
                    break;
                case Alternating:
                    data[i] = (i / (1 + row % 5)) % 2 == 0 ? value : 0;
                    break;
                case WindowRepeat:
                    data[i] = i < period ? static_cast<unsigned char>(next()) : data[i - period];
                    break;
                }
            }
            const std::size_t prefix = size == 0 ? 0 : next() % (size / 4 + 1);
            std::vector<std::size_t> cuts;
            for (std::uint32_t bands = next() % 4; bands > 0; --bands)
                cuts.push_back(prefix + next() % (size - prefix + 1));
            std::sort(cuts.begin(), cuts.end());
            const std::size_t reaches[] = {0, 2 * row, 32768, 40000};
            const std::size_t reach = reaches[next() % 4];
            EXPECT_TRUE(roundTrips(data, prefix, cuts, reach))
                << "kind " << kind << ", " << size << " bytes, prefix " << prefix << ", " << cuts.size() + 1
                << " bands, reach " << reach;
        }
    }
}

// The block boundary: a band of exactly one or two blocks of symbols ends
// with an empty block, one short or over with a block of one symbol; a band
// of no bytes is an empty block too, ended or carried on.
TEST(BandDeflate, BandsAtTheBlockBoundaryAndEmptyBands)
{
    for (const std::size_t count : {16383u, 16384u, 16385u, 32768u, 32769u}) {
        const std::vector<unsigned char> data = unmatchable(count);
        EXPECT_TRUE(roundTrips(data, 0, {}, 0)) << count;
        EXPECT_TRUE(roundTrips(data, 0, {count / 2, count / 2}, 32768)) << count;
    }
    const std::vector<unsigned char> some = unmatchable(100);
    EXPECT_TRUE(roundTrips({}, 0, {}, 0));
    EXPECT_TRUE(roundTrips({}, 0, {0, 0}, 0));
    EXPECT_TRUE(roundTrips(some, 100, {}, 32768)) << "primed, nothing of its own";
    EXPECT_TRUE(roundTrips(some, 40, {40, 100}, 32768)) << "an empty band first and last";
}

TEST(PngWriter, ReportsWhatItCannotWrite)
{
    std::string error;
    const SoftwareSurface surface(3, 3);
    EXPECT_FALSE(writePng(surface, "/nonexistent-dir-of-lumetra/out.png", error));
    // The caller names the path; the reason names the missing folder.
    EXPECT_NE(error.find("/nonexistent-dir-of-lumetra does not exist"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(writePng(surface, std::filesystem::temp_directory_path().string(), error));
    EXPECT_FALSE(error.empty());

    error.clear();
    const SoftwareSurface empty(0, 0);
    const std::string path = (std::filesystem::temp_directory_path() / "lumetra_raster_test_empty.png").string();
    EXPECT_FALSE(writePng(empty, path, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace

} // namespace lumetra
