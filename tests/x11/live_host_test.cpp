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

// The end of a cycle as the cycle driver does it inside the tick of step 360:
// timer stopped, the delay slept a second at a time, timer restarted, window cleared.
void endCycle(LiveHost& host, Surface& surface, int delaySeconds, std::uint32_t periodMs)
{
    host.stopTimer();
    for (int second = 0; second < delaySeconds; ++second)
        host.sleep(1000);
    host.startTimer(periodMs);
    host.clearWindow(surface);
}

// Delivers every tick due up to `until`, stepping the clock by `step`; returns their times.
std::vector<std::int64_t> runUntil(LiveHost& host, std::int64_t from, std::int64_t until, std::int64_t step)
{
    std::vector<std::int64_t> times;
    for (std::int64_t now = from; now <= until; now += step) {
        host.nowNs = now;
        if (tickDue(host, now)) {
            takeTick(host, now);
            times.push_back(now);
        }
    }
    return times;
}
} // namespace

TEST(LiveHostTest, OneMillisecondPeriodTicksEveryMillisecond)
{
    LiveHost host;
    host.nowNs = 5 * ms;
    host.startTimer(1);
    EXPECT_FALSE(tickDue(host, 5 * ms + ms - 1));
    const auto times = runUntil(host, 5 * ms, 10 * ms, ms / 4);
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
        LiveHost host;
        host.startTimer(20);             // first tick due at 20 ms
        const std::int64_t now = 20 * ms + c.lateBy;
        host.nowNs = now;
        ASSERT_TRUE(tickDue(host, now));
        takeTick(host, now);
        EXPECT_FALSE(tickDue(host, now));
        EXPECT_EQ(host.nextTickNs, c.nextTick);
    }
}

TEST(LiveHostTest, CompletionDelayHoldsTicksAndTheClearWithoutBlocking)
{
    LiveHost host;
    ClearCounter surface;
    host.startTimer(10);
    host.nowNs = 3610 * ms;               // the tick that drew step 360
    endCycle(host, surface, 2, 10);

    EXPECT_EQ(host.holdUntilNs, 5610 * ms);
    EXPECT_EQ(surface.clears, 0) << "the figure must stay on the screen during the delay";
    EXPECT_TRUE(host.clearPending);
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
        LiveHost host;
        ClearCounter surface;
        host.startTimer(10);
        host.nowNs = 3610 * ms;
        endCycle(host, surface, delay, 10);
        EXPECT_EQ(surface.clears, 1);
        EXPECT_FALSE(host.clearPending);
        EXPECT_EQ(nextWakeNs(host), 3620 * ms);
    }
}

TEST(LiveHostTest, StoppedTimerSchedulesNothing)
{
    LiveHost host;
    host.startTimer(10);
    host.stopTimer();
    EXPECT_FALSE(tickDue(host, 1000 * ms));
    EXPECT_EQ(nextWakeNs(host), -1);
}

} // namespace lumetra
