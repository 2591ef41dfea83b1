// lumetra_live_probe: the live saver as `lumetra run` starts it, for the live
// saver's suites and benchmarks, with what only they may ask of a run:
//   --exit-after-ticks N   end after N ticks, once their hold and clear are done
//   --screenshot FILE      then save what the window shows (needs --exit-after-ticks)
//   --event-log FILE       a line per event: ready, tick, size, put, hold, end
// Every other argument goes to the tool's own command line, so the run is
// configured exactly as the shipped program configures it.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "portable/tool/tool_command_line.h"
#include "portable/x11/live_saver.h"

namespace lumetra {
namespace {
bool readCount(const std::string& text, std::uint64_t& count)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "lumetra_live_probe: %s\n", message.c_str());
    return toolUsageError;
}
} // namespace
} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    LiveProbe probe;
    std::vector<const char*> toolArguments{argc > 0 ? argv[0] : "lumetra"};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool takesValue = word == "--exit-after-ticks" || word == "--screenshot" || word == "--event-log";
        if (!takesValue) {
            toolArguments.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc)
            return usage(word + " needs a value");
        const std::string value = argv[++i];
        if (word == "--exit-after-ticks") {
            if (!readCount(value, probe.tickLimit))
                return usage("--exit-after-ticks " + value + ": expected a number of ticks from 0");
            probe.exitAfterTicks = true;
        } else if (word == "--screenshot") {
            probe.screenshotPath = value;
        } else {
            probe.eventLogPath = value;
        }
    }
    if (!probe.screenshotPath.empty() && !probe.exitAfterTicks)
        return usage("--screenshot needs --exit-after-ticks");

    const ToolCommandLine line =
        parseToolCommandLine(static_cast<int>(toolArguments.size()), toolArguments.data());
    if (line.command == ToolCommand::None) {
        std::fputs(line.output.c_str(), stdout);
        if (!line.error.empty())
            return usage(line.error);
        return line.exitStatus;
    }
    if (line.command != ToolCommand::Run)
        return usage("runs the live saver only (lumetra run)");
    return runCommand(line.options, line.live, &probe);
}
