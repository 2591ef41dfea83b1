#include "portable/settings_file/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "portable/settings_file/registry_text.h"

namespace lumetra {
namespace {
// Far beyond any settings file; a bigger one is not read, and so never
// replaced.
constexpr std::size_t largestSettingsFile = 16u << 20;

enum class FileState { Read, Missing, Unusable };

FileState readWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    if (path.empty())
        return FileState::Unusable;
    // Non-blocking, so that a FIFO in place of the file cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Unusable;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<unsigned long long>(status.st_size) > largestSettingsFile) {
        ::close(fd);
        return FileState::Unusable;
    }
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > largestSettingsFile) {
            ::close(fd);
            bytes.clear();
            return FileState::Unusable;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return FileState::Read;
}

std::string parentFolder(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool isFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates the folder and every missing folder above it.
bool makeFolders(const std::string& folder)
{
    if (isFolder(folder))
        return true;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return isFolder(folder);
}

// The file that a save replaces: the target of a symbolic link, so that the
// link itself survives.
bool fileToReplace(const std::string& path, std::string& target)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        target = path;
        return true;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false; // a dangling link: where the file should go is unclear
    target = resolved;
    std::free(resolved);
    return true;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Replaces the file with the bytes in one step: a temporary file beside it is
// written, synced and renamed over it. Any failure leaves the old file as it
// was and removes the temporary one.
bool replaceFile(const std::string& path, const std::string& bytes)
{
    std::string target;
    if (!fileToReplace(path, target))
        return false;
    const std::string folder = parentFolder(target);
    const std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);

    std::string temporary;
    int fd = -1;
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100 && fd < 0; ++tries) {
        temporary = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The new file keeps the old one's permissions.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        ::fchmod(fd, status.st_mode & 07777);

    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string accountHomeFolder(std::string& userName)
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return std::string();
    userName = found->pw_name ? found->pw_name : "";
    return found->pw_dir;
}
} // namespace

SettingsFileKey::SettingsFileKey(std::string path) : filePath(std::move(path)) {}

bool SettingsFileKey::openExisting()
{
    close();
    if (readWholeFile(filePath, fileBytes) != FileState::Read ||
        !holdsRegistrySection(decodeRegistryText(fileBytes), settingsSectionName())) {
        fileBytes.clear();
        return false;
    }
    isOpen = true;
    return true;
}

bool SettingsFileKey::createOrOpen()
{
    close();
    if (filePath.empty() || !makeFolders(parentFolder(filePath)))
        return false;
    // A file that is there but cannot be read would be lost by a rewrite.
    if (readWholeFile(filePath, fileBytes) == FileState::Unusable)
        return false;
    isOpen = true;
    return true;
}

bool SettingsFileKey::readNumber(const char* name, std::uint32_t& number)
{
    return isOpen && findRegistryDword(decodeRegistryText(fileBytes), settingsSectionName(), name, number);
}

bool SettingsFileKey::writeNumber(const char* name, std::uint32_t number)
{
    if (!isOpen)
        return false;
    RegistryText text = decodeRegistryText(fileBytes);
    setRegistryDword(text, settingsSectionName(), name, number);
    std::string bytes = encodeRegistryText(text);
    if (!replaceFile(filePath, bytes))
        return false;
    fileBytes = std::move(bytes);
    return true;
}

void SettingsFileKey::close()
{
    isOpen = false;
    fileBytes.clear();
}

SettingsPathLookup lookUpSettingsPath()
{
    const char* const tail = "/lumetra/settings.reg";
    SettingsPathLookup lookup;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') {
        lookup.path = withoutTrailingSlashes(configHome) + tail;
        return lookup;
    }
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    if (configHome && configHome[0])
        lookup.note = "XDG_CONFIG_HOME is not an absolute path and is ignored. ";
    const char* home = std::getenv("HOME");
    std::string userName;
    std::string accountHome;
    if (home && home[0]) {
        lookup.path = withoutTrailingSlashes(home) + "/.config" + tail;
    } else if (!(accountHome = accountHomeFolder(userName)).empty()) {
        lookup.path = withoutTrailingSlashes(accountHome) + "/.config" + tail;
        lookup.note += "HOME is not set; using the home folder of user " + userName + " (" + accountHome + ").";
    } else {
        lookup.note += "No settings file: neither XDG_CONFIG_HOME nor HOME is set and the user account has "
                       "no home folder.";
    }
    while (!lookup.note.empty() && lookup.note.back() == ' ')
        lookup.note.pop_back();
    return lookup;
}

std::string defaultSettingsPath() { return lookUpSettingsPath().path; }

} // namespace lumetra
