#include "engine/cycle_path.h"

#include <cfloat>

#include "engine/arithmetic.h"
#include "engine/curve_family.h"

namespace lumetra {
namespace {
// The pairs that draw poorly: a curve's row lists the partners it may not take.
// Each entry is an inclusive range of partner indices.
struct PartnerRange {
    int curve;
    int first;
    int last;
};

constexpr PartnerRange curveExclusions[] = {
    {0, 32, 39},  {2, 0, 15},   {4, 0, 19},   {5, 14, 14},  {6, 20, 39},  {12, 9, 10},
    {13, 0, 19},  {15, 0, 13},  {19, 9, 9},   {30, 33, 39}, {32, 34, 39}, {33, 34, 39},
    {34, 32, 39}, {35, 36, 37}, {36, 32, 39}, {37, 32, 39}, {38, 37, 39}, {39, 37, 39},
    {45, 44, 49}, {46, 0, 15},  {46, 40, 49}, {47, 40, 49}, {48, 42, 49}, {49, 0, 15},
};

bool rowLists(int curve, int partner)
{
    for (const PartnerRange& range : curveExclusions) {
        if (range.curve == curve && partner >= range.first && partner <= range.last)
            return true;
    }
    return false;
}

double scaleFor(std::int32_t areaSide, std::int32_t radius, double minimum, double maximum)
{
    // The margin is taken in 32-bit integer arithmetic, as the saver always has.
    std::int32_t span = wrapSub(areaSide, wrapMul(2, radius));
    return static_cast<double>(span) / (maximum - minimum);
}
} // namespace

bool isExcludedPair(int first, int second)
{
    return first == second || rowLists(first, second) || rowLists(second, first);
}

void chooseCurvePair(CyclePath& path, RandomGenerator& random)
{
    do {
        path.curveX = random.next() % curveCount;
        path.curveY = random.next() % curveCount;
    } while (isExcludedPair(path.curveX, path.curveY));
}

void buildPath(CyclePath& path, RandomGenerator& random, std::int32_t areaWidth, std::int32_t areaHeight,
               std::int32_t radius)
{

    // Every curve is positive somewhere, so the running maximum may start at the
    // smallest positive double; the minimum starts at the largest.
    path.minX = DBL_MAX;
    path.maxX = DBL_MIN;
    path.minY = DBL_MAX;
    path.maxY = DBL_MIN;
    for (int i = 0; i <= lastStep; ++i) {
        double x = curveValue(i, path.curveX);
        double y = curveValue(i, path.curveY);
        if (x < path.minX)
            path.minX = x;
        if (x > path.maxX)
            path.maxX = x;
        if (y < path.minY)
            path.minY = y;
        if (y > path.maxY)
            path.maxY = y;
    }

    bool mirrorX = (random.next() & 1) != 0;
    bool mirrorY = (random.next() & 1) != 0;

    // Mirroring reflects a curve inside its own range, so the extremes still bound it.
    for (int i = 0; i <= lastStep; ++i) {
        double x = curveValue(i, path.curveX);
        double y = curveValue(i, path.curveY);
        path.pathX[i] = mirrorX ? path.maxX - x + path.minX : x;
        path.pathY[i] = mirrorY ? path.maxY - y + path.minY : y;
    }

    path.scaleX = scaleFor(areaWidth, radius, path.minX, path.maxX);
    path.scaleY = scaleFor(areaHeight, radius, path.minY, path.maxY);

    path.startX = truncToInt((path.pathX[0] - path.minX) * path.scaleX + radius);
    path.startY = truncToInt((path.pathY[0] - path.minY) * path.scaleY + radius);
}

std::int32_t screenX(const CyclePath& path, int i, std::int32_t radius)
{
    return wrapAdd(truncToInt((path.pathX[i] - path.minX) * path.scaleX + radius), 1);
}

std::int32_t screenY(const CyclePath& path, int i, std::int32_t radius)
{
    return wrapAdd(truncToInt((path.pathY[i] - path.minY) * path.scaleY + radius), 1);
}

} // namespace lumetra
