#pragma once
// The engine's Host on a real monotonic clock, for every host that must keep
// answering its events between ticks (the live X11 saver, the page). The
// host's loop asks nextWakeNs when it next has something to do, and at that
// time (or later, as the loop manages) calls wakeClockedHost, which ends a
// hold whose time has come and delivers the ticks that are due.
//
// The completion delay does not block: a tick that ends a cycle returns the
// hold from onTimerHolding, the finished figure stays on the screen while the
// loop goes on handling its events, and a later wake ends the hold.
//
// Late ticks: a tick that a wake finds overdue by less than the catch-up
// window is drawn on its own time, and the ticks due after it too, each on
// its time; one overdue by more is late: it is drawn at the wake and the
// timer's grid starts again there, so the ticks in between are skipped rather
// than bunched. The window is the host's catch-up time, and never less than
// one period: a tick less than a period late is never late, so a loop that
// wakes a little after each tick keeps the timer's cadence.
#include <cstdint>
#include <limits>

#include "engine/platform.h"
#include "engine/saver_engine.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

constexpr std::int64_t nanosecondsPerMillisecond = 1000000;

// The live savers wake on their own timer, a tick at a time: a tick as much as
// a period late is skipped.
constexpr std::int64_t liveCatchUpNs = 0;
// A browser wakes a page a frame late as a matter of course (and no sooner
// than 4 ms apart once timers nest), so at rates above a couple of hundred
// images a second a wake finds several ticks due and delivers them all; a
// page that was stalled or hidden for longer skips them.
constexpr std::int64_t pageCatchUpNs = 50 * nanosecondsPerMillisecond;

struct ClockedHost final : Host {
    ClockedHost(const SaverSettings& settings, std::int64_t catchUpNs) : engine(settings), catchUpNs(catchUpNs) {}

    SaverEngine engine;
    std::int64_t catchUpNs;
    std::int64_t nowNs = 0;          // the time of the call into the engine under way
    int clientWidth = 0;
    int clientHeight = 0;

    bool timerRunning = false;
    std::int64_t periodNs = 0;
    std::int64_t nextTickNs = 0;     // when the running timer fires next
    std::int64_t holdUntilNs = 0;    // while the engine holds: when the hold ends

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    void clearWindow(Surface& surface) override;
    void clientSized(int width, int height) override;
};

// The window's start at nowNs: startSaverWindow on this host (its timer's
// first tick is due a period later).
void startClockedHost(ClockedHost& host, Surface& surface, int clientWidth, int clientHeight, std::uint32_t seed,
                      std::int64_t nowNs);

// A wake at nowNs: ends a hold whose time has come, then delivers the ticks
// that are due, in order, each on its own time (the late ones excepted), at
// most tickBudget of them. Returns the number of ticks delivered.
std::uint64_t wakeClockedHost(ClockedHost& host, Surface& surface, std::int64_t nowNs,
                              std::uint64_t tickBudget = std::numeric_limits<std::uint64_t>::max());

// When the host next has something to do (a tick, or the end of a hold); -1
// when nothing is scheduled.
std::int64_t nextWakeNs(const ClockedHost& host);

} // namespace lumetra
