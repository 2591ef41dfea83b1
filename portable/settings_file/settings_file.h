#pragma once
// The settings key of the portable build: a registry export file
// (settings.reg) that Windows' `reg import` reads as it stands, so settings
// move between the two builds. The file holds the section
// [HKEY_CURRENT_USER\software\vorlint\zelqa\Settings] with the eight values as
// "Name"=dword:XXXXXXXX lines; how the text is read is described in
// registry_text.h.
//
// - A missing file, one that cannot be read, one that is not a regular file
//   (a folder, say) and one without the section are a missing key: a load
//   then keeps its defaults and creates nothing.
// - A save rewrites the file with that one value changed and every other byte
//   kept (other values and sections, comments, unknown lines, encoding, line
//   ends). A new file is plain ASCII with the REGEDIT4 header. A file that is
//   not a registry export keeps all its lines below the header that the save
//   puts in front.
// - The new text goes to a temporary file in the same folder, which is synced
//   and then renamed over the old one (the folder is synced too), so a crash
//   or a full disk leaves either the old file or the new one, never a part.
//   A file that exists but cannot be read is never replaced.
// - A save through a symbolic link rewrites the file that the link points to
//   and keeps the link.
#include <string>

#include "settings/store/settings_store.h"

namespace lumetra {

class SettingsFileKey : public SettingsKey {
public:
    // An empty path is a key that never opens.
    explicit SettingsFileKey(std::string path);

    bool openExisting() override;
    // Also creates the file's folder and every missing folder above it.
    bool createOrOpen() override;
    bool readNumber(const char* name, std::uint32_t& number) override;
    // Rewrites the whole file at once; false when the file was left as it was.
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override;

    const std::string& path() const { return filePath; }

private:
    std::string filePath;
    bool isOpen = false;
    std::string fileBytes; // the file as it was read by the open
};

// Where the user's settings file lives.
struct SettingsPathLookup {
    // $XDG_CONFIG_HOME/lumetra/settings.reg, or ~/.config/lumetra/settings.reg
    // when that variable is unset, empty or not an absolute path. Empty when
    // no place could be found.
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
