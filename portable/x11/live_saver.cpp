#include "portable/x11/live_saver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/saver_engine.h"
#include "portable/raster/png_writer.h"
#include "portable/raster/software_surface.h"
#include "portable/x11/frame_presenter.h"
#include "portable/x11/live_host.h"
#include "portable/x11/live_target.h"
#include "portable/x11/termination_signals.h"
#include "portable/x11/x11_errors.h"

namespace lumetra {
namespace {
// The full-screen saver ignores a pointer that trembles by this much from
// where it was when the saver started; a larger move dismisses it.
constexpr int pointerSlack = 3;

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct LiveSession {
    const LiveRun& run;
    const LiveProbe probe;
    Display* display = nullptr;
    LiveTarget target;
    FramePresenter presenter;
    SoftwareSurface surface{0, 0};
    LiveHost host;
    std::FILE* log = nullptr;

    bool mapped = false;
    bool inputGrabbed = false;
    bool pointerKnown = false;
    int pointerX = 0;
    int pointerY = 0;
    std::uint64_t ticks = 0;
    DamageRect exposed;
    std::vector<DamageRect> damage; // kept from tick to tick, so that a tick allocates nothing
    bool ending = false;
    bool reachedTickLimit = false;
    bool targetDestroyed = false;

    LiveSession(const LiveRun& run, const SaverSettings& settings, const LiveProbe& probe)
        : run(run), probe(probe), host(settings)
    {
    }
};

void logEvent(LiveSession& s, const char* format, ...)
{
    if (!s.log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(s.log, format, args);
    va_end(args);
    std::fputc('\n', s.log);
    std::fflush(s.log);
}

void end(LiveSession& s, const char* reason)
{
    if (s.ending)
        return;
    s.ending = true;
    logEvent(s, "end %s", reason);
}

void announceReady(LiveSession& s)
{
    logEvent(s, "ready 0x%lx %dx%d %s", s.target.window, s.surface.width(), s.surface.height(),
             s.presenter.shm ? "shm" : "plain");
}

// The full-screen saver owns the keyboard and the pointer, and measures the
// pointer's moves from where it stands now.
void takeInput(LiveSession& s)
{
    s.inputGrabbed = grabInput(s.display, s.target);
    if (!s.inputGrabbed)
        XSetInputFocus(s.display, s.target.window, RevertToParent, CurrentTime);
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    if (XQueryPointer(s.display, s.target.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        s.pointerKnown = true;
        s.pointerX = rootX;
        s.pointerY = rootY;
    }
}

// A size change: the size message, then the full redraw that a window class
// with CS_HREDRAW | CS_VREDRAW gets, which clears the figure drawn so far.
void resize(LiveSession& s, int width, int height)
{
    s.host.nowNs = monotonicNs();
    s.surface.resize(width, height);
    s.host.clientWidth = width;
    s.host.clientHeight = height;
    s.host.engine.onSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    SaverEngine::onEraseBackground(s.surface, width, height);
    resizePresenter(s.presenter, s.surface);
    s.exposed = DamageRect{0, 0, s.surface.width(), s.surface.height()};
    logEvent(s, "size %d %d after %llu ticks", width, height, static_cast<unsigned long long>(s.ticks));
}

void handleKey(LiveSession& s, XKeyEvent& key)
{
    if (s.run.mode == LiveMode::FullScreen) {
        end(s, "key");
        return;
    }
    const KeySym symbol = XLookupKeysym(&key, 0);
    if (s.run.mode == LiveMode::Window && (symbol == XK_q || symbol == XK_Escape))
        end(s, "key");
}

void handleMotion(LiveSession& s, const XMotionEvent& motion)
{
    if (s.run.mode != LiveMode::FullScreen)
        return;
    if (!s.pointerKnown) {
        s.pointerKnown = true;
        s.pointerX = motion.x_root;
        s.pointerY = motion.y_root;
        return;
    }
    if (std::abs(motion.x_root - s.pointerX) > pointerSlack || std::abs(motion.y_root - s.pointerY) > pointerSlack)
        end(s, "pointer");
}

void handleEvent(LiveSession& s, XEvent& event)
{
    if (handlePresenterEvent(s.presenter, event, s.surface))
        return;
    const Window window = s.target.window;
    switch (event.type) {
    case Expose:
        if (event.xexpose.window == window) {
            const XExposeEvent& e = event.xexpose;
            s.exposed = unionOf(s.exposed, DamageRect{e.x, e.y, e.x + e.width, e.y + e.height});
        }
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == window &&
            (event.xconfigure.width != s.host.clientWidth || event.xconfigure.height != s.host.clientHeight))
            resize(s, event.xconfigure.width, event.xconfigure.height);
        break;
    case MapNotify:
        if (event.xmap.window == window && !s.mapped) {
            s.mapped = true;
            if (s.run.mode == LiveMode::FullScreen && !s.inputGrabbed)
                takeInput(s);
            if (s.target.owned)
                announceReady(s);
        }
        break;
    case UnmapNotify:
        if (event.xunmap.window == window)
            s.mapped = false;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window) {
            s.targetDestroyed = true;
            end(s, "window destroyed");
        }
        break;
    case KeyPress:
        handleKey(s, event.xkey);
        break;
    case ButtonPress:
        if (s.run.mode == LiveMode::FullScreen)
            end(s, "button");
        break;
    case MotionNotify:
        handleMotion(s, event.xmotion);
        break;
    case ClientMessage:
        if (s.target.owned && event.xclient.window == window && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == s.target.deleteWindow)
            end(s, "closed");
        break;
    default:
        break;
    }
}

// One tick of the window's timer, on time or as late as the loop could make it.
void tick(LiveSession& s, std::int64_t now)
{
    const std::uint64_t holdMs = deliverTick(s.host, s.surface, now);
    ++s.ticks;
    logEvent(s, "tick %llu", static_cast<unsigned long long>(s.ticks));
    if (holdMs != 0)
        logEvent(s, "hold %llu", static_cast<unsigned long long>(holdMs));
}

void present(LiveSession& s)
{
    s.surface.takeDamageRects(s.damage, putRectangleCost);
    if (!s.exposed.empty())
        s.damage.push_back(s.exposed);
    s.exposed = DamageRect{};
    if (!s.damage.empty())
        presentDamage(s.presenter, s.surface, s.damage);
}

// Waits for the display, a signal or the next time the host has something to do.
void waitForWork(LiveSession& s, int signalFd, std::int64_t wakeNs)
{
    // A sync or a blocked write may have read events into Xlib's queue; the
    // socket would not wake the loop for those.
    if (XEventsQueued(s.display, QueuedAlready) > 0)
        return;
    pollfd fds[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {signalFd, POLLIN, 0}};
    timespec timeout{};
    timespec* timeoutPointer = nullptr;
    if (wakeNs >= 0) {
        const std::int64_t left = std::max<std::int64_t>(wakeNs - monotonicNs(), 0);
        timeout.tv_sec = static_cast<time_t>(left / 1000000000);
        timeout.tv_nsec = static_cast<long>(left % 1000000000);
        timeoutPointer = &timeout;
    }
    ppoll(fds, signalFd >= 0 ? 2 : 1, timeoutPointer, nullptr);
    drainTerminationPipe();
}

bool readyToFinish(const LiveSession& s)
{
    return !s.host.engine.holding() && (s.mapped || !s.target.owned);
}

void runLoop(LiveSession& s, int signalFd)
{
    for (;;) {
        while (!s.ending && XPending(s.display) > 0) {
            XEvent event;
            XNextEvent(s.display, &event);
            handleEvent(s, event);
        }
        if (terminationRequested())
            end(s, "signal");
        if (watchedWindowGone()) {
            s.targetDestroyed = true;
            end(s, "window gone");
        }
        if (s.ending)
            return;

        const std::int64_t now = monotonicNs();
        s.host.nowNs = now;
        finishHold(s.host, s.surface, now);
        const bool limitReached = s.probe.exitAfterTicks && s.ticks >= s.probe.tickLimit;
        if (limitReached) {
            if (readyToFinish(s)) {
                s.reachedTickLimit = true;
                present(s);
                end(s, "tick limit");
                return;
            }
        } else if (tickDue(s.host, now)) {
            tick(s, now);
        }
        present(s);
        XFlush(s.display);

        std::int64_t wake = nextWakeNs(s.host);
        if (limitReached)
            wake = s.host.engine.holding() ? s.host.holdUntilNs : -1;
        waitForWork(s, signalFd, wake);
    }
}

// What the window shows, read back from the server.
bool saveScreenshot(LiveSession& s, std::string& error)
{
    drainPresenter(s.presenter, s.surface);
    const int width = s.surface.width();
    const int height = s.surface.height();
    beginErrorTrap(s.display);
    XImage* image = XGetImage(s.display, s.target.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    const int code = endErrorTrap(s.display);
    if (!image || code != 0) {
        if (image)
            XDestroyImage(image);
        error = "the window's pixels could not be read";
        return false;
    }
    SoftwareSurface shot(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.setPixel(x, y, makeColour((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
    }
    XDestroyImage(image);
    return writePng(shot, s.probe.screenshotPath, error);
}

bool openSession(LiveSession& s, std::string& error)
{
    const char* displayName = std::getenv("DISPLAY");
    s.display = XOpenDisplay(nullptr);
    if (!s.display) {
        error = displayName && *displayName ? std::string("cannot open the X display ") + displayName
                                            : "no X display: DISPLAY is not set";
        return false;
    }
    installX11ErrorHandlers();
    if (!openTarget(s.display, s.run.mode, s.run.windowId, s.run.width, s.run.height, s.target, error))
        return false;
    if (!s.target.owned)
        watchWindow(s.target.window);
    return true;
}
} // namespace

int runLiveSaver(const LiveRun& run, const SaverSettings& settings, const LiveProbe* probe)
{
    LiveSession s(run, settings, probe ? *probe : LiveProbe{});
    std::string error;
    if (!openSession(s, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        if (s.display)
            XCloseDisplay(s.display);
        return liveStartRefused;
    }
    if (run.announceSeed)
        std::fprintf(stderr, "lumetra: seed %u\n", run.seed);
    if (!s.probe.eventLogPath.empty()) {
        s.log = std::fopen(s.probe.eventLogPath.c_str(), "w");
        if (!s.log)
            std::fprintf(stderr, "lumetra: %s: the event log cannot be written\n", s.probe.eventLogPath.c_str());
    }
    const int signalFd = watchTerminationSignals();

    // Window creation, the first size message and the first clear, as the
    // window gets them before it is shown.
    s.surface.resize(s.target.width, s.target.height);
    s.host.nowNs = monotonicNs();
    s.host.clientWidth = s.target.width;
    s.host.clientHeight = s.target.height;
    s.host.engine.onCreate(s.host, run.seed);
    s.host.engine.onSize(static_cast<std::uint32_t>(s.target.width), static_cast<std::uint32_t>(s.target.height));
    SaverEngine::onEraseBackground(s.surface, s.target.width, s.target.height);
    openPresenter(s.presenter, s.display, s.target.window, s.target.visual, s.target.depth, run.shmAllowed,
                  s.surface.width(), s.surface.height());
    s.presenter.onPut = [&s](const DamageRect& r) { logEvent(s, "put %d %d %d %d", r.left, r.top, r.right, r.bottom); };

    if (s.target.owned) {
        showTarget(s.display, s.target);
    } else {
        XWindowAttributes attributes{};
        s.mapped = XGetWindowAttributes(s.display, s.target.window, &attributes) && attributes.map_state == IsViewable;
        announceReady(s);
    }

    runLoop(s, signalFd);
    if (!s.targetDestroyed)
        s.host.engine.onClose(s.host);

    int status = liveRunEnded;
    if (s.reachedTickLimit && !s.probe.screenshotPath.empty() && !saveScreenshot(s, error)) {
        std::fprintf(stderr, "lumetra: %s: %s\n", s.probe.screenshotPath.c_str(), error.c_str());
        status = liveRunFailed;
    }
    closePresenter(s.presenter);
    if (s.targetDestroyed)
        s.target.window = 0;
    closeTarget(s.display, s.target);
    XCloseDisplay(s.display);
    if (s.log)
        std::fclose(s.log);
    return status;
}

} // namespace lumetra
