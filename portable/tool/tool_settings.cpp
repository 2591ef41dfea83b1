#include "portable/tool/tool_settings.h"

#include <cstdio>

#include "portable/settings_file/settings_file.h"
#include "portable/settings_file/settings_lock.h"
#include "settings/store/settings_store.h"

namespace lumetra {

SaverSettings loadToolSettings(const RunOptions& options, std::string& path)
{
    if (options.defaults) {
        path = "(none: --defaults)";
        return SaverSettings{};
    }
    if (options.settingsFile) {
        path = *options.settingsFile;
    } else {
        SettingsPathLookup lookup = lookUpSettingsPath();
        if (lookup.path.empty()) {
            std::fprintf(stderr, "lumetra: %s The defaults apply (name a file with --settings FILE).\n",
                         lookup.note.c_str());
            path = "(none)";
            return SaverSettings{};
        }
        path = lookup.path;
    }
    const SettingsFileLock lock(path, SettingsLockKind::Reading);
    if (lock.busy())
        std::fprintf(stderr, "lumetra: %s: %s; it is read as it stands\n", path.c_str(), lock.problem().c_str());
    SettingsFileKey key(path);
    const SaverSettings settings = loadSettings(key);
    if (!key.problem().empty())
        std::fprintf(stderr, "lumetra: %s: not used: %s; the defaults apply\n", path.c_str(), key.problem().c_str());
    return settings;
}

} // namespace lumetra
