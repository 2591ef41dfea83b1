#pragma once
// An advisory lock that keeps lumetra processes from mixing their work on one
// settings file: a load holds it shared, so that it reads the eight values of
// one save and not half of the next; a change (the configuration dialog's
// OK, with the load that it starts from) holds it alone, so that two of them
// never lose each other's values. It is an flock on a lock file beside the
// settings file (".settings.reg.lock"), never on the settings file itself,
// which each save replaces. The lock file stays, empty; the lock goes with the
// process that held it, however that process ends.
//
// Each value is still written in its own transaction inside the lock, as the
// store writes it; the lock only orders whole loads and changes.
#include <chrono>
#include <string>

namespace lumetra {

enum class SettingsLockKind {
    Reading,  // shared: many loads at once; creates nothing, so before the first change it holds nothing
    Changing, // alone; makes the lock file, and the settings file's folder when it is missing
};

// How long a second process waits for the lock before it gives up and says
// the settings are busy. A change holds the lock for milliseconds.
constexpr std::chrono::milliseconds settingsLockPatience{3000};

// The lock file of a settings file: beside the file that a save writes (a
// symbolic link's target), so every name of one file shares one lock.
std::string settingsLockPath(const std::string& settingsPath);

class SettingsFileLock {
public:
    // Waits up to patience for the lock. Where there is no lock file to
    // read or none can be made (a folder that takes no files, which takes no
    // save either), or the file system has no locks, nothing is held and
    // nothing is busy. Something at the lock file's place that is not a
    // regular file (a FIFO, a folder, a device, a link) is busy at once.
    SettingsFileLock(const std::string& settingsPath, SettingsLockKind kind,
                     std::chrono::milliseconds patience = settingsLockPatience);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool held() const { return fd >= 0; }
    // Another process held the lock for the whole wait.
    bool busy() const { return !busyText.empty(); }
    // Why the lock is not held when busy, as a phrase that follows the
    // settings file's path; empty otherwise.
    const std::string& problem() const { return busyText; }

private:
    int fd = -1;
    std::string busyText;
};

} // namespace lumetra
