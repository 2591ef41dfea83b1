// Two savers in one process (a page of several figures, one per monitor, the
// preview on a thread of its parent) share nothing but the read-only angle
// tables: ticking in turn, each draws exactly what it draws alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/virtual_clock/virtual_clock_host.h"
#include "surface/software_surface.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
struct SaverCase {
    SaverSettings settings;
    std::uint32_t seed;
    int width, height;
};

struct RunningSaver {
    explicit RunningSaver(const SaverCase& c) : host(c.settings), surface(c.width, c.height)
    {
        startVirtualRun(host, surface, c.width, c.height, c.seed);
    }
    std::vector<std::uint32_t> picture() const
    {
        return {surface.pixels(), surface.pixels() + static_cast<std::size_t>(surface.width()) * surface.height()};
    }
    VirtualClockHost host;
    SoftwareSurface surface;
};

SaverCase trailsWithEveryZoom()
{
    SaverCase c{SaverSettings{}, 7, 640, 480};
    c.settings.objectShape = ShapeStar8 | ShapeTriangle;
    c.settings.objectRotation = RotateAll;
    c.settings.zoomOption = ZoomAll;
    c.settings.joinTheDots = 1;
    c.settings.endDelay = 2;
    return c;
}

SaverCase largeCircles()
{
    SaverCase c{SaverSettings{}, 8, 320, 240};
    c.settings.radiusFactor = 0.5;
    c.settings.colourOption = 50;
    c.settings.endDelay = 0;
    return c;
}

SaverCase thePathItself()
{
    SaverCase c{SaverSettings{}, 9, 152, 112};
    c.settings.radiusFactor = 0.0;
    c.settings.joinTheDots = 1;
    return c;
}
} // namespace

TEST(TwoSavers, TickingInTurnEachDrawsWhatItDrawsAlone)
{
    const SaverCase pairs[][2] = {
        {trailsWithEveryZoom(), largeCircles()},
        {largeCircles(), thePathItself()},
        {trailsWithEveryZoom(), trailsWithEveryZoom()}, // the same saver twice: in step, tick for tick
    };
    constexpr int ticks = 800; // past the end of the second cycle
    for (const auto& pair : pairs) {
        RunningSaver aloneFirst(pair[0]), aloneSecond(pair[1]);
        for (int t = 0; t < ticks; ++t)
            runVirtualTick(aloneFirst.host, aloneFirst.surface);
        for (int t = 0; t < ticks; ++t)
            runVirtualTick(aloneSecond.host, aloneSecond.surface);

        RunningSaver first(pair[0]), second(pair[1]);
        for (int t = 0; t < ticks; ++t) {
            runVirtualTick(first.host, first.surface);
            runVirtualTick(second.host, second.surface);
        }
        EXPECT_EQ(first.picture(), aloneFirst.picture());
        EXPECT_EQ(second.picture(), aloneSecond.picture());
        EXPECT_EQ(first.host.engine.random().state(), aloneFirst.host.engine.random().state());
        EXPECT_EQ(second.host.engine.random().state(), aloneSecond.host.engine.random().state());
        EXPECT_EQ(first.host.nowMs, aloneFirst.host.nowMs);
    }
}

} // namespace lumetra
