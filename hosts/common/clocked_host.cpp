#include "hosts/common/clocked_host.h"

#include <algorithm>

namespace lumetra {

TimerId ClockedHost::startTimer(std::uint32_t periodMs)
{
    timerRunning = true;
    // A stored rate gives a period of 1 to 1000 ms; none of 0 reaches here,
    // but a wake must never loop on one.
    periodNs = static_cast<std::int64_t>(periodMs == 0 ? 1 : periodMs) * nanosecondsPerMillisecond;
    nextTickNs = nowNs + periodNs;
    return 1;
}

void ClockedHost::stopTimer() { timerRunning = false; }

void ClockedHost::clearWindow(Surface& surface) { SaverEngine::onEraseBackground(surface, clientWidth, clientHeight); }

void ClockedHost::clientSized(int width, int height)
{
    clientWidth = width;
    clientHeight = height;
}

void startClockedHost(ClockedHost& host, Surface& surface, int clientWidth, int clientHeight, std::uint32_t seed,
                      std::int64_t nowNs)
{
    host.nowNs = nowNs;
    startSaverWindow(host.engine, host, surface, clientWidth, clientHeight, seed);
}

std::uint64_t wakeClockedHost(ClockedHost& host, Surface& surface, std::int64_t nowNs, std::uint64_t tickBudget)
{
    std::uint64_t ticks = 0;
    for (;;) {
        if (host.engine.holding()) {
            if (nowNs < host.holdUntilNs)
                break;
            // The next cycle's timer starts where the hold ended, so that a
            // wake that comes late still keeps the ticks on one grid.
            host.nowNs = host.holdUntilNs;
            host.engine.endHold(host, surface);
            continue;
        }
        if (ticks >= tickBudget || !host.timerRunning || nowNs < host.nextTickNs)
            break;
        const std::int64_t window = std::max(host.catchUpNs, host.periodNs - 1);
        if (nowNs - host.nextTickNs > window)
            host.nextTickNs = nowNs; // late: this tick is now, the next a period on
        host.nowNs = host.nextTickNs;
        host.nextTickNs += host.periodNs;
        const std::uint64_t holdMs = host.engine.onTimerHolding(host, surface);
        ++ticks;
        // The longest hold, a stored delay of 2^31 - 1 seconds, is 2.1e18 ns:
        // within the clock's 64 bits for centuries of uptime.
        if (holdMs != 0)
            host.holdUntilNs = host.nowNs + static_cast<std::int64_t>(holdMs) * nanosecondsPerMillisecond;
    }
    return ticks;
}

std::int64_t nextWakeNs(const ClockedHost& host)
{
    if (host.engine.holding())
        return host.holdUntilNs;
    return host.timerRunning ? host.nextTickNs : -1;
}

} // namespace lumetra
