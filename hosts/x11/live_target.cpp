/*
 * Finds or makes the window that the saver draws in, and gives it up at the end. openTarget clears
 * the target and sends each mode either to makeOwnWindow, which creates a window and leaves it
 * unmapped, or to useForeignWindow, which adopts an existing one and only selects events on it.
 * Both fill the same LiveTarget, whose owned flag later decides whether showTarget maps the window
 * and closeTarget destroys it. Requests that a bad window id or a refused creation would make fail
 * run inside an error trap, so that failure comes back as a message or a zero position.
 */
#include "hosts/x11/live_target.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

#include "hosts/x11/x11_errors.h"
#include "hosts/x11/x11_visual.h"
#include "settings/record/number_text.h"

namespace lumetra {
namespace {
constexpr long ownWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask;
constexpr long fullScreenEvents = ownWindowEvents | ButtonPressMask | PointerMotionMask;
// No input is selected on another program's window. X grants ButtonPress on a window to one client
// at a time, so asking for it could be refused.
constexpr long foreignWindowEvents = ExposureMask | StructureNotifyMask;

std::string hexId(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// What is made goes into target at once, so that closeTarget can free the colormap even when the
// window's creation fails after it.
bool makeOwnWindow(Display* display, const LiveRun& run, LiveTarget& target, std::string& error)
{
    const LiveMode mode = run.mode;
    int width = run.width;
    int height = run.height;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    target.name = mode == LiveMode::FullScreen ? "the full-screen window" : "the window";
    if (!findDrawableVisual(display, screen, target.visual, target.depth, target.format)) {
        // Only the wording of the default visual's problem is wanted here; the format that
        // visualProblem also takes is dropped.
        PixelFormat unused;
        error = "the display offers " +
                visualProblem(display, DefaultVisual(display, screen), DefaultDepth(display, screen), unused) +
                ", and no such visual besides";
        return false;
    }

    XSetWindowAttributes attributes{};
    // The border pixel and the colormap must be given: left to be inherited from the root, they
    // make the server refuse a window whose visual or depth differs from the root's.
    unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask | CWColormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = mode == LiveMode::FullScreen ? fullScreenEvents : ownWindowEvents;
    if (target.visual == DefaultVisual(display, screen)) {
        attributes.colormap = DefaultColormap(display, screen);
    } else {
        target.colormap = XCreateColormap(display, root, target.visual, AllocNone);
        attributes.colormap = target.colormap;
    }
    int x = 0, y = 0;
    if (run.positioned) {
        // From the right edge, run.x is the gap left beside the window: on a screen 1920 wide, a
        // window of 800 with x = 10 starts at 1920 - 800 - 10 = 1110.
        x = run.fromRight ? DisplayWidth(display, screen) - width - run.x : run.x;
        y = run.fromBottom ? DisplayHeight(display, screen) - height - run.y : run.y;
    }
    if (mode == LiveMode::FullScreen) {
        // Above the window manager's reach, as a screen saver must be.
        mask |= CWOverrideRedirect;
        attributes.override_redirect = True;
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
    }

    // XCreateWindow returns an id without waiting for the server, so a nonzero id proves nothing;
    // the code from endErrorTrap tells whether the window exists.
    beginErrorTrap(display);
    target.window = XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, target.depth, InputOutput,
                                  target.visual, mask, &attributes);
    if (endErrorTrap(display) != 0 || target.window == 0) {
        error = "could not create " + target.name;
        target.window = 0;
        return false;
    }
    target.owned = true;
    target.width = width;
    target.height = height;

    XStoreName(display, target.window, "Lumetra");
    XClassHint classHint{const_cast<char*>("lumetra"), const_cast<char*>("Lumetra")};
    XSetClassHint(display, target.window, &classHint);
    XSizeHints sizeHints{};
    sizeHints.flags = PSize;
    sizeHints.width = width;
    sizeHints.height = height;
    if (run.positioned && mode != LiveMode::FullScreen) {
        // Asked for by the user: a window manager honours it.
        sizeHints.flags |= USPosition;
        sizeHints.x = x;
        sizeHints.y = y;
    }
    XSetWMNormalHints(display, target.window, &sizeHints);
    // With this protocol set, the window manager's close button sends a client message instead of
    // cutting the connection. The atom is kept so that the message can be recognised.
    target.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, target.window, &target.deleteWindow, 1);

