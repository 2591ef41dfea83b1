/*
 * Checks a path as an output target and turns it into an OutputPlace, without creating or changing
 * anything on disk. findOutputPlace first sends the path through walkLinks, which follows links
 * one part at a time and asks linkRefusal about each, then examines what sits at the end, and last
 * has folderTakesFiles check the folder. The first obstacle ends the search with a phrase in
 * problem, so the other fields may be only partly filled then. The answer describes the disk at
 * the time of the call; nothing is held open or locked.
 */
#include "files/output/output_place.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace lumetra {
namespace {
std::string errorText(int error) { return std::strerror(error); }

// The mask drops the file type and keeps the set-id and sticky bits, so a st_mode of 0100444 reads
// "0444".
std::string octalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string linkTarget(const std::string& path)
{
    // readlink adds no terminating zero, so the string is built from the returned length. The text
    // only serves a message, so "?" stands in when the link cannot be read.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(length));
}

// A new file goes into the folder through a temporary file, so the folder
// itself must take new files.
bool folderTakesFiles(const std::string& folder, std::string& problem)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        problem = errno == ENOENT ? "its folder " + folder + " does not exist"
                                  : "its folder " + folder + " cannot be used: " + errorText(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        problem = folder + " is not a folder";
        return false;
    }
    // Making an entry in a folder takes both write and search permission. AT_EACCESS asks for the
    // effective user, the one that open() and rename() go by.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        problem = "no new file can be made in its folder " + folder + ": " + errorText(errno);
        return false;
    }
    return true;
}

// The parts of a path, last first, so that the next one is at the back.
void pushParts(const std::string& text, std::vector<std::string>& pending)
{
    std::vector<std::string> parts;
    // Empty parts are dropped, so "/usr//lib/" yields usr and lib, appended as lib, usr. Whether
    // the text began with a slash is lost here, so callers must look at that themselves.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t slash = std::min(text.find('/', start), text.size());
        if (slash > start)
            parts.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// The root already ends in a slash; without the special case its children would read "//name".
std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

constexpr long procSuperMagic = 0x9fa0; // the file system of /proc
constexpr int mostLinks = 40;            // as the kernel follows at most 40

// Why a link in folder may not be followed: empty when it may.
std::string linkRefusal(const std::string& link, const struct stat& linkStatus, const std::string& folder)
{
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) == 0 && system.f_type == procSuperMagic)
        return "it leads through " + link + ", the kernel's link to a process or to an open descriptor, not to "
               "a file in a folder";
    struct stat folderStatus {};
    // A folder that cannot be examined gives no ground for a refusal, so the link is followed.
    if (::stat(folder.c_str(), &folderStatus) != 0)
        return std::string();
    // As fs.protected_symlinks rules, whatever this machine sets it to.
    const bool shared = (folderStatus.st_mode & S_ISVTX) && (folderStatus.st_mode & S_IWOTH);
    // In a root-owned folder of mode 1777, user 1000 may follow links made by 1000 or by root, but
    // not one made by 1001.
    if (!shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid)
        return std::string();
    return "it leads through the symbolic link " + link + " of user " + std::to_string(linkStatus.st_uid) +
           " in the shared folder " + folder + " (sticky and writable by all), and such a link is followed "
           "only when this user or the folder's owner made it";
}
} // namespace

