#include <cmath>

#include <gtest/gtest.h>

#include "engine/angle_tables.h"

namespace lumetra {

TEST(AngleTables, QuadrantEdgesHoldTheirExactValues)
{
    buildAngleTables();
    EXPECT_EQ(SIN[0], 0.0);
    EXPECT_EQ(SIN[90], 1.0);
    EXPECT_EQ(SIN[270], -1.0);
    EXPECT_EQ(COS[0], 1.0);
    EXPECT_EQ(COS[360], 1.0);
    EXPECT_EQ(COS[180], -1.0);
    // The later write of each mirror stands: negative zeros at 180 and 360.
    EXPECT_TRUE(SIN[180] == 0.0 && std::signbit(SIN[180]));
    EXPECT_TRUE(SIN[360] == 0.0 && std::signbit(SIN[360]));
}

TEST(AngleTables, TheShortDegreeLeavesASmallNegativeCosineAtNinety)
{
    buildAngleTables();
    EXPECT_NEAR(COS[90], -4.4896592e-11, 1e-17);
    EXPECT_EQ(COS[270], COS[90]);
    EXPECT_LT(COS[90], 0.0);
}

TEST(AngleTables, MirrorsMatchTheFirstQuadrant)
{
    buildAngleTables();
    for (int d = 1; d < 90; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(SIN[180 - d], SIN[d]);
        EXPECT_EQ(SIN[180 + d], -SIN[d]);
        EXPECT_EQ(SIN[360 - d], -SIN[d]);
        EXPECT_EQ(COS[180 - d], -COS[d]);
        EXPECT_EQ(COS[180 + d], -COS[d]);
        EXPECT_EQ(COS[360 - d], COS[d]);
        EXPECT_EQ(SIN[d], std::sin(d * 0.017453292519444445));
    }
}

} // namespace lumetra
