#pragma once
// X errors arrive asynchronously; Xlib's default handler prints them and ends
// the process. The live saver records them instead: a start-up step traps the
// errors of its own requests and turns them into a message, and at run time an
// error about the window being drawn in means that the window has gone.
#include <X11/Xlib.h>

#include <string>

namespace lumetra {

// Installs the handlers for protocol errors and for a lost connection.
void installX11ErrorHandlers();

// Starts recording the errors of the requests that follow.
void beginErrorTrap(Display* display);
// Waits until the server has answered the requests made since beginErrorTrap
// and returns the code of the first error among them (0: none).
int endErrorTrap(Display* display);

// The window whose disappearance ends the run; errors that name it set the flag.
void watchWindow(Window window);
bool watchedWindowGone();

} // namespace lumetra
