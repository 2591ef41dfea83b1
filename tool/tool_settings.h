#pragma once
// Where the tool's settings come from: the user's settings file (or the one that
// --settings names) loaded as the saver loads its key, or the initial values
// with --defaults; then the options on the command line. The lookup of the
// file, its lock and what the user is told of them are the same for every
// command, the configuration dialog's included.
#include <optional>
#include <string>

#include "files/settings/settings_lock.h"
#include "tool/tool_options.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct ToolSettingsPath {
    std::string path; // empty when there is none
    // Why there is none, or the lookup's note: one or two sentences for the user.
    std::string note;
    bool refused = false; // --settings named a path that the system cannot take
};

// The file that --settings names, or the user's own settings file. A named
// path longer than the system takes is refused before anything is made.
ToolSettingsPath findToolSettingsPath(const std::optional<std::string>& named);

// Says on stderr, when the lock is busy, that the settings are busy and then
// what follows from it ("nothing saved"); true when busy.
bool sayIfBusy(const SettingsFileLock& lock, const std::string& path, const char* consequence);

// Says on stderr that the file was not used, why, and what follows from it.
void sayNotUsed(const std::string& path, const std::string& problem, const char* consequence);

// The settings as the saver loads them, under the settings file's lock. A
// file that cannot be used, or no settings file at all (HOME unset or not an
// absolute path and no home folder to be found), gives the defaults, and one
// line on stderr says why; so does a file that --settings names and that does
// not exist (the user's own missing file is the first run, and says nothing).
// path is what was loaded, for the user.
SaverSettings loadToolSettings(const RunOptions& options, std::string& path);

} // namespace lumetra
