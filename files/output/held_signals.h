#pragma once
// While a file is being replaced, the signals that end a process are held
// back, so that Ctrl-C or a kill cannot end it between the temporary file's
// creation and its removal or rename. The writer asks between its writes
// whether one came, and gives up: the temporary file is removed, the old file
// is left whole, and then the signal takes effect as it would have.
//
// No handler is installed and nothing is kept outside the object: the signals
// are only blocked for the calling thread and looked at with sigpending. (The
// tool writes its files from its one thread; in a program with more threads,
// a signal may go to one of the others, which it then ends as before.)
#include <signal.h>

namespace lumetra {

class HeldTerminationSignals {
public:
    // Blocks SIGHUP, SIGINT, SIGTERM and SIGXFSZ for this thread, and the
    // other signals whose default ends the process (SIGQUIT, SIGUSR1,
    // SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF...) where they are left at that
    // default. With SIGXFSZ
    // blocked, a write past the file size limit fails with EFBIG instead of
    // killing the process with the temporary file left behind.
    HeldTerminationSignals();
    // Drops a SIGXFSZ that came while held (its write has already failed and
    // been reported) and restores the mask, so a termination signal that came
    // meanwhile is delivered now.
    ~HeldTerminationSignals();
    HeldTerminationSignals(const HeldTerminationSignals&) = delete;
    HeldTerminationSignals& operator=(const HeldTerminationSignals&) = delete;

    // Whether one of the held signals that end the process came since they
    // were held (one that the caller already kept blocked does not count).
    bool terminationPending() const;

private:
    sigset_t ending{};   // the held signals that end the process
    sigset_t previous{};
};

} // namespace lumetra
