#include "portable/x11/live_host.h"

#include <algorithm>

#include "engine/cycle_driver.h"

namespace lumetra {
namespace {
constexpr std::int64_t nsPerMs = 1000000;
}

TimerId LiveHost::startTimer(std::uint32_t periodMs)
{
    // A timer restarted in the tick that holds the figure starts counting when
    // the hold is over, as it does after the blocking sleep of the Windows saver.
    timerRunning = true;
    periodNs = static_cast<std::int64_t>(periodMs) * nsPerMs;
    nextTickNs = std::max(nowNs, holdUntilNs) + periodNs;
    return 1;
}

void LiveHost::stopTimer() { timerRunning = false; }

bool LiveHost::sleep(std::uint32_t ms)
{
    // The hold is kept by the event loop, which still hears input meanwhile.
    holdUntilNs = std::max(holdUntilNs, nowNs) + static_cast<std::int64_t>(ms) * nsPerMs;
    return true;
}

void LiveHost::clearWindow(Surface& surface)
{
    if (holdUntilNs > nowNs) {
        clearPending = true;
        return;
    }
    onEraseBackground(surface, clientWidth, clientHeight);
}

bool tickDue(const LiveHost& host, std::int64_t nowNs)
{
    return host.timerRunning && nowNs >= host.nextTickNs && nowNs >= host.holdUntilNs;
}

void takeTick(LiveHost& host, std::int64_t nowNs)
{
    host.nextTickNs += host.periodNs;
    if (host.nextTickNs <= nowNs)
        host.nextTickNs = nowNs + host.periodNs;
}

bool finishHold(LiveHost& host, Surface& surface, std::int64_t nowNs)
{
    if (!host.clearPending || nowNs < host.holdUntilNs)
        return false;
    host.clearPending = false;
    onEraseBackground(surface, host.clientWidth, host.clientHeight);
    return true;
}

std::int64_t nextWakeNs(const LiveHost& host)
{
    std::int64_t wake = -1;
    if (host.timerRunning)
        wake = std::max(host.nextTickNs, host.holdUntilNs);
    if (host.clearPending && (wake < 0 || host.holdUntilNs < wake))
        wake = host.holdUntilNs;
    return wake;
}

} // namespace lumetra
