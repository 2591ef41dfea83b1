#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "settings/record/choice_bits.h"
#include "engine/shape_renderer.h"
#include "recording_surface.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
using Calls = std::vector<std::string>;

class ShapeRenderer : public ::testing::Test {
protected:
    AnimationState state;
    std::int32_t joinTheDots = 0;

    Calls draw(std::uint32_t shape, std::uint32_t rotation, int radius, int step, int x = 500, int y = 400)
    {
        state.shape = shape;
        state.rotation = rotation;
        state.radius = radius;
        state.step = step;
        RecordingSurface dc;
        drawShape(dc, state, joinTheDots, x, y);
        return dc.calls;
    }
};

std::string point(const char* kind, int x, int y) { return std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y); }
} // namespace

TEST_F(ShapeRenderer, OutlinesAtRadiusOneHundred)
{
    struct Case {
        const char* name;
        std::uint32_t shape, rotation;
        int step;
        Calls expected;
    };
    const int x = 500, y = 400;
    const Case cases[] = {
        {"diamond", ShapeDiamond, RotateNone, 0,
         {point("move", x + 100, y), point("line", x, y + 100), point("line", x - 100, y), point("line", x, y - 100),
          point("line", x + 100, y)}},
        // Negative products truncate toward zero.
        {"square", ShapeSquare, RotateNone, 0,
         {point("move", x + 70, y + 70), point("line", x - 70, y + 70), point("line", x - 70, y - 70),
          point("line", x + 70, y - 70), point("line", x + 70, y + 70)}},
        // Both upper corners sit at -49: the table's sine of 30 degrees is a hair below 0.5.
        {"triangle", ShapeTriangle, RotateNone, 0,
         {point("move", x, y + 100), point("line", x - 86, y - 49), point("line", x + 86, y - 49),
          point("line", x, y + 100)}},
        {"anticlockwise pyramid at step 0 covers the unrotated points", ShapePyramid, RotateAnticlockwise, 0,
         {point("move", x + 86, y + 49), point("line", x, y - 100), point("line", x - 86, y + 49),
          point("line", x + 86, y + 49)}},
        {"anticlockwise diamond mirrors x", ShapeDiamond, RotateAnticlockwise, 90,
         {point("move", x + 0, y + 100), point("line", x + 100, y), point("line", x, y - 100),
          point("line", x - 100, y), point("line", x, y + 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(draw(c.shape, c.rotation, 100, c.step, x, y), c.expected);
    }
}

TEST_F(ShapeRenderer, FourPointStarInnerRadiusIsHalvedInIntegers)
{
    Calls calls = draw(ShapeStar4, RotateNone, 1, 0, 10, 20);
    ASSERT_EQ(calls.size(), 9u);
    for (int slot : {1, 3, 5, 7})
        EXPECT_EQ(calls[slot], point("line", 10, 20)) << slot;
    EXPECT_EQ(calls[0], point("move", 11, 20));

    calls = draw(ShapeStar4, RotateNone, 7, 0, 0, 0);
    // Slot 1 at 45 degrees and radius 3: trunc(0.7071 * 3) = 2.
    EXPECT_EQ(calls[1], point("line", 2, 2));
    EXPECT_EQ(calls[2], point("line", 0, 7));
}

TEST_F(ShapeRenderer, RotationsTurnOneDegreePerStepAndCloseAtStep360)
{
    for (std::uint32_t shape : {ShapeStar4, ShapeSquare, ShapeDiamond, ShapeTriangle, ShapePyramid, ShapeStar6, ShapeStar8}) {
        for (std::uint32_t rotation : {RotateClockwise, RotateAnticlockwise}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " rotation " << rotation);
            Calls atZero = draw(shape, rotation, 150, 0);
            EXPECT_EQ(draw(shape, rotation, 150, 360), atZero);
            EXPECT_NE(draw(shape, rotation, 150, 45), atZero);
        }
        EXPECT_EQ(draw(shape, RotateNone, 150, 123), draw(shape, RotateClockwise, 150, 0));
    }
    // Clockwise on the screen: slot 0 of the diamond moves from the right towards below.
    Calls turned = draw(ShapeDiamond, RotateClockwise, 100, 30, 0, 0);
    EXPECT_EQ(turned[0], point("move", 86, 49));
    turned = draw(ShapeDiamond, RotateAnticlockwise, 100, 30, 0, 0);
    EXPECT_EQ(turned[0], point("move", -86, 49));
}

TEST_F(ShapeRenderer, TrailsOfTheEightPointStar)
{
    joinTheDots = 1;
    state.firstStep = 1;
    EXPECT_TRUE(draw(ShapeStar8, RotateClockwise, 100, 0, 0, 0).empty());
    EXPECT_EQ(state.firstStep, 0);
    VertexPoint atZero[8];
    std::copy(std::begin(state.previousVertices), std::end(state.previousVertices), atZero);

    Calls calls = draw(ShapeStar8, RotateClockwise, 100, 1, 3, 0);
    ASSERT_EQ(calls.size(), 16u);
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(calls[2 * slot], point("move", atZero[slot].x, atZero[slot].y));
        EXPECT_EQ(calls[2 * slot + 1], point("line", state.vertices[slot].x, state.vertices[slot].y));
        EXPECT_EQ(state.previousVertices[slot].x, state.vertices[slot].x);
    }
    // The square half comes first: slot 0 starts at 45 degrees.
    EXPECT_EQ(calls[0], point("move", 70, 70));
}

TEST_F(ShapeRenderer, WhichDrawerClearsTheFirstStep)
{
    joinTheDots = 1;
    struct Case {
        std::uint32_t shape;
        int firstStepAfter;
    };
    for (const Case& c : {Case{ShapeSquare, 0}, Case{ShapeTriangle, 0}, Case{ShapeStar6, 0}, Case{ShapeStar8, 0},
                          Case{ShapeStar4, 0}, Case{ShapeCircle, 1}, Case{12345, 1}}) {
        state.firstStep = 1;
        Calls calls = draw(c.shape, RotateNone, 30, 0);
        EXPECT_EQ(state.firstStep, c.firstStepAfter) << c.shape;
        if (c.firstStepAfter == 0)
            EXPECT_TRUE(calls.empty()) << c.shape;
    }
    // The first half of a compound star leaves the flag for its second half.
    state.shape = ShapeStar6;
    state.firstStep = 1;
    RecordingSurface dc;
    drawTriangle(dc, state, joinTheDots, 0, 0);
    EXPECT_EQ(state.firstStep, 1);
}

TEST_F(ShapeRenderer, TheCircleIsOneArcFromItsLeftmostPoint)
{
    const Calls expected = {"arc 480 380 520 420 480 400 480 400"};
    EXPECT_EQ(draw(ShapeCircle, RotateClockwise, 20, 77), expected);
    // Any value that is not a shape bit draws the circle, in both modes.
    EXPECT_EQ(draw(3, RotateNone, 20, 0), expected);
    joinTheDots = 1;
    state.firstStep = 1;
    EXPECT_EQ(draw(ShapeCircle, RotateNone, 20, 5), expected);
    EXPECT_EQ(state.firstStep, 1);
}

TEST_F(ShapeRenderer, OutlineModeLeavesTheTrailSlotsAlone)
{
    state.firstStep = 1;
    draw(ShapeStar8, RotateNone, 40, 0);
    EXPECT_EQ(state.firstStep, 1);
    for (const VertexPoint& p : state.previousVertices)
        EXPECT_TRUE(p.x == 0 && p.y == 0);
}

} // namespace lumetra
