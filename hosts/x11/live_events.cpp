// The live saver's events: each X event to what it means for the run, and the
// input that dismisses the full-screen saver.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "hosts/x11/live_session.h"

namespace lumetra {
namespace {
// The full-screen saver owns the keyboard and the pointer, and measures the
// pointer's moves from where it stands now.
void takeInput(LiveSession& s)
{
    // Kept so that a later map tries the grab again if this one failed; until then the input focus
    // is what brings the keys here.
    s.inputGrabbed = grabInput(s.display, s.target);
    if (!s.inputGrabbed)
        XSetInputFocus(s.display, s.target.window, RevertToParent, CurrentTime);
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    // Called for the position it takes in; the result is dropped, so this first reading cannot end
    // the run.
    if (XQueryPointer(s.display, s.target.window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        s.pointer.movedBeyondJitter(rootX, rootY);
}

void handleKey(LiveSession& s, XKeyEvent& key)
{
    if (s.run.mode == LiveMode::FullScreen) {
        endRun(s, LiveEnd::Key);
        return;
    }
    // Index 0 is the key without modifiers, so Shift+Q matches XK_q too.
    const KeySym symbol = XLookupKeysym(&key, 0);
    if (s.run.mode == LiveMode::Window && (symbol == XK_q || symbol == XK_Escape))
        endRun(s, LiveEnd::Key);
}

void handleMotion(LiveSession& s, const XMotionEvent& motion)
{
    if (s.run.mode == LiveMode::FullScreen && s.pointer.movedBeyondJitter(motion.x_root, motion.y_root))
        endRun(s, LiveEnd::Pointer);
}

void handleEvent(LiveSession& s, XEvent& event)
{
    const Window window = s.target.window;
    switch (event.type) {
    case Expose:
        if (event.xexpose.window == window) {
            const XExposeEvent& e = event.xexpose;
            // Turns a size into edges: 30x40 at (10, 20) becomes {10, 20, 40, 60}. The union grows
            // until present() puts it and empties it.
            s.exposed = unionOf(s.exposed, DamageRect{e.x, e.y, e.x + e.width, e.y + e.height});
        }
        break;
    case ConfigureNotify:
        // A move of the window sends this event too; comparing sizes keeps it from causing a
        // resize, which clears the figure.
        if (event.xconfigure.window == window && drawing(s) &&
            (event.xconfigure.width != s.host.clientWidth || event.xconfigure.height != s.host.clientHeight))
            resize(s, event.xconfigure.width, event.xconfigure.height);
        break;
    case MapNotify:
        if (event.xmap.window == window && s.shown != LiveShown::Shown) {
            if (s.run.mode == LiveMode::FullScreen && !s.inputGrabbed)
                takeInput(s);
            // Tested before the state changes below, so a window that was hidden and is mapped
            // again is not announced twice.
            if (s.shown == LiveShown::NotYet)
                announceReady(s);
            s.shown = LiveShown::Shown;
        }
        break;
    case UnmapNotify:
        // NotYet stays as it is, so the first real map still announces.
        if (event.xunmap.window == window && s.shown == LiveShown::Shown)
            s.shown = LiveShown::Hidden;
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window)
            endRun(s, LiveEnd::WindowDestroyed);
        break;
    case KeyPress:
        handleKey(s, event.xkey);
        break;
    case ButtonPress:
        if (s.run.mode == LiveMode::FullScreen)
            endRun(s, LiveEnd::Button);
        break;
    case MotionNotify:
        handleMotion(s, event.xmotion);
        break;
    case ClientMessage:
        // The format is checked first because data.l holds the message only when it is 32.
        if (s.target.owned && event.xclient.window == window && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == s.target.deleteWindow)
            endRun(s, LiveEnd::Closed);
        break;
    default:
        break;
    }
}
} // namespace

bool handleQueuedEvents(LiveSession& s)
{
    bool handled = false;
    // QueuedAlready counts without reading the socket, so XNextEvent has an event waiting and does
    // not block. Once an event ends the run, the rest stay queued.
    while (s.end == LiveEnd::Running && XEventsQueued(s.display, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        handleEvent(s, event);
        handled = true;
    }
    return handled;
}

} // namespace lumetra
