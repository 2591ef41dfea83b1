#include "web/host/page_host.h"

namespace lumetra {

TimerId PageHost::startTimer(std::uint32_t periodMs)
{
    timerRunning = true;
    // A stored rate gives a period of 1 to 1000 ms; none of 0 reaches here,
    // but a wake must never loop on one.
    this->periodMs = periodMs == 0 ? 1.0 : static_cast<double>(periodMs);
    nextTickMs = nowMs + this->periodMs;
    return 1;
}

void PageHost::stopTimer() { timerRunning = false; }

void PageHost::clearWindow(Surface& surface) { SaverEngine::onEraseBackground(surface, clientWidth, clientHeight); }

void startPageHost(PageHost& host, Surface& surface, int clientWidth, int clientHeight, std::uint32_t seed,
                   double nowMs)
{
    host.nowMs = nowMs;
    host.clientWidth = clientWidth;
    host.clientHeight = clientHeight;
    host.engine.onCreate(host, seed);
    host.engine.onSize(static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight));
    SaverEngine::onEraseBackground(surface, clientWidth, clientHeight);
}

void resizePageHost(PageHost& host, Surface& surface, int clientWidth, int clientHeight)
{
    host.clientWidth = clientWidth;
    host.clientHeight = clientHeight;
    host.engine.onSize(static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight));
    SaverEngine::onEraseBackground(surface, clientWidth, clientHeight);
}

int wakePageHost(PageHost& host, Surface& surface, double nowMs)
{
    int ticks = 0;
    for (;;) {
        if (host.engine.holding()) {
            if (nowMs < host.holdUntilMs)
                break;
            // The next cycle's timer starts where the hold ended, so that a
            // wake that comes late still keeps the ticks on one grid.
            host.nowMs = host.holdUntilMs;
            host.engine.endHold(host, surface);
            continue;
        }
        if (!host.timerRunning || nowMs < host.nextTickMs)
            break;
        if (nowMs - host.nextTickMs > lateTickMs)
            host.nextTickMs = nowMs; // the late ticks are skipped: this one is now, the next a period on
        host.nowMs = host.nextTickMs;
        host.nextTickMs += host.periodMs;
        const std::uint64_t holdMs = host.engine.onTimerHolding(host, surface);
        ++ticks;
        // The longest hold, a stored delay of 2^31 - 1 seconds, is 2.1e12 ms:
        // exact in a double.
        if (holdMs != 0)
            host.holdUntilMs = host.nowMs + static_cast<double>(holdMs);
    }
    return ticks;
}

double nextWakeMs(const PageHost& host)
{
    if (host.engine.holding())
        return host.holdUntilMs;
    return host.timerRunning ? host.nextTickMs : -1.0;
}

} // namespace lumetra
