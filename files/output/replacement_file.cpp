#include "files/output/replacement_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/output/stale_temporaries.h"

namespace lumetra {
namespace {
constexpr int namesToTry = 100;

std::string errorText(int error) { return std::strerror(error); }

std::string interrupted() { return "interrupted by a signal"; }
} // namespace

ReplacementFile::ReplacementFile(const OutputPlace& where) : place(where)
{
    if (!place.problem.empty() || place.standardOutput) {
        fail(place.problem.empty() ? "standard output is not a file" : place.problem);
        return;
    }
    removeStaleTemporaries(place.folder, place.name);

    // The process id keeps writers apart; the number, a second replacement
    // by this process or a stale file of a process that had its id.
    const std::string stem = place.folder + "/" + temporaryPrefix(place.name) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < namesToTry && fd < 0; ++attempt) {
        temporary = stem + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            fail("no new file can be made in " + place.folder + ": " + errorText(errno));
            temporary.clear();
            return;
        }
    }
    if (fd < 0) {
        temporary.clear();
        fail("no free temporary name in " + place.folder);
        return;
    }
    // The lock tells a later writer that this temporary file is in use. It
    // waits out a writer that is looking at this new file as possibly stale;
    // without locks (some network file systems) the file is simply unmarked.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    keepOwnerAndMode();
}

ReplacementFile::~ReplacementFile()
{
    if (fd >= 0)
        ::close(fd);
    if (!committed && !temporary.empty())
        ::unlink(temporary.c_str());
}

bool ReplacementFile::fail(const std::string& why)
{
    if (failure.empty())
        failure = why;
    return false;
}

// Before any byte is written, so that a file kept from other users is never
// readable by them, not even as a temporary file.
bool ReplacementFile::keepOwnerAndMode()
{
    struct stat old {};
    struct stat made {};
    if (!place.exists || ::stat(place.file.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return true;
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
        // Root may give both; a member of the group may give the group.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither: they stay this user's, as for any file it makes.
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return fail("the new file cannot be given the old one's mode: " + errorText(errno));
    return true;
}

bool ReplacementFile::write(const void* bytes, std::size_t count)
{
    if (!failure.empty())
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        if (held.terminationPending())
            return fail(interrupted());
        const ssize_t put = ::write(fd, at, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return fail(errorText(errno));
        if (put == 0)
            return fail("the disk took no more bytes");
        at += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (!failure.empty())
        return false;
    if (::fsync(fd) != 0)
        return fail(errorText(errno));
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        return fail(errorText(errno));
    // The last moment at which a signal can still leave the old file.
    if (held.terminationPending())
        return fail(interrupted());
    if (::rename(temporary.c_str(), place.file.c_str()) != 0)
        return fail(errorText(errno));
    committed = true;
    // The rename itself lasts only once the folder is on disk; the file is in
    // place either way, so a failure here is not one of the replacement.
    const int folderFd = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool replaceFileWith(const OutputPlace& place, std::string_view bytes, std::string& problem)
{
    ReplacementFile file(place);
    const bool done = file.write(bytes.data(), bytes.size()) && file.commit();
    problem = file.problem();
    return done;
}

} // namespace lumetra
