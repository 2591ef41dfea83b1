#pragma once
// The lumetra tool's command line, read into the options of the one command it
// asks for, without printing anything or ending the process. main prints what
// this returns; the option fuzzer and the tests call it with any argv.
#include <string>

#include "tool/config_command.h"
#include "tool/live_command.h"
#include "tool/tool_options.h"
#include "tool/xscreensaver_command.h"

namespace lumetra {

enum class ToolCommand { None, Render, Trace, Settings, Config, Run, XScreenSaver };

struct ToolCommandLine {
    // The command to run with its options (outPath for render, config for
    // config, live for run); None when the run ends at once with exitStatus.
    ToolCommand command = ToolCommand::None;
    RunOptions options;
    std::string outPath;
    ConfigOptions config;
    LiveOptions live;
    XScreenSaverAction xscreensaver = XScreenSaverAction::Add;
    int exitStatus = 0;  // 0 after --help or --version, 2 after a usage error
    std::string output;  // the help or version text, for standard output
    std::string error;   // the usage error, one line without the "lumetra: " prefix
    std::string commandName; // the command named first on the line ("config"); empty for none
};

constexpr int toolUsageError = 2;

// argv[0] is the program's name; argv[argc] need not be null.
ToolCommandLine parseToolCommandLine(int argc, const char* const* argv);

} // namespace lumetra
