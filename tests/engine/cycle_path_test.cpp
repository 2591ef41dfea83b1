#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "engine/arithmetic.h"
#include "engine/curve_family.h"
#include "engine/cycle_path.h"
#include "engine/random.h"

namespace lumetra {
namespace {
std::uint32_t stateAfterDraws(std::uint32_t seed, int draws)
{
    RandomGenerator random;
    random.seed(seed);
    for (int i = 0; i < draws; ++i)
        random.next();
    return random.state();
}

class CyclePathTest : public ::testing::Test {
protected:
    CyclePath path;
    RandomGenerator random;
    std::int32_t radius = 0;

    void buildFor(int curveX, int curveY, int areaWidth, int areaHeight, int pathRadius)
    {
        path.curveX = curveX;
        path.curveY = curveY;
        radius = pathRadius;
        buildPath(path, random, areaWidth, areaHeight, radius);
    }
    std::int32_t screenX(int i) const { return lumetra::screenX(path, i, radius); }
    std::int32_t screenY(int i) const { return lumetra::screenY(path, i, radius); }

    // The least and the greatest column of the path's 361 points, counted
    // from the drawing area's left edge.
    struct Span {
        int least, greatest;
    };
    Span columns() const
    {
        Span span{1 << 30, -(1 << 30)};
        for (int i = 0; i <= 360; ++i) {
            span.least = std::min(span.least, screenX(i) - 1);
            span.greatest = std::max(span.greatest, screenX(i) - 1);
        }
        return span;
    }
};
} // namespace

TEST_F(CyclePathTest, ExclusionAnswers)
{
    struct Case {
        int first, second;
        bool excluded;
    };
    const Case cases[] = {
        {32, 33, false}, {33, 32, false}, {1, 3, false},  {40, 45, false}, {0, 31, false},
        {34, 33, true},  {1, 2, true},    {16, 4, true},  {20, 6, true},   {46, 40, true},
        {9, 12, true},   {9, 19, true},   {44, 45, true}, {7, 7, true},    {15, 14, false},
        {15, 13, true},  {46, 16, false}, {46, 15, true}, {49, 16, false}, {38, 36, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isExcludedPair(c.first, c.second), c.excluded) << c.first << ", " << c.second;
        EXPECT_EQ(isExcludedPair(c.second, c.first), c.excluded) << c.second << ", " << c.first;
    }
    int excluded = 0;
    for (int a = 0; a < curveCount; ++a) {
        for (int b = 0; b < curveCount; ++b)
            excluded += isExcludedPair(a, b) ? 1 : 0;
    }
    EXPECT_EQ(excluded, 412);
}

TEST_F(CyclePathTest, ChosenPairsAreAllowedAndCostAnEvenNumberOfDraws)
{
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        random.seed(seed);
        chooseCurvePair(path, random);
        const std::uint32_t after = random.state();
        const int curveX = path.curveX;
        const int curveY = path.curveY;
        EXPECT_FALSE(isExcludedPair(curveX, curveY));
        EXPECT_TRUE(curveX >= 0 && curveX < curveCount && curveY >= 0 && curveY < curveCount);
        bool matched = false;
        for (int draws = 2; draws <= 40 && !matched; draws += 2)
            matched = stateAfterDraws(seed, draws) == after;
        EXPECT_TRUE(matched) << "seed " << seed;
    }
}

TEST_F(CyclePathTest, EveryAllowedPairBuildsABoundedClosedPathWithTwoDraws)
{
    for (int curveX = 0; curveX < curveCount; ++curveX) {
        for (int curveY = 0; curveY < curveCount; ++curveY) {
            if (isExcludedPair(curveX, curveY))
                continue;
            const std::uint32_t seed = static_cast<std::uint32_t>(curveX * 50 + curveY);
            random.seed(seed);
            buildFor(curveX, curveY, 798, 598, 47);
            ASSERT_EQ(random.state(), stateAfterDraws(seed, 2));
            ASSERT_GT(path.maxX - path.minX, 0.0);
            ASSERT_GT(path.maxY - path.minY, 0.0);
            // A mirrored value is max - v + min in doubles, which may pass an
            // extreme by a rounding step but never by more.
            const double slack = 1e-12;
            for (int i = 0; i <= 360; ++i) {
                ASSERT_TRUE(path.pathX[i] >= path.minX - slack && path.pathX[i] <= path.maxX + slack);
                ASSERT_TRUE(path.pathY[i] >= path.minY - slack && path.pathY[i] <= path.maxY + slack);
            }
            ASSERT_EQ(path.pathX[360], path.pathX[0]);
            ASSERT_EQ(path.pathY[360], path.pathY[0]);
            ASSERT_EQ(screenX(360), screenX(0));
            ASSERT_EQ(path.startX + 1, screenX(0));
            ASSERT_EQ(path.startY + 1, screenY(0));
        }
    }
}

TEST_F(CyclePathTest, RadiusZeroSpansTheWholeArea)
{
    for (int curveX = 0; curveX < curveCount; ++curveX) {
        const int curveY = (curveX + 25) % curveCount;
        if (isExcludedPair(curveX, curveY))
            continue;
        buildFor(curveX, curveY, 798, 598, 0);
        const auto [least, greatest] = columns();
        EXPECT_EQ(least, 0) << curveX;
        EXPECT_TRUE(greatest == 798 || greatest == 797) << curveX << ": " << greatest;
    }
}

TEST_F(CyclePathTest, ARadiusOfHalfTheAreaOrMoreFlattensOrTurnsThePath)
{
    buildFor(1, 3, 100, 600, 50);
    EXPECT_EQ(path.scaleX, 0.0);
    for (int i = 0; i <= 360; ++i)
        ASSERT_EQ(screenX(i), 51);

    // Twice the radius beyond the area: turned over, spanning areaWidth - r .. r.
    buildFor(1, 3, 100, 600, 80);
    EXPECT_LT(path.scaleX, 0.0);
    const auto [least, greatest] = columns();
    EXPECT_GE(least, 19);
    EXPECT_LE(least, 20);
    EXPECT_EQ(greatest, 80);
}

TEST_F(CyclePathTest, ExtremeRadiiStayDefined)
{
    // Stored sizes are not range-checked: the margin wraps in 32 bits and the
    // points come out as the saver's own integer conversion gives them.
    for (int radius : {-2147483647 - 1, -5, 2147483647, 1 << 30}) {
        buildFor(20, 21, 10, 10, radius);
        for (int i = 0; i <= 360; ++i) {
            (void)screenX(i);
            (void)screenY(i);
        }
    }
    EXPECT_EQ(truncToInt(1e300), -2147483647 - 1);
    EXPECT_EQ(truncToInt(NAN), -2147483647 - 1);
    EXPECT_EQ(truncToInt(-0.9), 0);
    EXPECT_EQ(truncToInt(2147483647.5), 2147483647);
}

} // namespace lumetra
