#include "portable/output_file/held_signals.h"

#include <ctime>

namespace lumetra {
namespace {
constexpr int terminationSignals[] = {SIGHUP, SIGINT, SIGTERM};

sigset_t heldSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : terminationSignals)
        sigaddset(&set, number);
    sigaddset(&set, SIGXFSZ);
    return set;
}
} // namespace

HeldTerminationSignals::HeldTerminationSignals()
{
    const sigset_t held = heldSet();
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
    for (int number : terminationSignals) {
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
