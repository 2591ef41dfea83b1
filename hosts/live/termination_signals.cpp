#include "hosts/live/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace lumetra {
namespace {
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What a signal handler may touch must be reachable without the session: the
// signal that came, the pipe that wakes the loop, and the deadline timer. The
// process holds one live saver, so one record serves it; nothing else lives
// at namespace scope.
struct SignalRecord {
    volatile sig_atomic_t signal = 0;
    int pipeEnds[2] = {-1, -1};
    bool deadlineReady = false;
    timer_t deadline{};
};
SignalRecord record;

// Only async-signal-safe calls from here on down to the handlers.
[[noreturn]] void dieBy(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // SIGINT, SIGTERM and SIGHUP end a process by default; should raise come
    // back all the same, end without running anything more.
    _exit(128 + signal);
}

void noteSignal(int signal)
{
    const int savedErrno = errno;
    if (record.signal == 0) {
        record.signal = signal;
        if (record.deadlineReady) {
            itimerspec when{};
            when.it_value.tv_sec = closingDeadlineMs / 1000;
            when.it_value.tv_nsec = (closingDeadlineMs % 1000) * 1000000L;
            timer_settime(record.deadline, 0, &when, nullptr);
        }
    }
    if (record.pipeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(record.pipeEnds[1], &byte, 1);
    }
    errno = savedErrno;
}

void deadlinePassed(int) { dieBy(record.signal != 0 ? record.signal : SIGTERM); }
} // namespace

int watchTerminationSignals()
{
    if (record.pipeEnds[0] < 0 && pipe2(record.pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
        record.pipeEnds[0] = record.pipeEnds[1] = -1;

    if (!record.deadlineReady) {
        struct sigaction alarm {};
        alarm.sa_handler = deadlinePassed;
        sigemptyset(&alarm.sa_mask);
        sigaction(SIGALRM, &alarm, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        record.deadlineReady = timer_create(CLOCK_MONOTONIC, &event, &record.deadline) == 0;
    }

    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : endingSignals)
        sigaddset(&action.sa_mask, signal);
    // The second signal finds the default action and ends the process at once.
    action.sa_flags = SA_RESETHAND;
    for (int signal : endingSignals)
        sigaction(signal, &action, nullptr);
    // A display server that goes away is reported by the saver (Xlib's I/O
    // error handler, a failed Wayland read), not by a signal that ends the
    // process without a word.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    return record.pipeEnds[0];
}

int terminationSignal() { return record.signal; }

void drainTerminationPipe()
{
    char bytes[64];
    while (record.pipeEnds[0] >= 0 && read(record.pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
}

void endBySignalIfRequested()
{
    if (record.signal != 0)
        dieBy(record.signal);
}

} // namespace lumetra
