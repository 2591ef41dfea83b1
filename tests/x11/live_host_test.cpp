// The live host's clock: when ticks come, what a completion delay holds back,
// and that a loop which fell behind gets one tick, not a pile of them.
#include <gtest/gtest.h>

#include <cstdint>

#include "portable/x11/live_host.h"

namespace lumetra {
namespace {
constexpr std::int64_t ms = 1000000;

struct ClearCounter : Surface {
    int clears = 0;
    void selectPen(ColourRef) override {}
    void releasePen() override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void arc(int, int, int, int, int, int, int, int) override {}
    void setPixel(int, int, ColourRef) override {}
    void fillBackground(int, int, int, int) override { ++clears; }
};

SaverSettings settingsWith(std::uint32_t periodMs, std::int32_t delaySeconds)
{
    SaverSettings settings;
    settings.stepInterval = periodMs;
    settings.endDelay = delaySeconds;
    return settings;
}

// The window's creation and size at the given time: the timer starts.
void create(LiveHost& host, std::int64_t now)
{
    host.nowNs = now;
    host.engine.onCreate(host, 1);
    host.engine.onSize(200, 100);
}

// Delivers every tick due up to `until`, stepping the clock by `step`; returns their times.
std::vector<std::int64_t> runUntil(LiveHost& host, Surface& surface, std::int64_t from, std::int64_t until,
                                   std::int64_t step)
{
    std::vector<std::int64_t> times;
    for (std::int64_t now = from; now <= until; now += step) {
        if (tickDue(host, now)) {
            deliverTick(host, surface, now);
            times.push_back(now);
        }
    }
    return times;
}

// Ticks on time through the cycle's last step; returns the time of that tick.
std::int64_t runWholeCycle(LiveHost& host, Surface& surface)
{
    std::int64_t now = host.nextTickNs;
    for (int step = 0; step <= lastStep; ++step) {
        now = host.nextTickNs;
        deliverTick(host, surface, now);
    }
    return now;
}
} // namespace

TEST(LiveHostTest, OneMillisecondPeriodTicksEveryMillisecond)
{
    LiveHost host(settingsWith(1, 1));
    ClearCounter surface;
    create(host, 5 * ms);
    EXPECT_FALSE(tickDue(host, 5 * ms + ms - 1));
    const auto times = runUntil(host, surface, 5 * ms, 10 * ms, ms / 4);
    EXPECT_EQ(times, (std::vector<std::int64_t>{6 * ms, 7 * ms, 8 * ms, 9 * ms, 10 * ms}));
}

TEST(LiveHostTest, LateTicksAreNotPiledUp)
{
    struct Case {
        const char* name;
        std::int64_t lateBy;     // how far past the due time the loop looks
        std::int64_t nextTick;   // when the tick after that one is due
    };
    const Case cases[] = {
        {"a little late keeps the cadence", 3 * ms, 40 * ms},
        {"exactly one period late: the next after now", 20 * ms, 60 * ms},
        {"ten periods behind: one tick, the next after now", 200 * ms, 240 * ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveHost host(settingsWith(20, 1));
        ClearCounter surface;
        create(host, 0);                 // first tick due at 20 ms
        const std::int64_t now = 20 * ms + c.lateBy;
        ASSERT_TRUE(tickDue(host, now));
        deliverTick(host, surface, now);
        EXPECT_FALSE(tickDue(host, now));
        EXPECT_EQ(host.nextTickNs, c.nextTick);
    }
}

TEST(LiveHostTest, CompletionDelayHoldsTicksAndTheClearWithoutBlocking)
{
    LiveHost host(settingsWith(10, 2));
    ClearCounter surface;
    create(host, 0);
    const std::int64_t last = runWholeCycle(host, surface); // the tick that drew step 360
    ASSERT_EQ(last, 3610 * ms);

    EXPECT_TRUE(host.engine.holding());
    EXPECT_EQ(host.holdUntilNs, 5610 * ms);
    EXPECT_EQ(surface.clears, 0) << "the figure must stay on the screen during the delay";
    EXPECT_EQ(nextWakeNs(host), 5610 * ms);

    // The loop goes on meanwhile: no tick and no clear before the hold ends.
    EXPECT_FALSE(tickDue(host, 5609 * ms));
    EXPECT_FALSE(finishHold(host, surface, 5609 * ms));
    EXPECT_EQ(surface.clears, 0);

    EXPECT_TRUE(finishHold(host, surface, 5610 * ms));
    EXPECT_EQ(surface.clears, 1);
    EXPECT_FALSE(finishHold(host, surface, 5611 * ms)) << "one clear per cycle end";
    // The restarted timer counts from the end of the hold.
    EXPECT_FALSE(tickDue(host, 5619 * ms));
    EXPECT_TRUE(tickDue(host, 5620 * ms));
}

TEST(LiveHostTest, NoDelayClearsAtOnceAndTheNextTickFollowsAPeriodLater)
{
    for (int delay : {0, -3}) {
        SCOPED_TRACE(delay);
        LiveHost host(settingsWith(10, delay));
        ClearCounter surface;
        create(host, 0);
        ASSERT_EQ(runWholeCycle(host, surface), 3610 * ms);
        EXPECT_EQ(surface.clears, 1);
        EXPECT_FALSE(host.engine.holding());
        EXPECT_EQ(nextWakeNs(host), 3620 * ms);
    }
}

TEST(LiveHostTest, StoppedTimerSchedulesNothing)
{
    LiveHost host(settingsWith(10, 1));
    create(host, 0);
    host.engine.onClose(host);
    EXPECT_FALSE(tickDue(host, 1000 * ms));
    EXPECT_EQ(nextWakeNs(host), -1);
}

} // namespace lumetra
