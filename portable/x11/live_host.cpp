#include "portable/x11/live_host.h"

#include <cstdint>


namespace lumetra {
namespace {
constexpr std::int64_t nsPerMs = 1000000;
}

TimerId LiveHost::startTimer(std::uint32_t periodMs)
{
    timerRunning = true;
    periodNs = static_cast<std::int64_t>(periodMs) * nsPerMs;
    nextTickNs = nowNs + periodNs;
    return 1;
}

void LiveHost::stopTimer() { timerRunning = false; }

void LiveHost::clearWindow(Surface& surface) { SaverEngine::onEraseBackground(surface, clientWidth, clientHeight); }

bool tickDue(const LiveHost& host, std::int64_t nowNs) { return host.timerRunning && nowNs >= host.nextTickNs; }

std::uint64_t deliverTick(LiveHost& host, Surface& surface, std::int64_t nowNs)
{
    host.nextTickNs += host.periodNs;
    if (host.nextTickNs <= nowNs)
        host.nextTickNs = nowNs + host.periodNs;
    host.nowNs = nowNs;
    const std::uint64_t holdMs = host.engine.onTimerHolding(host, surface);
    // The longest hold, a stored delay of 2^31 - 1 seconds, is 2.1e18 ns:
    // within the clock's 64 bits for centuries of uptime.
    if (holdMs != 0)
        host.holdUntilNs = nowNs + static_cast<std::int64_t>(holdMs) * nsPerMs;
    return holdMs;
}

bool finishHold(LiveHost& host, Surface& surface, std::int64_t nowNs)
{
    if (!host.engine.holding() || nowNs < host.holdUntilNs)
        return false;
    host.nowNs = nowNs;
    host.engine.endHold(host, surface);
    return true;
}

std::int64_t nextWakeNs(const LiveHost& host)
{
    if (host.engine.holding())
        return host.holdUntilNs;
    return host.timerRunning ? host.nextTickNs : -1;
}

} // namespace lumetra
