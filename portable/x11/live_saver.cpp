#include "portable/x11/live_saver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "engine/saver_engine.h"
#include "portable/host/clocked_host.h"
#include "portable/host/dismissal.h"
#include "portable/raster/png_writer.h"
#include "portable/raster/software_surface.h"
#include "portable/x11/frame_presenter.h"
#include "portable/x11/live_surface.h"
#include "portable/x11/live_target.h"
#include "portable/x11/termination_signals.h"
#include "portable/x11/x11_errors.h"

namespace lumetra {
namespace {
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
    LiveSurface surface;
    ClockedHost host;
    std::FILE* log = nullptr;

    bool mapped = false;
    bool inputGrabbed = false;
    PointerWatch pointer;
    std::uint64_t ticks = 0;
    DamageRect exposed;
    std::vector<DamageRect> damage; // kept from tick to tick, so that a tick allocates nothing
    bool drawing = false;          // false on a window whose visual lumetra cannot draw on
    bool ending = false;
    bool reachedTickLimit = false;
    bool targetDestroyed = false;
    bool outOfMemory = false;      // a new size's memory failed after it seemed to be there
    bool sizeRefusalSaid = false;
    // Requests made through Xlib since the last flush (the window's set-up,
    // the handling of events): XCB's flush alone would leave them in Xlib's buffer.
    bool xlibRequestsMade = true;

