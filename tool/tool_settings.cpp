/*
 * Picks the settings file for a command, loads it, and tells the user on stderr when the defaults
 * stand in for it. loadToolSettings drives the rest: it gets a path or a note from
 * findToolSettingsPath, takes the lock, loads through the key and then asks the key what went
 * wrong. Changes asked for by other options are left to applySettingsOptions.
 */
#include "tool/tool_settings.h"

#include <cstdio>

#include "files/settings/settings_file.h"
#include "files/settings/settings_folder.h"
#include "settings/store/settings_store.h"

namespace lumetra {

ToolSettingsPath findToolSettingsPath(const std::optional<std::string>& named)
{
    ToolSettingsPath found;
    if (!named) {
        SettingsPathLookup lookup = lookUpSettingsPath();
        found.path = lookup.path;
        // A note can come with a usable path; loadToolSettings prints it only when the path is
        // empty.
        found.note = lookup.note;
        return found;
    }
    const std::string problem = pathLengthProblem(*named);
    if (!problem.empty()) {
        // The full stop matters: loadToolSettings prints "The defaults apply" straight after the
        // note.
        found.note = *named + ": " + problem + ".";
        found.refused = true;
        return found;
    }
    found.path = *named;
    return found;
}

bool sayIfBusy(const SettingsFileLock& lock, const std::string& path, const char* consequence)
{
    if (lock.busy())
        std::fprintf(stderr, "lumetra: %s: %s; %s\n", path.c_str(), lock.problem().c_str(), consequence);
    return lock.busy();
}

void sayNotUsed(const std::string& path, const std::string& problem, const char* consequence)
{
    std::fprintf(stderr, "lumetra: %s: not used: %s; %s\n", path.c_str(), problem.c_str(), consequence);
}

SaverSettings loadToolSettings(const RunOptions& options, std::string& path)
{
    if (options.defaults) {
        path = "(none: --defaults)";
        return SaverSettings{};
    }
    const ToolSettingsPath found = findToolSettingsPath(options.settingsFile);
    if (found.path.empty()) {
        std::fprintf(stderr, "lumetra: %s The defaults apply%s.\n", found.note.c_str(),
                     found.refused ? "" : " (name a file with --settings FILE)");
        path = "(none)";
        return SaverSettings{};
    }
    path = found.path;
    // Lives until the return, so it spans the whole load; a busy lock is reported but does not
    // stop the reading.
    const SettingsFileLock lock(path, SettingsLockKind::Reading);
    sayIfBusy(lock, path, "it is read as it stands");
    SettingsFileKey key(path);
    const SaverSettings settings = loadSettings(key);
    if (!key.problem().empty())
        sayNotUsed(path, key.problem(), "the defaults apply");
    else if (options.settingsFile && key.foundNoFile())
        std::fprintf(stderr, "lumetra: %s: no such file; the defaults apply\n", path.c_str());
    return settings;
}

} // namespace lumetra
