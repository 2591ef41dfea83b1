#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation_state.h"
#include "settings/record/choice_bits.h"
#include "engine/colour_cycler.h"
#include "engine/saver_engine.h"
#include "engine/cycle_path.h"
#include "engine/object_choice.h"
#include "engine/random.h"
#include "engine/zoom_planner.h"
#include "recording_surface.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
using Calls = std::vector<std::string>;

class CycleDriver : public ::testing::Test {
protected:
    RecordingSurface dc;
    RecordingHost host{dc.calls};
    SaverSettings settings;          // what the next start() gives its engine
    std::optional<SaverEngine> engine;

    // A new saver window with its own engine: creation, the size message, the first clear.
    void start(std::uint32_t width = 800, std::uint32_t height = 600, std::uint32_t seed = 1234)
    {
        engine.emplace(settings);
        startSaverWindow(*engine, host, dc, static_cast<int>(width), static_cast<int>(height), seed);
    }

    const AnimationState& state() const { return engine->state(); }

    // Runs one tick and returns what it did.
    Calls tick()
    {
        dc.calls.clear();
        engine->onTimer(host, dc);
        return dc.calls;
    }

    // Runs a whole cycle from step 0, its 361 ticks; returns what the last did.
    Calls runCycle()
    {
        Calls last;
        for (int step = 0; step <= 360; ++step)
            last = tick();
        return last;
    }
};
} // namespace

TEST_F(CycleDriver, StartUpStartsTheTimerAndSizesTheObject)
{
    settings.stepInterval = 7;
    start(800, 600);
    EXPECT_EQ(dc.calls, (Calls{"timer start 7", "clear 0 0 800 600"}));
    EXPECT_EQ(state().areaWidth, 798);
    EXPECT_EQ(state().areaHeight, 598);
    EXPECT_EQ(state().radius, 47);
    EXPECT_EQ(state().maxRadius, 47);
    EXPECT_EQ(state().step, 0);
}

TEST_F(CycleDriver, ACycleIsThreeHundredAndSixtyOneTicksThenHoldsClearsAndRestarts)
{
    settings.endDelay = 2;
    start();
    const int firstPairX = state().path.curveX;
    const int firstPairY = state().path.curveY;
    for (int step = 0; step < 360; ++step) {
        Calls calls = tick();
        ASSERT_EQ(calls.size(), 3u) << step;
        ASSERT_EQ(calls[0].rfind("pen ", 0), 0u);
        ASSERT_EQ(calls[1].rfind("arc ", 0), 0u);
        ASSERT_EQ(calls[2], "release");
        ASSERT_EQ(state().path.curveX, firstPairX);
        ASSERT_EQ(state().path.curveY, firstPairY);
    }
    Calls last = tick();
    ASSERT_EQ(last.size(), 8u);
    EXPECT_EQ(last[1].rfind("arc ", 0), 0u);
    EXPECT_EQ(Calls(last.begin() + 2, last.end()),
              (Calls{"timer stop", "sleep 1000", "sleep 1000", "timer start 20", "erase", "release"}));
    EXPECT_EQ(state().step, 0);
    // The next cycle's pair was drawn at the end of this one; its path waits for step 0.
    EXPECT_FALSE(isExcludedPair(state().path.curveX, state().path.curveY));
}

TEST_F(CycleDriver, TheFirstTickDrawsItsChoicesInTheFixedOrder)
{
    settings.objectShape = ShapeAll;
    settings.objectRotation = RotateAll;
    settings.zoomOption = ZoomAll;
    start(1024, 768, 777);
    tick();
    const AnimationState driven = state();

    // The same choices made by hand, drawn from the generator in the order
    // of the engine's calls: at creation the colour and the first pair, at
    // the first tick the path, the object and the zoom plan.
    RandomGenerator random;
    random.seed(777);
    AnimationState byHand;
    resetColour(byHand.colour, random);
    chooseCurvePair(byHand.path, random);
    std::int32_t radius = 61; // 8 % of the drawing area's 766 rows
    buildPath(byHand.path, random, 1022, 766, radius);
    byHand.shape = chooseShape(ShapeAll, random);
    byHand.rotation = chooseRotation(RotateAll, random);
    byHand.zoomSpeed = chooseZoomSpeed(ZoomAll, random);
    planZoom(byHand.zoom, radius, byHand.zoomSpeed, ZoomAll, random);
    EXPECT_EQ(driven.shape, byHand.shape);
    EXPECT_EQ(driven.rotation, byHand.rotation);
    EXPECT_EQ(driven.zoomSpeed, byHand.zoomSpeed);
    EXPECT_EQ(driven.zoom.zoomPhases, byHand.zoom.zoomPhases);
    EXPECT_EQ(driven.path.startX, byHand.path.startX);
    EXPECT_EQ(driven.path.pathX[100], byHand.path.pathX[100]);
    EXPECT_EQ(engine->random().state(), random.state()) << "as many draws as by hand";
}