    LiveSession(const LiveRun& run, const SaverSettings& settings, const LiveProbe& probe)
        : run(run), probe(probe), host(settings, liveCatchUpNs)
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

// How the pixels reach the server, for the event log: through shared memory
// or the socket, drawn straight into the image or copied into it.
const char* imageKind(const FramePresenter& presenter)
{
    if (!presenter.current.image)
        return "none";
    if (!presenter.current.shm)
        return "plain copy";
    return presenter.current.direct ? "shm direct" : "shm copy";
}

void announceReady(LiveSession& s)
{
    logEvent(s, "ready 0x%lx %dx%d %s", s.target.window, s.surface.width(), s.surface.height(),
             !s.drawing ? "none" : imageKind(s.presenter));
    if (!s.log)
        return;
    // The settings the run draws with, as the numbers a save would store.
    const SaverSettings& settings = s.host.engine.settings();
    std::fputs("settings", s.log);
    for (StoredValue value : storedValuesInLoadOrder)
        std::fprintf(s.log, " %s=%u", storedValueName(value), storedNumberOf(settings, value));
    std::fputc('\n', s.log);
    std::fflush(s.log);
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
    if (XQueryPointer(s.display, s.target.window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        s.pointer.movedBeyondJitter(rootX, rootY);
}

// Whether the memory that a new size takes can be had, asked before anything
// is given up: the surface's pixels (none when it draws straight into the
// shared image) and damage tiles, and an image of the window's pixels (in the
// process's own memory when shared memory fails), held together with what the
// old size holds: more than a resize takes at its peak, on the path that the
// saver takes now. Without an address-space limit the answer is almost always
// yes; with one (ulimit -v) it is exact.
bool memoryForSize(const LiveSession& s, int width, int height)
{
    const std::size_t w = static_cast<std::size_t>(clampFramebufferSide(width));
    const std::size_t h = static_cast<std::size_t>(clampFramebufferSide(height));
    // The pixels, and a sixteenth more and a mebibyte for the surface's own
    // records of what was drawn (a byte per 64 pixels, and a bounded list).
    const std::size_t pixelBytes = drawsIntoImage(s.presenter) ? 0 : w * h * 4;
    const std::size_t surfaceBytes = pixelBytes + w * h / 16 + (std::size_t{1} << 20);
    const std::size_t imageBytes =
        plainImageBytes(s.presenter, static_cast<int>(w), static_cast<int>(h));
    std::unique_ptr<unsigned char[]> surfaceBlock(new (std::nothrow) unsigned char[surfaceBytes]);
    std::unique_ptr<unsigned char[]> imageBlock(new (std::nothrow) unsigned char[imageBytes + 1]);
    return surfaceBlock && imageBlock;
}

// The saver goes on at the size it has, drawing into the top-left part of the
// window, and says so once.
void refuseSize(LiveSession& s, int width, int height)
{
    logEvent(s, "size %d %d refused: not enough memory", width, height);
    if (!s.sizeRefusalSaid) {
        std::fprintf(stderr, "lumetra: not enough memory for a window of %dx%d; drawing on at %dx%d\n", width,
                     height, s.surface.width(), s.surface.height());
        s.sizeRefusalSaid = true;
    }
}

// A size change: the size message, then the full redraw that a window class
// with CS_HREDRAW | CS_VREDRAW gets, which clears the figure drawn so far.
// When the new size's memory cannot be had the saver goes on at the size it
// has.
void resize(LiveSession& s, int width, int height)
{
    if (!memoryForSize(s, width, height)) {
        refuseSize(s, width, height);
        return;
    }
    try {
        s.host.nowNs = monotonicNs();
        // The image and the surface together: the old ones stand until the
        // new ones are there.
        if (!resizePresenter(s.presenter, s.surface.software(), width, height)) {
            refuseSize(s, width, height);
            return;
        }
        resizeSaverWindow(s.host.engine, s.host, s.surface, width, height);
    } catch (const std::bad_alloc&) {
        // The image and the surface stand as resizePresenter left them, whole;
        // whatever the engine half made is left alone, and nothing is drawn any more.
        std::fprintf(stderr, "lumetra: not enough memory for a window of %dx%d; the saver ends\n", width, height);
        s.outOfMemory = true;
        s.drawing = false;
        end(s, "out of memory");
        return;
    }
    s.exposed = DamageRect{0, 0, s.surface.width(), s.surface.height()};
    logEvent(s, "size %d %d after %llu ticks, %s", width, height, static_cast<unsigned long long>(s.ticks),
             imageKind(s.presenter));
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
    if (s.run.mode == LiveMode::FullScreen && s.pointer.movedBeyondJitter(motion.x_root, motion.y_root))
        end(s, "pointer");
}

void handleEvent(LiveSession& s, XEvent& event)
{
    const Window window = s.target.window;
    switch (event.type) {
    case Expose:
        if (event.xexpose.window == window) {
            const XExposeEvent& e = event.xexpose;
            s.exposed = unionOf(s.exposed, DamageRect{e.x, e.y, e.x + e.width, e.y + e.height});
        }
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == window && s.drawing &&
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

// A wake of the host's clock: the end of a hold whose time has come, and the
// ticks that are due (on time or as late as the loop could make them), at
// most `budget` of them.
void wakeHost(LiveSession& s, std::int64_t now, std::uint64_t budget)
{
    const std::uint64_t delivered = wakeClockedHost(s.host, s.surface, now, budget);
    for (std::uint64_t i = 0; i < delivered; ++i)
        logEvent(s, "tick %llu", static_cast<unsigned long long>(++s.ticks));
    // A hold stops the ticks, so only the last one delivered can have begun it.
    if (delivered != 0 && s.host.engine.holding())
        logEvent(s, "hold %llu",
                 static_cast<unsigned long long>((s.host.holdUntilNs - s.host.nowNs) / nanosecondsPerMillisecond));
}

// What changed since the last look goes to the server: a clear of the whole
// window as the server's own fill, then the damage drawn after it and the
// parts of the window uncovered meanwhile as pixels.
void present(LiveSession& s)
{
    if (s.surface.takeClear())
        fillOnServer(s.presenter, DamageRect{0, 0, s.surface.width(), s.surface.height()});
    s.surface.software().takeDamageRects(s.damage, putRectangleCost);
    if (!s.exposed.empty())
        s.damage.push_back(s.exposed);
    s.exposed = DamageRect{};
    if (!s.damage.empty())
        putDamage(s.presenter, s.surface.software(), s.damage);
}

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
    timespec* timeoutPointer = nullptr;
    if (wakeNs >= 0) {
        const std::int64_t left = std::max<std::int64_t>(wakeNs - monotonicNs(), 0);
        timeout.tv_sec = static_cast<time_t>(left / 1000000000);
        timeout.tv_nsec = static_cast<long>(left % 1000000000);
        timeoutPointer = &timeout;
    }
    if (ppoll(fds, signalFd >= 0 ? 2 : 1, timeoutPointer, nullptr) > 0) {
        ready.display = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        ready.signal = signalFd >= 0 && (fds[1].revents & POLLIN) != 0;
    }
    return ready;
}

bool readyToFinish(const LiveSession& s)
{
    return !s.host.engine.holding() && (s.mapped || !s.target.owned);
}

// The events that Xlib holds already: none of this reads the socket.
// Returns true when it handled any (whose handling may have made requests).
bool handleQueuedEvents(LiveSession& s)
{
    bool handled = false;
    while (!s.ending && XEventsQueued(s.display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        handleEvent(s, event);
        handled = true;
    }
    return handled;
}

// One pass per wake-up: the events that came, the tick if it is due, what it
// drew put and flushed in one write, then one wait. The socket is read only
// when the wait says that it holds something, and the signal pipe only when
// a signal came.
void runLoop(LiveSession& s, int signalFd)
{
    for (;;) {
        if (handleQueuedEvents(s))
            s.xlibRequestsMade = true;
        if (terminationSignal() != 0)
            end(s, "signal");
        if (watchedWindowGone()) {
            s.targetDestroyed = true;
            end(s, "window gone");
        }
        if (s.ending)
            return;

        std::int64_t wake = -1;
        if (s.drawing) {
            std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
            if (s.probe.exitAfterTicks)
                budget = s.ticks >= s.probe.tickLimit ? 0 : s.probe.tickLimit - s.ticks;
            wakeHost(s, monotonicNs(), budget);
            const bool limitReached = s.probe.exitAfterTicks && s.ticks >= s.probe.tickLimit;
            if (limitReached && readyToFinish(s)) {
                s.reachedTickLimit = true;
                present(s);
                end(s, "tick limit");
                return;
            }
            present(s);
            wake = nextWakeNs(s.host);
            if (limitReached)
                wake = s.host.engine.holding() ? s.host.holdUntilNs : -1;
        }
        if (s.drawing)
            flushPresenter(s.presenter, s.xlibRequestsMade);
        else
            XFlush(s.display);
        s.xlibRequestsMade = false;

        const Readiness ready = waitForWork(s, signalFd, wake);
        if (ready.signal)
            drainTerminationPipe();
        if (ready.display)
            XEventsQueued(s.display, QueuedAfterReading);
    }
}

// What the window shows, read back from the server and widened from the
// visual's bits to the surface's bytes.
bool saveScreenshot(LiveSession& s, std::string& error)
{
    settlePresenter(s.presenter);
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
            const std::uint32_t word =
                surfaceWordOf(s.target.format, static_cast<std::uint32_t>(XGetPixel(image, x, y)));
            shot.setPixel(x, y, colourOfPixel(word));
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

// Window creation, the first size message and the first clear, as the window
// gets them before it is shown.
bool startDrawing(LiveSession& s)
{
    if (!openPresenter(s.presenter, s.display, s.target.window, s.target.visual, s.target.depth, s.target.format,
                       s.run.shmAllowed, s.surface.software(), s.target.width, s.target.height))
        return false;
    startClockedHost(s.host, s.surface, s.target.width, s.target.height, s.run.seed, monotonicNs());
    s.presenter.onRequest = [&s](const char* what, const DamageRect& r) {
        logEvent(s, "%s %d %d %d %d", what, r.left, r.top, r.right, r.bottom);
    };
    s.drawing = true;
    return true;
}

int runSession(LiveSession& s)
{
    std::string error;
    if (!openSession(s, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return liveStartRefused;
    }
    if (!s.probe.eventLogPath.empty()) {
        s.log = std::fopen(s.probe.eventLogPath.c_str(), "w");
        if (!s.log)
            std::fprintf(stderr, "lumetra: %s: the event log cannot be written\n", s.probe.eventLogPath.c_str());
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
        std::fprintf(stderr, "lumetra: seed %u\n", s.run.seed);

    if (s.target.owned) {
        showTarget(s.display, s.target);
    } else {
        XWindowAttributes attributes{};
        s.mapped = XGetWindowAttributes(s.display, s.target.window, &attributes) && attributes.map_state == IsViewable;
        announceReady(s);
    }

    runLoop(s, signalFd);
    if (!s.targetDestroyed && s.drawing)
        s.host.engine.onClose(s.host);

    int status = s.outOfMemory ? liveRunFailed : liveRunEnded;
    if (s.reachedTickLimit && !s.probe.screenshotPath.empty() && !saveScreenshot(s, error)) {
        std::fprintf(stderr, "lumetra: %s: %s\n", s.probe.screenshotPath.c_str(), error.c_str());
        status = liveRunFailed;
    }
    return status;
}

void closeSession(LiveSession& s)
{
    if (!s.display)
        return;
    closePresenter(s.presenter, s.surface.software());
    if (s.targetDestroyed)
        s.target.window = 0;
    closeTarget(s.display, s.target);
    XCloseDisplay(s.display);
    s.display = nullptr;
}
} // namespace

int runLiveSaver(const LiveRun& run, const SaverSettings& settings, const LiveProbe* probe)
{
    int status = liveRunFailed;
    {
        LiveSession s(run, settings, probe ? *probe : LiveProbe{});
        try {
            status = runSession(s);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "lumetra: not enough memory; the saver ends\n");
            status = liveRunFailed;
        }
        closeSession(s);
        if (s.log)
            std::fclose(s.log);
    }
    // A saver told to end by a signal ends by it, once the window and the
    // display are closed.
    endBySignalIfRequested();
    return status;
}

} // namespace lumetra
