#include "files/output/held_signals.h"

#include <ctime>

namespace lumetra {
namespace {
// What a user or a program sends to end a process: always held.
constexpr int terminationSignals[] = {SIGHUP, SIGINT, SIGTERM};
// The other signals whose default ends the process, sent by a user (SIGQUIT,
// SIGUSR1, SIGUSR2) or by a limit or a timer that the process may have been
// given (SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR): held where they
// would end it, that is where no handler or ignoring was set for them. A
// handler is left to run when it comes.
constexpr int defaultEnders[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR};

sigset_t endingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : terminationSignals)
        sigaddset(&set, number);
    for (int number : defaultEnders) {
        struct sigaction action {};
        if (sigaction(number, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
            action.sa_handler == SIG_DFL)
            sigaddset(&set, number);
    }
    return set;
}
} // namespace

HeldTerminationSignals::HeldTerminationSignals() : ending(endingSet())
{
    sigset_t held = ending;
    sigaddset(&held, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
}

HeldTerminationSignals::~HeldTerminationSignals()
{
    sigset_t pending;
    if (!sigismember(&previous, SIGXFSZ) && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
        sigset_t fileSize;
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        const timespec now{0, 0};
        sigtimedwait(&fileSize, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool HeldTerminationSignals::terminationPending() const
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return false;
    for (int number = 1; number < NSIG; ++number) {
        if (!sigismember(&ending, number))
            continue;
        // A blocked signal stays pending even when it is ignored (as SIGINT
        // is for a job started in the background), and then it ends nothing.
        struct sigaction action {};
        if (sigismember(&pending, number) && !sigismember(&previous, number) &&
            sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
            return true;
    }
    return false;
}

} // namespace lumetra