TEST_F(CycleDriver, RadiusZeroPlotsThePathAsPixelsInThePenColour)
{
    settings.radiusFactor = 0.0;
    start();
    for (int step = 0; step <= 360; ++step) {
        Calls calls = tick();
        ASSERT_GE(calls.size(), 3u);
        const std::string pen = calls[0].substr(4);
        const std::string pixel = calls[1];
        ASSERT_EQ(pixel.rfind("pixel ", 0), 0u);
        ASSERT_EQ(pixel.substr(pixel.size() - pen.size()), pen) << step;
    }
}

TEST_F(CycleDriver, RadiusZeroWithConnectDotsJoinsThePointsAndClosesThePath)
{
    settings.radiusFactor = 0.0;
    settings.joinTheDots = 1;
    settings.endDelay = 0;
    start();
    Calls first = tick();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1], "move " + std::to_string(state().path.startX) + " " +
                            std::to_string(state().path.startY));
    const std::string pointZero = "line " + std::to_string(screenX(state().path, 0, 0)) + " " + std::to_string(screenY(state().path, 0, 0));
    EXPECT_EQ(first[2], pointZero);
    for (int step = 1; step < 360; ++step)
        ASSERT_EQ(tick()[1].rfind("line ", 0), 0u);
    Calls last = tick();
    EXPECT_EQ(last[1], pointZero); // step 360 lands where step 0 did
    EXPECT_EQ(last[2], pointZero); // and the (empty) closing segment follows
    EXPECT_EQ(last[3], "timer stop");
    EXPECT_EQ(last[4], "timer start 20"); // no delay: no sleep
}

TEST_F(CycleDriver, ConnectDotsCountsAsOnOnlyWhenItIsOne)
{
    settings.radiusFactor = 0.0;
    settings.joinTheDots = 2;
    start();
    EXPECT_EQ(tick()[1].rfind("pixel ", 0), 0u);
}

TEST_F(CycleDriver, AZeroSizeWithASmallStartDrawsOneTinyShapeThenThePath)
{
    settings.radiusFactor = 0.0;
    settings.zoomOption = ZoomLow | ZoomStartSmall;
    start();
    Calls first = tick();
    ASSERT_EQ(first[1].rfind("arc ", 0), 0u);
    EXPECT_EQ(state().radius, 0);
    EXPECT_EQ(tick()[1].rfind("pixel ", 0), 0u);
}

TEST_F(CycleDriver, NoDelayForZeroOrNegativeEndDelays)
{
    for (int delay : {0, -5}) {
        settings = SaverSettings{};
        dc.calls.clear();
        settings.endDelay = delay;
        start();
        const Calls last = runCycle();
        EXPECT_TRUE(callsStartingWith(last, "sleep").empty()) << delay;
        EXPECT_EQ(callsStartingWith(last, "erase").size(), 1u);
    }
}

TEST_F(CycleDriver, ADelayCutShortSkipsTheRestOfIt)
{
    // A stored delay of years: once the host says the saver is ending, the
    // tick goes on to its end without sleeping out the remaining seconds.
    settings.endDelay = 2147483647;
    host.sleepsBeforeClosing = 2;
    start();
    const Calls last = runCycle();
    EXPECT_EQ(callsStartingWith(last, "sleep").size(), 3u);
    EXPECT_EQ(Calls(last.end() - 3, last.end()), (Calls{"timer start 20", "erase", "release"}));
}

TEST_F(CycleDriver, AFailedTimerIsNeverStopped)
{
    host.nextTimerId = 0;
    start();
    runCycle();
    engine->onClose(host);
    EXPECT_TRUE(callsStartingWith(dc.calls, "timer stop").empty());

    host.nextTimerId = 5;
    dc.calls.clear();
    runCycle();
    engine->onClose(host);
    EXPECT_EQ(callsStartingWith(dc.calls, "timer stop").size(), 1u);
}

TEST_F(CycleDriver, ASizeChangeMidCycleResetsTheRadiusButNotThePath)
{
    settings.zoomOption = ZoomVeryHigh | ZoomOnePhase | ZoomStartSmall;
    start(800, 600);
    for (int step = 0; step < 100; ++step)
        tick();
    const double scale = state().path.scaleX;
    engine->onSize(400, 300);
    EXPECT_EQ(state().radius, 23);
    EXPECT_EQ(state().maxRadius, 23);
    EXPECT_EQ(state().path.scaleX, scale);
}

TEST_F(CycleDriver, AnyWindowAndSettingRunsThroughCycleEnds)
{
    struct Case {
        std::uint32_t width, height;
        double radiusFactor;
    };
    const Case cases[] = {{0, 0, 0.08}, {1, 1, 0.08}, {2, 2, 5.0}, {3, 200, 5.0},
                          {152, 112, 0.5}, {65535, 1, 5.0}, {800, 600, 42949672.95}};
    for (const Case& c : cases) {
        for (std::int32_t join : {0, 1}) {
            settings = SaverSettings{};
            settings.objectShape = ShapeAll;
            settings.objectRotation = RotateAll;
            settings.zoomOption = ZoomAll;
            settings.joinTheDots = join;
            settings.endDelay = 0;
            settings.radiusFactor = c.radiusFactor;
            start(c.width, c.height, c.width * 7 + c.height);
            for (int t = 0; t < 3 * 361; ++t)
                tick();
            EXPECT_EQ(state().step, 0);
        }
    }
}

} // namespace lumetra
