#pragma once
// The engine's Host for a live window on a monotonic clock. The event loop asks
// it when the next tick is due and delivers the tick itself, so the window
// keeps handling its events between ticks.
//
// The completion delay does not block: the loop ticks the engine with
// onTimerHolding, holds the finished figure for the time it returns (it stays
// on the screen and is repainted on exposure, while input and window events
// are still handled) and then lets the engine end the hold.
#include <cstdint>

#include "engine/platform.h"
#include "engine/saver_engine.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct LiveHost final : Host {
    explicit LiveHost(const SaverSettings& settings) : engine(settings) {}

    SaverEngine engine;
    std::int64_t nowNs = 0;          // the loop sets this before each call into the engine
    int clientWidth = 0;
    int clientHeight = 0;

    bool timerRunning = false;
    std::int64_t periodNs = 0;
    std::int64_t nextTickNs = 0;     // when the running timer fires next
    std::int64_t holdUntilNs = 0;    // while the engine holds: when the hold ends

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    void clearWindow(Surface& surface) override;
};

// True when the timer runs and its time has come.
bool tickDue(const LiveHost& host, std::int64_t nowNs);

// The due tick: taken off the timer (the next one follows a period later, or a
// period after now when the loop has fallen behind, so late ticks never pile
// up), then drawn. A tick that ends a cycle with a completion delay starts the
// hold. Returns the hold's length in milliseconds, 0 for none.
std::uint64_t deliverTick(LiveHost& host, Surface& surface, std::int64_t nowNs);

// Ends the engine's hold once its time has passed. Returns true when it did.
bool finishHold(LiveHost& host, Surface& surface, std::int64_t nowNs);

// The earliest time at which the loop has something to do (a tick, or the end
// of a hold); -1 when nothing is scheduled.
std::int64_t nextWakeNs(const LiveHost& host);

} // namespace lumetra
