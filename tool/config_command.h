#pragma once
// `lumetra config`: the configuration dialog without a window. With no changes
// it lists the controls as the dialog shows them when it opens; with changes it
// does what a user does in the dialog (Select All or None first, then the
// boxes, then each number as a box's whole text) and presses OK.
#include <optional>
#include <string>

#include "tool/tool_options.h"

namespace CLI {
class App;
}

namespace lumetra {

struct ConfigOptions {
    std::optional<std::string> settingsFile; // not given: the user's own settings file
    // The text each number box is given; unset: the box is left as it opened.
    std::optional<std::string> imagesPerSec, objectSize, endDelay;
    // As `lumetra render` takes them; unset: those boxes are left as they opened.
    ChoiceTexts choices;
    bool connectDots = false, noConnectDots = false;
    bool selectAll = false, selectNone = false;
};

void addConfigOptions(CLI::App& command, ConfigOptions& options);

// The exit status: 0 done, 1 the settings file could not be named or written,
// 2 a bad option or a number that its box refuses (nothing saved then).
int configCommand(const ConfigOptions& options);

} // namespace lumetra
