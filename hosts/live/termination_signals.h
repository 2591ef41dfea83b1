#pragma once

namespace lumetra {

// SIGTERM, SIGINT and SIGHUP end the live saver, on X11 or on Wayland, as a
// signal ends any program that XScreenSaver or an idle daemon runs: the handler
// only notes the signal and wakes the event loop through a pipe; the loop
// closes its windows and the connection to the display server (on X11 the
// connection alone, closed without a round trip: the server lets go of the
// window and all else the saver held when it sees it closed), and then the
// process ends by the same signal (its default action restored and the
// signal raised), so that whoever waits for it sees a death by that signal
// rather than an exit status.
//
// Closing may talk to the compositor, which may not answer (a server that is
// stopped, or hung): the handler also arms a deadline, and when closing has
// not finished by then the process ends by the signal at once. A second
// signal while closing ends it at once too.

// How long closing may take after a signal before the process ends without it.
constexpr long closingDeadlineMs = 400;

// Installs the handlers. Returns the descriptor that becomes readable when a
// signal came, or -1 when the pipe could not be made (the flag still works).
int watchTerminationSignals();
// The signal that asked the saver to end, 0 for none.
int terminationSignal();
// Empties the pipe after the loop saw it readable.
void drainTerminationPipe();
// After closing: when a signal asked for the end, ends the process by it and
// does not return.
void endBySignalIfRequested();

} // namespace lumetra
