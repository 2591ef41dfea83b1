// The one rule by which the pointer ends a full-screen saver: a move of more
// than four pixels from where the pointer first stood, in either direction.
// The hosts' own suites drive the same moves through their windows.
#include <gtest/gtest.h>

#include "hosts/common/dismissal.h"

namespace lumetra {

TEST(DismissalTest, MovesOfZeroToSixPixelsInEveryDirection)
{
    const int directions[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int pixels = 0; pixels <= 6; ++pixels) {
        for (const auto& d : directions) {
            SCOPED_TRACE(testing::Message() << pixels << " pixels along " << d[0] << "," << d[1]);
            PointerWatch watch;
            EXPECT_FALSE(watch.movedBeyondJitter(500, 300)) << "the first position is where it stood";
            EXPECT_EQ(watch.movedBeyondJitter(500 + d[0] * pixels, 300 + d[1] * pixels), pixels > 4);
        }
    }
}

TEST(DismissalTest, TremblingIsMeasuredFromTheFirstPositionNotTheLast)
{
    PointerWatch watch;
    watch.movedBeyondJitter(10, 10);
    // Four steps of three pixels each: no single step is beyond the jitter,
    // but the pointer has wandered twelve pixels from where it stood.
    EXPECT_FALSE(watch.movedBeyondJitter(13, 10));
    EXPECT_FALSE(watch.movedBeyondJitter(10, 10));
    EXPECT_FALSE(watch.movedBeyondJitter(14, 6));
    EXPECT_TRUE(watch.movedBeyondJitter(15, 10));
}

} // namespace lumetra
