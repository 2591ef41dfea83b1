#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "settings/record/choice_bits.h"
#include "engine/random.h"
#include "engine/zoom_planner.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
class ZoomPlanner : public ::testing::Test {
protected:
    AnimationState state;
    RandomGenerator random;

    void plan(int radius, std::uint32_t speed, std::uint32_t options)
    {
        state.radius = radius;
        state.maxRadius = radius;
        state.zoomSpeed = speed;
        planZoom(state.zoom, state.radius, speed, options, random);
    }

    void update() { updateZoom(state.zoom, state.radius, state.step, state.maxRadius); }

    // The radius that each step draws with, steps 0..360.
    std::vector<int> radiusOverCycle()
    {
        std::vector<int> drawn;
        for (int step = 0; step <= 360; ++step) {
            state.step = step;
            update();
            drawn.push_back(state.radius);
        }
        return drawn;
    }
};

struct PlanCase {
    int radius;
    std::uint32_t speed;
    std::uint32_t phases;
    bool everyStep;
    int zoomStep;
    int smallStart;
};
} // namespace

TEST_F(ZoomPlanner, WorkedPlans)
{
    const PlanCase cases[] = {
        {61, ZoomLow, ZoomOnePhase, false, 15, 37},      {61, ZoomLow, ZoomTwoPhase, false, 8, 39},
        {61, ZoomLow, ZoomFourPhase, false, 4, 39},      {61, ZoomMedium, ZoomOnePhase, false, 9, 21},
        {61, ZoomMedium, ZoomTwoPhase, false, 5, 25},    {61, ZoomMedium, ZoomFourPhase, false, 3, 31},
        {61, ZoomHigh, ZoomOnePhase, false, 7, 10},      {61, ZoomHigh, ZoomTwoPhase, false, 4, 16},
        {61, ZoomHigh, ZoomFourPhase, false, 2, 16},     {61, ZoomVeryHigh, ZoomOnePhase, false, 6, 1},
        {61, ZoomVeryHigh, ZoomTwoPhase, false, 3, 1},   {61, ZoomVeryHigh, ZoomFourPhase, false, 2, 16},
        {383, ZoomLow, ZoomFourPhase, true, 1, 229},     {383, ZoomMedium, ZoomTwoPhase, true, 1, 114},
        {383, ZoomMedium, ZoomFourPhase, true, 2, 114},  {383, ZoomHigh, ZoomTwoPhase, true, 1, 38},
        {383, ZoomHigh, ZoomFourPhase, true, 3, 38},     {383, ZoomVeryHigh, ZoomOnePhase, true, 1, 3},
        {383, ZoomVeryHigh, ZoomTwoPhase, true, 2, 3},   {383, ZoomVeryHigh, ZoomFourPhase, true, 4, 3},
        {0, ZoomLow, ZoomOnePhase, true, 0, 1},          {0, ZoomVeryHigh, ZoomFourPhase, true, 0, 1},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " speed " << c.speed << " phases " << c.phases);
        plan(c.radius, c.speed, c.speed | c.phases | ZoomStartSmall);
        const ZoomPlannerState& zoom = state.zoom;
        EXPECT_EQ(zoom.zoomPhases, static_cast<int>(c.phases));
        EXPECT_FALSE(zoom.zoomShrinking);
        EXPECT_EQ(zoom.zoomEveryStep, c.everyStep);
        EXPECT_EQ(zoom.zoomStep, c.zoomStep);
        EXPECT_EQ(state.radius, c.smallStart);

        plan(c.radius, c.speed, c.speed | c.phases | ZoomStartLarge);
        EXPECT_TRUE(state.zoom.zoomShrinking);
        EXPECT_EQ(state.radius, c.radius);
    }
}

TEST_F(ZoomPlanner, RadiusOverACycle)
{
    plan(61, ZoomLow, ZoomLow | ZoomOnePhase | ZoomStartSmall);
    EXPECT_EQ(state.radius, 37);
    std::vector<int> r = radiusOverCycle();
    EXPECT_EQ(r[0], 38);
    EXPECT_EQ(r[14], 38);
    EXPECT_EQ(r[15], 39);
    EXPECT_EQ(r[344], 60);
    EXPECT_EQ(r[345], 61);
    EXPECT_EQ(r[360], 61);

    plan(61, ZoomLow, ZoomLow | ZoomOnePhase | ZoomStartLarge);
    r = radiusOverCycle();
    EXPECT_EQ(r[0], 60);
    EXPECT_EQ(r[360], 36);

    plan(61, ZoomMedium, ZoomMedium | ZoomFourPhase | ZoomStartSmall);
    r = radiusOverCycle();
    EXPECT_EQ(r[0], 32);
    EXPECT_EQ(r[86], 60);
    EXPECT_EQ(r[87], 61);
    EXPECT_EQ(r[89], 61);
    EXPECT_EQ(r[90], 60); // the flip comes before the change
    EXPECT_EQ(r[179], 31);
    EXPECT_EQ(r[180], 32);
    EXPECT_EQ(r[360], 30);

    plan(383, ZoomVeryHigh, ZoomVeryHigh | ZoomOnePhase | ZoomStartSmall);
    EXPECT_EQ(state.radius, 3);
    r = radiusOverCycle();
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 5);
    EXPECT_EQ(r[360], 364);
}

TEST_F(ZoomPlanner, AZeroRadiusStartsAtOneAndFallsBackToZero)
{
    plan(0, ZoomHigh, ZoomHigh | ZoomStartSmall);
    EXPECT_EQ(state.radius, 1);
    state.step = 0;
    update();
    EXPECT_EQ(state.radius, 0);
}

TEST_F(ZoomPlanner, StartAndPhaseFallbacksDrawNothing)
{
    for (std::uint32_t options : {std::uint32_t{ZoomLow}, std::uint32_t{ZoomLow | ZoomStartLarge}}) {
        random.seed(31);
        plan(61, ZoomLow, options);
        EXPECT_EQ(random.state(), 31u);
        EXPECT_EQ(state.zoom.zoomPhases, static_cast<int>(ZoomFourPhase));
        EXPECT_TRUE(state.zoom.zoomShrinking);
    }
}

TEST_F(ZoomPlanner, BothStartsComeAboutEqually)
{
    std::map<bool, int> starts;
    random.seed(3);
    for (int i = 0; i < 4000; ++i) {
        plan(61, ZoomLow, ZoomLow | ZoomTwoPhase | ZoomStartSmall | ZoomStartLarge);
        ++starts[state.zoom.zoomShrinking];
    }
    EXPECT_NEAR(starts[true], 2000, 200);
}

TEST_F(ZoomPlanner, CorruptRadiiNeverTrap)
{
    for (int radius : {-2147483647 - 1, -7, 2147483647}) {
        for (std::uint32_t speed : {ZoomLow, ZoomVeryHigh}) {
            plan(radius, speed, speed | ZoomOnePhase | ZoomTwoPhase | ZoomFourPhase | ZoomStartSmall | ZoomStartLarge);
            radiusOverCycle();
        }
    }
}

} // namespace lumetra
