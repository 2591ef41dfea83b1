#include <map>

#include <gtest/gtest.h>

#include "settings/record/choice_bits.h"
#include "engine/object_choice.h"
#include "engine/random.h"
#include "recording_surface.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
class ObjectChoice : public ::testing::Test {
protected:
    void SetUp() override { resetEngineState(); }
};

// Runs the chooser many times and returns how often each result came.
template <typename Chooser>
std::map<std::uint32_t, int> tally(Chooser chooser, int runs)
{
    std::map<std::uint32_t, int> counts;
    seedRandom(12345);
    for (int i = 0; i < runs; ++i)
        ++counts[chooser()];
    return counts;
}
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
        saverSettings.objectShape = c.shapes;
        saverSettings.objectRotation = c.rotations;
        saverSettings.zoomOption = c.zoom;
        seedRandom(99);
        EXPECT_EQ(chooseShape(), c.shape);
        EXPECT_EQ(chooseRotation(), c.rotation);
        EXPECT_EQ(chooseZoomSpeed(), c.speed);
        EXPECT_EQ(randomState(), 99u) << "shapes " << c.shapes;
    }
}

TEST_F(ObjectChoice, AllowedBitsAreEquallyLikelyAndOthersNeverReturned)
{
    saverSettings.objectShape = ShapeCircle | ShapeSquare;
    auto shapes = tally(chooseShape, 6000);
    EXPECT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(shapes[ShapeCircle], 3000, 250);

    saverSettings.objectRotation = RotateAll;
    auto rotations = tally(chooseRotation, 6000);
    EXPECT_EQ(rotations.size(), 3u);
    for (std::uint32_t rotation : {RotateNone, RotateClockwise, RotateAnticlockwise})
        EXPECT_NEAR(rotations[rotation], 2000, 200);

    // A set of 3 is bit 1 plus the circle: bit 1 defeats the shortcut but is no candidate.
    saverSettings.objectShape = 3;
    seedRandom(5);
    EXPECT_EQ(chooseShape(), ShapeCircle);
    EXPECT_NE(randomState(), 5u);
}

TEST_F(ObjectChoice, ASingleZoomSpeedIsStillFoundByDrawing)
{
    saverSettings.zoomOption = ZoomHigh;
    seedRandom(7);
    int draws = 0;
    const int runs = 4000;
    for (int i = 0; i < runs; ++i) {
        std::uint32_t before = randomState();
        EXPECT_EQ(chooseZoomSpeed(), ZoomHigh);
        // Count the draws this call made by replaying the generator.
        std::uint32_t after = randomState();
        seedRandom(before);
        int made = 0;
        while (randomState() != after) {
            nextRandom();
            ++made;
        }
        draws += made;
    }
    EXPECT_NEAR(static_cast<double>(draws) / runs, 4.0, 0.3);
}

} // namespace lumetra
