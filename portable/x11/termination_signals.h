#pragma once

namespace lumetra {

// SIGTERM and SIGINT end the live saver cleanly: the handler only notes the
// signal and wakes the event loop through a pipe, and the loop closes the
// window and returns. A second signal while that is under way ends the process
// at once, for a saver whose display no longer answers.

// Installs the handlers. Returns the descriptor that becomes readable when a
// signal came, or -1 when the pipe could not be made.
int watchTerminationSignals();
bool terminationRequested();
// Empties the pipe after a wake-up.
void drainTerminationPipe();

} // namespace lumetra
