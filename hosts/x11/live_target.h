#pragma once
// The window that the live saver draws in, for each way of running it: a
// window of its own, a full-screen window that input dismisses, the window
// that XScreenSaver names (or the root window), or a window given by its id.
#include <X11/Xlib.h>

#include <string>

#include "hosts/x11/live_saver.h"
#include "hosts/x11/pixel_format.h"

namespace lumetra {

struct LiveTarget {
    Window window = 0;
    bool owned = false;         // made here, destroyed at the end
    Visual* visual = nullptr;
    int depth = 0;
    PixelFormat format;         // the visual's pixels, when it is usable
    std::string visualProblem;  // else why not: a window not lumetra's own is then left undrawn
    int width = 0;
    int height = 0;
    Colormap colormap = 0;      // made for an own window whose visual is not the default
    Cursor blankCursor = 0;     // the full-screen window's pointer
    Atom deleteWindow = 0;      // WM_DELETE_WINDOW, for the close button
    std::string name;           // how messages name the window
};

// Makes or looks up the target window and selects its events. An own window is
// made width x height but not yet mapped, on a visual that lumetra draws on.
// Another program's window is taken whatever its visual, with visualProblem
// saying why it cannot be drawn in. On failure returns false with a message
// that names the window.
bool openTarget(Display* display, const LiveRun& run, LiveTarget& target, std::string& error);

// Where the window stands on the root window, its top-left corner.
void targetPosition(Display* display, const LiveTarget& target, int& x, int& y);

// Maps an own window; a full-screen one is also raised above everything.
void showTarget(Display* display, const LiveTarget& target);

// Takes the keyboard and the pointer for the full-screen window, so input
// reaches it whatever has the focus. Returns false when a grab was refused.
bool grabInput(Display* display, const LiveTarget& target);

// Destroys what openTarget made, before the display is closed; a window that
// is not lumetra's own is left alone (the events selected on it go when the
// connection closes).
void closeTarget(Display* display, LiveTarget& target);

} // namespace lumetra
