#include "files/settings/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/output/output_place.h"
#include "files/output/replacement_file.h"
#include "files/settings/registry_text.h"
#include "files/settings/settings_folder.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
std::string sizeLimitText() { return std::to_string(settingsFileSizeLimit >> 20) + " MiB"; }

// Why an open of the file failed, as a phrase that follows the path.
std::string openProblem(const std::string& path, int error)
{
    switch (error) {
    case ELOOP:
    case ENOENT: {
        // Only a link gets here with ENOENT: a dangling one, or a loop.
        const std::string link = findOutputPlace(path).problem;
        return link.empty() ? std::strerror(error) : link;
    }
    case EACCES: return std::string("this user may not read it (") + std::strerror(error) + ")";
    case ENOTDIR: return "a part of its path is not a folder";
    default: return std::strerror(error);
    }
}

std::string noHeader()
{
    return "its first line is not a registry header (REGEDIT4 or Windows Registry Editor Version 5.00)";
}

std::string tooLarge(unsigned long long size)
{
    return "it is " + std::to_string(size) + " bytes, more than the " + sizeLimitText() +
           " that a settings file may hold";
}

// The values that the store reads, all found by the one scan of an open.
const std::vector<std::string>& storedNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (StoredValue value : storedValuesInLoadOrder)
            all.emplace_back(storedValueName(value));
        return all;
    }();
    return names;
}

// The index of a stored value's name, matched as the registry matches names.
std::optional<std::size_t> storedIndexOf(const char* name)
{
    StoredValue value;
    if (!storedValueFromName(name, value))
        return std::nullopt;
    for (std::size_t i = 0; i < storedNames().size(); ++i) {
        if (storedValuesInLoadOrder[i] == value)
            return i;
    }
    return std::nullopt;
}

bool isLink(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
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

bool SettingsFileKey::note(const std::string& why)
{
    if (firstProblem.empty())
        firstProblem = why;
    return false;
}

SettingsFileKey::ReadResult SettingsFileKey::readFile()
{
    if (!haveReading) {
        readProblem.clear();
        readResult = readFileOnce(readProblem);
        haveReading = true;
    }
    if (readResult == ReadResult::Unusable)
        note(readProblem);
    return readResult;
}

SettingsFileKey::ReadResult SettingsFileKey::readFileOnce(std::string& why)
{
    // A link is followed only where open() would follow it in a protected
    // shared folder, and never into an open descriptor (/dev/stdin).
    if (const LinkWalk walk = walkLinks(filePath); !walk.problem.empty()) {
        why = walk.problem;
        return ReadResult::Unusable;
    }
    // Non-blocking, so that a FIFO in place of the file cannot hang the open.
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !isLink(filePath)) {
            text = decodeRegistryText(std::string());
            sections.clear();
            storedNumbers.assign(storedNames().size(), std::nullopt);
            return ReadResult::Missing;
        }
        why = openProblem(filePath, error);
        return ReadResult::Unusable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        why = notAFile(status.st_mode);
    else if (static_cast<unsigned long long>(status.st_size) > settingsFileSizeLimit)
        why = tooLarge(static_cast<unsigned long long>(status.st_size));
    if (!why.empty()) {
        ::close(fd);
        return ReadResult::Unusable;
    }
    // Read straight into a buffer of the file's size (one byte more shows the
    // end); a file that grows meanwhile is read up to the limit and no
    // further. These bytes are all that the key decides from.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > settingsFileSizeLimit) {
                why = tooLarge(have);
                break;
            }
            bytes.resize(std::min(bytes.size() * 2, settingsFileSizeLimit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (!why.empty())
        return ReadResult::Unusable;
    bytes.resize(have);
    text = decodeRegistryText(std::move(bytes));
    sections = findRegistrySection(text, settingsSectionName());
    storedNumbers = findRegistryDwordsIn(text, sections, storedNames());
    return ReadResult::Read;
}

bool SettingsFileKey::openExisting()
{
    close();
    if (filePath.empty())
        return note("no settings file is named");
    if (readFile() != ReadResult::Read)
        return false;
    if (!text.undecodable.empty())
        return note(text.undecodable);
    if (!text.hasHeader) {
        // An empty file is a new one; anything else was meant as something.
        if (!text.bytes.empty())
            note(noHeader());
        return false;
    }
    isOpen = !sections.empty();
    return isOpen;
}

bool SettingsFileKey::createOrOpen()
{
    close();
    if (filePath.empty())
        return note("no settings file is named");
    std::string why;
    if (!makeFolders(parentFolder(filePath), why))
        return note(why);
    // A file that is there but cannot be read would be lost by a rewrite.
    if (readFile() == ReadResult::Unusable)
        return false;
    // Nor is anything written into bytes that were not understood.
    if (!text.undecodable.empty())
        return note(text.undecodable);
    // Nor into a text that a load refuses: it was meant as something else.
    if (!text.hasHeader && !text.bytes.empty())
        return note(noHeader());
    const OutputPlace place = findOutputPlace(filePath);
    if (!place.problem.empty())
        return note(place.problem);
    isOpen = true;
    return true;
}

bool SettingsFileKey::readNumber(const char* name, std::uint32_t& number)
{
    if (!isOpen)
        return false;
    const std::optional<std::size_t> stored = storedIndexOf(name);
    if (!stored)
        return findRegistryDwordIn(text, sections, name, number);
    if (storedNumbers[*stored])
        number = *storedNumbers[*stored];
    return storedNumbers[*stored].has_value();
}

bool SettingsFileKey::writeNumber(const char* name, std::uint32_t number)
{
    if (!isOpen)
        return false;
    RegistryText changed = text;
    if (!setRegistryDword(changed, settingsSectionName(), name, number))
        return note(changed.undecodable);
    if (changed.bytes.size() > settingsFileSizeLimit)
        return note("the save would make it larger than the " + sizeLimitText() + " that a settings file may hold");
    std::string why;
    if (!replaceFileWith(findOutputPlace(filePath), changed.bytes, why))
        return note(why);
    text = std::move(changed);
    sections = findRegistrySection(text, settingsSectionName());
    storedNumbers = findRegistryDwordsIn(text, sections, storedNames());
    readResult = ReadResult::Read;
    return true;
}

void SettingsFileKey::close() { isOpen = false; }

void SettingsFileKey::reload() { haveReading = false; }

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
    if (home && home[0] == '/') {
        lookup.path = withoutTrailingSlashes(home) + "/.config" + tail;
    } else if (home && home[0]) {
        // A relative HOME would name a folder below wherever the program
        // happens to start; no other folder is guessed in its place.
        lookup.note += "No settings file: HOME is not an absolute path and is ignored.";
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
