#include "files/settings/settings_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/output/output_place.h"
#include "files/settings/settings_folder.h"

namespace lumetra {
namespace {
constexpr std::chrono::milliseconds firstPause{1};
constexpr std::chrono::milliseconds longestPause{50};

// A load creates nothing, so it locks only a lock file that a change made;
// before the first change there is nothing to be kept apart from. Whatever
// sits there is looked at before it is opened, and opened without waiting,
// so that a FIFO or a device cannot hang the open. What is not a regular
// file (a link included) sets why and gives -1.
int openLockFile(const std::string& path, SettingsLockKind kind, std::string& why)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    struct stat status {};
    const bool there = ::lstat(path.c_str(), &status) == 0;
    if (there && !S_ISREG(status.st_mode)) {
        why = S_ISLNK(status.st_mode) ? std::string("it is a symbolic link, not a file") : notAFile(status.st_mode);
        return -1;
    }
    int fd = -1;
    if (kind == SettingsLockKind::Reading) {
        fd = ::open(path.c_str(), O_RDONLY | flags);
    } else {
        std::string ignored;
        makeFolders(parentFolder(path), ignored);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
        // A lock file made by another user may be only readable; an flock needs no more.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.c_str(), O_RDONLY | flags);
    }
    // It may have been replaced between the look and the open.
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        why = notAFile(status.st_mode);
        ::close(fd);
        return -1;
    }
    if (fd < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO) && ::lstat(path.c_str(), &status) == 0)
        why = S_ISLNK(status.st_mode) ? std::string("it is a symbolic link, not a file") : notAFile(status.st_mode);
    return fd;
}
} // namespace

std::string settingsLockPath(const std::string& settingsPath)
{
    std::string file = settingsPath;
    struct stat status {};
    if (::lstat(settingsPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        const LinkWalk walk = walkLinks(settingsPath);
        if (walk.problem.empty())
            file = walk.resolved;
    }
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return parentFolder(file) + "/." + name + ".lock";
}

SettingsFileLock::SettingsFileLock(const std::string& settingsPath, SettingsLockKind kind,
                                   std::chrono::milliseconds patience)
{
    if (settingsPath.empty())
        return;
    const std::string lockPath = settingsLockPath(settingsPath);
    std::string notALockFile;
    const int candidate = openLockFile(lockPath, kind, notALockFile);
    if (!notALockFile.empty()) {
        // Nothing can be held there, so no change is safe from another's.
        busyText = "the settings are busy: " + lockPath + ", where their lock is kept, is no lock file: " +
                   notALockFile;
        return;
    }
    if (candidate < 0)
        return;
    const int operation = (kind == SettingsLockKind::Changing ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds pause = firstPause;
    int failure = 0;
    for (;;) {
        if (::flock(candidate, operation) == 0) {
            fd = candidate;
            return;
        }
        failure = errno;
        if (failure == EINTR)
            continue;
        const auto now = std::chrono::steady_clock::now();
        if (failure != EWOULDBLOCK || now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, longestPause);
    }
    // Without locks on this file system (ENOLCK) the work goes on unlocked.
    if (failure == EWOULDBLOCK) {
        const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(patience).count();
        char waited[32];
        std::snprintf(waited, sizeof waited, "%.3g", seconds);
        busyText = std::string("the settings are busy: another process held ") + lockPath + " for all the " +
                   waited + " seconds that this one waited";
    }
    ::close(candidate);
}

SettingsFileLock::~SettingsFileLock()
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace lumetra
