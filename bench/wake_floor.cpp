// lumetra_wake_floor RATE [SEGMENT]: the least that a program woken RATE times
// a second to send a frame's requests can cost, the floor beside which the
// live saver is measured. Each wake-up is what the saver's loop cannot do
// without: a ppoll that times out at the next tick of a monotonic clock (late
// ticks skipped, as the saver skips them), a write of 600 bytes to a Unix
// socket (a tick's requests) and a read of 32 (one event). A second process
// at the other end reads the bytes and answers each write with 32; only the
// first one's CPU time is the floor. It runs until it is killed.
//
// Given the id of a System V shared-memory segment, it first attaches it and
// writes every page of it, as the live saver writes its frame, and keeps it
// attached until it is killed: the floor of an exit that has to unmap a
// frame's pages. Whoever made the segment holds it too, as the X server holds
// the saver's, so that this process only unmaps the pages and never frees them.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The other end: takes the requests and answers each with an event.
[[noreturn]] void serve(int fd)
{
    char requests[4096];
    const char event[32] = {};
    for (;;) {
        const ssize_t got = read(fd, requests, sizeof requests);
        if (got <= 0)
            _exit(0);
        for (ssize_t done = 0; done < got; done += 600)
            if (write(fd, event, sizeof event) != static_cast<ssize_t>(sizeof event))
                _exit(0);
    }
}
} // namespace

int main(int argc, char** argv)
{
    const long rate = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    char* end = nullptr;
    const long segment = argc > 2 ? std::strtol(argv[2], &end, 10) : -1;
    if (rate < 1 || rate > 100000 || argc > 3 || (argc > 2 && (*end != '\0' || segment < 0))) {
        std::fprintf(stderr, "usage: lumetra_wake_floor RATE [SEGMENT] (wake-ups per second, a shared-memory id)\n");
        return 2;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return 1;
    if (fork() == 0) {
        close(ends[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        serve(ends[1]);
    }
    close(ends[1]);
    const int fd = ends[0];
    // After the fork, so that only this process holds the pages.
    if (segment >= 0) {
        shmid_ds about{};
        if (shmctl(static_cast<int>(segment), IPC_STAT, &about) != 0)
            return 1;
        void* pages = shmat(static_cast<int>(segment), nullptr, 0);
        if (pages == reinterpret_cast<void*>(-1))
            return 1;
        std::memset(pages, 0x40, about.shm_segsz);
    }
    const std::int64_t period = 1000000000 / rate;
    char requests[600] = {};
    char event[32];
    std::int64_t next = nowNs() + period;
    for (;;) {
        const std::int64_t left = next - nowNs();
        timespec timeout{};
        if (left > 0) {
            timeout.tv_sec = static_cast<time_t>(left / 1000000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000000);
        }
        pollfd wait{fd, 0, 0};
        ppoll(&wait, 1, &timeout, nullptr);
        next += period;
        const std::int64_t now = nowNs();
        if (next <= now)
            next = now + period;
        if (write(fd, requests, sizeof requests) != static_cast<ssize_t>(sizeof requests))
            return 1;
        if (read(fd, event, sizeof event) <= 0)
            return 1;
    }
}
