#pragma once
// Where the tool's settings come from: the user's settings file (or the one that
// --settings names) loaded as the saver loads its key, or the initial values
// with --defaults; then the options on the command line.
#include <string>

#include "portable/tool/tool_options.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

// Loads into settings. Returns false only when no settings file can be named
// at all (no --settings, and neither XDG_CONFIG_HOME nor HOME is set); a
// missing or unreadable file is a missing key and gives the defaults.
bool loadToolSettings(const RunOptions& options, SaverSettings& settings, std::string& path, std::string& error);

} // namespace lumetra
