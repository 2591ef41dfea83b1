#pragma once
// The settings key of the Linux build: a registry export file
// (settings.reg) that Windows' `reg import` reads as it stands, so settings
// move between the two builds. The file holds the section
// [HKEY_CURRENT_USER\software\vorlint\zelqa\Settings] with the eight values as
// "Name"=dword:XXXXXXXX lines; how the text is read is described in
// registry_text.h.
//
// - A missing file is a missing key: a load keeps its defaults and creates
//   nothing. So is a file that cannot be used (one that cannot be read, is
//   not a regular file, is larger than settingsFileSizeLimit, is in no form
//   that is read, has no header, or is reached through a link that is not
//   followed), and problem() then says why.
// - The key reads the file once, at its first open, from one descriptor, and
//   every later open and save of the key decides from those bytes (and from
//   what its own saves wrote), so that a file that changes during a load
//   cannot give half of one text and half of another; reload() makes the
//   next open read the file again.
// - A save rewrites the file with that one value changed and every other byte
//   kept (other values and sections, comments, unknown lines, encoding, line
//   ends). A new file is plain ASCII with the REGEDIT4 header.
// - A save never writes into a file it cannot use: one that a load refuses
//   (it cannot be read, is in no form that is read, or is a text without a
//   registry header, which was meant as something else), one that is
//   write-protected (no write bit in its mode, even for root) or not
//   writable by this user, or one that would grow past the size limit.
//   problem() says why.
// - The new text goes to a temporary file in the same folder, which is synced
//   and then renamed over the old one (the folder is synced too), so a crash,
//   a signal or a full disk leaves either the old file or the new one, never
//   a part; the new file keeps the old one's mode, owner and group
//   (files/output). Temporary files that killed saves left behind are
//   removed by a later save once they are a minute old.
// - A save through a symbolic link rewrites the file that the link points to
//   and keeps the link. A link is followed, by a load and by a save, only
//   where open() would follow it in a protected shared folder (see
//   walkLinks in files/output/output_place.h).
// - Loads and changes of several processes are kept apart by the lock in
//   settings_lock.h, which the tool holds around them.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/settings/registry_text.h"
#include "settings/store/settings_store.h"

namespace lumetra {

// The largest settings file that is read: far beyond any real one (an export
// of the whole of a user's registry is some tens of megabytes; the saver's
// own key is under 300 bytes). A bigger file is not used, and never replaced.
constexpr std::size_t settingsFileSizeLimit = std::size_t{16} << 20;

class SettingsFileKey : public SettingsKey {
public:
    // An empty path is a key that never opens.
    explicit SettingsFileKey(std::string path);

    // A load opens the key once for each value; the first open reads and
    // scans the file (all eight of the store's values at once), and the
    // others use that reading.
    bool openExisting() override;
    // Also creates the file's folder and every missing folder above it.
    bool createOrOpen() override;
    bool readNumber(const char* name, std::uint32_t& number) override;
    // Rewrites the whole file at once; false when the file was left as it was.
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override;
    // The next open reads the file again, as a new key would.
    void reload();

    const std::string& path() const { return filePath; }

    // Why the file was not used by an open or not written by a save, as a
    // phrase that follows the path ("it is a folder"): the first such reason
    // since the key was made or since clearProblem. Empty when all went well;
    // a missing file, a file without the section and an empty file are no
    // problem.
    const std::string& problem() const { return firstProblem; }
    // Whether the last reading found nothing at the path: a missing key, and
    // no problem, but worth saying when the user named the file.
    bool foundNoFile() const { return haveReading && readResult == ReadResult::Missing; }
    void clearProblem() { firstProblem.clear(); }

private:
    enum class ReadResult { Read, Missing, Unusable };

    // The key's one reading of the file: made at the first open since the
    // key was made or reloaded; an unusable file notes its reason again.
    ReadResult readFile();
    ReadResult readFileOnce(std::string& why);
    bool note(const std::string& why);

    std::string filePath;
    bool isOpen = false;
    bool haveReading = false;
    ReadResult readResult = ReadResult::Missing;
    std::string readProblem;            // why the reading is unusable
    RegistryText text;                  // the file as it was read, with the key's own saves
    std::vector<RegistrySpan> sections; // where text holds the settings section
    // What the section holds under the eight names that the store reads, in
    // storedValuesInLoadOrder's order, from the same scan.
    std::vector<std::optional<std::uint32_t>> storedNumbers;
    std::string firstProblem;
};

// Where the user's settings file lives.
struct SettingsPathLookup {
    // $XDG_CONFIG_HOME/lumetra/settings.reg, or ~/.config/lumetra/settings.reg
    // when that variable is unset, empty or not an absolute path. Empty when
    // no place could be found; a HOME that is not an absolute path is ignored
    // and gives no place, as a relative XDG_CONFIG_HOME is ignored.
    std::string path;
    // Empty in the usual case; otherwise one sentence for the user: which
    // fallback was taken (HOME unset: the home folder of the user's account),
    // or why there is no path.
    std::string note;
};
SettingsPathLookup lookUpSettingsPath();

// lookUpSettingsPath().path: empty when no place could be found.
std::string defaultSettingsPath();

} // namespace lumetra
