// The lumetra tool's command line: any arguments, split at zero bytes, after
// the program's name. A run is either refused with a usage error or starts with
// options that its command can use as they stand.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tool/tool_command_line.h"
#include "settings/record/saver_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    std::vector<std::string> arguments{"lumetra"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size != 0)
        arguments.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    const ToolCommandLine line = parseToolCommandLine(static_cast<int>(arguments.size()), argv.data());
    if (line.command == ToolCommand::None) {
        // Help and version print their text; everything else is a usage error that says why.
        FUZZ_CHECK(line.exitStatus == 0 ? !line.output.empty() && line.error.empty()
                                        : line.exitStatus == toolUsageError && !line.error.empty());
        return 0;
    }
    FUZZ_CHECK(line.exitStatus == 0 && line.error.empty());
    const RunOptions& options = line.options;
    FUZZ_CHECK(options.width >= 1 && options.width <= 65535 && options.height >= 1 && options.height <= 65535);
    FUZZ_CHECK(static_cast<std::uint64_t>(options.width) * static_cast<std::uint64_t>(options.height) <= (1u << 26));
    FUZZ_CHECK(!options.imagesPerSec || (*options.imagesPerSec >= 1 && *options.imagesPerSec <= 1000));
    FUZZ_CHECK(!options.objectSizePercent || *options.objectSizePercent <= 500);
    FUZZ_CHECK(!options.endDelay || (*options.endDelay >= 0 && *options.endDelay <= 60));
    FUZZ_CHECK(line.command != ToolCommand::Render || !line.outPath.empty());

    // What the command then does with them: the settings changes and the run's length.
    SaverSettings settings;
    applySettingsOptions(options, settings);
    FUZZ_CHECK(settings.stepInterval >= 1 && settings.stepInterval <= 1000);
    (void)requestedTicks(options);
    return 0;
}
