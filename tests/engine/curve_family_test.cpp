#include <cmath>

#include <gtest/gtest.h>

#include "engine/angle_tables.h"
#include "engine/curve_family.h"

namespace lumetra {
namespace {
struct CurveRange {
    int k;
    double least;
    double greatest;
};

// The least and greatest value of every curve over the angles 0..360, to four places.
constexpr CurveRange curveRanges[] = {
    {0, -1.0000, 1.0000},  {1, -1.0000, 1.0000},  {2, -0.3847, 0.3847},  {3, -0.7436, 0.7436},
    {4, -1.0000, 0.1250},  {5, -0.4642, 0.4642},  {6, -0.0789, 1.0000},  {7, -0.5485, 0.5485},
    {8, -0.6733, 0.6733},  {9, -1.0000, 1.0000},  {10, 0.4631, 2.1592},  {11, 1.0000, 2.7183},
    {12, 0.7092, 1.4100},  {13, 1.0000, 1.8085},  {14, 0.7929, 1.2613},  {15, 0.8250, 1.2121},
    {16, 0.7884, 1.2685},  {17, 0.6496, 1.5393},  {18, -1.7811, 1.7811}, {19, 0.4185, 2.3894},
    {20, -2.0964, 2.0964}, {21, -1.4585, 1.4585}, {22, -1.0000, 1.0000}, {23, -1.4417, 1.4417},
    {24, -0.7071, 0.7071}, {25, -1.4958, 1.4958}, {26, -2.7183, 2.7183}, {27, -1.3612, 1.3612},
    {28, -1.7879, 1.7879}, {29, -2.7183, 1.4274}, {30, -2.0940, 2.0940}, {31, -1.8459, 1.8459},
    {32, -1.2144, 1.2144}, {33, -1.7433, 1.7433}, {34, -1.0719, 1.0719}, {35, -1.0937, 1.0937},
    {36, -1.0989, 1.0989}, {37, -1.4988, 1.4988}, {38, -1.1550, 1.1550}, {39, -0.9350, 2.0733},
    {40, -1.4152, 1.0000}, {41, -1.1196, 1.1196}, {42, -1.0675, 1.0000}, {43, -1.0000, 1.0000},
    {44, -2.7183, 1.0000}, {45, -1.3065, 1.0000}, {46, -2.7183, 1.0000}, {47, -1.2550, 1.0000},
    {48, -1.3284, 1.0000}, {49, -0.6811, 1.0000},
};

} // namespace

TEST(CurveFamily, EveryCurveSpansItsKnownRangeAndClosesOnItself)
{
    for (const CurveRange& range : curveRanges) {
        SCOPED_TRACE(range.k);
        double least = INFINITY;
        double greatest = -INFINITY;
        for (int a = 0; a <= 360; ++a) {
            double v = curveValue(a, range.k);
            least = std::fmin(least, v);
            greatest = std::fmax(greatest, v);
        }
        EXPECT_NEAR(least, range.least, 0.00005);
        EXPECT_NEAR(greatest, range.greatest, 0.00005);
        EXPECT_EQ(curveValue(0, range.k), curveValue(360, range.k));
    }
}

TEST(CurveFamily, SampleValues)
{
    EXPECT_DOUBLE_EQ(curveValue(45, 0), 1.0);
    EXPECT_NEAR(curveValue(30, 4), 0.125, 1e-12);
    EXPECT_NEAR(curveValue(0, 11), std::exp(1.0), 1e-12);
    EXPECT_NEAR(curveValue(90, 11), 1.0, 1e-12);
    EXPECT_NEAR(curveValue(90, 9), -1.0, 1e-12);
    EXPECT_NEAR(curveValue(90, 46), -std::exp(1.0), 1e-9);
    EXPECT_NEAR(curveValue(60, 30), 1.3353209, 1e-7);
}

TEST(CurveFamily, NumbersOutsideTheFamilyGiveZero)
{
    for (int k : {-1, 50, 1000, -2147483647 - 1}) {
        for (int a : {0, 45, 360})
            EXPECT_EQ(curveValue(a, k), 0.0) << "k " << k << " a " << a;
    }
}

} // namespace lumetra
