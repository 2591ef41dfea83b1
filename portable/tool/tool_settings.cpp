#include "portable/tool/tool_settings.h"

#include "portable/settings_file/settings_file.h"
#include "settings/store/settings_store.h"

namespace lumetra {

bool loadToolSettings(const RunOptions& options, SaverSettings& settings, std::string& path, std::string& error)
{
    settings = SaverSettings{};
    if (options.defaults) {
        path = "(none: --defaults)";
        return true;
    }
    if (!options.settingsFile.empty()) {
        path = options.settingsFile;
    } else {
        SettingsPathLookup lookup = lookUpSettingsPath();
        if (lookup.path.empty()) {
            error = "no settings file: " + lookup.note + " (name one with --settings FILE, or use --defaults)";
            return false;
        }
        path = lookup.path;
    }
    SettingsFileKey key(path);
    settings = loadSettings(key);
    return true;
}

} // namespace lumetra
