#include <map>

#include <gtest/gtest.h>

#include "settings/record/choice_bits.h"
#include "engine/object_choice.h"
#include "engine/random.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
class ObjectChoice : public ::testing::Test {
protected:
    RandomGenerator random;

    // Runs the chooser on the allowed set many times and returns how often each result came.
    template <typename Chooser>
    std::map<std::uint32_t, int> tally(Chooser chooser, std::uint32_t allowed, int runs)
    {
        std::map<std::uint32_t, int> counts;
        random.seed(12345);
        for (int i = 0; i < runs; ++i)
            ++counts[chooser(allowed, random)];
        return counts;
    }
};
} // namespace

TEST_F(ObjectChoice, SingleAllowedBitsAndEmptySetsNeedNoDraw)
{
    struct Case {
        std::uint32_t shapes, rotations, zoom;
        std::uint32_t shape, rotation, speed;
    };
    const Case cases[] = {
        {ShapeStar6, RotateClockwise, 160, ShapeStar6, RotateClockwise, 0},
        {2, 2, 0, ShapeCircle, RotateNone, 0},  // the defaults
        {0, 0, 0, ShapeCircle, RotateNone, 0},
        {1, 16, 1, ShapeCircle, RotateNone, 0},
        {1024, 0xFFFFFFF1u, ZoomStartSmall | ZoomStartLarge, ShapeCircle, RotateNone, 0},
    };
    for (const Case& c : cases) {
        random.seed(99);
        EXPECT_EQ(chooseShape(c.shapes, random), c.shape);
        EXPECT_EQ(chooseRotation(c.rotations, random), c.rotation);
        EXPECT_EQ(chooseZoomSpeed(c.zoom, random), c.speed);
        EXPECT_EQ(random.state(), 99u) << "shapes " << c.shapes;
    }
}

TEST_F(ObjectChoice, AllowedBitsAreEquallyLikelyAndOthersNeverReturned)
{
    auto shapes = tally(chooseShape, ShapeCircle | ShapeSquare, 6000);
    EXPECT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[ShapeCircle], 3000, 250);

    auto rotations = tally(chooseRotation, RotateAll, 6000);
    EXPECT_EQ(rotations.size(), 3u);
    for (std::uint32_t rotation : {RotateNone, RotateClockwise, RotateAnticlockwise})
        EXPECT_NEAR(rotations[rotation], 2000, 200);

    // A set of 3 is bit 1 plus the circle: bit 1 defeats the shortcut but is no candidate.
    random.seed(5);
    EXPECT_EQ(chooseShape(3, random), ShapeCircle);
    EXPECT_NE(random.state(), 5u);
}

TEST_F(ObjectChoice, ASingleZoomSpeedIsStillFoundByDrawing)
{
    random.seed(7);
    int draws = 0;
    const int runs = 4000;
    for (int i = 0; i < runs; ++i) {
        std::uint32_t before = random.state();
        EXPECT_EQ(chooseZoomSpeed(ZoomHigh, random), ZoomHigh);
        // Count the draws this call made by replaying the generator.
        std::uint32_t after = random.state();
        RandomGenerator replay;
        replay.seed(before);
        int made = 0;
        while (replay.state() != after) {
            replay.next();
            ++made;
        }
        draws += made;
    }
    EXPECT_NEAR(static_cast<double>(draws) / runs, 4.0, 0.3);
}

} // namespace lumetra
