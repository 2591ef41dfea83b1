#include "file_call_seam.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
lumetra::FileCallSeam seam;
bool armed = false;
bool failNextWrite = false;

template <typename Function>
Function realCall(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether the call goes ahead; false with errno set when it fails instead.
bool enter(const char* name)
{
    if (!armed)
        return true;
    const int index = seam.callCount++;
    if (seam.recording)
        seam.calls.emplace_back(name);
    if (failNextWrite && name[0] == 'w') {
        failNextWrite = false;
        errno = seam.error;
        return false;
    }
    if (index != seam.chosenCall)
        return true;
    switch (seam.action) {
    case lumetra::SeamAction::KillBefore:
        ::kill(::getpid(), SIGKILL);
        return true;
    case lumetra::SeamAction::SignalBefore:
        ::kill(::getpid(), seam.error);
        return true;
    case lumetra::SeamAction::Fail:
        errno = seam.error;
        return false;
    case lumetra::SeamAction::ShortWrite:
    case lumetra::SeamAction::PassThrough:
        return true;
    }
    return true;
}
} // namespace

namespace lumetra {
FileCallSeam& fileCallSeam() { return seam; }

void armFileCallSeam(SeamAction action, int chosenCall, int error, bool recording)
{
    seam = FileCallSeam{};
    seam.action = action;
    seam.chosenCall = chosenCall;
    seam.error = error;
    seam.recording = recording;
    failNextWrite = false;
    armed = true;
}

void disarmFileCallSeam() { armed = false; }
} // namespace lumetra

extern "C" {
int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    static auto real = realCall<int (*)(const char*, int, ...)>("open");
    if (!enter("open"))
        return -1;
    return real(path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count)
{
    static auto real = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    const int index = seam.callCount;
    if (!enter("write"))
        return -1;
    if (armed && seam.action == lumetra::SeamAction::ShortWrite && index == seam.chosenCall && count > 1) {
        failNextWrite = true;
        return real(fd, bytes, count / 2);
    }
    return real(fd, bytes, count);
}

int fsync(int fd)
{
    static auto real = realCall<int (*)(int)>("fsync");
    if (!enter("fsync"))
        return -1;
    return real(fd);
}

int close(int fd)
{
    static auto real = realCall<int (*)(int)>("close");
    if (!enter("close")) {
        // A failed close still releases the descriptor, as on Linux.
        const int error = errno;
        real(fd);
        errno = error;
        return -1;
    }
    return real(fd);
}

int flock(int fd, int operation)
{
    static auto real = realCall<int (*)(int, int)>("flock");
    if (!enter("flock"))
        return -1;
    return real(fd, operation);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    static auto real = realCall<int (*)(int, uid_t, gid_t)>("fchown");
    if (!enter("fchown"))
        return -1;
    return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode)
{
    static auto real = realCall<int (*)(int, mode_t)>("fchmod");
    if (!enter("fchmod"))
        return -1;
    return real(fd, mode);
}

int rename(const char* from, const char* to)
{
    static auto real = realCall<int (*)(const char*, const char*)>("rename");
    if (!enter("rename"))
        return -1;
    const int result = real(from, to);
    if (result == 0 && armed)
        seam.renamed = true;
    return result;
}

int unlink(const char* path)
{
    static auto real = realCall<int (*)(const char*)>("unlink");
    if (!enter("unlink"))
        return -1;
    return real(path);
}

int mkdir(const char* path, mode_t mode)
{
    static auto real = realCall<int (*)(const char*, mode_t)>("mkdir");
    if (!enter("mkdir"))
        return -1;
    return real(path, mode);
}
}
