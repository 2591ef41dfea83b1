#pragma once
// Where the tool's settings come from: the user's settings file (or the one that
// --settings names) loaded as the saver loads its key, or the initial values
// with --defaults; then the options on the command line.
#include <string>

#include "portable/tool/tool_options.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

// The settings as the saver loads them, under the settings file's lock. A
// file that cannot be used, or no settings file at all (HOME unset or not an
// absolute path and no home folder to be found), gives the defaults, and one
// line on stderr says why. path is what was loaded, for the user.
SaverSettings loadToolSettings(const RunOptions& options, std::string& path);

} // namespace lumetra