    if (mode == LiveMode::FullScreen) {
        // An empty cursor: one pixel that the mask leaves out.
        const char empty[1] = {0};
        Pixmap bitmap = XCreateBitmapFromData(display, target.window, empty, 1, 1);
        XColor black{};
        // The bitmap serves as both shape and mask, and its only bit is 0, so the colour given is
        // never seen. The cursor does not need the bitmap once it is made.
        target.blankCursor = XCreatePixmapCursor(display, bitmap, bitmap, &black, &black, 0, 0);
        XFreePixmap(display, bitmap);
        XDefineCursor(display, target.window, target.blankCursor);
    }
    return true;
}

// The caller sets target.name first, since each message starts with it. An unusable visual is no
// failure: visualProblem is filled, the result is true, and the run goes on without drawing.
bool useForeignWindow(Display* display, Window window, LiveTarget& target, std::string& error)
{
    XWindowAttributes attributes{};
    beginErrorTrap(display);
    const Status found = XGetWindowAttributes(display, window, &attributes);
    const int code = endErrorTrap(display);
    if (!found || code != 0) {
        error = target.name + ": no such window";
        return false;
    }
    if (attributes.c_class == InputOnly) {
        error = target.name + ": an input-only window cannot be drawn in";
        return false;
    }
    const std::string problem = visualProblem(display, attributes.visual, attributes.depth, target.format);
    if (!problem.empty())
        target.visualProblem = target.name + " has " + problem;
    // The selection replaces only this client's own event mask on the window, not another
    // client's. The window may have vanished since the lookup, hence a second trap.
    beginErrorTrap(display);
    XSelectInput(display, window, foreignWindowEvents);
    if (endErrorTrap(display) != 0) {
        error = target.name + ": its events cannot be selected";
        return false;
    }
    target.window = window;
    target.visual = attributes.visual;
    target.depth = attributes.depth;
    target.width = attributes.width;
    target.height = attributes.height;
    return true;
}
} // namespace

bool parseWindowId(const std::string& text, unsigned long& id)
{
    // Read into a local, so that id stays untouched on failure. The largest id taken is
    // 0x1FFFFFFF; 0x20000000 and 0 are refused.
    unsigned long read = 0;
    // X resource ids have 29 bits.
    if (!readNumberText(text, read) || read == 0 || read > 0x1FFFFFFFul)
        return false;
    id = read;
    return true;
}

void targetPosition(Display* display, const LiveTarget& target, int& x, int& y)
{
    // The window's origin is translated to root coordinates, which holds for a window nested in
    // others too, where its own x and y would be relative to its parent. A failed query gives 0,
    // 0.
    x = y = 0;
    Window child;
    beginErrorTrap(display);
    if (!XTranslateCoordinates(display, target.window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        x = y = 0;
    endErrorTrap(display);
}

bool openTarget(Display* display, const LiveRun& run, LiveTarget& target, std::string& error)
{
    // useForeignWindow never sets owned, and relies on this reset for it to be false.
    target = LiveTarget{};
    switch (run.mode) {
    case LiveMode::Window:
    case LiveMode::FullScreen:
        return makeOwnWindow(display, run, target, error);
    case LiveMode::WindowId:
        target.name = "--window-id " + hexId(run.windowId);
        return useForeignWindow(display, run.windowId, target, error);
    case LiveMode::Root: {
        // XScreenSaver names the window to draw in; run by hand, the root window.
        const char* named = std::getenv("XSCREENSAVER_WINDOW");
        // An empty variable counts as unset and leads to the root window, but a malformed one
        // stops the start rather than drawing somewhere unexpected.
        if (named && *named) {
            unsigned long id = 0;
            if (!parseWindowId(named, id)) {
                error = std::string("XSCREENSAVER_WINDOW=") + named +
                        ": not a window id (decimal, or hexadecimal after 0x)";
                return false;
            }
            target.name = "XSCREENSAVER_WINDOW " + hexId(id);
            return useForeignWindow(display, id, target, error);
        }
        target.name = "the root window";
        return useForeignWindow(display, DefaultRootWindow(display), target, error);
    }
    }
    return false;
}

void showTarget(Display* display, const LiveTarget& target)
{
    if (!target.owned)
        return;
    XMapRaised(display, target.window);
}

// The window must be viewable, or the server refuses the grabs. Both are requested even when the
// first is refused, and one that succeeded alone is kept, until closeTarget releases it or the
// connection closes.
bool grabInput(Display* display, const LiveTarget& target)
{
    const int keyboard =
        XGrabKeyboard(display, target.window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer = XGrabPointer(display, target.window, True, ButtonPressMask | PointerMotionMask,
                                     GrabModeAsync, GrabModeAsync, None, target.blankCursor, CurrentTime);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

void closeTarget(Display* display, LiveTarget& target)
{
    // A caller whose window is already destroyed sets window to 0 first, as closeSession does; the
    // cursor and the colormap are still freed below.
    if (target.owned && target.window != 0) {
        XUngrabPointer(display, CurrentTime);
        XUngrabKeyboard(display, CurrentTime);
        XDestroyWindow(display, target.window);
    }
    // The events selected on a window that is not lumetra's own go with the
    // connection, which is closed next: deselected here, they cost two round
    // trips (an error trap's) for nothing.
    if (target.blankCursor)
        XFreeCursor(display, target.blankCursor);
    // Set only for a colormap made here; the screen's default one is never stored in target, so it
    // is never freed.
    if (target.colormap)
        XFreeColormap(display, target.colormap);
    // With every id back at 0, a second call asks nothing of the server.
    target = LiveTarget{};
}

} // namespace lumetra
