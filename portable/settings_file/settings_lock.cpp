#include "portable/settings_file/settings_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "portable/output_file/output_place.h"
#include "portable/settings_file/settings_folder.h"

namespace lumetra {
namespace {
constexpr std::chrono::milliseconds firstPause{1};
constexpr std::chrono::milliseconds longestPause{50};

// A load creates nothing, so it locks only a lock file that a change made;
// before the first change there is nothing to be kept apart from.
int openLockFile(const std::string& path, SettingsLockKind kind)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    if (kind == SettingsLockKind::Reading)
        return ::open(path.c_str(), O_RDONLY | flags);
    std::string ignored;
    makeFolders(parentFolder(path), ignored);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    // A lock file made by another user may be only readable; an flock needs no more.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | flags);
    return fd;
}
} // namespace

std::string settingsLockPath(const std::string& settingsPath)
{
    std::string file = settingsPath;
    struct stat status {};
    if (::lstat(settingsPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        if (char* resolved = ::realpath(settingsPath.c_str(), nullptr)) {
            file = resolved;
            std::free(resolved);
        }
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
    const int candidate = openLockFile(lockPath, kind);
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
