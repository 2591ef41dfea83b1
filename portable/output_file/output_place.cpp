#include "portable/output_file/output_place.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace {
std::string errorText(int error) { return std::strerror(error); }

std::string octalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string linkTarget(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(length));
}

// The link's final target; a phrase for the problem when there is none.
bool resolveLink(const std::string& path, std::string& target, std::string& problem)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved) {
        target = resolved;
        std::free(resolved);
        return true;
    }
    if (errno == ENOENT)
        problem = "it is a symbolic link to " + linkTarget(path) + ", which does not exist";
    else if (errno == ELOOP)
        problem = "it is a loop of symbolic links";
    else
        problem = "its symbolic link cannot be followed: " + errorText(errno);
    return false;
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
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        problem = "no new file can be made in its folder " + folder + ": " + errorText(errno);
        return false;
    }
    return true;
}
} // namespace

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
    if (path == "-" && dash == StandardOutputName::Allowed) {
        place.standardOutput = true;
        // Binary bytes on a terminal are of no use to anyone.
        if (::isatty(STDOUT_FILENO))
            place.problem = "standard output is a terminal: redirect it, or name a file";
        return place;
    }

    struct stat status {};
    place.file = path;
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            place.problem = errorText(errno);
            return place;
        }
    } else {
        if (S_ISLNK(status.st_mode) && !resolveLink(path, place.file, place.problem))
            return place;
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
    if (place.name.empty() || place.name == "." || place.name == "..") {
        place.problem = "it names a folder, not a file";
        return place;
    }
    folderTakesFiles(place.folder, place.problem);
    return place;
}

} // namespace lumetra
