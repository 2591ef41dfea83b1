#include "portable/x11/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace lumetra {
namespace {
volatile std::sig_atomic_t requested = 0;
int pipeEnds[2] = {-1, -1};

void noteSignal(int)
{
    const int savedErrno = errno;
    requested = 1;
    if (pipeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(pipeEnds[1], &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

int watchTerminationSignals()
{
    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A display that goes away is reported by Xlib's I/O error handler, not
    // by a signal that ends the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    return pipeEnds[0];
}

bool terminationRequested() { return requested != 0; }

void drainTerminationPipe()
{
    char bytes[64];
    while (pipeEnds[0] >= 0 && read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace lumetra
