// The live saver's loop: one pass per wake-up, the events that came, the
// tick if it is due, what it drew put and flushed in one write, then one
// wait on the display, the signal pipe and the clock.
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <limits>

#include "hosts/x11/live_session.h"
#include "hosts/live/termination_signals.h"
#include "hosts/x11/x11_errors.h"

namespace lumetra {
namespace {
// A wake of the host's clock: the end of a hold whose time has come, and the
// ticks that are due (on time or as late as the loop could make them), at
// most `budget` of them.
void wakeHost(LiveSession& s, std::int64_t now, std::uint64_t budget)
{
    const std::uint64_t delivered = wakeClockedHost(s.host, s.surface, now, budget);
    if (!s.observer) {
        s.ticks += delivered;
        return;
    }
    for (std::uint64_t i = 0; i < delivered; ++i)
        s.observer->ticked(++s.ticks);
    // A hold stops the ticks, so only the last one delivered can have begun it.
    if (delivered != 0 && s.host.engine.holding())
        s.observer->held(static_cast<std::uint64_t>((s.host.holdUntilNs - s.host.nowNs) / nanosecondsPerMillisecond));
}

// What changed since the last look goes to the server: a clear of the whole
// window as the server's own fill, then the damage drawn after it and the
// parts of the window uncovered meanwhile as pixels. Returns true when it
// sent anything.
bool present(LiveSession& s)
{
    const bool cleared = s.surface.takeClear();
    if (cleared)
        fillOnServer(s.presenter, DamageRect{0, 0, s.surface.width(), s.surface.height()});
    s.surface.software().takeDamageRects(s.damage,
                                         s.observer ? s.observer->rectangleCost(putRectangleCost) : putRectangleCost);
    if (!s.exposed.empty())
        s.damage.push_back(s.exposed);
    s.exposed = DamageRect{};
    if (!s.damage.empty())
        putDamage(s.presenter, s.surface.software(), s.damage);
    return cleared || !s.damage.empty();
}

// -fps: the corner's figures, drawn again over whatever was sent and once
// a second with new figures; returns when they are next due.
std::int64_t showFrameRate(LiveSession& s, bool sent)
{
    const bool changed = measureFrameRate(s.frameRate, s.ticks, monotonicNs());
    if (changed || sent) {
        drawFrameRate(s.frameRate);
        s.xlibRequestsMade = true;
    }
    return nextFrameRateNs(s.frameRate);
}

std::int64_t earliest(std::int64_t a, std::int64_t b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

struct Readiness {
    bool display = false;
    bool signal = false;
};

// Waits for the display, a signal or the next time the host has something to
// do, in one ppoll; says which descriptors woke it.
Readiness waitForWork(LiveSession& s, int signalFd, std::int64_t wakeNs)
{
    Readiness ready;
    // A flush or a reply may have read events into Xlib's queue; the socket
    // would not wake the loop for those.
    if (XEventsQueued(s.display, QueuedAlready) > 0)
        return ready;
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {signalFd, POLLIN, 0}};
    timespec timeout{};
    timespec* timeoutPointer = timeoutUntil(wakeNs, timeout);
    if (ppoll(fds, signalFd >= 0 ? 2 : 1, timeoutPointer, nullptr) > 0) {
        ready.display = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        ready.signal = signalFd >= 0 && (fds[1].revents & POLLIN) != 0;
    }
    return ready;
}

// An observer's tick limit ends the run once the hold is over and the window
// is there to show the last frame.
bool readyToFinish(const LiveSession& s)
{
    return !s.host.engine.holding() && (s.shown == LiveShown::Shown || !s.target.owned);
}

// The clock's part of a pass: the hold ended when its time has come, the
// ticks that are due, what was drawn put; returns when to wake next (-1:
// only for an event).
std::int64_t drawDue(LiveSession& s)
{
    const std::uint64_t budget = s.observer ? s.observer->ticksLeft() : std::numeric_limits<std::uint64_t>::max();
    wakeHost(s, monotonicNs(), budget);
    const bool limitReached = s.observer && s.observer->ticksLeft() == 0;
    if (limitReached && readyToFinish(s)) {
        present(s);
        // The observer may read the window back: the server has done all
        // that was sent before it hears of the end.
        flushPresenter(s.presenter, s.xlibRequestsMade);
        settlePresenter(s.presenter);
        endRun(s, LiveEnd::TicksDone);
        return -1;
    }
    const bool sent = present(s);
    const std::int64_t frameRateWake = s.run.showFrameRate ? showFrameRate(s, sent) : -1;
    if (limitReached)
        return s.host.engine.holding() ? s.host.holdUntilNs : -1;
    return earliest(nextWakeNs(s.host), frameRateWake);
}
} // namespace

// The socket is read only when the wait says that it holds something, and
// the signal pipe only when a signal came.
void runLoop(LiveSession& s, int signalFd)
{
    for (;;) {
        if (handleQueuedEvents(s))
            s.xlibRequestsMade = true;
        if (terminationSignal() != 0)
            endRun(s, LiveEnd::Signal);
        if (watchedWindowGone())
            endRun(s, LiveEnd::WindowGone);
        if (s.end != LiveEnd::Running)
            return;

        const std::int64_t wake = drawing(s) ? drawDue(s) : -1;
        if (s.end != LiveEnd::Running)
            return;
        if (drawing(s))
            flushPresenter(s.presenter, s.xlibRequestsMade);
        else
            XFlush(s.display);
        if (s.run.synchronous)
            XSync(s.display, False); // -sync: XCB's puts and fills too
        s.xlibRequestsMade = false;

        const Readiness ready = waitForWork(s, signalFd, wake);
        if (ready.signal)
            drainTerminationPipe();
        if (ready.display)
            XEventsQueued(s.display, QueuedAfterReading);
    }
}

} // namespace lumetra
