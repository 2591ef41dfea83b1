// The live saver's run from start to end: the display and the window opened,
// the engine started on them, the loop run, and everything closed again.
#include "hosts/x11/live_saver.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/saver_engine.h"
#include "hosts/x11/live_session.h"
#include "hosts/live/termination_signals.h"
#include "hosts/x11/x11_errors.h"

namespace lumetra {

const char* endName(LiveEnd end)
{
    switch (end) {
    case LiveEnd::Running: return "running";
    case LiveEnd::Key: return "key";
    case LiveEnd::Button: return "button";
    case LiveEnd::Pointer: return "pointer";
    case LiveEnd::Closed: return "closed";
    case LiveEnd::Signal: return "signal";
    case LiveEnd::WindowDestroyed: return "window destroyed";
    case LiveEnd::WindowGone: return "window gone";
    case LiveEnd::TicksDone: return "ticks done";
    case LiveEnd::OutOfMemory: return "out of memory";
    }
    return "none";
}

std::uint32_t seedForWindow(std::uint32_t timeSeed, unsigned long window, int x, int y)
{
    // Each part stirred in and the whole mixed down to 32 bits, so that
    // windows a pixel or an id apart give seeds far apart.
    std::uint64_t h = timeSeed;
    for (std::uint64_t part : {static_cast<std::uint64_t>(window), static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)),
                               static_cast<std::uint64_t>(static_cast<std::uint32_t>(y))}) {
        h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void endRun(LiveSession& s, LiveEnd end)
{
    if (s.end != LiveEnd::Running || end == LiveEnd::Running)
        return;
    s.end = end;
    if (s.observer)
        s.observer->ended(endName(end));
}

PixelPath pixelPathOf(const LiveSession& s)
{
    const WindowImage& image = s.presenter.current;
    if (!drawing(s) || !image.image)
        return PixelPath::NoPixels;
    if (!image.shm)
        return PixelPath::PlainCopy;
    return image.direct ? PixelPath::SharedDirect : PixelPath::SharedCopy;
}

void announceReady(LiveSession& s)
{
    if (!s.observer)
        return;
    s.observer->pixelPath(pixelPathOf(s));
    s.observer->ready(s.target.window, s.surface.width(), s.surface.height());
}

namespace {
bool openSession(LiveSession& s, std::string& error)
{
    const char* displayName = s.run.displayName.empty() ? std::getenv("DISPLAY") : s.run.displayName.c_str();
    s.display = XOpenDisplay(s.run.displayName.empty() ? nullptr : displayName);
    if (!s.display) {
        error = displayName && *displayName ? std::string("cannot open the X display ") + displayName
                                            : "no X display: DISPLAY is not set";
        return false;
    }
    installX11ErrorHandlers();
    if (s.run.synchronous)
        XSynchronize(s.display, True);
    if (!openTarget(s.display, s.run, s.target, error))
        return false;
    if (!s.target.owned)
        watchWindow(s.target.window);
    s.seed = s.run.seed;
    if (s.run.mixWindowIntoSeed) {
        int x = 0, y = 0;
        targetPosition(s.display, s.target, x, y);
        s.seed = seedForWindow(s.run.seed, s.target.window, x, y);
    }
    return true;
}

// Window creation, the first size message and the first clear, as the window
// gets them before it is shown.
bool startDrawing(LiveSession& s)
{
    if (!openPresenter(s.presenter, s.display, s.target.window, s.target.visual, s.target.depth, s.target.format,
                       s.run.shmAllowed, s.surface.software(), s.target.width, s.target.height))
        return false;
    s.surface.setMono(s.run.mono);
    startClockedHost(s.host, s.surface, s.target.width, s.target.height, s.seed, monotonicNs());
    if (s.run.showFrameRate)
        openFrameRate(s.frameRate, s.display, s.target.window, s.target.format.pixelOf(0xFFFFFF),
                      s.target.format.pixelOf(0), monotonicNs());
    s.presenter.observer = s.observer;
    return true;
}

int runSession(LiveSession& s)
{
    std::string error;
    if (!openSession(s, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return liveStartRefused;
    }
    const int signalFd = watchTerminationSignals();

    if (!s.target.visualProblem.empty()) {
        // XScreenSaver starts a saver that ends at once again and again; one
        // that stays, drawing nothing, is left until it is told to go.
        std::fprintf(stderr, "lumetra: %s; drawing nothing until ended\n", s.target.visualProblem.c_str());
    } else if (!startDrawing(s)) {
        std::fprintf(stderr, "lumetra: not enough memory for a window of %dx%d\n", s.target.width, s.target.height);
        return liveRunFailed;
    }
    if (s.run.announceSeed)
        std::fprintf(stderr, "lumetra: seed %u\n", s.seed);

    if (s.target.owned) {
        showTarget(s.display, s.target);
    } else {
        XWindowAttributes attributes{};
        const bool viewable =
            XGetWindowAttributes(s.display, s.target.window, &attributes) && attributes.map_state == IsViewable;
        s.shown = viewable ? LiveShown::Shown : LiveShown::Hidden;
        announceReady(s);
    }

    runLoop(s, signalFd);
    if (!targetGone(s) && drawing(s))
        s.host.engine.onClose(s.host);
    return s.end == LiveEnd::OutOfMemory ? liveRunFailed : liveRunEnded;
}

// Ending by a signal, the process ends as soon as the session is closed
// (endBySignalIfRequested): closing the connection is then all the server
// needs to let go of everything this client holds, its window, grabs, GCs,
// font, the events it selected and its hold on the shared segment. So nothing
// is asked of the server and nothing waited for, where XCloseDisplay would
// make a round trip first. Only this process's view of the shared segment is
// detached before, while the server still holds it, so that the frame's
// pages are freed in the server's time and not on the way out.
void leaveSession(LiveSession& s)
{
    leavePresenter(s.presenter, s.surface.software());
    close(ConnectionNumber(s.display));
    s.display = nullptr;
}

void closeSession(LiveSession& s)
{
    if (!s.display)
        return;
    if (terminationSignal() != 0) {
        leaveSession(s);
        return;
    }
    closeFrameRate(s.frameRate);
    closePresenter(s.presenter, s.surface.software());
    if (targetGone(s))
        s.target.window = 0;
    closeTarget(s.display, s.target);
    XCloseDisplay(s.display);
    s.display = nullptr;
}
} // namespace

int runLiveSaver(const LiveRun& run, const SaverSettings& settings, LiveObserver* observer)
{
    int status = liveRunFailed;
    {
        LiveSession s(run, settings, observer);
        try {
            status = runSession(s);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "lumetra: not enough memory; the saver ends\n");
            status = liveRunFailed;
        }
        closeSession(s);
    }
    // A saver told to end by a signal ends by it, once the window and the
    // display are closed.
    endBySignalIfRequested();
    return status;
}

} // namespace lumetra
