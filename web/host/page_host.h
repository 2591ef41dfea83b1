#pragma once
// The engine's Host for a canvas on a web page. The page has no thread to
// block and no timer of one millisecond: it wakes the host on its monotonic
// clock (performance.now(), in milliseconds) when nextWakeMs says, and the
// host delivers there the ticks that fell due since the last wake.
//
// The completion delay does not block either: a tick that ends a cycle
// returns the hold from onTimerHolding, the finished figure stays on the
// canvas while the page goes on handling its events, and a later wake ends
// the hold (engine/platform.h, the host checklist).
#include <cstdint>

#include "engine/platform.h"
#include "engine/saver_engine.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

// A tick that fell due more than this long before the wake that finds it is
// late. A browser wakes a page a frame late as a matter of course (and no
// sooner than 4 ms apart once timers nest), so at rates above a couple of
// hundred images a second a wake finds several ticks due and delivers them
// all; a page that was stalled or hidden for longer skips the late ticks, as
// the X11 saver does, instead of bunching them.
constexpr double lateTickMs = 50.0;

struct PageHost final : Host {
    explicit PageHost(const SaverSettings& settings) : engine(settings) {}

    SaverEngine engine;
    double nowMs = 0;          // the time of the call into the engine under way
    int clientWidth = 0;
    int clientHeight = 0;

    bool timerRunning = false;
    double periodMs = 0;
    double nextTickMs = 0;     // when the running timer fires next
    double holdUntilMs = 0;    // while the engine holds: when the hold ends

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    void clearWindow(Surface& surface) override;
};

// Window creation at nowMs: the engine's creation with the seed, one size
// message for the client size, then one clear of the whole client area.
void startPageHost(PageHost& host, Surface& surface, int clientWidth, int clientHeight, std::uint32_t seed,
                   double nowMs);

// A size message, and the whole clear that a change of size brings.
void resizePageHost(PageHost& host, Surface& surface, int clientWidth, int clientHeight);

// A wake at nowMs: ends a hold whose time has come, then delivers every tick
// that is due, in order, each on its own time (the timer's grid), the late
// ones excepted. Returns the number of ticks delivered.
int wakePageHost(PageHost& host, Surface& surface, double nowMs);

// When the host next has something to do (a tick, or the end of a hold);
// negative when nothing is scheduled.
double nextWakeMs(const PageHost& host);

} // namespace lumetra
