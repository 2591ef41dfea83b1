// The clocked host: when ticks come, what a completion delay holds back, and
// how a wake that comes late is treated under the live savers' rule (never
// bunch) and the page's (catch up within 50 ms).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/clocked_host.h"

namespace lumetra {
namespace {
constexpr std::int64_t ms = nanosecondsPerMillisecond;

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

// A host whose window started at `now`: the first clear is counted away.
struct Started {
    Started(std::uint32_t periodMs, std::int32_t delaySeconds, std::int64_t catchUpNs, std::int64_t now = 0)
        : host(settingsWith(periodMs, delaySeconds), catchUpNs)
    {
        startClockedHost(host, surface, 200, 100, 1, now);
        surface.clears = 0;
    }
    ClockedHost host;
    ClearCounter surface;
};

// Wakes at every `step` from `from` to `until`; returns the time of each tick delivered.
std::vector<std::int64_t> runUntil(ClockedHost& host, Surface& surface, std::int64_t from, std::int64_t until,
                                   std::int64_t step)
{
    std::vector<std::int64_t> times;
    for (std::int64_t now = from; now <= until; now += step) {
        const std::int64_t before = host.nextTickNs;
        if (wakeClockedHost(host, surface, now) != 0)
            times.push_back(before);
    }
    return times;
}

// Ticks on time through the cycle's last step; returns the time of that tick.
std::int64_t runWholeCycle(ClockedHost& host, Surface& surface)
{
    std::int64_t now = host.nextTickNs;
    for (int step = 0; step <= lastStep; ++step) {
        now = host.nextTickNs;
        EXPECT_EQ(wakeClockedHost(host, surface, now), 1u);
    }
    return now;
}
} // namespace

TEST(ClockedHostTest, StartSizesTheWindowAndClearsItOnce)
{
    ClockedHost host(settingsWith(20, 1), liveCatchUpNs);
    ClearCounter surface;
    startClockedHost(host, surface, 321, 123, 7, 5 * ms);
    EXPECT_EQ(host.clientWidth, 321);
    EXPECT_EQ(host.clientHeight, 123);
    EXPECT_EQ(surface.clears, 1);
    EXPECT_EQ(host.engine.state().areaWidth, 319);
    EXPECT_EQ(nextWakeNs(host), 25 * ms);
}

TEST(ClockedHostTest, OneMillisecondPeriodTicksEveryMillisecond)
{
    Started s(1, 1, liveCatchUpNs, 5 * ms);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 6 * ms - 1), 0u);
    const auto times = runUntil(s.host, s.surface, 5 * ms, 10 * ms, ms / 4);
    EXPECT_EQ(times, (std::vector<std::int64_t>{6 * ms, 7 * ms, 8 * ms, 9 * ms, 10 * ms}));
}

TEST(ClockedHostTest, AWakeThatComesLateDeliversWhatItsRuleAllows)
{
    // The first tick is due at 20 ms (a period of 20 ms); the wake comes lateBy after it.
    struct Case {
        const char* name;
        std::int64_t catchUpNs;
        std::int64_t lateBy;
        std::uint64_t ticks;    // delivered by the one wake
        std::int64_t nextTick;  // when the tick after them is due
    };
    const Case cases[] = {
        {"live: a little late keeps the cadence", liveCatchUpNs, 3 * ms, 1, 40 * ms},
        {"live: a period late is late, the next after now", liveCatchUpNs, 20 * ms, 1, 60 * ms},
        {"live: ten periods behind, one tick, the next after now", liveCatchUpNs, 200 * ms, 1, 240 * ms},
        {"page: a little late keeps the cadence", pageCatchUpNs, 3 * ms, 1, 40 * ms},
        {"page: 45 ms late catches up, each tick on its time", pageCatchUpNs, 45 * ms, 3, 80 * ms},
        {"page: 50 ms late still catches up", pageCatchUpNs, 50 * ms, 3, 80 * ms},
        {"page: five seconds behind, one tick, the next after now", pageCatchUpNs, 5000 * ms, 1, 5040 * ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started s(20, 1, c.catchUpNs);
        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 20 * ms + c.lateBy), c.ticks);
        EXPECT_EQ(s.host.nextTickNs, c.nextTick);
        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 20 * ms + c.lateBy), 0u) << "nothing more is due";
    }
}

