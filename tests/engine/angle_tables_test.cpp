#include <cmath>

#include <gtest/gtest.h>

#include "engine/angle_tables.h"
#include "engine/portable_math.h"

namespace lumetra {

TEST(AngleTables, QuadrantEdgesHoldTheirExactValues)
{
    const AngleTables& t = angleTables();
    EXPECT_EQ(t.SIN[0], 0.0);
    EXPECT_EQ(t.SIN[90], 1.0);
    EXPECT_EQ(t.SIN[270], -1.0);
    EXPECT_EQ(t.COS[0], 1.0);
    EXPECT_EQ(t.COS[360], 1.0);
    EXPECT_EQ(t.COS[180], -1.0);
    // The later write of each mirror stands: negative zeros at 180 and 360.
    EXPECT_TRUE(t.SIN[180] == 0.0 && std::signbit(t.SIN[180]));
    EXPECT_TRUE(t.SIN[360] == 0.0 && std::signbit(t.SIN[360]));
}

TEST(AngleTables, TheShortDegreeLeavesASmallNegativeCosineAtNinety)
{
    const AngleTables& t = angleTables();
    EXPECT_NEAR(t.COS[90], -4.4896592e-11, 1e-17);
    EXPECT_EQ(t.COS[270], t.COS[90]);
    EXPECT_LT(t.COS[90], 0.0);
}

TEST(AngleTables, MirrorsMatchTheFirstQuadrant)
{
    const AngleTables& t = angleTables();
    for (int d = 1; d < 90; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(t.SIN[180 - d], t.SIN[d]);
        EXPECT_EQ(t.SIN[180 + d], -t.SIN[d]);
        EXPECT_EQ(t.SIN[360 - d], -t.SIN[d]);
        EXPECT_EQ(t.COS[180 - d], -t.COS[d]);
        EXPECT_EQ(t.COS[180 + d], -t.COS[d]);
        EXPECT_EQ(t.COS[360 - d], t.COS[d]);
        EXPECT_EQ(t.SIN[d], portableSin(d * 0.017453292519444445));
    }
}

} // namespace lumetra
