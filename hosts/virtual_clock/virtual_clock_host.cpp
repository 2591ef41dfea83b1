/*
 * Runs a saver's engine on a clock that is only a number: ticks and sleeps move nowMs forward and
 * nothing waits in real time. startVirtualRun comes first, then runVirtualTick is called for each
 * tick, which hands the host to the engine.
 */
#include "hosts/virtual_clock/virtual_clock_host.h"


namespace lumetra {

TimerId VirtualClockHost::startTimer(std::uint32_t periodMs)
{
    if (onEvent)
        onEvent("timer start " + std::to_string(periodMs));
    timerPeriodMs = periodMs;
    timerRunning = true;
    nextTickMs = nowMs + periodMs;
    return 1; // the window's timer 1
}

void VirtualClockHost::stopTimer()
{
    if (onEvent)
        onEvent("timer stop");
    timerRunning = false;
}

bool VirtualClockHost::sleep(std::uint32_t ms)
{
    if (onEvent)
        onEvent("sleep " + std::to_string(ms));
    if (ending)
        return false;
    nowMs += ms;
    return true;
}

void VirtualClockHost::clearWindow(Surface& surface)
{
    if (beforeClear)
        beforeClear();
    SaverEngine::onEraseBackground(surface, clientWidth, clientHeight);
}

void VirtualClockHost::clientSized(int width, int height)
{
    clientWidth = width;
    clientHeight = height;
    if (onEvent)
        onEvent("size " + std::to_string(width) + " " + std::to_string(height));
}

void startVirtualRun(VirtualClockHost& host, Surface& window, int clientWidth, int clientHeight,
                     std::uint32_t seed)
{
    startSaverWindow(host.engine, host, window, clientWidth, clientHeight, seed);
}

bool runVirtualTick(VirtualClockHost& host, Surface& window)
{
    if (!host.timerRunning)
        return false;
    // A sleep may have carried the clock past the due time; the clock never goes back. With period
    // 20, a tick at 20 that sleeps 1000 leaves nowMs at 1020, so the next tick runs at 1020, not
    // 40.
    if (host.nextTickMs > host.nowMs)
        host.nowMs = host.nextTickMs;
    // Set before the engine runs, so a startTimer made within the tick has the last word.
    host.nextTickMs = host.nowMs + host.timerPeriodMs;
    host.engine.onTimer(host, window);
    return true;
}

} // namespace lumetra