TEST(ClockedHostTest, ASlowRateIsNeverLateByLessThanItsPeriod)
{
    // At 2 images a second a page stalled for 300 ms is still within the
    // period: the tick keeps its time and the one after stays on the grid.
    Started s(500, 1, pageCatchUpNs);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 800 * ms), 1u);
    EXPECT_EQ(s.host.nextTickNs, 1000 * ms);
}

TEST(ClockedHostTest, ATickBudgetStopsTheWakeAndKeepsTheRestDue)
{
    Started s(10, 1, pageCatchUpNs);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 40 * ms, 2), 2u);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 40 * ms, 0), 0u);
    EXPECT_EQ(nextWakeNs(s.host), 30 * ms);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 40 * ms), 2u);
}

TEST(ClockedHostTest, CompletionDelayHoldsTicksAndTheClearWithoutBlocking)
{
    for (std::int64_t catchUp : {liveCatchUpNs, pageCatchUpNs}) {
        SCOPED_TRACE(catchUp);
        Started s(10, 2, catchUp);
        const std::int64_t last = runWholeCycle(s.host, s.surface); // the tick that drew step 360
        ASSERT_EQ(last, 3610 * ms);

        EXPECT_TRUE(s.host.engine.holding());
        EXPECT_EQ(s.host.holdUntilNs, 5610 * ms);
        EXPECT_EQ(s.surface.clears, 0) << "the figure must stay on the screen during the delay";
        EXPECT_EQ(nextWakeNs(s.host), 5610 * ms);

        // The loop goes on meanwhile: no tick and no clear before the hold ends.
        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 5609 * ms), 0u);
        EXPECT_TRUE(s.host.engine.holding());
        EXPECT_EQ(s.surface.clears, 0);

        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 5610 * ms), 0u);
        EXPECT_FALSE(s.host.engine.holding());
        EXPECT_EQ(s.surface.clears, 1);
        // The restarted timer counts from the end of the hold, also for a wake that came late.
        EXPECT_EQ(nextWakeNs(s.host), 5620 * ms);
        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 5619 * ms), 0u);
        EXPECT_EQ(wakeClockedHost(s.host, s.surface, 5620 * ms), 1u);
        EXPECT_EQ(s.surface.clears, 1) << "one clear per cycle end";
    }
}

TEST(ClockedHostTest, AWakeLateForTheHoldsEndKeepsTheGridOfTheHold)
{
    Started s(10, 2, pageCatchUpNs);
    runWholeCycle(s.host, s.surface);
    // 25 ms after the hold's end: the clear, then the ticks due at 5620 and
    // 5630 ms, each on its time.
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 5635 * ms), 2u);
    EXPECT_EQ(s.surface.clears, 1);
    EXPECT_EQ(nextWakeNs(s.host), 5640 * ms);
}

TEST(ClockedHostTest, NoDelayClearsAtOnceAndTheNextTickFollowsAPeriodLater)
{
    for (int delay : {0, -3}) {
        SCOPED_TRACE(delay);
        Started s(10, delay, liveCatchUpNs);
        ASSERT_EQ(runWholeCycle(s.host, s.surface), 3610 * ms);
        EXPECT_EQ(s.surface.clears, 1);
        EXPECT_FALSE(s.host.engine.holding());
        EXPECT_EQ(nextWakeNs(s.host), 3620 * ms);
    }
}

TEST(ClockedHostTest, StoppedTimerSchedulesNothing)
{
    Started s(10, 1, liveCatchUpNs);
    s.host.engine.onClose(s.host);
    EXPECT_EQ(wakeClockedHost(s.host, s.surface, 1000 * ms), 0u);
    EXPECT_EQ(nextWakeNs(s.host), -1);
}

} // namespace lumetra
