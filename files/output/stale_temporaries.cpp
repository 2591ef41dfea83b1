#include "files/output/stale_temporaries.h"

#include <ctime>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace {
// Long enough that no save in progress looks stale: a writer writes and
// syncs its temporary file within seconds, and holds its lock meanwhile.
constexpr std::time_t staleAfterSeconds = 60;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void removeIfStale(int folderFd, const char* entry, std::time_t now)
{
    const int fd = ::openat(folderFd, entry, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat opened {};
    struct stat named {};
    // The lock first: a writer that holds it is alive, however old its file.
    // The age is read after the lock, so a writer that finished meanwhile
    // shows the time of its last write.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_mtime + staleAfterSeconds < now &&
        ::fstatat(folderFd, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
        ::unlinkat(folderFd, entry, 0);
    ::close(fd);
}
} // namespace

std::string temporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const std::string prefix = temporaryPrefix(name);
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::string_view(entry->d_name).starts_with(prefix))
            removeIfStale(::dirfd(listing), entry->d_name, now);
    }
    ::closedir(listing);
}

} // namespace lumetra
