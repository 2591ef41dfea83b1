#pragma once
// The engine's Host for a live window on a monotonic clock. The event loop asks
// it when the next tick is due and delivers the tick itself, so the window
// keeps handling its events between ticks.
//
// The completion delay does not block: sleep only moves the time before which
// no tick is delivered, and the clear that ends the cycle waits for that time
// too, so the finished figure stays on the screen (and is repainted on
// exposure) while input and window events are still handled.
#include <cstdint>

#include "engine/platform.h"

namespace lumetra {

struct LiveHost final : Host {
    std::int64_t nowNs = 0;          // the loop sets this before each call into the engine
    int clientWidth = 0;
    int clientHeight = 0;

    bool timerRunning = false;
    std::int64_t periodNs = 0;
    std::int64_t nextTickNs = 0;     // when the running timer fires next
    std::int64_t holdUntilNs = 0;    // no tick and no end-of-cycle clear before this
    bool clearPending = false;       // the end-of-cycle clear waits for the hold to pass

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    bool sleep(std::uint32_t ms) override;
    void clearWindow(Surface& surface) override;
};

// True when the timer runs, its time has come and no hold is in force.
bool tickDue(const LiveHost& host, std::int64_t nowNs);

// Takes the due tick off the timer: the next one follows a period later, or a
// period after now when the loop has fallen behind, so late ticks never pile up.
void takeTick(LiveHost& host, std::int64_t nowNs);

// Does the end-of-cycle clear once its hold has passed. Returns true when it cleared.
bool finishHold(LiveHost& host, Surface& surface, std::int64_t nowNs);

// The earliest time at which the loop has something to do (a tick, or the end
// of a hold); -1 when nothing is scheduled.
std::int64_t nextWakeNs(const LiveHost& host);

} // namespace lumetra