// Two variables carry the walk: done is the absolute, link-free path so far, and pending is a
// stack of the parts still to come, with the next at the back. On a refusal resolved stays empty,
// so callers must look at problem first.
LinkWalk walkLinks(const std::string& path)
{
    LinkWalk walk;
    std::vector<std::string> pending;
    std::string done = "/";
    if (path.empty() || path[0] != '/') {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) {
            // Without a current folder a relative path cannot be made absolute, so it is returned
            // as written and with no problem set.
            walk.resolved = path;
            return walk;
        }
        pushParts(here, pending);
    }
    {
        std::vector<std::string> given;
        pushParts(path, given);
        // The given parts go in front, which is underneath, so the current folder's parts are
        // taken first: in /a/b, the path c/d gives d, c, b, a.
        pending.insert(pending.begin(), given.begin(), given.end());
    }
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            done = parentFolder(done); // done holds no links, so its parent is its parent
            continue;
        }
        const std::string next = joined(done, part);
        struct stat status {};
        const bool there = ::lstat(next.c_str(), &status) == 0;
        if (!there || !S_ISLNK(status.st_mode)) {
            // Missing, or not to be looked into: the rest is taken as it stands.
            done = next;
            // Below a missing part or a non-folder there is nothing to look up, so even ".." is
            // kept literally: /a/gone/../x stays as it is if gone is missing.
            if (!there || !S_ISDIR(status.st_mode)) {
                while (!pending.empty()) {
                    done = joined(done, pending.back());
                    pending.pop_back();
                }
            }
            continue;
        }
        // The count runs over the whole walk, so a loop ends at the 41st link, but so does a long
        // chain without one.
        if (++links > mostLinks) {
            walk.problem = "it is a loop of symbolic links";
            return walk;
        }
        walk.problem = linkRefusal(next, status, done);
        if (!walk.problem.empty())
            return walk;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(next.c_str(), target, sizeof target);
        // readlink cuts a long target silently, so a completely filled buffer is treated as too
        // long.
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) {
            walk.problem = "its symbolic link " + next + " cannot be read: " + errorText(length < 0 ? errno : ENAMETOOLONG);
            return walk;
        }
        walk.throughLink = true;
        // done still names the folder that holds the link, which is where a relative target
        // starts; an absolute one starts again at the root.
        if (target[0] == '/')
            done = "/";
        // The target's parts go on top of what remains. With /a/l/x and l pointing to ../b, the
        // walk goes from /a to /, then /b, then /b/x.
        pushParts(std::string(target, static_cast<std::size_t>(length)), pending);
    }
    walk.resolved = done;
    return walk;
}

namespace {
} // namespace

// Meant for a mode already known not to be regular, since the last phrase catches whatever the
// tests above it do not.
std::string notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a FIFO (a named pipe), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string parentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

OutputPlace findOutputPlace(const std::string& path, StandardOutputName dash)
{
    OutputPlace place;
    if (path.empty()) {
        place.problem = "no file is named";
        return place;
    }
    // Where standard output is not allowed, "-" goes on as an ordinary file name.
    if (path == "-" && dash == StandardOutputName::Allowed) {
        place.standardOutput = true;
        // Binary bytes on a terminal are of no use to anyone.
        if (::isatty(STDOUT_FILENO))
            place.problem = "standard output is a terminal: redirect it, or name a file";
        return place;
    }

    // Every link on the way is one that open() would follow where shared
    // folders are protected.
    const LinkWalk walk = walkLinks(path);
    if (!walk.problem.empty()) {
        place.problem = walk.problem;
        return place;
    }
    struct stat status {};
    place.file = path;
    // lstat sees a link itself, so a dangling link is told apart from a missing file. ENOENT also
    // covers a missing folder, which folderTakesFiles reports at the end.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            place.problem = errorText(errno);
            return place;
        }
    } else {
        if (S_ISLNK(status.st_mode)) {
            // Replacing the resolved file leaves the link in place; renaming over the path as
            // given would replace the link itself.
            place.file = walk.resolved;
            if (::stat(place.file.c_str(), &status) != 0 && errno == ENOENT) {
                place.problem = "it is a symbolic link to " + linkTarget(path) + ", which does not exist";
                return place;
            }
        }
        if (::stat(place.file.c_str(), &status) != 0) {
            place.problem = errorText(errno);
            return place;
        }
        if (!S_ISREG(status.st_mode)) {
            place.problem = notAFile(status.st_mode);
            return place;
        }
        // Write protection is the owner's word, so it stands for root too.
        if ((status.st_mode & 0222) == 0) {
            place.problem = "it is read-only (mode " + octalMode(status.st_mode) + ")";
            return place;
        }
        // The replacement is a rename, which needs rights on the folder only, so the file's own
        // permissions count only because they are checked here.
        if (::faccessat(AT_FDCWD, place.file.c_str(), W_OK, AT_EACCESS) != 0) {
            place.problem = errno == EACCES ? "this user may not write it (mode " + octalMode(status.st_mode) + ")"
                                            : errorText(errno);
            return place;
        }
        place.exists = true;
    }

    place.folder = parentFolder(place.file);
    const std::size_t slash = place.file.rfind('/');
    place.name = slash == std::string::npos ? place.file : place.file.substr(slash + 1);
    // A missing path with a slash at its end, such as "new/", gets this far with an empty name.
    if (place.name.empty() || place.name == "." || place.name == "..") {
        place.problem = "it names a folder, not a file";
        return place;
    }
    // The result can be ignored because a failure also fills place.problem, which is what callers
    // test.
    folderTakesFiles(place.folder, place.problem);
    return place;
}

} // namespace lumetra
